// The class-file fuzz target's committed corpus, replayed: every input
// parses or is refused with a message, and checks without breaking an
// invariant.
#include <gtest/gtest.h>

#include "cvtest/folder.h"
#include "jvfuzz_fixture.h"
#include "jvhooks_fixture.h"

TEST(ClassFileFuzzCorpus, EveryInputRunsCleanly) {
  jvt::StartVM();
  int inputs = 0;
  for (const std::string &path : cvtest_FilesIn(CV_SOURCE_DIR "/java/vm/fuzz/corpus")) {
    const std::string data = cvtest_ReadFile(path);
    const char *broken = jv_fuzz_one(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    EXPECT_EQ(broken, nullptr) << path << ": " << broken;
    ++inputs;
  }
  EXPECT_GT(inputs, 50);
}
