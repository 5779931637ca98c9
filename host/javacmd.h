/*
 * javacmd.h: `corvane java`, which runs a Java program in the Java VM.
 *
 * The host plays the shell's part around the VM's launcher: it maps its
 * own folder, which holds the class library basis40.jar, read-only as
 * C:\CORVANE, puts that library first on the class path (the rest from
 * -classpath, else CLASSPATH, else ".;classes"), and sends what Java
 * writes to System.out and System.err to stdout and stderr, the VM's
 * console messages to stderr.  It is also the shell of toolkit programs:
 * the runtime's idle thread delivers the stand-in's messages while Java
 * runs, and as the program ends (main and the other user threads done, or
 * System.exit) the host delivers what waits and lets the toolkit's queue
 * run, then, when CORVANE_SCREEN names a file, saves the screen there as
 * PNG.
 *
 * Around the launcher's own command-line manners the host adds a Unix
 * user's: "--help" is "-help", and the usage a help option prints goes to
 * stdout; a command line naming no class says so before the usage; a
 * class path entry that joins host paths with ':' is refused with the hint
 * that entries are separated by ';'.
 */
#ifndef CORVANE_JAVACMD_H
#define CORVANE_JAVACMD_H

#include <string>

/* `corvane java [OPTIONS] CLASS [ARGS]...`; argv[0] is "java".  Answers
 * the launcher's status (0, or 1 after a bad command line, a failure or an
 * uncaught exception); System.exit(n) ends the process with n. */
int corvane_RunJava(int argc, char **argv);

/* For a VM the host makes itself (`corvane js --java`): maps the program's
 * folder as C:\CORVANE and sets *path to the class path `corvane java`
 * gives, the class library first, then `given` (a -classpath value), else
 * CLASSPATH, else ".;classes"; Java's System.out and System.err go to
 * stdout and stderr.  False after saying why on stderr, as `command`. */
bool corvane_PrepareJava(const char *command, const char *given, std::string *path);

#endif
