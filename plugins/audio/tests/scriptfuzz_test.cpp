#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "scriptfuzz.h"
#include "sndtest.h"

namespace {

TEST(SoundScriptFuzzCorpus, EveryInputRunsCleanly) {
  const std::vector<std::string> files = cvtest_FilesIn(sndtest::SourcePath("fuzz/script-corpus"));
  ASSERT_GE(files.size(), 5u);
  size_t urls = 0, waves = 0;
  for (const std::string &path : files) {
    const std::string data = cvtest_ReadFile(path);
    SCOPED_TRACE(path);
    ScriptFuzzResult r = snd_FuzzScript(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    urls += r.url ? 1 : 0;
    waves += r.wave ? 1 : 0;
  }
  EXPECT_GE(urls, 1u);
  EXPECT_GE(waves, 3u);  // the seeds made by sox, and the one whose sizes reach past its end
}

}  // namespace
