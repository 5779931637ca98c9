/*
 * usage.h: the host program's command-line manners, which every command
 * shares: its help form and its answer to a bad command line.
 *
 * Every command answers a help form ("--help" or "-h") with its usage on
 * stdout and status 0, and a bad command line with one line saying what
 * was wrong, then its usage, on stderr, and the command's status for a bad
 * command line.  The usage texts are the rows of usage.tbl.
 */
#ifndef CORVANE_USAGE_H
#define CORVANE_USAGE_H

#include <stdarg.h>
#include <stdio.h>

/* Whether an argument asks for help: "--help" or "-h". */
bool corvane_IsHelp(const char *arg);

/* The usage of COMMAND (a name of the table) on stdout: 0. */
int corvane_Help(const char *command);

/* The program's usage, every command with what it does, on `to`. */
void corvane_ProgramUsage(FILE *to);

/* "corvane COMMAND: " (or "corvane: " for a null COMMAND) and the
 * formatted line, then the command's usage (or the program's), on stderr,
 * standard output flushed first: answers status. */
__attribute__((format(printf, 3, 4))) int corvane_BadUsage(const char *command, int status,
                                                           const char *format, ...);

/* "corvane COMMAND: " and the line formatted from the arguments on stderr
 * (standard output flushed first), for a failure or a warning: answers
 * status. */
__attribute__((format(printf, 3, 0))) int corvane_ReportV(const char *command, int status, const char *format,
                                                          va_list args);
/* corvane_ReportV with the arguments themselves. */
__attribute__((format(printf, 3, 4))) int corvane_Report(const char *command, int status, const char *format,
                                                         ...);

#endif
