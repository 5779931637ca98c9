// The test program's main: the VM is created here, below every test
// frame, so that the collector's stack scan covers the objects the tests
// hold.
#include <gtest/gtest.h>

#include "jpegfuzz.h"
#include "picbridg_fixture.h"
#include "cvtest/main.h"

namespace {

ExecEnv g_env;

}  // namespace

ExecEnv *JpegEnv() { return &g_env; }

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  jpeg_CreateVM(&g_env, "JPEG decoder tests");
  return RUN_ALL_TESTS();
}
