#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vm_fixture.h"
#include "zipfuzz.h"

namespace {

class ZipFuzzCorpus : public vt::VmTest {};

TEST_F(ZipFuzzCorpus, EveryInputRunsCleanly) {
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(CV_SOURCE_DIR "/java/vm/sys/fuzz/corpus"))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  vt::RunVm([&] {
    size_t opened = 0;
    for (const std::string &path : files) {
      std::ifstream in(path, std::ios::binary);
      std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(path);
      opened += zip_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    }
    // The seeds written as archives open (the rest are damaged on purpose)...
    EXPECT_GE(opened, 10u);
    // ... and after every input the reader still reads a good one.
    std::ifstream in(CV_SOURCE_DIR "/java/vm/sys/fuzz/corpus/plain", std::ios::binary);
    std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(zip_FuzzOne(reinterpret_cast<const uint8_t *>(plain.data()), plain.size()), 1);
  });
}

}  // namespace
