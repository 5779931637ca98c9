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
    // The seeds are mostly archives that open.
    EXPECT_GT(opened, files.size() / 2);
  });
}

}  // namespace
