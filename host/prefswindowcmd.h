/*
 * prefswindowcmd.h: `corvane prefs-window`, the preference window as the
 * browser shell opens it, driven by a script.
 *
 *   corvane prefs-window [--user FILE] [--config FILE]... [--lock FILE]
 *                        [--shell FILE] [--script FILE] [--png DIR] [--log FILE]
 *
 * The store starts as `corvane prefs` starts it; the page servers WEBOPTS
 * and MAILOPTS register and hand out their categories, each made inside
 * the shell's object of prefshell.h (answering from the --shell fixture),
 * and OPTSHEET runs the window over them.  The script's lines, one at a
 * time whenever the window waits, act on the innermost dialog shown:
 *   select TITLE[/TITLE]   the page of that title (under its category's)
 *   set ID TEXT            an edit's text, as typed
 *   check ID 0|1           a check box or radio button
 *   pick ID INDEX|TEXT     an entry of a list or combo box
 *   click ID               a button pressed
 *   key [shift+|ctrl+|alt+]KEY  a key (a name such as TAB, F1, DOWN, a
 *                          letter or digit, or a number)
 *   box BUTTON             the answer of the next message box (ok, cancel,
 *                          yes, no, retry, ignore, abort)
 *   file DOSNAME|cancel    the answer of the next file dialog
 *   color RRGGBB|cancel    the answer of the next colour dialog
 *   png NAME               the dialog's window as DIR/NAME.png
 *   show ID                a control's state on standard output, as
 *                          "show ID STATE" ("disabled" after it when so)
 *   ok, cancel             the dialog's OK or Cancel
 * '#' starts a comment line.  After OK the user file is saved.  Message
 * boxes print to standard error as "box [CAPTION] TEXT"; the --log file
 * gets the shell's calls.  Exit status 0 when everything ran, 1 when a
 * step failed (reported with its line; nothing is saved then), 2 for a bad
 * command line.
 */
#ifndef CORVANE_PREFSWINDOWCMD_H
#define CORVANE_PREFSWINDOWCMD_H

/* argv[0] is "prefs-window". */
int corvane_PrefsWindowCommand(int argc, char **argv);

#endif
