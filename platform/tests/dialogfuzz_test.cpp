// The committed corpus of the dialog fuzz target, replayed: every input
// runs and leaves nothing behind.
#include "dialogfuzz.h"

#include "win16/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"

namespace {

TEST(DialogFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/platform/fuzz/dialog-corpus");
  ASSERT_GE(files.size(), 8u);
  int made = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    made += dialog_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size()) ? 1 : 0;
  }
  dialog_FuzzDone();
  EXPECT_GE(made, 8) << "the seeds written by hand make their dialogs";
  EXPECT_EQ(w16h_LiveWindows(), 0u) << "the owner went with the inputs";
}

}  // namespace
