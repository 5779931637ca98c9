// VECPLAY's entry points, called in the loaded plug-in over a host table of
// the test's: instances and their page attributes, the speed limit on a
// driven clock, streams for levels from old and new hosts, writes after a
// reset, and the calls a host may make with missing records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugglue/qxapi.h"
#include "vpplayer.h"
#include "win16/clock.h"
#include "win16/mmtime.h"
#include "win16/module.h"
#include "zrvwriter.h"
#include "plugglue/qxexports.h"

namespace vp {
namespace {

using Attributes = std::vector<std::pair<const char *, const char *>>;

// Loads the plug-in as a host would and calls it through the table it fills in, checking return
// codes and the PlayerInstance behind pdata. A test calls Load first, because New, Stream and
// Write go through funcs_, which is empty until then. New records each instance in live_, so
// TearDown can destroy what a test left before it shuts the library down and frees it. The clock
// is the test's own, which makes the speed-limit sums exact.
class VecPlay : public ::testing::Test {
 protected:
  // LoadLibrary reports failure by a value below 32. The host table carries only its size and
  // version; its callbacks stay null.
  void Load(uint16_t hostVersion = 11) {
    library_ = LoadLibrary("vecplay");
    ASSERT_GE(library_, 32);
    const QXPluginExports exports = QX_FindPluginExports(library_);
    ASSERT_TRUE(exports.complete());
    shutdown_ = exports.shutdown;
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(exports.getEntryPoints(&funcs_), QXERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = hostVersion;
    ASSERT_EQ(exports.initialize(&table_), QXERR_NO_ERROR);
  }
  void SetUp() override {
    w16_DriveClock(0, 1000, FALSE);
    // Taken before the test makes an instance, so a period left held shows as a difference in
    // TearDown.
    periodsAtStart_ = w16_TimerPeriodsHeld(0);
  }
  void TearDown() override {
    while (!live_.empty()) Destroy(live_.back());
    // A null shutdown_ and a library_ below 32 mean there is nothing to undo, after a failed Load
    // or a test that unloaded by itself.
    if (shutdown_ != nullptr) shutdown_();
    if (library_ >= 32) FreeLibrary(library_);
    EXPECT_EQ(w16_TimerPeriodsHeld(0), periodsAtStart_);
    w16_ReleaseClock();
  }
  // Names and values go over as parallel arrays under one count, and null entries pass through
  // unchanged. The QXP stays in live_ until Destroy deletes it.
  QXP *New(const Attributes &attributes, uint16_t mode = QX_EMBED) {
    std::vector<char *> names, values;
    for (auto &[n, v] : attributes) {
      names.push_back(const_cast<char *>(n));
      values.push_back(const_cast<char *>(v));
    }
    auto *qxp = new QXP{};
    EXPECT_EQ(funcs_.newp("application/x-zephyron-vimbrel", qxp, mode,
                          static_cast<int16_t>(names.size()), names.data(), values.data(), nullptr),
              QXERR_NO_ERROR);
    live_.push_back(qxp);
    return qxp;
  }
  void Destroy(QXP *qxp) {
    EXPECT_EQ(funcs_.destroy(qxp, nullptr), QXERR_NO_ERROR);
    // Taking the pointer out of live_ is what ends TearDown's loop and prevents a second destroy.
    std::erase(live_, qxp);
    delete qxp;
  }
  static PlayerInstance &Of(QXP *qxp) { return *static_cast<PlayerInstance *>(qxp->pdata); }
  QXStream *Stream(QXP *qxp, void *notify = nullptr, const char *url = "http://host/movie.zrv") {
    // Each record has its own allocation, so its address stays fixed while streams_ grows.
    streams_.push_back(std::make_unique<QXStream>());
    QXStream *s = streams_.back().get();
    s->url = url;
    s->notifyData = notify;
    uint16_t type = 0;
    EXPECT_EQ(funcs_.newstream(qxp, "application/x-zephyron-vimbrel", s, 0, &type), QXERR_NO_ERROR);
    EXPECT_EQ(type, QX_ASFILE);
    return s;
  }
  // Gives the number of bytes the plug-in took, or -1 when it wants the stream ended.
  int32_t Write(QXP *qxp, QXStream *s, const zrv::ByteVector &bytes) {
    return funcs_.write(qxp, s, 0, static_cast<int32_t>(bytes.size()),
                        const_cast<uint8_t *>(bytes.data()));
  }

  HINSTANCE library_ = 0;
  QXError (*shutdown_)() = nullptr;
  QXPluginFuncs funcs_{};
  QXHostFuncs table_{};
  std::vector<QXP *> live_;
  std::vector<std::unique_ptr<QXStream>> streams_;
  UINT periodsAtStart_ = 0;
};

zrv::ByteVector SmallMovie(int frames = 3) {
  zrv::Movie m;
  for (int i = 0; i < frames; i++) m.tags.ShowFrame();
  m.tags.End();
  return m.bytes();
}

TEST_F(VecPlay, AttributesApplyInOrderToEmbeddedInstances) {
  Load();
  // The cases keep pointers into these strings, so both must outlive the table.
  std::string longDigits(10000, '9'), longWord(10000, 'q');
  // The order of the pairs matters: scale sets the whole word and salign adds anchor bits. So
  // exactfit (2) then t (0x40) gives 0x42, while t then exactfit leaves 2. A loop value of "1"
  // does not count as true and turns looping off.
  struct Case {
    const char *name;
    Attributes attributes;
    uint16_t scale, high, automatic;
    bool loop;
    int16_t speed;
    uint16_t menu;
  } cases[] = {
      {"defaults", {}, 0, 0, 1, true, 0, 1},
      {"exactfit then salign", {{"SCALE", "ExactFit"}, {"salign", "t"}}, 0x42, 0, 1, true, 0, 1},
      {"salign then exactfit", {{"salign", "t"}, {"scale", "exactfit"}}, 2, 0, 1, true, 0, 1},
      {"every anchor", {{"scale", "noborder"}, {"salign", "xLrTbB"}}, 0xF1, 0, 1, true, 0, 1},
      {"quality best", {{"quality", "best"}}, 0, 1, 0, true, 0, 1},
      {"quality autohigh", {{"quality", "AUTOHIGH"}}, 0, 1, 1, true, 0, 1},
      {"quality medium", {{"quality", "medium"}}, 0, 0, 1, true, 0, 1},
      {"loop YES", {{"loop", "YES"}}, 0, 0, 1, true, 0, 1},
      {"loop 1", {{"loop", "1"}}, 0, 0, 1, false, 0, 1},
      {"loop True, menu false", {{"Loop", "True"}, {"menu", "false"}}, 0, 0, 1, true, 0, 0},
      {"speedlimit 2000kb", {{"speedlimit", "2000kb"}}, 0, 0, 1, true, 2000, 1},
      {"speedlimit 40000", {{"speedlimit", "40000"}}, 0, 0, 1, true, 32767, 1},
      {"speedlimit negative", {{"speedlimit", "-5"}}, 0, 0, 1, true, 0, 1},
      {"long values", {{"speedlimit", longDigits.c_str()}, {"quality", longWord.c_str()},
                       {"scale", longWord.c_str()}, {"loop", longWord.c_str()}},
       0, 0, 1, false, 32767, 1},
      {"null pairs", {{nullptr, "x"}, {"scale", nullptr}, {"devicefont", "true"}, {"wmode", "x"}},
       0, 0, 1, true, 0, 1},
  };
  for (const Case &c : cases) {
    QXP *qxp = New(c.attributes);
    PlayerInstance &p = Of(qxp);
    EXPECT_EQ(p.scaleWord, c.scale) << c.name;
    EXPECT_EQ(p.highQuality, c.high) << c.name;
    EXPECT_EQ(p.autoQuality, c.automatic) << c.name;
    EXPECT_EQ(p.movie.loop, c.loop) << c.name;
    EXPECT_EQ(p.speedLimit, c.speed) << c.name;
    EXPECT_EQ(p.menu, c.menu) << c.name;
    EXPECT_EQ(p.mode, QX_EMBED);
    Destroy(qxp);
  }
}

TEST_F(VecPlay, FullPageInstancesIgnoreTheirAttributes) {
  Load();
  // Embedded, the same scale and speedlimit would give 2 and 10, so the zeros below come from the
  // mode.
  QXP *qxp = New({{"scale", "exactfit"}, {"quality", "high"}, {"speedlimit", "10"}, {"name", "n"}},
                 QX_FULL);
  PlayerInstance &p = Of(qxp);
  EXPECT_EQ(p.scaleWord, 0);
  EXPECT_EQ(p.highQuality, 0);
  EXPECT_EQ(p.speedLimit, 0);
  EXPECT_EQ(p.name, nullptr);
  EXPECT_EQ(p.mode, QX_FULL);
}

TEST_F(VecPlay, TheBackgroundAttributeOutranksTheMoviesAndShortValuesChangeNothing) {
  Load();
  QXP *orange = New({{"bgcolor", "#FF8000"}});
  // Red sits in the lowest byte under a top byte of 0xFF: FF, 80, 00 becomes 0xFF0080FF.
  EXPECT_EQ(Of(orange).displayList.background, 0xFF0080FFu);
  EXPECT_EQ(Of(orange).displayList.backgroundPriority, kBackgroundFromPage);
  SetBackground(0xFF112233u, kBackgroundFromMovie, Of(orange).displayList);
  EXPECT_EQ(Of(orange).displayList.background, 0xFF0080FFu);
  QXP *shortOne = New({{"bgcolor", "#FFF"}});
  EXPECT_EQ(Of(shortOne).displayList.background, kDefaultBackground);
  EXPECT_EQ(Of(shortOne).displayList.backgroundPriority, 0);
  // The # is optional, and the z counts as zero: red 0a, green 0B and blue 00 give 0xFF000B0A.
  QXP *odd = New({{"bgcolor", "0a0B0z"}, {"name", "page"}, {"base", ""}, {"base", "http://b/"}});
  EXPECT_EQ(Of(odd).displayList.background, 0xFF000B0Au);
  EXPECT_STREQ(Of(odd).name, "page");
  EXPECT_STREQ(Of(odd).base, "http://b/");
}

TEST_F(VecPlay, TheSpeedLimitCountsWholeTenthsSinceTheLevel0StreamBegan) {
  Load();
  QXP *none = New({});
  EXPECT_EQ(funcs_.writeready(none, nullptr), 0x0FFFFFFF);
  QXP *qxp = New({{"speedlimit", "2000"}});
  QXStream *s = Stream(qxp);
  zrv::ByteVector file = SmallMovie();
  file.resize(8000);  // the declared length is smaller: the rest is dropped
  // 5050 ms hold 50 whole tenths, and the odd 50 ms must not count. At 2000 bytes a second that
  // allows 10000 bytes, less what the movie already has.
  w16_AdvanceClock(5050);
  // The movie takes only its declared length; count what it took.
  Write(qxp, s, file);
  int32_t received = Of(qxp).movie.limit;
  EXPECT_EQ(funcs_.writeready(qxp, s), 50 * 2000 / 10 - received);
  // A limit above the 16-bit range is held at 32767 bytes a second, and a
  // long download's product does not overflow.
  QXP *fast = New({{"speedlimit", "40000"}});
  QXStream *f = Stream(fast);
  // The fast stream began just before this step, so its own age is 10000 ms, or 100 tenths.
  w16_AdvanceClock(10000);
  EXPECT_EQ(funcs_.writeready(fast, f), 100 * 32767 / 10);
  // The stream's age becomes 2147473632 ms, or 21474736 tenths. Times 32767 that is about 7.0e11,
  // far beyond 32 bits, and a wrapped product could come out negative.
  w16_AdvanceClock(0x7FFFFFF0u - 20000);
  EXPECT_GT(funcs_.writeready(fast, f), 0);
}

TEST_F(VecPlay, AWriteAfterTheMovieWasResetEndsTheStream) {
  Load();
  QXP *qxp = New({});
  QXStream *first = Stream(qxp);
  zrv::ByteVector file = SmallMovie();
  EXPECT_EQ(Write(qxp, first, {file.begin(), file.begin() + 10}), 10);
  QXStream *second = Stream(qxp);  // a new level-0 movie resets the player
  EXPECT_EQ(first->pdata, nullptr);
  // The old stream has no movie behind it now. Its bytes must not reach the new movie either,
  // which the full write below shows by completing it from the first byte.
  EXPECT_EQ(Write(qxp, first, file), -1);
  EXPECT_EQ(Write(qxp, second, file), static_cast<int32_t>(file.size()));
  EXPECT_TRUE(MovieComplete(Of(qxp).movie));
  EXPECT_STREQ(Of(qxp).movieURL, "http://host/movie.zrv");
  EXPECT_EQ(funcs_.destroystream(qxp, second, QXRES_DONE), QXERR_NO_ERROR);
  // The movie must let go of the record, which the host may free once destroystream returns.
  EXPECT_EQ(Of(qxp).movie.stream, nullptr);
}

TEST_F(VecPlay, StreamsFeedTheLevelTheHostNotifiesFromVersion9) {
  for (uint16_t version : {8, 9}) {
    Load(version);
    QXP *qxp = New({});
    // Level 0 is complete before the second stream, so the checks below can show that loading
    // another level leaves it alone.
    Write(qxp, Stream(qxp), SmallMovie());
    // A level load sets the pending level; a new host also names the
    // level in the notify data, which then decides.
    Of(qxp).pendingLoadLevel = 3;
    // The 5 is a level number carried in a pointer. It differs from the pending 3, so the depth
    // tells which source was used.
    QXStream *s = Stream(qxp, reinterpret_cast<void *>(5), "http://host/level.zrv");
    auto *movie = static_cast<MoviePlayer *>(s->pdata);
    ASSERT_NE(movie, nullptr);
    EXPECT_NE(movie, &Of(qxp).movie);
    EXPECT_EQ(movie->depth, version == 9 ? 5 : 3);
    EXPECT_EQ(FindLevel(Of(qxp), static_cast<int16_t>(movie->depth)), movie);
    EXPECT_TRUE(MovieComplete(Of(qxp).movie));  // level 0 kept
    EXPECT_STREQ(Of(qxp).movieURL, "http://host/movie.zrv");
    Write(qxp, s, SmallMovie(2));
    EXPECT_TRUE(MovieComplete(*movie));
    Destroy(qxp);
    // Each round needs a fresh initialize for its host version, so it unloads here. Clearing
    // library_ and shutdown_ keeps TearDown from repeating it; a round cut short by the assertion
    // leaves them set for TearDown.
    shutdown_();
    FreeLibrary(library_);
    library_ = 0;
    shutdown_ = nullptr;
  }
}

TEST_F(VecPlay, EachInstanceHoldsATimerPeriodOfAtLeast10Milliseconds) {
  Load();
  for (UINT least : {1u, 25u}) {
    // Set before New, because the instance takes its period when it is made. A least period of 1
    // is raised to 10, while 25 stays 25.
    w16_SetTimerMinPeriod(least);
    UINT want = least < 10 ? 10 : least;
    UINT before = w16_TimerPeriodsHeld(want);
    QXP *qxp = New({});
    EXPECT_EQ(Of(qxp).timerResolution, want);
    EXPECT_EQ(w16_TimerPeriodsHeld(want), before + 1);
    Destroy(qxp);
    EXPECT_EQ(w16_TimerPeriodsHeld(want), before);
  }
  // The setting lives outside the fixture, so it is put back for the tests that follow.
  w16_SetTimerMinPeriod(1);
}

TEST_F(VecPlay, MissingRecordsAndStrangeInstances) {
  Load();
  QXP *qxp = New({});
  QXWindow window{};
  EXPECT_EQ(funcs_.setwindow(qxp, nullptr), QXERR_GENERIC_ERROR);
  EXPECT_EQ(funcs_.setwindow(nullptr, &window), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.setwindow(qxp, &window), QXERR_NO_ERROR);  // no window yet: nothing
  EXPECT_EQ(Of(qxp).window, nullptr);
  EXPECT_EQ(funcs_.newstream(nullptr, "", nullptr, 0, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs_.write(qxp, nullptr, 0, 4, nullptr), -1);
  QXEvent event{};
  EXPECT_EQ(funcs_.event(qxp, &event), 0);  // not windowless
  QXPrintAligned4 print{};  // the records as this build reads them
  print.mode = QX_FULL;
  // Starts at 1 so that the 0 below proves the plug-in wrote the answer.
  print.print.fullPrint.pluginPrinted = 1;
  funcs_.print(qxp, reinterpret_cast<QXPrint *>(&print));
  EXPECT_EQ(print.print.fullPrint.pluginPrinted, 0);
  funcs_.print(qxp, nullptr);
  QXP bogus{};
  int notAnInstance = 0;
  // The pointer leads to an int, so destroy has to recognise that this is no instance before using
  // it as one. The record never enters live_ and goes straight to funcs_.
  bogus.pdata = &notAnInstance;
  EXPECT_EQ(funcs_.destroy(&bogus, nullptr), QXERR_NO_ERROR);
  EXPECT_EQ(bogus.pdata, nullptr);
  EXPECT_EQ(funcs_.destroy(nullptr, nullptr), QXERR_NO_ERROR);
  EXPECT_EQ(funcs_.newp("", nullptr, QX_EMBED, 0, nullptr, nullptr, nullptr),
            QXERR_INVALID_INSTANCE_ERROR);
}

}  // namespace
}  // namespace vp
