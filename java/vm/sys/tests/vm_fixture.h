/*
 * vm_fixture.h: running the VM's system modules in a started runtime with
 * a private DOS root.
 *
 * VmTest gives every test a fresh temporary host folder as drive C:'s
 * root and starts the runtime on a driven clock; RunVm runs the body as
 * the primordial thread.  Host files are written and read with the helpers
 * below (paths relative to the root).
 */
#ifndef VM_FIXTURE_H
#define VM_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "basert16/prthread.h"

namespace vt {

class VmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The host path of a name inside the root.
  std::string Host(const std::string &relative) const;
  void WriteFile(const std::string &relative, const std::string &bytes) const;
  std::string ReadFile(const std::string &relative) const;
  void MakeDir(const std::string &relative) const;
  // Runs `command` in the root folder with the shell; its exit status.
  int Shell(const std::string &command) const;
  std::string root_;
};

// Starts the runtime (once per process) and runs the body.
void RunVm(const std::function<void()> &body);

// Creates and starts a runtime thread running `fn`.
PRThread *Spawn(const char *name, intn priority, std::function<void()> fn);

// Sleeps the calling thread for `millis` of driven time.
void Settle(uint32 millis = 1000);

}  // namespace vt

#endif
