/*
 * link_fixture.h: what lookup, linking and exceptions stand on, started
 * once per process, and the routines of the VM's modules not built yet.
 *
 * Start() starts the runtime on a driven clock, a heap the tests never
 * collect, the named locks and the primordial environment, and a class
 * path of two archives: our class library and the tests' classes.  The
 * two test class loaders (Loader(1), Loader(2): lk/TestLoader objects,
 * asked through ClassLoaderFindClass as class lookup asks them) define
 * every class outside java/ themselves from the loader-only class files,
 * which the class path does not hold (the parser refuses a loader's class of a system class's
 * name, and member identifiers look signature classes up on the class
 * path), and ask the system for the java/ classes.  Calls into Java, static
 * initialisers and invokers are the library's own; the VM's native table
 * and the tests' (shapes.tbl) are loaded as VM creation loads the VM's.
 * Each class whose static initialiser ran is recorded (with whether the
 * class was verified by then), as the initialiser's code is freed; Java
 * code hands back what it printed and called through lk/Lines.
 */
#ifndef LINK_FIXTURE_H
#define LINK_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvtypes.h"

namespace lt {

void Start();
ExecEnv *Env();
HObject *Loader(int which = 1);
/* The bytes of a loader-only class file (empty when there is none). */
std::string LoaderClassBytes(const char *name);

/* Makes the collector mark the primordial environment's Java stack, which
 * the fixture's roots leave out (once; for tests whose Java code
 * allocates enough to be collected). */
void KeepJavaStackMarked();

/* A system class found (with resolution unless told), or a failed test. */
ClassHandle *System(const char *name, bool resolve = true);
/* A class of the test loader. */
ClassHandle *OfLoader(const char *name, bool resolve = true, int which = 1);

/* The pending exception's class name and message ("" for none), and
 * clearing it. */
std::string PendingClass();
std::string PendingMessage();
void Clear();

/* The classes whose initialiser ran, as "name verified" or "name
 * unverified". */
std::vector<std::string> &Initialised();
/* Everything the console printed since the last call or Clear(). */
std::string TakeConsole();
/* Lines handed to lk/Lines.println, and the method names handed to
 * lk/Lines.called. */
std::vector<std::string> &Printed();
std::vector<std::string> &Called();


/* The pool index of the member reference (tag, member name) in the
 * class's pool; 0 when none. */
uint32 PoolIndexOf(ClassHandle *cb, int tag, const char *member);
/* The pool index of the Class entry of that name; 0 when none. */
uint32 ClassEntryOf(ClassHandle *cb, const char *name);
MethodBlock *MethodNamed(ClassHandle *cb, const char *name);
FieldBlock *FieldNamed(ClassHandle *cb, const char *name);

/* Catches the VM's console output while it lives (the hook before it is
 * put back). */
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  /* What was printed since the last call. */
  std::string Take();

 private:
  ConsoleOutputHook previous_;
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Start();
    Clear();
  }
};

}  // namespace lt

#endif
