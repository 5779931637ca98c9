#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "vm_fixture.h"
#include "zipfuzz.h"

namespace {

class ZipFuzzCorpus : public vt::VmTest {};

TEST_F(ZipFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/java/vm/sys/fuzz/corpus");
  ASSERT_GE(files.size(), 10u);
  vt::RunVm([&] {
    size_t opened = 0;
    for (const std::string &path : files) {
      const std::string data = cvtest_ReadFile(path);
      SCOPED_TRACE(path);
      opened += zip_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    }
    // The seeds written as archives open (the rest are damaged on purpose)...
    EXPECT_GE(opened, 10u);
    // ... and after every input the reader still reads a good one.
    const std::string plain = cvtest_ReadFile(CV_SOURCE_DIR "/java/vm/sys/fuzz/corpus/plain");
    EXPECT_EQ(zip_FuzzOne(reinterpret_cast<const uint8_t *>(plain.data()), plain.size()), 1);
  });
}

}  // namespace
