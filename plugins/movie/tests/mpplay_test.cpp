// Progressive playback: the playable map against a model that reads the
// same file, the lookup, the controller filter's cancels, and playback
// held at the playable end while the movie arrives.
#include "mptest.h"

#include "cvtest/command.h"
#include "cvtest/needs.h"
#include "win16/harness.h"

#include <ostream>
#include <sstream>

namespace {

class Progress : public ViewTest {};

// Returns the first command that starts and can import struct, or an empty string when neither
// does; the caller turns that into an unmet need.
std::string python() {
  for (const char *candidate : {"python3", "/usr/bin/python3"})
    if (cvtest_RunCommand(std::string(candidate) + " -c 'import struct'").status == 0) return candidate;
  return "";
}

// A movie to write and the number of map entries it should get. It lasts frames * frameDuration /
// mediaScale seconds; movieScale sets the units of the movie's own times.
struct MapCase {
  const char *name;
  uint32_t frames, movieScale, mediaScale, frameDuration;
  bool samplesFirst;
  DWORD entries;
  // Tiny frames keep the files small; a row that tests size gives its own.
  uint16_t width = 8, height = 4;
};
// Googletest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const MapCase &c, std::ostream *out) { *out << c.name; }

// The counts fit four steps a second, held between 20 and 100, plus one entry for the start. 25
// frames of 10/25 s last 10 s: 40 steps, 41 entries. 12 frames of 150/600 s last 3 s: 12 steps
// raised to 20, so 21. A minute would need 240 and is cut to 100, so 101.
const MapCase kMapCases[] = {
    {"ThreeSecondsTakeTwentySamples", 12, 600, 600, 150, false, 21},
    {"ThreeSecondsSamplesFirst", 12, 600, 600, 150, true, 21},
    {"SixtySecondsTakeAHundred", 60, 600, 600, 600, false, 101},
    {"TenSecondsInAnotherMediaScale", 25, 600, 25, 10, false, 41},
    {"TwentySecondsSamplesFirstOtherScale", 50, 90, 30, 12, true, 81},
    {"OneFrame", 1, 600, 600, 150, false, 21},
    {"AMinuteAt320By240", 60, 600, 600, 600, false, 101, 320, 240},  // 13.8 MB
};

class ProgressMap : public ViewTest, public ::testing::WithParamInterface<MapCase> {};

// The view builds its map from a complete file, playmap.py computes the same map from the same
// bytes, and the two are compared as text.
TEST_P(ProgressMap, MapAgreesWithTheModelOfTheFile) {
  const MapCase &c = GetParam();
  const std::string py = python();
  CVTEST_NEEDS(!py.empty(), "python3");
  VlMovieSpec spec = mpt_Spec(c.frames, c.samplesFirst);
  spec.width = c.width;
  spec.height = c.height;
  spec.movieScale = c.movieScale;
  spec.mediaScale = c.mediaScale;
  spec.frameDuration = c.frameDuration;
  VlWrittenMovie movie = vlw_Write(spec);
  const std::string path = save("MAP.MOV", movie.bytes);
  MovieView view(0);
  view.window = window;
  const DWORD size = DWORD(movie.bytes.size());
  // Arrived and total length are equal, which tells the view that the download is complete.
  ASSERT_TRUE(view.UpdateProgress(path.c_str(), size, size));
  ASSERT_NE(view.Movie(), 0u);
  EXPECT_EQ(view.map.entryCount, c.entries);
  // The layout must match the script's output to the character: step, duration, count and entries
  // parted by single spaces, then a newline.
  std::ostringstream ours;
  ours << view.map.timeStep << ' ' << view.map.duration << ' ' << view.map.entryCount;
  for (DWORD k = 0; k < view.map.entryCount; ++k) ours << ' ' << view.map.table[k];
  ours << '\n';
  const std::string model =
      cvtest_CommandOutput(py + " " CV_SOURCE_DIR "/plugins/movie/tests/playmap.py " + root + "/MAP.MOV");
  EXPECT_EQ(ours.str(), model);
  EXPECT_EQ(view.playableEnd, view.map.duration) << "everything has arrived";
  view.CloseMovie();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressMap, ::testing::ValuesIn(kMapCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Entry k holds the bytes needed to play up to k * timeStep. With 250 bytes, entry 1 (200) is met
// and entry 2 (300) is not, so the time is 1 * 10. Exactly 100 bytes meet entry 0 alone, yet the
// answer is 1, not 0, to stay apart from "nothing". From 400 on, the answer is the duration 35,
// not 3 * 10.
TEST(PlayableMapLookup, BytesFindTheirTime) {
  PlayableMap map;
  map.timeStep = 10;
  map.duration = 35;
  map.entryCount = 4;
  // The map takes over the array; entryCount must equal its length.
  map.table.reset(new DWORD[4]{100, 200, 300, 400});
  struct Row {
    DWORD bytes;
    PlayableMap::Status status;
    DWORD time;
  };
  for (Row r : {Row{0, PlayableMap::nothing, 0}, Row{99, PlayableMap::nothing, 0}, Row{100, PlayableMap::partly, 1},
                Row{250, PlayableMap::partly, 10}, Row{399, PlayableMap::partly, 20},
                Row{400, PlayableMap::everything, 35}, Row{9999, PlayableMap::everything, 35}}) {
    // 77 is no row's answer, so a Lookup that left the time unwritten would be noticed.
    DWORD time = 77;
    EXPECT_EQ(map.Lookup(r.bytes, &time), r.status) << r.bytes;
    EXPECT_EQ(time, r.time) << r.bytes;
  }
  PlayableMap empty;
  DWORD time = 77;
  EXPECT_EQ(empty.Lookup(1000, &time), PlayableMap::nothing);
  EXPECT_EQ(time, 0u);
}

// One action given to the controller filter, the state of the view before it, and what must have
// changed after it.
struct FilterCase {
  const char *name;
  WORD action;
  DWORD value;       // the rate, or a time record's value
  // With locked at 1 the action counts as the user's and may be refused; the rows where the plugin
  // itself plays or jumps use 0 and pass.
  INT16 locked, volumeLocked;
  DWORD end;         // the playable end
  DWORD start;       // the movie's time before
  // 1 tells the controller to drop the action, 0 lets it through.
  DWORD cancels;
  DWORD timeAfter;  // after the filter alone
  INT16 autoplayAfter;
};
void PrintTo(const FilterCase &c, std::ostream *out) { *out << c.name; }

// The limits lie at the edges: with the end at 300, a jump to 300 passes and one to 450 is
// cancelled. A stop at 150 clears autoplay, but one at 299 counts as having reached the end and
// keeps it. A selection 150 long pulls the position from 300 back to 149, its last unit, while one
// of 450 leaves it alone.
const FilterCase kFilterCases[] = {
    {"PlayWithNothingPlayable", 8, 65536, 1, 0, 1, 0, 1, 0, 10},
    {"PlayWithSomethingPlayable", 8, 65536, 1, 0, 300, 0, 0, 0, 10},
    {"PlayOfThePluginItself", 8, 65536, 0, 0, 0, 0, 0, 0, 10},
    {"StopBeforeTheEndEndsAutoplay", 8, 0, 1, 0, 300, 150, 0, 150, 0},
    {"StopAtTheEndKeepsAutoplay", 8, 0, 1, 0, 300, 299, 0, 299, 10},
    {"JumpPastTheArrivedPart", 12, 450, 1, 0, 300, 150, 1, 150, 10},
    {"JumpBack", 12, 0, 1, 0, 300, 150, 0, 150, 10},
    {"JumpToTheEnd", 12, 300, 1, 0, 300, 150, 0, 150, 10},
    {"JumpOfThePluginItself", 12, 450, 0, 0, 300, 150, 0, 150, 10},
    {"VolumeLocked", 14, 100, 1, 1, 300, 0, 1, 0, 10},
    {"Volume", 14, 100, 1, 0, 300, 0, 0, 0, 10},
    {"SelectionBeginLocked", 29, 0, 1, 0, 300, 0, 1, 0, 10},
    {"SelectionBegin", 29, 0, 0, 0, 300, 0, 0, 0, 10},
    {"SelectionDurationLocked", 30, 600, 1, 0, 300, 0, 1, 0, 10},
    {"SelectionEndingBeforeThePositionMovesIt", 30, 150, 0, 0, 300, 300, 0, 149, 10},
    {"SelectionEndingAfterThePosition", 30, 450, 0, 0, 300, 300, 0, 300, 10},
    {"Looping", 21, 1, 1, 0, 300, 0, 0, 0, 10},
};

class ProgressFilter : public ViewTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ProgressFilter, CancelsWhatWouldRunPastTheArrivedPart) {
  const FilterCase &c = GetParam();
  const std::string path = save("FILTER.MOV", vlw_Write(mpt_Spec(8)).bytes);
  MovieView view(0);
  view.window = window;
  ASSERT_TRUE(view.ReloadMovie(path.c_str()));
  view.SetFilterInstalled(1);
  // Opens the whole movie (8 frames of 150) and takes off the lock, so that the filter, already
  // installed, lets the jump to the starting time through. The row's own limits are set after it.
  view.playableEnd = 1200;
  view.selectionLocked = 0;
  MpTimeRecord start{c.start, 600, 0};
  ASSERT_EQ(CtlAction(view.controller, 12, DWORD(uintptr_t(&start))), 0u);
  view.autoplayPercent = 10;
  view.playableEnd = c.end;
  view.selectionLocked = c.locked;
  view.volumeLocked = c.volumeLocked;
  MpTimeRecord time{c.value, 600, 0};
  // These three actions carry the address of a time record, which must stay alive through the
  // call; the others carry the value itself.
  const bool timed = c.action == 12 || c.action == 29 || c.action == 30;
  const DWORD parameter = timed ? DWORD(uintptr_t(&time)) : c.value;
  // Called directly, the filter shows its own effects without the controller carrying out the
  // action. That is why "JumpBack" still stands at 150 here and reaches 0 only below.
  EXPECT_EQ(INTERNALCONTROLLERFILTERFUNC(view.controller, c.action, parameter, DWORD(uintptr_t(&view))), c.cancels);
  EXPECT_EQ(now(view), c.timeAfter);
  EXPECT_EQ(view.autoplayPercent, c.autoplayAfter);
  // Through the controller, a cancelled action changes nothing.
  if (c.action == 12) {
    // Set again so that the second pass starts from the row's lock, whatever the direct call left
    // there.
    view.selectionLocked = c.locked;
    ASSERT_EQ(CtlAction(view.controller, 12, parameter), 0u);
    EXPECT_EQ(now(view), c.cancels ? c.start : c.value);
  }
  view.CloseMovie();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressFilter, ::testing::ValuesIn(kFilterCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A 2-second movie whose header comes first arrives three frames at a
// time: playback stops where the data ends, waits, and runs on as more
// arrives, to the end once all of it is there.
TEST_F(Progress, PlaybackIsHeldAtThePlayableEndUntilTheRestArrives) {
  VlWrittenMovie movie = vlw_Write(mpt_Spec(8, false));
  const DWORD total = DWORD(movie.bytes.size());
  const std::string path = "C:\\GROW.MOV";
  MovieView view(0);
  view.window = window;
  // Frame 3 starts at this offset, so a file cut here holds frames 0 to 2.
  DWORD arrived = movie.offsets[3];  // the header and three frames
  save("GROW.MOV", movie.bytes, arrived);
  ASSERT_TRUE(view.UpdateProgress(path.c_str(), arrived, total));
  ASSERT_EQ(view.ready, 1);
  EXPECT_EQ(view.totalLength, LONG(total));
  const DWORD firstEnd = view.playableEnd;
  EXPECT_GT(firstEnd, 0u);
  // Three frames of 150 run to 450, but the end is the last map step whose bytes have arrived,
  // which falls short of that.
  EXPECT_LT(firstEnd, 450u);
  EXPECT_EQ(view.appliedEnd, firstEnd);
  // "End" here means the playable end, not the movie's 1200.
  ASSERT_TRUE(view.ForwardToEnd());
  EXPECT_EQ(now(view), firstEnd);
  ASSERT_TRUE(view.Rewind());
  ASSERT_TRUE(view.Play());
  // Longer than the whole movie takes, so playback that was not held would have passed firstEnd.
  w16h_Advance(3000);
  EXPECT_EQ(now(view), firstEnd) << "held at the playable end";
  w16h_Advance(1000);
  EXPECT_EQ(now(view), firstEnd);

  arrived = movie.offsets[6];
  // The file now holds six frames, which run to 900; the same rounding down to a map step applies.
  save("GROW.MOV", movie.bytes, arrived);
  ASSERT_TRUE(view.UpdateProgress(path.c_str(), arrived, total));
  const DWORD secondEnd = view.playableEnd;
  EXPECT_GT(secondEnd, firstEnd);
  EXPECT_LT(secondEnd, 900u);
  EXPECT_EQ(now(view), firstEnd) << "the new movie goes on from where the old one stood";
  ASSERT_TRUE(view.Play());
  w16h_Advance(3000);
  EXPECT_EQ(now(view), secondEnd);

  save("GROW.MOV", movie.bytes);
  ASSERT_TRUE(view.UpdateProgress(path.c_str(), total, total));
  EXPECT_EQ(view.playableEnd, 1200u);
  ASSERT_TRUE(view.Play());
  w16h_Advance(3000);
  EXPECT_EQ(now(view), 1200u) << "to the end";
  view.CloseMovie();
  EXPECT_EQ(view.runtimeStarted, 0);
}

TEST_F(Progress, StoppingBeforeThePlayableEndEndsAutomaticPlayback) {
  VlWrittenMovie movie = vlw_Write(mpt_Spec(8, false));
  save("AUTO.MOV", movie.bytes, movie.offsets[5]);
  MovieView view(0);
  view.window = window;
  ASSERT_TRUE(view.UpdateProgress("C:\\AUTO.MOV", movie.offsets[5], DWORD(movie.bytes.size())));
  EXPECT_EQ(view.SetAutoplay(10), 0);
  DWORD flags = 0;
  CtlGetFlags(view.controller, &flags);
  EXPECT_NE(flags & 0x40, 0u) << "automatic playback starts";
  // The stop goes through the controller to the view's filter. The position is still short of the
  // playable end, so it is taken as the user's wish and autoplay is cleared.
  ASSERT_EQ(CtlAction(view.controller, 8, 0), 0u);  // the user stops
  EXPECT_EQ(view.autoplayPercent, 0);
  view.CloseMovie();
}

// Without its header, however much arrives, no movie is made, nothing
// plays and nothing is posted.
TEST_F(Progress, MovieWhoseHeaderNeverArrivesStaysUnopened) {
  VlWrittenMovie movie = vlw_Write(mpt_Spec(8, true));  // the header comes last
  MovieView view(0);
  view.window = window;
  // A few bytes, part of the samples, and a file lacking just its last 40 bytes: the header is
  // incomplete in each case.
  for (DWORD arrived : {DWORD(16), movie.offsets[4], DWORD(movie.bytes.size() - 40)}) {
    save("NOHEAD.MOV", movie.bytes, arrived);
    // Waiting for the header is not a failure, so the answer stays true while no controller
    // exists.
    EXPECT_TRUE(view.UpdateProgress("C:\\NOHEAD.MOV", arrived, DWORD(movie.bytes.size())));
    EXPECT_EQ(view.ready, 0);
    EXPECT_EQ(view.controller, 0u);
    EXPECT_EQ(view.playableEnd, 0u);
  }
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(view.Play());
  view.CloseMovie();
}

}  // namespace
