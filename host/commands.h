/*
 * commands.h: the host program's subcommands and their command-line
 * manners.
 *
 * Each subcommand is one row of the command table in commands.cpp, which
 * holds its usage; main() only hands the command line to corvane_main, so
 * tests can run any subcommand in-process.  Every command answers a help
 * form ("--help" or "-h") with its usage on stdout and status 0, and a bad
 * command line with one line saying what was wrong, then its usage, on
 * stderr, and the command's status for a bad command line.
 */
#ifndef CORVANE_COMMANDS_H
#define CORVANE_COMMANDS_H

/* Runs `corvane ARGS...` and returns its exit status. */
int corvane_main(int argc, char **argv);

/* Whether an argument asks for help: "--help" or "-h". */
bool corvane_IsHelp(const char *arg);

/* The usage of COMMAND (a name of the table) on stdout: 0. */
int corvane_Help(const char *command);

/* "corvane COMMAND: " and the formatted line, then the command's usage, on
 * stderr (standard output flushed first): answers status. */
__attribute__((format(printf, 3, 4))) int corvane_BadUsage(const char *command, int status,
                                                           const char *format, ...);

#endif
