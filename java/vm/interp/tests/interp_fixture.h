/*
 * interp_fixture.h: the interpreter's test program: the runtime, a class
 * path of our class library and the tests' classes, and a way to run a
 * static method and read what it returned or raised.
 *
 * Start() starts the runtime on a driven clock and creates the VM as a host
 * does (LoadRuntimeLibraries, then InitializeJavaVM with a start-up record
 * naming the class path), so the heap's roots are the VM's own; the
 * tests' static natives join the VM's.  Call runs
 * a static method through the library's call-in and clears what it raised
 * after reading it.
 */
#ifndef INTERP_FIXTURE_H
#define INTERP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beanvm16/jvexec.h"
#include "beanvm16/jvtypes.h"

namespace it {

void Start();
ExecEnv *Env();

/* A class of the class path, linked and resolved, or a failed test. */
ClassHandle *Class(const char *name);
MethodBlock *Method(ClassHandle *cb, const char *name, const char *signature);

/* What a call left: the result words (low word first for long and double),
 * or the exception's class and message. */
struct Outcome {
  bool returned = false;
  uint32 low = 0, high = 0;
  std::string error, message;
};
std::ostream &operator<<(std::ostream &out, const Outcome &o);

/* Runs the static cls.name(signature) with the argument words (a float as
 * its 32 bits, a long or double as two words, low first). */
Outcome Call(const char *cls, const char *name, const char *signature, const std::vector<uint32> &args = {});

/* The pending exception's class and message ("" for none). */
std::string PendingClass();
std::string PendingMessage();

/* The answer of the native stack check (true: room), and how often it
 * was asked (once per ExecuteJava). */
bool &NativeStackRoom();
int &NativeStackChecks();

/* The bytes of a method's code, to see what it was rewritten into. */
std::vector<uint8> Code(MethodBlock *mb);

class InterpTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace it

#endif
