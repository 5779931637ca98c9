/*
 * prefscmd.h: `corvane prefs`, the preference store from the command line.
 *
 *   corvane prefs [--user FILE] [--config FILE]... [--lock FILE] ACTION...
 *
 * The store starts with the user file (when given), then runs each config
 * script and the lock file, then the actions in order: get NAME, set NAME
 * VALUE, clear NAME, locked NAME, children BRANCH, list, save, save-as FILE.
 * File names are DOS paths inside the working folder, and every report of
 * a file that could not be read, run or written names it.  Message boxes
 * print to standard error as "box [CAPTION] TEXT".  Exit status 0 when
 * every step succeeded (or for --help), 1 when one failed (each failure is
 * reported), 2 for a bad command line (save without --user among them).
 */
#ifndef CORVANE_PREFSCMD_H
#define CORVANE_PREFSCMD_H

/* argv[0] is "prefs". */
int corvane_PrefsCommand(int argc, char **argv);

#endif
