// The 64 conversion routines against the model written from the mixer's
// arithmetic (mixmodel.py): full-scale 8- and 16-bit sources, the rounding
// cases, the end of a sound, odd and even frame counts, and additions that
// saturate; and the gains of the channel volume.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mxconvert.h"
#include "cvtest/command.h"

namespace {

// The first source format and level the routine table names a routine for.
struct Use {
  UINT bytes, rateClass, channels, level;
};

Use firstUse(int routine) {
  for (UINT b = 1; b <= 2; ++b)
    for (UINT r = 0; r <= 2; ++r)
      for (UINT c = 1; c <= 2; ++c)
        for (UINT l = 0; l <= 2; ++l)
          if (mx::kRoutineTable[mx::routineEntry(b, r, c, l)] == routine) return {b, r, c, l};
  return {0, 0, 0, 0};
}

// Output bytes the routine makes from `frames` source frames.
size_t madeBytes(const Use &u, size_t frames) {
  const UINT levelRate = u.level == 2 ? 2 : 1;
  size_t out = frames;
  if (levelRate > u.rateClass) out <<= (levelRate - u.rateClass);
  if (levelRate < u.rateClass) out = frames / 2;
  return out * (u.level == 0 ? 1 : 2) * (u.level == 2 ? 2 : 1);
}

std::string hex(const std::vector<BYTE> &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (BYTE b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s.empty() ? "-" : s;
}

// A source of `samples` samples: extremes, a rounding ramp, or noise.
std::vector<BYTE> source(UINT bytes, size_t samples, int pattern, std::mt19937 &random) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < samples; ++i) {
    int v;  // as a signed 16-bit value; 8-bit samples take its high byte
    switch (pattern) {
      case 0: v = 32767; break;
      case 1: v = -32768; break;
      case 2: v = (i % 2 != 0) ? 32767 : -32768; break;
      case 3: v = static_cast<int>(i * 97 % 512) - 256; break;  // small values: every rounding case
      default: v = static_cast<int>(random() % 65536) - 32768; break;
    }
    if (bytes == 1) {
      out.push_back(static_cast<BYTE>((pattern == 3 ? v : v >> 8) + 128));
    } else {
      out.push_back(static_cast<BYTE>(v & 0xFF));
      out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    }
  }
  return out;
}


TEST(MixRoutines, EveryRoutineWritesAndAddsAsTheModelDoes) {
  const std::string dir = testing::TempDir();
  const std::string cases = dir + "/mixcases.txt", expected = dir + "/mixexpected.txt";
  std::ofstream lines(cases);
  std::vector<std::string> ours;
  std::mt19937 random(1998);
  const DWORD gains[] = {mx::gainOf(0xFFFF), mx::gainOf(0x8000), mx::gainOf(0x1234), 0};
  for (int routine = 0; routine < mx::kRoutineCount; ++routine) {
    const Use u = firstUse(routine);
    ASSERT_NE(u.bytes, 0u) << "routine " << routine << " is in the table";
    for (size_t frames : {1, 2, 3, 4, 6, 9}) {
      for (int pattern = 0; pattern < 5; ++pattern) {
        for (DWORD gain : gains) {
          for (int mode = 0; mode < 4; ++mode) {
            const bool add = (mode & 1) != 0, end = (mode & 2) != 0;
            // One frame more than converted: the next value unless the sound ends.
            std::vector<BYTE> src = source(u.bytes, (frames + 1) * u.channels, pattern, random);
            const size_t size = madeBytes(u, frames);
            std::vector<BYTE> dst(size + 8, 0xEE);
            for (size_t i = 0; i < size; ++i) dst[i] = static_cast<BYTE>(random());
            if (pattern < 2) std::fill(dst.begin(), dst.begin() + size, pattern == 0 ? 0x7F : 0x80);
            const std::vector<BYTE> before(dst.begin(), dst.begin() + size);
            const mx::Routine r = add ? mx::kAddRoutines[routine] : mx::kWriteRoutines[routine];
            BYTE *next = r(src.data(), dst.data(), static_cast<DWORD>(frames * u.channels), gain, end);
            ASSERT_EQ(next, dst.data() + size) << "routine " << routine << " frames " << frames;
            ASSERT_EQ(dst[size], 0xEE) << "routine " << routine << " wrote past its output";
            if (end) src.resize(frames * u.channels * u.bytes);
            lines << routine << ' ' << add << ' ' << end << ' ' << gain << ' ' << hex(src) << ' '
                  << (add ? hex(before) : "-") << '\n';
            ours.push_back(hex(std::vector<BYTE>(dst.begin(), dst.begin() + size)));
          }
        }
      }
    }
  }
  lines.close();
  const std::string err = cvtest_CommandOutput("/usr/bin/python3 '" CV_SOURCE_DIR "/mixer/tests/mixmodel.py' routines '" + cases +
                              "' '" + expected + "' 2>&1");
  ASSERT_EQ(err, "");
  std::ifstream in(expected);
  std::ifstream caseLines(cases);
  std::string want, caseLine;
  for (size_t i = 0; i < ours.size(); ++i) {
    ASSERT_TRUE(std::getline(in, want)) << "the model answered every case";
    std::getline(caseLines, caseLine);
    if (want == "") want = "-";
    ASSERT_EQ(ours[i], want) << "case: " << caseLine;
  }
}

