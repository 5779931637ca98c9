// The bridge fuzz target's committed corpus, replayed: every input runs
// to its end or fails with a report, never a fault, and the VM and the
// engine keep serving the inputs after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridgefuzz.h"
#include "cvtest/folder.h"

namespace {

TEST(BridgeFuzzCorpus, EveryInputRunsCleanly) {
  std::vector<std::string> inputs;
  for (const std::string &path : cvtest_FilesIn(CV_SOURCE_DIR "/host/fuzz/bridge-corpus"))
    inputs.push_back(cvtest_ReadFile(path));
  ASSERT_GE(inputs.size(), 5u);
  const std::string probe = "Packages.jsj.Members.st() + java.lang.Integer.MAX_VALUE";
  // One call site for every input, the probe after each.
  for (size_t i = 0; i < 2 * inputs.size(); ++i) {
    const std::string &text = i % 2 == 0 ? inputs[i / 2] : probe;
    const bool ok = bridge_FuzzOne(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    if (i % 2 == 1) {
      EXPECT_TRUE(ok) << "after input " << i / 2;
    }
  }
}

}  // namespace
