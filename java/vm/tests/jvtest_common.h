/*
 * jvtest_common.h: what the test programs that run Java code on the VM's
 * real modules share: finding system classes, reading pending exceptions
 * and Java texts.  jvtest_standins.cpp stands in for the modules such a
 * program may lack (no class loaders; the JNI module's local references
 * are the handles themselves, as no native there is a JNI one).
 */
#ifndef JVTEST_COMMON_H
#define JVTEST_COMMON_H

#include <string>

#include "beanvm16/jvexec.h"

namespace jt {

/* A system class, found, linked and resolved (a failed test when not). */
ClassHandle *SystemClass(const char *name);
/* The pending exception's class name ("" for none). */
std::string PendingClass(ExecEnv *ee);
/* The text of a String ("" for null). */
std::string StringText(JHandle *string);
/* The text of a char array holding ASCII. */
std::string CharsText(HArray *chars);

/* The text a Java call returned as a String, or "threw C: message" when it
 * left an exception pending (then cleared). */
std::string ResultOrThrown(ExecEnv *ee, JHandle *result);
/* A fresh temporary folder named from `prefix` holding lib.zip and fix.zip
 * copied from `fixtures`; "" when it cannot be made. */
std::string RootWithArchives(const std::string &fixtures, const char *prefix);
/* Creates the VM as a host does (LoadRuntimeLibraries, InitializeJavaVM)
 * with the class path and a 16 MB heap: InitializeJavaVM's result. */
int16 CreateVMAsHost(ExecEnv *ee, char *classPath);

}  // namespace jt

#endif
