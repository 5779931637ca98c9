/*
 * Gives each test a temporary folder as its DOS root and runs test code in the runtime. The path
 * helpers and Shell depend on root_, which SetUp fills; TearDown detaches the root before deleting
 * the folder. Spawn stores the function in g_bodies and hands its address to runBody on the new
 * thread.
 */
#include "vm_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>

#include "basert16/prclock.h"
#include "cvtest/startup.h"
#include "win16/dosfile.h"

namespace vt {

namespace {

// A list keeps its elements in place as others are added, and no entry is removed, so a thread's
// pointer to its function stays valid.
std::list<std::function<void()>> g_bodies;

void runBody(void *arg, void *) { (*static_cast<std::function<void()> *>(arg))(); }

}  // namespace

void VmTest::SetUp() {
  char pattern[] = "/tmp/cvvmXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  ASSERT_TRUE(w16dos_SetRoot(root_.c_str()));
}

void VmTest::TearDown() {
  w16dos_SetRoot(nullptr);
  std::filesystem::remove_all(root_);
}

std::string VmTest::Host(const std::string &relative) const { return root_ + "/" + relative; }

void VmTest::WriteFile(const std::string &relative, const std::string &bytes) const {
  std::ofstream out(Host(relative), std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << relative;
}

std::string VmTest::ReadFile(const std::string &relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void VmTest::MakeDir(const std::string &relative) const {
  std::filesystem::create_directories(Host(relative));
}

int VmTest::Shell(const std::string &command) const {
  // The && keeps the command from running elsewhere if the cd fails.
  return std::system(("cd '" + root_ + "' && " + command).c_str());
}

__attribute__((noinline)) void RunVm(const std::function<void()> &body) {
  if (!PR_Initialized()) cvtest_StartRuntime("system module tests");
  body();
}

PRThread *Spawn(const char *name, intn priority, std::function<void()> fn) {
  PRThread *t = PR_CreateThread(name, priority, 0);
  if (t == nullptr) return nullptr;
  g_bodies.push_back(std::move(fn));
  if (PR_Start(t, runBody, &g_bodies.back(), nullptr) != 0) return nullptr;
  return t;
}

// Widened first, because 32 bits would overflow above 4,294,967 milliseconds.
void Settle(uint32 millis) { PR_Sleep(int64{millis} * 1000); }

}  // namespace vt
