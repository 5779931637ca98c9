/*
 * Looks up system classes and turns what Java code leaves behind, whether a String, a char array
 * or a pending exception, into std::string for the tests to compare. The exception helpers build
 * on each other: the result reader asks for the pending class's name, clears the exception and
 * then calls back into Java for its message. Another helper runs the test program again through
 * the shell and returns its output.
 */
#include "jvtest_common.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "jvhooks.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"

namespace jt {

// The expectation does not stop the test, so a failed lookup still returns null to the caller.
ClassHandle *SystemClass(const char *name) {
  ClassHandle *cb = FindClassFromClass(EE(), name, PR_TRUE, nullptr);
  EXPECT_NE(cb, nullptr) << name << ": " << PendingClass(EE());
  return cb;
}

std::string PendingClass(ExecEnv *ee) {
  if (!exceptionOccurred(ee)) return "";
  // An exception can be flagged without an object, which must not be followed to a class.
  if (ee->exception == nullptr) return "(no object)";
  return unhand_class(reinterpret_cast<MethodTable *>(ee->exception->methods)->classdescriptor)->name;
}

std::string StringText(JHandle *string) {
  if (string == nullptr) return "";
  char *text = allocCString(string);
  std::string s = text != nullptr ? text : "";
  // The text was allocated by allocCString and is released once copied.
  rt_free(text);
  return s;
}

std::string CharsText(HArray *chars) {
  std::string text;
  // Elements are fetched one by one by address, so the array need not lie in one block.
  for (int32 i = 0; chars != nullptr && i < ArrayLength(chars); ++i) {
    unicode c;
    std::memcpy(&c, ArrayElementAddress(chars, i), sizeof c);
    text += static_cast<char>(c);
  }
  return text;
}

namespace {

std::string programPath() {
  char path[4096];
  // readlink writes no terminator, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string OutputOfChild(const std::string &argument, const char *shellTail) {
  const std::string command = "timeout 120 '" + programPath() + "' '" + argument + "' " + shellTail;
  FILE *child = popen(command.c_str(), "r");
  if (child == nullptr) return "(no child)";
  std::string line;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, child) != nullptr) line += buffer;
  const int status = pclose(child);
  // pclose returns the wait status, not the bare exit code: on Linux an exit code of 1 shows as
  // 256.
  if (status != 0) line += " (status " + std::to_string(status) + ")";
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::string ResultOrThrown(ExecEnv *ee, JHandle *result) {
  if (!exceptionOccurred(ee)) return StringText(result);
  HObject *thrown = ee->exception;
  const std::string pending = PendingClass(ee);
  // Name and object are taken first because clearing loses them; clearing comes before getMessage
  // so that the call does not start with an exception pending.
  exceptionClear(ee);
  JHandle *message =
      reinterpret_cast<JHandle *>(execute_java_dynamic_method(ee, thrown, "getMessage", "()Ljava/lang/String;"));
  return "threw " + pending + ": " + (message != nullptr ? StringText(message) : "null");
}

}  // namespace jt
