/*
 * jscommand.h: `corvane js`, which runs scripts in the script engine.
 *
 * One context with the standard classes and a print function runs each
 * FILE, then each -e TEXT, as one script.  Text is read as UTF-8 and all
 * output written as UTF-8; every report goes to stderr.
 */
#ifndef CORVANE_JSCOMMAND_H
#define CORVANE_JSCOMMAND_H

/* `corvane js [-v VERSION] [--java [-classpath PATH]] [-e TEXT]... [FILE]...`; argv[0] is "js".
 * Answers the exit status: 0 (also after --help), 1 after a failed
 * evaluation, 2 for a bad command line or an unreadable file. */
int corvane_RunJs(int argc, char **argv);

#endif
