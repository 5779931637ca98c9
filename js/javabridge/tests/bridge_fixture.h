// What the bridge's tests share: the VM main creates through the JRI (as
// a shell does), the shell's seven callbacks as the tests drive them, and
// a script runtime with one context and global object per test, prepared
// for Java.
#ifndef BRIDGE_FIXTURE_H
#define BRIDGE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "javabridge/jsjpriv.h"

// What the test shell was asked and how it answers.
struct TestShell {
  int envCalls = 0;       // callback 1
  int envInProgress = 0;  // callbacks 1 running now
  int mostEnvAtOnce = 0;  // the most that ran at once
  bool refuseEnv = false; // callback 1 answers null
  // Run inside the first callback 1, before it answers.
  void (*duringFirstEnv)() = nullptr;
  std::vector<std::string> codeBases; // callback 5
};
extern TestShell g_shell;

JRIRuntimeInstance *Runtime();
// The shell's table.
JSJCallbacks *ShellCallbacks();
// The calling thread's Java environment (one made for a runtime thread
// without one).
JRIEnv *ThreadEnv();

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A context of the test's runtime with its own global object.
  JSContext *NewContext();
  // A plain script object, unrooted.
  JSObject *NewObject();
  // Runs the script: its value as text, or "error: " and the last report.
  std::string Eval(const std::string &source, const char *file = "page.js");
  JSRuntime *rt = nullptr;
  JSContext *cx = nullptr;
  JSObject *global = nullptr;
};

// Every report made on the tests' contexts, in order.
std::vector<std::string> &Reports();

// Run as a child (this program with --missing-class), on a class path
// without corvane/javascript: what three requests for a wrapper reported,
// one line.
std::string MissingClassScenario();
constexpr char kMissingClassFlag[] = "--missing-class";

#endif
