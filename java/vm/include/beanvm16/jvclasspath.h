/*
 * jvclasspath.h: the class path string the VM searches for classes.
 *
 * One text of the runtime's heap, owned by the VM, its entries separated
 * by ';'.  Creation reads it unless its start-up record names one, so a
 * host that creates the VM through the JRI, whose record holds none, sets
 * it first.  It is set during start-up and only read afterwards, so it
 * takes no lock.
 */
#ifndef BEANVM16_JVCLASSPATH_H
#define BEANVM16_JVCLASSPATH_H

#include "basert16/prtypes.h"

PR_BEGIN_EXTERN_C

/* The class path string, or null. */
PR_PUBLIC_API(char *) CLASSPATH(void);
/* Frees the current string and keeps `text` (from the runtime's heap, now
 * owned here); returns it. */
PR_PUBLIC_API(char *) setCLASSPATH(char *text);
/* Appends ";text" (a copy of text when there is no string yet); a null
 * text changes nothing.  The class path string. */
PR_PUBLIC_API(char *) sysAddToClassPath(const char *text);

PR_END_EXTERN_C

#endif
