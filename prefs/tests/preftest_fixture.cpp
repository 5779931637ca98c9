/*
 * Runs each test against a real store in a temporary folder of its own. SetUp makes the folder,
 * maps it as the DOS root and routes message boxes into boxes; TearDown takes these down again,
 * the store first. Scripts go through PREF_EvaluateConfigScript, where Run and RunGlobal differ in
 * one flag only, while files are written and read directly on the host.
 */
#include "preftest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "basert16/prhost.h"
#include "hostsvc/hostservices.h"
#include "win16/dosfile.h"
#include "win16/msgbox.h"

namespace {

INT16 collectBox(HWND owner, const char *text, const char *caption, UINT style, void *closure) {
  static_cast<std::vector<ShownBox> *>(closure)->push_back({caption, text, style, owner});
  return IDOK;
}

}  // namespace

int16 Watch::Hook(const char *name, void *data) {
  auto *self = static_cast<Watch *>(data);
  self->names.push_back(name);
  // The name is already recorded here, so names from a nested call come after it.
  if (self->during != nullptr) self->during(self);
  return self->answer;
}

void PrefTest::SetUp() {
  char folder[] = "/tmp/prefs-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  root = folder;
  PR_MDInit(HostServices());
  ASSERT_TRUE(w16dos_SetRoot(root.c_str()));
  w16_SetMessageBoxAnswerer(collectBox, &boxes);
}

void PrefTest::TearDown() {
  // Cleanup runs while the box recorder and the folder are still in place, so a box it shows is
  // still recorded.
  PREF_Cleanup();
  w16_SetMessageBoxAnswerer(nullptr, nullptr);
  w16dos_SetRoot(nullptr);
  // Write permission is restored first, because rm cannot empty a folder that a test made
  // read-only.
  std::string command = "chmod -R u+w " + root + " && rm -rf " + root;
  ASSERT_EQ(std::system(command.c_str()), 0);
}

void PrefTest::Start() {
  ASSERT_TRUE(PREF_Init(nullptr));
  ASSERT_TRUE(PREF_EvaluateConfigScript("", 0, "start.js", PR_FALSE, PR_TRUE, PR_FALSE));
}

bool PrefTest::Run(const std::string &script) {
  return PREF_EvaluateConfigScript(script.data(), static_cast<uint16>(script.size()), "test.js",
                                   PR_FALSE, PR_TRUE, PR_FALSE);
}

bool PrefTest::RunGlobal(const std::string &script) {
  return PREF_EvaluateConfigScript(script.data(), static_cast<uint16>(script.size()), "test.js",
                                   PR_TRUE, PR_TRUE, PR_FALSE);
}

void PrefTest::WriteFile(const std::string &name, const std::string &bytes) {
  std::ofstream(HostPath(name), std::ios::binary) << bytes;
}

std::string PrefTest::ReadFile(const std::string &name) {
  std::ifstream in(HostPath(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool PrefTest::Exists(const std::string &name) { return access(HostPath(name).c_str(), F_OK) == 0; }

int32 PrefTest::Int(const char *name) {
  int32 value = -99999;
  EXPECT_EQ(PREF_GetIntPref(name, &value), PrefOK) << name;
  return value;
}

std::string PrefTest::Text(const char *name) {
  char *copy = nullptr;
  if (PREF_CopyCharPref(name, &copy) != PrefOK) return "<none>";
  std::string text = copy;
  rt_free(copy);
  return text;
}
