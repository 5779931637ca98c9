/*
 * commands.h: the host program's subcommands.
 *
 * Each subcommand is one row of usage.tbl, which holds its usage; main()
 * only hands the command line to corvane_main, so tests can run any
 * subcommand in-process.  The command-line manners every command shares
 * (its help, its bad command lines) are usage.h's.
 */
#ifndef CORVANE_COMMANDS_H
#define CORVANE_COMMANDS_H

#include <cstdarg>

/* Runs `corvane ARGS...` and returns its exit status. */
int corvane_main(int argc, char **argv);

#endif
