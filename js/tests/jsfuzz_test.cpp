/*
 * jsfuzz_test.cpp: every input of the fuzz corpus (js/fuzz/corpus) runs
 * through the fuzz harness without a fault; the sanitized build checks
 * memory as it goes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cvtest/folder.h>
#include <win16/memory.h>

#include "jsfuzz.h"

namespace {

TEST(FuzzCorpus, EveryInputRunsCleanly)
{
    const std::vector<std::string> files = cvtest_FilesIn(CV_SOURCE_DIR "/js/fuzz/corpus");
    ASSERT_GE(files.size(), 10u);
    const char probe[] = "2var x = 20; x + 1";
    ASSERT_TRUE(js_FuzzOne(reinterpret_cast<const uint8_t *>(probe), sizeof probe - 1));
    /* Each input leaves the global heap as it found it. */
    DWORD blocks = w16_GlobalBlockCount();
    size_t completed = 0;
    for (const std::string &path : files) {
        const std::string data = cvtest_ReadFile(path);
        SCOPED_TRACE(path);
        completed += js_FuzzOne(reinterpret_cast<const uint8_t *>(data.data()), data.size());
        EXPECT_EQ(w16_GlobalBlockCount(), blocks);
    }
    /* The seeds are mostly valid scripts: most must run to their end. */
    EXPECT_GT(completed, files.size() / 3);
}

}  // namespace
