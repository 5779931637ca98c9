// In this program's VM: the library's table against the class, and the
// jpeg fuzz target's committed corpus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "beanvm16/jvnative.h"
#include "jpegfuzz.h"
#include "picbridg/picbridg.h"
#include "picbridg_fixture.h"
#include "win16/module.h"

namespace {

int32 runOne(const std::string &input) {
  return jpeg_FuzzOne(JpegEnv(), reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

TEST(JpegNatives, TheTableMatchesTheClassAndIsTheLibrarysOwn) {
  EXPECT_EQ(CheckNativeTable(JpegEnv(), PicbridgNativeTableRows()), 0);
  // The table the runtime's loader takes from the library by name.
  HINSTANCE module = LoadLibrary("PICBRIDG");
  ASSERT_GE(module, 32);
  auto tableOf = reinterpret_cast<PRStaticTableProc>(GetProcAddress(module, "NODL_TABLE"));
  ASSERT_NE(tableOf, nullptr);
  const PRStaticSymbol *table = tableOf();
  EXPECT_STREQ(table[0].name, "Java_basis_awt_image_JPEGImageDecoder_readImage_stub");
  EXPECT_EQ(table[1].name, nullptr) << "one row, then the end";
  FreeLibrary(module);
}

TEST(JpegFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/java/jpeg/fuzz/corpus");
  ASSERT_GE(files.size(), 8u);
  int32 good = 0, refused = 0;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    (runOne(cvtest_ReadFile(path)) >= 0 ? good : refused) += 1;
  }
  // The seeds hold whole images and damaged ones.
  EXPECT_GE(good, 4);
  EXPECT_GE(refused, 2);
  // After every input a whole image still decodes, each mode alike.
  std::string baseline = cvtest_ReadFile(CV_SOURCE_DIR "/java/jpeg/fuzz/corpus/baseline");
  for (int mode : {0, 1, 2, 3 | (5 << 2), 0x40, 0xC3}) {
    baseline[0] = static_cast<char>(mode);
    EXPECT_EQ(runOne(baseline), 24) << mode;
  }
}

}  // namespace
