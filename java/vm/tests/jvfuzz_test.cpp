// The class-file fuzz target's committed corpus, replayed: every input
// parses or is refused with a message, and checks without breaking an
// invariant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jvfuzz_fixture.h"
#include "jvhooks_fixture.h"

namespace fs = std::filesystem;

TEST(ClassFileFuzzCorpus, EveryInputRunsCleanly) {
  jvt::StartVM();
  int inputs = 0;
  for (auto &entry : fs::directory_iterator(CV_SOURCE_DIR "/java/vm/fuzz/corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char *broken = jv_fuzz_one(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    EXPECT_EQ(broken, nullptr) << entry.path() << ": " << broken;
    ++inputs;
  }
  EXPECT_GT(inputs, 50);
}
