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

#include <string>
#include <vector>

/* argv[0] is "prefs". */
int corvane_PrefsCommand(int argc, char **argv);

/* The store's files as the user named them (for messages) and as the
 * store reaches them (whole, through a mapped folder: hostnames.h). */
struct PrefsFiles {
  const char *user = nullptr;
  std::vector<const char *> configs;
  const char *lock = nullptr;
  std::string userPath, lockPath;
  std::vector<std::string> configPaths;
};

/* Takes --user, --config or --lock FILE at argv[i]: 1 when it did, 0 for
 * another argument, -1 after printing the bad command line (argv[0] the
 * command). */
int corvane_PrefsFileOption(int argc, char **argv, int i, PrefsFiles *files);
/* Starts the store as `corvane prefs` does, its reports naming the
 * command: the user file, each config script, the lock file.  0 when all
 * ran, 1 when one failed (reported) and the store started all the same,
 * -1 when a file name was refused (reported) and nothing started. */
int corvane_StartPrefStore(const char *command, PrefsFiles *files);
/* Writes the user file: 0, or 1 after reporting why not. */
int corvane_SavePrefs(const char *fileName);

#endif
