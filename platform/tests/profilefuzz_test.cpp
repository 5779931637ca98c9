/*
 * Replays the stored fuzz inputs through profile_FuzzOne over a DOS root in a fresh temporary
 * folder. The root is set before the first input and unset before the folder goes. A broken rule
 * aborts the whole test program instead of failing one test.
 */
#include "profilefuzz.h"

#include "win16/dosfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cvtest/folder.h"

namespace {

TEST(ProfileFuzzCorpus, EveryInputRunsCleanly) {
  char root[] = "/tmp/profilefuzz-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  ASSERT_TRUE(w16dos_SetRoot(root));
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/platform/fuzz/profile-corpus");
  ASSERT_GE(files.size(), 7u);
  int writes = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    writes += profile_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
  }
  // The seeds written by hand make their writes (the rest may be refused).
  EXPECT_GE(writes, 16);
  w16dos_SetRoot(nullptr);
  std::filesystem::remove_all(root);
}

}  // namespace
