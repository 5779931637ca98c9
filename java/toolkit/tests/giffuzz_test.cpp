// The gif fuzz target's committed corpus, replayed in the toolkit tests'
// VM: every seed runs cleanly, and the seeds reach both answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awtimage_fixture.h"
#include "cvtest/folder.h"
#include "giffuzz.h"

namespace {

int32 runOne(const std::string &input) {
  return gif_FuzzOne(tk::Env(), reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

const std::string kCorpus = std::string(CV_SOURCE_DIR) + "/java/toolkit/fuzz/corpus";

}  // namespace

TEST(GifFuzzCorpus, EveryInputRunsCleanly) {
  // The folder is listed at run time, so a seed added to the corpus is replayed without a change
  // here.
  const std::vector<std::string> files = cvtest_FilesIn(kCorpus);
  ASSERT_GE(files.size(), 10u);
  int32 decoded = 0, refused = 0;
  for (const std::string &path : files) {
    SCOPED_TRACE(path);
    (runOne(tk::ContentsOf(path)) > 0 ? decoded : refused) += 1;
  }
  // Lower bounds let the corpus grow, yet fail if the seeds stop reaching one of the two outcomes.
  // A result of -1 would count as refused too.
  EXPECT_GE(decoded, 6);
  EXPECT_GE(refused, 2);
  // Exact answers for chosen seeds: the totals above would not notice two seeds swapping outcomes.
  const struct {
    const char *seed;
    int32 result;
  } cases[] = {{"pil-64x64-256", 1}, {"pil-cut", 1},          {"pil-code-size-12", 0},
               {"crafted-empty", 1}, {"crafted-trailing", 1}, {"crafted-root-0", 1}};
  for (const auto &c : cases)
    EXPECT_EQ(runOne(tk::ContentsOf(kCorpus + "/" + c.seed)), c.result) << c.seed;
  // Three bytes, one short of the four parameter bytes.
  EXPECT_EQ(runOne("abc"), -1) << "too short for the parameters";
}