// Hand-computed values at the extremes, which the model must agree with too.
struct Known {
  int routine;
  bool add;
  std::vector<BYTE> src, before, after;
};

TEST(MixRoutines, FullScaleSoundsSaturateWhenAdded) {
  const DWORD full = mx::gainOf(0xFFFF);
  const Known cases[] = {
      // 8-bit 22050 mono at level 0: 255 is (127 x 127) x 2 = 32258, rounded
      // half up to 126 above silence; 0 is -128 x 127 x 2 = -32512, -127.
      {4, false, {255, 0, 128, 128}, {}, {254, 1, 128, 128}},
      // Two full-scale sounds added saturate at 255 and 0.
      {4, true, {255, 0}, {254, 1}, {255, 0}},
      // 16-bit 44100 stereo at level 2: 32767 x 32767 >> 16 = 16383, doubled.
      {7, false, {0xFF, 0x7F, 0x00, 0x80}, {}, {0xFE, 0x7F, 0x00, 0x80}},
      {7, true, {0xFF, 0x7F, 0x00, 0x80}, {0xFE, 0x7F, 0x00, 0x80}, {0xFF, 0x7F, 0x00, 0x80}},
      // 8-bit source at level 2 unchanged: y = 2 x 127 x 127 = 32258 = 0x7E02:
      // high byte rounded half up 0x7E, low byte the rounding bit 0.
      {5, false, {255, 129}, {}, {0x00, 0x7E, 0x01, 0x01}},
  };
  for (const Known &k : cases) {
    std::vector<BYTE> dst = k.before;
    dst.resize(k.after.size());
    const mx::Routine r = k.add ? mx::kAddRoutines[k.routine] : mx::kWriteRoutines[k.routine];
    r(k.src.data(), dst.data(), static_cast<DWORD>(k.src.size() / (k.routine == 7 ? 2 : 1)), full, true);
    EXPECT_EQ(dst, k.after) << "routine " << k.routine << (k.add ? " adding" : " writing");
  }
}

TEST(MixRoutines, GainIsTheVolumesLowWordSquared) {
  const struct {
    DWORD volume, gain;
  } cases[] = {{0xFFFF, 32767}, {0x8000, 8192}, {0xFFFF8000, 8192}, {0x10000, 0}, {0, 0}, {1, 0}, {0x200, 2}};
  for (const auto &c : cases) EXPECT_EQ(mx::gainOf(c.volume), c.gain) << std::hex << c.volume;
}

}  // namespace
