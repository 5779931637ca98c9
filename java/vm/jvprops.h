/*
 * jvprops.h: the Java system properties.
 *
 * java_lang_System_initProperties enters every property into the
 * Properties object through its Java put method, always the same set in
 * the same order, the launcher's "-D" pairs last (a later put of a key
 * replaces its value).  Locale, encoding and time zone come from the C
 * library's settings (LC_ALL, LC_CTYPE or LANG; TZ, whose absence means
 * the library's own PST8PDT) through constant alias tables; the encoding is
 * kept only when its converter class basis/io/CharToByte<name> can be
 * loaded, else it is "8859_1".  The user's name and home come from the
 * host when it gave them, else from USER and HOME.  Nothing here fails: a
 * value that cannot be found takes its default, and a string that cannot
 * be made leaves its exception pending while the rest go on.
 */
#ifndef BEANVM16_JVPROPS_H
#define BEANVM16_JVPROPS_H

#include "beanvm16/jvtypes.h"

PR_BEGIN_EXTERN_C

/* The native of System.initProperties: fills `properties`, returns it. */
PR_PUBLIC_API(HObject *) java_lang_System_initProperties(void *unused, HObject *properties);

/* Keeps copies of the non-null arguments for "user.name" and "user.home";
 * the browser shell calls it before the VM starts. */
PR_PUBLIC_API(void) sysSetUserNameHomeDirectory(const char *userName, const char *homeDirectory);

/* The launcher's "-D" list: texts in pairs (name, value), ended by a null
 * name or value; the launcher keeps it alive.  Null: no list. */
PR_PUBLIC_API(void) sysSetLauncherProperties(char *const *pairs);

PR_END_EXTERN_C

#endif
