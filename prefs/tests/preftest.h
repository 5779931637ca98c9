/*
 * preftest.h: shared fixture of the store's tests.
 *
 * PrefTest gives each test a fresh folder as drive C: (file names in the
 * tests are DOS paths inside it), installs the host's services, records
 * every message box in order, and cleans the store up afterwards.  Start()
 * brings the store up without a user file and runs one empty script, so
 * that change callbacks are on.  Watch counts the callbacks it sees.
 */
#ifndef PREFS_TESTS_PREFTEST_H
#define PREFS_TESTS_PREFTEST_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "optstore/prefapi.h"
#include "win16/win16.h"

struct ShownBox {
  std::string caption;
  std::string text;
  UINT style;
  HWND owner;
};

/* A callback registration that records the names it is called with. */
struct Watch {
  std::vector<std::string> names;
  int16 answer = 0;
  /* Runs inside the call, when set (for registrations changing the list). */
  void (*during)(Watch *self) = nullptr;
  static int16 Hook(const char *name, void *data);
};

class PrefTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Start();
  /* Runs a script in the PrefConfig object with callbacks on: true when it ran. */
  bool Run(const std::string &script);
  /* Runs a script in the global object, as a lock file runs. */
  bool RunGlobal(const std::string &script);

  void WriteFile(const std::string &name, const std::string &bytes);
  std::string ReadFile(const std::string &name);
  bool Exists(const std::string &name);
  std::string HostPath(const std::string &name) { return root + "/" + name; }

  int32 Int(const char *name);
  std::string Text(const char *name);

  std::string root;
  std::vector<ShownBox> boxes;
};

#endif
