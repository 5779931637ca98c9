// playerfuzz_fixture.cpp: the player fuzz target's run.
#include "playerfuzz.h"

#include <algorithm>
#include <cstdlib>

#include "vpplayer.h"
#include "zrvwriter.h"

namespace {

using zrv::ByteVector;

// Plays a small movie built around fuzzed bytes while fuzzed mouse and player steps run against
// it. Movie wraps the bytes in well-formed tags, so they reach the action and button code instead
// of failing as tag framing. player_FuzzOne splits the input, loads half of the file, passes each
// step to Step, and loads the other half midway. player_FuzzInput is the reverse, packing parts
// into the layout player_FuzzOne reads.
ByteVector Movie(const ByteVector &actions, const ByteVector &button) {
  zrv::Shape square;
  square.styles.fills.push_back(zrv::Fill::Solid({0, 0, 255, 255}));
  square.records = {zrv::Record::Style(std::nullopt, 1, std::nullopt), zrv::Record::LineTo(2000, 0),
                    zrv::Record::LineTo(0, 2000), zrv::Record::LineTo(-2000, 0),
                    zrv::Record::LineTo(0, -2000)};
  ByteVector list = actions;
  // The closing zero ends the action list even when the fuzzed bytes hold no end of their own.
  list.push_back(0);
  zrv::TagStream sprite;
  sprite.Tag(vp::kTagDoAction, list).ShowFrame().ShowFrame().End();
  zrv::Bytes body;
  // Id 3 is written here and placed below at depth 1, so only the bytes after the id come from the
  // input.
  body.u16(3).raw(button);
  zrv::Movie m;
  m.tags.DefineShape(1, square).DefineSprite(2, 2, sprite);
  m.tags.Tag(vp::kTagDefineButton2, body);
  m.tags.PlaceObject2({.depth = 1, .characterId = 3});
  m.tags.PlaceObject2({.depth = 2, .characterId = 2, .name = "s"});
  m.tags.Tag(vp::kTagDoAction, list).ShowFrame();
  m.tags.Tag(vp::kTagDoAction, list).ShowFrame().ShowFrame().End();
  return m.bytes();
}

void Step(vp::PlayerInstance &p, uint8_t what, vp::Point at) {
  // The remainder picks the call and the upper bits supply its argument. 0x14 is 20, and 20 % 9 is
  // 2, a press; 0x11 is 17, which leaves 8 and goes to frame 17 >> 4 = 1. Frames up to 15 can be
  // asked for, though the movie has three.
  switch (what % 9) {
    case 0: vp::MouseMove(p, at, false); break;
    case 1: vp::MouseMove(p, at, true); break;
    case 2: vp::MouseDown(p, at); break;
    case 3: vp::MouseUp(p, at); break;
    case 4: vp::ResetMouseTracking(p, (what & 0x10) != 0); break;
    case 5: vp::FrameTick(p, false); break;
    case 6: vp::ZoomBy(p, (what & 0x10) ? &at : nullptr, vp::kFixedOne / 2); break;
    case 7: vp::ZoomBy(p, nullptr, 2 * vp::kFixedOne); break;
    default: vp::GotoFrameAndShow(p, static_cast<int16_t>(what >> 4)); break;
  }
}

}  // namespace

std::vector<uint8_t> player_FuzzInput(const std::vector<uint8_t> &steps,
                                      const std::vector<uint8_t> &actions,
                                      const std::vector<uint8_t> &button) {
  // The count is stored in one byte, so at most 255 steps fit. Bytes after the last whole step are
  // dropped on the next line.
  std::vector<uint8_t> input{static_cast<uint8_t>(steps.size() / 3)};
  input.insert(input.end(), steps.begin(), steps.end() - steps.size() % 3);
  // The rest splits at its middle: the shorter part is padded with zeros.
  size_t n = std::max(actions.size(), button.size());
  std::vector<uint8_t> a = actions, b = button;
  a.resize(n, 0);
  b.resize(n, 0);
  input.insert(input.end(), a.begin(), a.end());
  input.insert(input.end(), b.begin(), b.end());
  return input;
}

uint32_t player_FuzzOne(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // The count byte is cut to the steps really present: a count of 14 in an input of 10 bytes gives
  // (10 - 1) / 3 = 3 steps.
  size_t steps = std::min<size_t>(data[0], (size - 1) / 3);
  const uint8_t *rest = data + 1 + 3 * steps;
  // An odd remainder gives its extra byte to the button: 7 bytes split into 3 for the actions and
  // 4 for the button.
  size_t restSize = size - 1 - 3 * steps, half = restSize / 2;
  ByteVector file = Movie(ByteVector(rest, rest + half), ByteVector(rest + half, rest + restSize));
  auto *p = static_cast<vp::PlayerInstance *>(std::calloc(1, sizeof(vp::PlayerInstance)));
  if (p == nullptr) return 0;
  vp::InitPlayerInstance(*p);
  int32_t cut = static_cast<int32_t>(file.size() / 2);
  vp::LoadData(p->movie, file.data(), cut);
  for (size_t i = 0; i < steps; i++) {
    const uint8_t *s = data + 1 + 3 * i;
    // Bytes 0 to 255 map to -64 to 956, so the pointer can also lie left of or above the origin.
    Step(*p, s[0], {4 * s[1] - 64, 4 * s[2] - 64});
    // Steps up to and including the middle one run on a partly loaded movie, the later ones on the
    // whole file.
    if (i == steps / 2)
      vp::LoadData(p->movie, file.data() + cut, static_cast<int32_t>(file.size()) - cut);
  }
  vp::FrameTick(*p, false);
  uint32_t sum = static_cast<uint32_t>(p->movie.currentFrame) * 31 + p->highQuality * 7 +
                 static_cast<uint32_t>(p->mouseState + 1) + p->displayList.buttons.state * 131;
  vp::DestroyPlayerInstance(*p);
  std::free(p);
  return sum;
}
