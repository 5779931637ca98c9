/*
 * jvtest_common.h: what the test programs that run Java code on the VM's
 * real modules share beside their start-up (cvtest/startvm.h): finding
 * system classes, reading pending exceptions and Java texts, and running
 * the program itself as a child process.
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

/* Runs this program again with the one argument (under a two-minute
 * timeout; `shellTail` ends the shell command, "2>/dev/null" or "2>&1"):
 * what it printed without the last line end, and " (status N)" after it
 * when it failed. */
std::string OutputOfChild(const std::string &argument, const char *shellTail = "2>/dev/null");
/* The text a Java call returned as a String, or "threw C: message" when it
 * left an exception pending (then cleared). */
std::string ResultOrThrown(ExecEnv *ee, JHandle *result);

}  // namespace jt

#endif
