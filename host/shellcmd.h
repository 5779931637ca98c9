/*
 * shellcmd.h: `corvane shell`, the browser shell's side of the launcher.
 *
 *   corvane shell [--reply N] [--log FILE] [--for MS] [--alone] [--] [ARGS]...
 *
 * Makes the shell's hidden frame (a top-level window titled "Corvane's
 * Hidden Frame"), answers the registered message "ExitingCorvane" with N
 * (10 unless given), serves DDE service "CVCMDLINE" topic
 * "WWW_ProcessCMDLINE", acknowledging every execute, and logs to FILE
 * (standard output unless given, or for "-"): first "start N" and one
 * "arg WORD" line for each of its N arguments, then "execute TEXT" for each
 * execute, the text up to its NUL with control characters, backslashes and
 * bytes above 126 written as \xHH.  It serves for MS milliseconds of the
 * clock (0 unless given: it ends once it has logged its start) on the
 * desktop the user's processes share (desktop.h; --alone: for its own
 * process only, as a test in process runs it), then ends
 * with status 0; 1 when the log cannot be written, 2 for a bad command
 * line.  The options end at the first word that is none of them, or after
 * "--": WinExec starts the shell as `corvane shell -- WORDS...`.
 */
#ifndef CORVANE_SHELLCMD_H
#define CORVANE_SHELLCMD_H

/* argv[0] is "shell". */
int corvane_RunShell(int argc, char **argv);

#endif
