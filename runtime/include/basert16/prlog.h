/*
 * prlog.h: leveled, thread-tagged log lines for the runtime's callers.
 *
 * A caller defines a PRLogModule per subsystem; the environment variable
 * PRLOG says which modules log up to which level, and where:
 *
 *     PRLOG=file:log.txt,sync:0,js:4,gc=debug
 *
 * names ("file", "sync" or a module, any letter case) paired with values
 * (a path; 0 for buffered output; a level 1 to 4 or out, err, wrn, dbg and
 * their long forms).  Lines go to standard error until a log file is
 * named, written at once (synchronous, the default) or gathered in a
 * 16384-byte buffer that PR_LogFlush and PR_Shutdown write out.
 *
 * A line reads "THREAD MODULE LEVEL:\tMESSAGE\t[FILE:LINE]\n"; a line that
 * enters or leaves a nesting level marks it with ">\t" or "<\t" and prints
 * the depth with "| " bars.  A buffered line holds switching off from its
 * PR_LogEnter to its PR_LogExit, so lines of two threads never mix.
 */
#ifndef BASERT16_PRLOG_H
#define BASERT16_PRLOG_H

#include "basert16/prtypes.h"

typedef struct PRLogModule {
  const char *name;
  int16 level;  /* lines up to this level are written; 0 until set up */
  int16 depth;  /* nesting depth; -1 until set up from PRLOG */
} PRLogModule;

/* The initial value of a module: { "name", 0, -1 }. */
#define PR_LOG_MODULE_INIT(name) {(name), 0, -1}

/* Levels; a line is written when its module's level is at least the line's. */
enum {
  PR_LOG_NONE = 0,
  PR_LOG_STDOUT = 1,
  PR_LOG_ERROR = 2,
  PR_LOG_WARN = 3,
  PR_LOG_DEBUG = 4
};

/* The token of a line that is not to be written. */
#define PR_LOG_SKIP 31073

/* Sets the module's level from PRLOG; nothing once it is set up. */
PR_PUBLIC_API(void) PR_LogInit(PRLogModule *module);

/* Starts a line of `level`, entering (positive) or leaving (negative) a
 * nesting level by depthChange: PR_LOG_SKIP when the line is not to be
 * written, otherwise its header is out and the token goes to PR_LogExit. */
PR_PUBLIC_API(intn) PR_LogEnter(PRLogModule *module, intn level, intn depthChange);

/* Adds formatted text (the runtime's printf, at most 399 characters) to
 * the line; its length. */
PR_PUBLIC_API(intn) PR_LogPrint(const char *format, ...);

/* Ends the line with "\t[file:line]\n". */
PR_PUBLIC_API(void) PR_LogExit(intn token, const char *file, intn line);

/* Writes out the buffered text. */
PR_PUBLIC_API(void) PR_LogFlush(void);

/* One log line: PR_LOG(module, PR_LOG_DEBUG, ("%s went", what)). */
#define PR_LOG(module, level, args)                          \
  do {                                                       \
    intn pr_log_token_ = PR_LogEnter(&(module), (level), 0); \
    if (pr_log_token_ != PR_LOG_SKIP) {                      \
      PR_LogPrint args;                                      \
      PR_LogExit(pr_log_token_, __FILE__, __LINE__);         \
    }                                                        \
  } while (0)

#endif
