/*
 * bridgehost.h: the shell's side of the script-Java bridge, for
 * `corvane js --java`.
 *
 * The seven callbacks the bridge calls: Java is enabled; the first request
 * for a Java environment loads the VM's library and makes the one VM
 * through the JRI on the class path set here (later requests, and every
 * other thread's, get their own thread's environment: a runtime thread
 * without a Java identity is given one); each code base has one
 * corvane.applet.AppletClassLoader, made on its first request and kept;
 * Java code has no script principals.  A VM that could not be made is not
 * tried again: every later request answers null, which the bridge reports.
 */
#ifndef CORVANE_BRIDGEHOST_H
#define CORVANE_BRIDGEHOST_H

#include <string>

#include <ecmavm16/jsjava.h>

/* The class path of the VM the first request makes. */
void corvane_SetBridgeClassPath(const std::string &path);
/* The table, for JSJ_Init. */
JSJCallbacks *corvane_BridgeCallbacks(void);

#endif
