// The committed corpus of the atom scanner's fuzz target, replayed: every
// input agrees with the model.
#include "atomfuzz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"

namespace {

TEST(AtomFuzzCorpus, EveryInputAgreesWithTheModel) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/plugins/movie/fuzz/atom-corpus");
  ASSERT_GE(files.size(), 6u);
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    EXPECT_TRUE(atom_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size())) << path;
  }
}

}  // namespace
