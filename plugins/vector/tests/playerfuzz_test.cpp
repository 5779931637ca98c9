// The player fuzz target's runs: the committed corpus, writer seeds of
// actions, paths and buttons under mouse sequences, and damaged copies of
// them play cleanly, the same twice, giving every block back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cvtest/folder.h"
#include "playerfuzz.h"
#include "vpbutton.h"
#include "vptest.h"
#include "win16/memory.h"
#include "zrvwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A DefineButton2 body after its id, from the writer.
Bytes ButtonBody(bool menu) {
  zrv::TagStream t;
  std::vector<zrv::ButtonCondition> conditions;
  // One condition for each transition, each with its own bit, so every button transition has
  // actions to run. Odd ones target the sprite by its path, even ones the parent.
  for (int k = 0; k < vp::kButtonTransitions; k++)
    conditions.push_back({static_cast<uint16_t>(1u << k),
                          zrv::Actions().SetTarget(k % 2 ? "/s" : "..").Play().GotoFrame(static_cast<uint16_t>(k))});
  t.DefineButton2(3, {{0x0F, 1, 1}, {0x08, 1, 2}}, conditions, menu);
  // The writer emits a whole tag, header included. The reader finds where its body starts and
  // ends, and the two id bytes are skipped because the fixture's Movie writes the id itself.
  vp::TagReader r;
  vp::ReaderInit(r, t.bytes().data(), 0, static_cast<int32_t>(t.bytes().size()));
  vp::NextTag(r, static_cast<int32_t>(t.bytes().size()));
  return Bytes(t.bytes().begin() + r.position + 2, t.bytes().begin() + r.tagEnd);
}

// The inverse of the decoding in player_FuzzOne: 20 becomes (20 + 64) / 4 = 21, and 4 * 21 - 64 is
// 20 again. Coordinates survive exactly only as multiples of 4 from -64 to 956.
Bytes Mouse(std::initializer_list<std::array<int, 3>> steps) {
  Bytes out;
  for (auto &s : steps) {
    out.push_back(static_cast<uint8_t>(s[0]));
    out.push_back(static_cast<uint8_t>((s[1] + 64) / 4));
    out.push_back(static_cast<uint8_t>((s[2] + 64) / 4));
  }
  return out;
}

std::vector<Bytes> Seeds() {
  // Fourteen steps: move over the button, press, drag out and back in, release, tick, zoom in,
  // press outside and drag, zoom out, press once more, leave and tick. The second half of the
  // movie arrives after the eighth.
  Bytes over = Mouse({{0, 20, 20}, {2, 20, 20}, {1, 300, 300}, {1, 20, 20}, {3, 20, 20},
                      {5, 0, 0}, {6, 20, 20}, {2, 300, 300}, {1, 0, 0}, {3, 0, 0}, {7, 0, 0},
                      {0x14, 0, 0}, {0x28, 0, 0}, {5, 0, 0}});
  // The lists mix targets the movie has, such as the sprite s, with a label and a 200-character
  // name that it does not define.
  std::vector<zrv::Actions> lists = {
      zrv::Actions().SetTarget("s").Play().SetTarget("").Stop(),
      zrv::Actions().SetTarget("/").NextFrame().SetTarget("../..").Stop().SetTarget("_level0/s").GotoFrame(1),
      zrv::Actions().WaitForFrame(2, 2).ToggleQuality().StopSounds().GotoLabel("none").PreviousFrame(),
      zrv::Actions().GetURL("http://h/x", "_level0").GetURL("u", "").SetTarget(std::string(200, 'n')).Play(),
  };
  std::vector<Bytes> seeds;
  for (size_t i = 0; i < lists.size(); i++) {
    Bytes actions = lists[i].bytes();
    // Movie appends the closing zero, so the writer's own is removed.
    actions.pop_back();
    seeds.push_back(player_FuzzInput(over, actions, ButtonBody(i % 2 == 1)));
  }
  return seeds;
}

TEST(PlayerFuzzCorpus, EveryInputPlaysCleanly) {
  std::vector<Bytes> inputs = Seeds();
  // With the variable set to a folder, the writer seeds are saved there as seed-0, seed-1 and so
  // on, in the form the corpus reads.
  if (const char *out = std::getenv("PLAYER_CORPUS_SEEDS")) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      std::ofstream f(std::string(out) + "/seed-" + std::to_string(i), std::ios::binary);
      f.write(reinterpret_cast<const char *>(inputs[i].data()), static_cast<std::streamsize>(inputs[i].size()));
    }
  }
  std::vector<std::string> files = cvtest_FilesIn(vptest::SourcePath("fuzz/player-corpus"));
  ASSERT_GE(files.size(), 4u);
  for (const std::string &path : files) {
    std::string data = cvtest_ReadFile(path);
    inputs.emplace_back(data.begin(), data.end());
  }
  // Counted after the inputs are ready and before the first run, so a difference at the end comes
  // from the runs.
  DWORD blocks = w16_GlobalBlockCount();
  std::vector<uint32_t> sums;
  for (const Bytes &input : inputs) {
    uint32_t sum = player_FuzzOne(input.data(), input.size());
    EXPECT_EQ(player_FuzzOne(input.data(), input.size()), sum) << "a run depends only on its input";
    sums.push_back(sum);
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks) << "movies, levels, objects and queues are freed";
}

TEST(PlayerFuzz, DamagedInputsPlayCleanly) {
  // A fixed seed makes a failing input come back on the next run.
  std::mt19937 random(57);
  std::vector<Bytes> seeds = Seeds();
  DWORD blocks = w16_GlobalBlockCount();
  for (int n = 0; n < 300; ++n) {
    Bytes input = seeds[random() % seeds.size()];
    int changes = 1 + static_cast<int>(random() % 8);
    // Each round damages a fresh copy of a seed, so changes do not pile up from round to round. A
    // position may be drawn twice.
    for (int k = 0; k < changes; ++k) input[random() % input.size()] = static_cast<uint8_t>(random());
    // About one input in three is also cut, to a length from 1 to its full size, so it is never
    // empty.
    if (random() % 3 == 0) input.resize(1 + random() % input.size());
    player_FuzzOne(input.data(), input.size());
  }
  EXPECT_EQ(w16_GlobalBlockCount(), blocks);
}

}  // namespace
