/*
 * commands.h: the host program's subcommands.
 *
 * Each subcommand is one row of the command table in commands.cpp; main()
 * only hands the command line to corvane_main, so tests can run any
 * subcommand in-process.
 */
#ifndef CORVANE_COMMANDS_H
#define CORVANE_COMMANDS_H

/* Runs `corvane ARGS...` and returns its exit status. */
int corvane_main(int argc, char **argv);

#endif
