// vpbutton.cpp: button states, records, effects, tracking and hit tests.
#include "vpbutton.h"

#include "vpcurve.h"
#include "vpmovie.h"
#include "vpqueue.h"
#include "vpraster.h"

namespace vp {

namespace {

struct TransitionRow {
  uint16_t target;
  int8_t soundEntry;
};

// Indexed by transition: the new state and the sound entry played.
constexpr TransitionRow kTransitions[kButtonTransitions] = {
    {kButtonOverUp, 1},   {kButtonIdle, 0},      {kButtonOverDown, 2},
    {kButtonOverUp, 3},   {kButtonOutDown, -1},  {kButtonOverDown, -1},
    {kButtonIdle, 0},     {kButtonOverDown, 1},  {kButtonIdle, 0},
};

bool IsButton2(const Character &button) { return button.tagCode == kTagDefineButton2; }

}  // namespace

uint8_t ButtonLayer(uint16_t state) {
  constexpr uint8_t kLayers[] = {0, kButtonUp, kButtonOver, kButtonDown, kButtonOver};
  return state < 5 ? kLayers[state] : 0;
}

uint16_t TransitionTarget(int transition) { return kTransitions[transition].target; }

int TransitionSoundEntry(int transition) { return kTransitions[transition].soundEntry; }

// Records.

void ButtonRecordReader(const Character &button, TagReader &records, TagReader &cxforms,
                        bool &withCxform) {
  withCxform = IsButton2(button);
  ReaderInit(records, button.data, 0, static_cast<int32_t>(button.end - button.data));
  if (withCxform) ReadU16(records);  // the action offset
  const uint8_t *cx = button.button.cxformData;
  ReaderInit(cxforms, cx, 0, cx ? static_cast<int32_t>(button.button.cxformEnd - cx) : 0);
}

bool NextButtonChild(TagReader &records, TagReader &cxforms, bool withCxform,
                     const Character &button, ButtonChild &child) {
  if (!ReadButtonRecord(records, withCxform, child.record)) return false;
  if (withCxform)
    child.cxform = child.record.cxform;
  else if (button.button.cxformData != nullptr && cxforms.position < ReaderEnd(cxforms))
    child.cxform = ReadCxform(cxforms, false);
  else
    child.cxform = kIdentityCxform;
  return true;
}

void RebuildButtonChildren(const Character &button, uint16_t buttonDepth, uint16_t from,
                           uint16_t to, const ButtonChildOps &ops) {
  if (button.kind != kCharacterButton || from == to) return;
  uint8_t oldLayer = ButtonLayer(from), newLayer = ButtonLayer(to);
  ForEachButtonRecord(button, [&](const ButtonChild &c) {
    bool leaves = (c.record.states & oldLayer) && !(c.record.states & newLayer);
    if (leaves && ops.remove) ops.remove(ops.context, static_cast<uint16_t>(c.record.depth + buttonDepth));
    return true;
  });
  ForEachButtonRecord(button, [&](const ButtonChild &c) {
    bool enters = (c.record.states & newLayer) && !(c.record.states & oldLayer);
    if (!enters || !ops.place) return true;
    Character *character = FindCharacter(*button.owner, c.record.characterId);
    if (character != nullptr)
      ops.place(ops.context, *character, static_cast<uint16_t>(c.record.depth + buttonDepth),
                c.record.matrix, c.cxform);
    return true;
  });
}

// Effects.

void QueueButtonActions(ActionQueue &queue, Timeline *placer, const Character &button,
                        int transition) {
  if (button.kind != kCharacterButton) return;
  TagReader r;
  ReaderInit(r, button.data, 0, static_cast<int32_t>(button.end - button.data));
  if (!IsButton2(button)) {
    if (transition != kOverDownToOverUp) return;
    ButtonRecord record;
    while (ReadButtonRecord(r, false, record)) {
    }
    QueueActions(queue, placer, button.data + r.position, button.end);
    return;
  }
  uint16_t offset = ReadU16(r);
  if (offset == 0) return;
  r.position = offset;
  while (r.position < ReaderEnd(r)) {
    ButtonCondition c;
    ReadButtonCondition(r, c);
    if (c.conditions & (1u << transition))
      QueueActions(queue, placer, button.data + c.actions, button.data + c.end);
    if (c.nextOffset == 0) break;
    r.position = c.end;
  }
}

Character *ButtonSound(const Character &button, int transition, TagReader &info) {
  int entry = TransitionSoundEntry(transition);
  const uint8_t *data = button.button.soundData;
  if (button.kind != kCharacterButton || entry < 0 || data == nullptr) return nullptr;
  ReaderInit(info, data, 0, static_cast<int32_t>(button.button.soundEnd - data));
  for (int i = 0; i < entry; i++) {
    if (ReadU16(info) != 0) ReadSoundInfo(info, nullptr);
  }
  uint16_t id = ReadU16(info);
  if (id == 0) return nullptr;
  Character *sound = FindCharacter(*button.owner, id);
  return sound != nullptr && sound->kind == kCharacterSound ? sound : nullptr;
}

// Tracking.

namespace {

void Transition(ButtonTracker &tracker, void *button, int transition, const ButtonTrackOps &ops) {
  uint16_t state = TransitionTarget(transition);
  ops.transition(ops.context, button, transition, state);
  tracker.state = state;
  tracker.hot = state == kButtonIdle ? nullptr : button;
}

bool TracksAsMenu(const ButtonTrackOps &ops, void *button) {
  return ops.tracksAsMenu != nullptr && ops.tracksAsMenu(ops.context, button);
}

// One step of the machine: the transition it makes, or -1.
int Step(const ButtonTracker &tracker, void *hit, bool down, const ButtonTrackOps &ops) {
  bool onHot = hit != nullptr && hit == tracker.hot;
  switch (tracker.state) {
    case kButtonIdle:
      if (hit == nullptr) return -1;
      if (!down) return kIdleToOverUp;
      return TracksAsMenu(ops, hit) ? kIdleToOverDown : -1;
    case kButtonOverUp:
      if (onHot) return down ? kOverUpToOverDown : -1;
      return kOverUpToIdle;
    case kButtonOverDown:
      if (onHot) return down ? -1 : kOverDownToOverUp;
      return TracksAsMenu(ops, tracker.hot) ? kOverDownToIdle : kOverDownToOutDown;
    case kButtonOutDown:
      if (onHot) return kOutDownToOverDown;
      return down ? -1 : kOutDownToIdle;
    default:
      return -1;
  }
}

}  // namespace

bool TrackButtons(ButtonTracker &tracker, void *hit, bool down, const ButtonTrackOps &ops) {
  if (tracker.hot == nullptr) tracker.state = kButtonIdle;
  int transition = Step(tracker, hit, down, ops);
  if (transition < 0) return false;
  void *button = tracker.state == kButtonIdle ? hit : tracker.hot;
  Transition(tracker, button, transition, ops);
  if (tracker.hot == nullptr && hit != nullptr) TrackButtons(tracker, hit, down, ops);
  return true;
}

// Hit tests.

bool HitTestEdges(const RasterEdge *edges, FillLayer *fills, Point p) {
  bool crossed = false;
  for (const RasterEdge *e = edges; e != nullptr; e = e->next) {
    if (p.y < e->y0 || p.y >= e->y1) continue;
    QuadCurve q = e->straight ? CurveSetLine({e->x0, e->y0}, {e->x1, e->y1})
                              : CurveSet({e->x0, e->y0}, {e->cx, e->cy}, {e->x1, e->y1});
    if (CurveCrossings(q, p) == 0) continue;
    crossed = true;
    switch (e->rule) {
      case kCrossTwoSided:
        if (e->leftFill) e->leftFill->state ^= 1;
        if (e->rightFill) e->rightFill->state ^= 1;
        break;
      case kCrossOneSided:
        if (e->leftFill) e->leftFill->state ^= 1;
        break;
      default:
        if (e->leftFill) e->leftFill->state = static_cast<int8_t>(e->leftFill->state + e->direction);
        break;
    }
  }
  bool inside = false;
  for (FillLayer *f = fills; f != nullptr; f = f->shapeNext) {
    if (crossed && f->state != 0) inside = true;
    f->state = 0;
  }
  return inside;
}

}  // namespace vp
