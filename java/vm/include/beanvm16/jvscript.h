/*
 * jvscript.h: what the VM and the script-Java bridge agree on.
 *
 * A script with no origin of its own (no file name, or the engine's
 * "[unknown origin]") runs the Java code it reaches under a pseudo-origin:
 * a code base on a web host that the socket natives refuse to look up, so
 * that code loaded for such a script reaches nothing on the network.  Both
 * sides take the host's name from here, so they cannot drift apart.
 */
#ifndef BEANVM16_JVSCRIPT_H
#define BEANVM16_JVSCRIPT_H

/* The refused host; a name that begins with it is refused too. */
#define JV_UNKNOWN_ORIGIN_HOST "javascript-of-unknown-origin"
/* The pseudo-origin's code base. */
#define JV_UNKNOWN_ORIGIN_CODEBASE "http://" JV_UNKNOWN_ORIGIN_HOST "/"

#endif
