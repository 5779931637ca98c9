/*
 * winexec.h: KERNEL's WinExec over the project's own programs.
 *
 * The command line's first word (up to a blank or a tab) names the
 * program: a name or a DOS path whose folder is the program's folder
 * (module.h), with or without ".EXE", in any letter case.  Only the
 * project's own programs start: "CORVANE" is `corvane shell --` (the
 * browser shell's stand-in, the line's words its arguments and never its
 * options) and "BOOTHOOK" the launcher, each the file of that name
 * beside the running program.  The rest of the line is split at runs of
 * blanks and tabs into its arguments, each word as it stands: no quotes,
 * escapes, variables or other characters mean anything, and no command
 * shell ever sees the line.  The program is started with posix_spawn and
 * not waited for; started programs that ended are reaped at the next call.
 *
 * Results are Win16's: W16_EXEC_STARTED, or below 32 an error:
 * W16_EXEC_FILE_NOT_FOUND (an empty line, no such program),
 * W16_EXEC_PATH_NOT_FOUND (a folder that does not exist),
 * W16_EXEC_INVALID_EXE (a file that is not one of ours),
 * W16_EXEC_OUT_OF_MEMORY (the system could not start it).
 */
#ifndef WIN16_WINEXEC_H
#define WIN16_WINEXEC_H

#include "win16/module.h"

#define W16_EXEC_OUT_OF_MEMORY 0
#define W16_EXEC_FILE_NOT_FOUND 2
#define W16_EXEC_PATH_NOT_FOUND 3
#define W16_EXEC_INVALID_EXE 11
#define W16_EXEC_STARTED 33

/* Starts the program the line names (see above) in show state `show`. */
WIN16_API UINT WinExec(const char *commandLine, UINT show);

/* What a recorder is handed in place of a start: the line as given, the
 * argument vector the program would get (argv[0] its host path, null
 * after the last) and the show state; its answer is WinExec's. */
typedef UINT (*W16WinExecRecorder)(const char *commandLine, const char *const *argv, UINT show,
                                   void *closure);

/* Installs the recorder (null: start programs again); the previous one. */
WIN16_API W16WinExecRecorder w16_SetWinExecRecorder(W16WinExecRecorder recorder, void *closure);

#endif
