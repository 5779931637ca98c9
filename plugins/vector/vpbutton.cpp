// vpbutton.cpp: button states, records, effects, tracking and hit tests.
#include "vpbutton.h"

#include "vpcurve.h"
#include "vpmovie.h"
#include "vpqueue.h"
#include "vpraster.h"

namespace vp {

namespace {

// Drives buttons from pointer to effect, and finds the object under a point. TrackButtons compares
// the hit object with the tracked one, lets Step choose a transition and reports it through
// callbacks; for placed buttons these lead to ButtonTransition, which swaps the shown children,
// queues actions, starts a sound and stores the tracked button in the display list. The hit tests
// walk the same display tree, building geometry for objects that have none. The tracking state
// lives in the display list between calls, so each call makes its step from where the last one
// ended.
struct TransitionRow {
  uint16_t target;
  int8_t soundEntry;
};

// Indexed by transition: the new state and the sound entry played.
constexpr TransitionRow kTransitions[kButtonTransitions] = {
    {kButtonOver, 1}, {kButtonUp, 0},       {kButtonDown, 2},
    {kButtonOver, 3}, {kButtonOutDown, -1}, {kButtonDown, -1},
    {kButtonUp, 0},   {kButtonDown, 1},     {kButtonUp, 0},
};

bool IsButton2(const Character &button) { return button.tagCode == kTagDefineButton2; }

}  // namespace

// State 0 and states past the table give no layer, so a rebuild from such a state removes nothing
// and a rebuild to one places nothing.
uint8_t ButtonLayer(uint16_t state) {
  constexpr uint8_t kLayers[] = {0, kButtonLayerUp, kButtonLayerOver, kButtonLayerDown, kButtonLayerOver};
  return state < 5 ? kLayers[state] : 0;
}

uint16_t TransitionTarget(int transition) { return kTransitions[transition].target; }

// The transition indexes the table unchecked, so it must be a valid one; -1 as the result means
// that the transition has no sound.
int TransitionSoundEntry(int transition) { return kTransitions[transition].soundEntry; }

// Records.

void ButtonRecordReader(const Character &button, TagReader &records, TagReader &cxforms,
                        bool &withCxform) {
  withCxform = IsButton2(button);
  ReaderInit(records, button.data, 0, static_cast<int32_t>(button.end - button.data));
  if (withCxform) ReadU16(records);  // the action offset
  const uint8_t *cx = button.button.cxformData;
  // Without separate colour transform data the reader is made empty, which NextButtonChild can
  // test like an exhausted one.
  ReaderInit(cxforms, cx, 0, cx ? static_cast<int32_t>(button.button.cxformEnd - cx) : 0);
}

// DefineButton2 records carry their own colour transform. For other buttons the transforms are a
// parallel stream, one taken per record, so records must be read in order and none left out, or
// later children get the wrong colours. Once that stream runs out, the identity stands in.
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

// Records shown in both layers are neither removed nor placed, so their objects live on across the
// change. The removals go first because they name a depth alone: if a leaving and an entering
// record share a depth, the other order would take off the child just placed.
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
    // A record whose character is not defined is passed by, and the others are still placed.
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
    // This kind of button has a single action list, run on release over the button. Reading the
    // records to their end leaves the reader where that list begins.
    if (transition != kOverDownToOverUp) return;
    ButtonRecord record;
    while (ReadButtonRecord(r, false, record)) {
    }
    QueueActions(queue, placer, button.data + r.position, button.end);
    return;
  }
  uint16_t offset = ReadU16(r);
  if (offset == 0) return;
  // The offset counts from the start of the button's data, where the offset field itself lies.
  r.position = offset;
  while (r.position < ReaderEnd(r)) {
    ButtonCondition c;
    ReadButtonCondition(r, c);
    // Bit n of the conditions stands for transition n. More than one block can match, and they are
    // queued in stored order.
    if (c.conditions & (1u << transition))
      QueueActions(queue, placer, button.data + c.actions, button.data + c.end);
    if (c.nextOffset == 0) break;
    r.position = c.end;
  }
}

// On a non-null result, info is left at the sound info that belongs to the sound; on null its
// content must not be used.
Character *ButtonSound(const Character &button, int transition, TagReader &info) {
  int entry = TransitionSoundEntry(transition);
  const uint8_t *data = button.button.soundData;
  if (button.kind != kCharacterButton || entry < 0 || data == nullptr) return nullptr;
  ReaderInit(info, data, 0, static_cast<int32_t>(button.button.soundEnd - data));
  // Entries vary in length, since an id of 0 has no sound info after it. Entry 2 can therefore be
  // reached only by reading past entries 0 and 1.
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

void Transition(ButtonTracking &tracking, DisplayObject *button, int transition,
                const ButtonTrackOps &ops) {
  uint16_t state = TransitionTarget(transition);
  // The tracking is updated before the callback, so the callback already sees the new state. The
  // up state holds no button.
  tracking.state = state;
  tracking.hot = state == kButtonUp ? nullptr : button;
  ops.transition(ops.context, button, transition, state);
}

bool TracksAsMenu(const ButtonTrackOps &ops, DisplayObject *button) {
  return ops.tracksAsMenu != nullptr && ops.tracksAsMenu(ops.context, button);
}

// One step of the machine: the transition it makes, or -1.
int Step(const ButtonTracking &tracking, DisplayObject *hit, bool down,
         const ButtonTrackOps &ops) {
  bool onHot = hit != nullptr && hit == tracking.hot;
  switch (tracking.state) {
    case kButtonUp:
      if (hit == nullptr) return -1;
      if (!down) return kIdleToOverUp;
      // A pointer that arrives already pressed is ignored by ordinary buttons; those tracked as
      // menu items go down at once.
      return TracksAsMenu(ops, hit) ? kIdleToOverDown : -1;
    case kButtonOver:
      if (onHot) return down ? kOverUpToOverDown : -1;
      return kOverUpToIdle;
    case kButtonDown:
      if (onHot) return down ? -1 : kOverDownToOverUp;
      // Dragging off a menu button lets go of it, so that another can take over. An ordinary
      // button stays hot until the pointer returns or is released.
      return TracksAsMenu(ops, tracking.hot) ? kOverDownToIdle : kOverDownToOutDown;
    case kButtonOutDown:
      if (onHot) return kOutDownToOverDown;
      return down ? -1 : kOutDownToIdle;
    default:
      return -1;
  }
}

}  // namespace

bool TrackButtons(ButtonTracking &tracking, DisplayObject *hit, bool down,
                  const ButtonTrackOps &ops) {
  // With no hot button any stored state is stale, so tracking restarts from up.
  if (tracking.hot == nullptr) {
    tracking.state = kButtonUp;
    tracking.parent = nullptr;
    tracking.character = nullptr;
  }
  int transition = Step(tracking, hit, down, ops);
  if (transition < 0) return false;
  // From the up state the button concerned is the one just hit; in other states it is the one
  // already tracked, even if the pointer is now elsewhere.
  DisplayObject *button = tracking.state == kButtonUp ? hit : tracking.hot;
  Transition(tracking, button, transition, ops);
  // When the pointer goes straight from one button to another, the first step ends at up, and this
  // second one lets the new button react in the same call.
  if (tracking.hot == nullptr && hit != nullptr) TrackButtons(tracking, hit, down, ops);
  return true;
}

// Placed buttons.

namespace {

struct Rebuild {
  DisplayObject &button;
  DisplayList &dl;
};

void RemoveChild(void *context, uint16_t depth) {
  auto &r = *static_cast<Rebuild *>(context);
  RemoveObjectAtDepth(r.button, depth, r.dl);
}

// A record that names the button itself, or a button it lies in, would
// place buttons inside each other without end: it is passed by.
bool ShowsItsOwnAncestor(const DisplayObject &button, const Character &character) {
  // Characters are compared, not objects: a second instance of the same button further down would
  // nest just as endlessly.
  for (const DisplayObject *o = &button; o != nullptr; o = o->parent)
    if (o->character == &character) return true;
  return false;
}

void PlaceChild(void *context, Character &character, uint16_t depth, const FixedMatrix &matrix,
                const ColorTransform &cxform) {
  auto &r = *static_cast<Rebuild *>(context);
  if (ShowsItsOwnAncestor(r.button, character)) return;
  PlaceParameters place{};
  place.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform;
  place.character = &character;
  place.depth = depth;
  place.matrix = matrix;
  place.cxform = cxform;
  PlaceObjectAt(r.button, place, r.dl);
}

struct Tracking {
  DisplayList &dl;
  const ButtonSoundHook *sounds;
};

}  // namespace

// Setting the state already held does nothing, so the children are not rebuilt. The old state is
// stored until the rebuild is over, as it tells which children leave.
void SetButtonState(DisplayObject &button, uint8_t state, DisplayList &dl) {
  if (button.character == nullptr || button.character->kind != kCharacterButton ||
      button.buttonState == state)
    return;
  Rebuild r{button, dl};
  RebuildButtonChildren(*button.character, button.depth, button.buttonState, state,
                        ButtonChildOps{&r, RemoveChild, PlaceChild});
  button.buttonState = state;
}

// The object must have a button character: SetButtonState tolerates others, but the lines after it
// use the character directly.
void ButtonTransition(DisplayObject &button, int transition, DisplayList &dl,
                      const ButtonSoundHook *sounds) {
  uint16_t state = TransitionTarget(transition);
  SetButtonState(button, static_cast<uint8_t>(state), dl);
  Character &c = *button.character;
  QueueButtonActions(dl.actions, button.timeline, c, transition);
  TagReader info;
  Character *sound = ButtonSound(c, transition, info);
  if (sound != nullptr && sounds != nullptr && sounds->play != nullptr)
    sounds->play(sounds->context, dl, *sound, info);
  ButtonTracking &b = dl.buttons;
  if (state == kButtonUp) {
    // Everything that describes the former button is cleared together, so no pointer to it is left
    // in the tracking.
    b.hot = nullptr;
    b.parent = nullptr;
    b.character = nullptr;
    b.depth = b.ratio = 0;
  } else {
    b.hot = &button;
    b.parent = button.parent;
    b.character = button.character;
    b.depth = button.depth;
    b.ratio = button.ratio;
  }
  b.state = state;
}

bool TrackDisplayButtons(DisplayList &dl, DisplayObject *hit, bool down,
                         const ButtonSoundHook *sounds) {
  Tracking t{dl, sounds};
  ButtonTrackOps ops{&t,
                     [](void *, DisplayObject *button) {
                       // The hit object's character is used unchecked; objects from FindButtonAt
                       // have one, as it returns buttons alone.
                       return button->character->button.trackAsMenu != 0;
                     },
                     [](void *context, DisplayObject *button, int transition, uint16_t) {
                       auto &t = *static_cast<Tracking *>(context);
                       ButtonTransition(*button, transition, t.dl, t.sounds);
                     }};
  return TrackButtons(dl.buttons, hit, down, ops);
}

// Hit tests.

bool HitTestEdges(const RasterEdge *edges, FillLayer *fills, Point p) {
  bool crossed = false;
  for (const RasterEdge *e = edges; e != nullptr; e = e->next) {
    // The range takes in y0 but not y1, so a point level with a joint counts once: of edges 0..10
    // and 10..20, y = 10 meets just the second.
    if (p.y < e->y0 || p.y >= e->y1) continue;
    QuadCurve q = e->straight ? CurveSetLine({e->x0, e->y0}, {e->x1, e->y1})
                              : CurveSet({e->x0, e->y0}, {e->cx, e->cy}, {e->x1, e->y1});
    if (CurveCrossings(q, p) == 0) continue;
    crossed = true;
    switch (e->rule) {
      case kCrossTwoSided:
        // An edge with the same fill on both sides flips it twice and so leaves it unchanged.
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
  // There is no early exit once a fill contains the point, because the remaining states must also
  // return to 0 for the next test.
  for (FillLayer *f = fills; f != nullptr; f = f->shapeNext) {
    if (crossed && f->state != 0) inside = true;
    f->state = 0;
  }
  return inside;
}

namespace {

// Geometry built for a hit test alone: with no surface, so its fills are
// not prepared for drawing (no pass has begun); it is freed afterwards.
bool HitTestBuilt(const Placement &context, Point p, DisplayObject &probe) {
  DisplayList &dl = *probe.displayList;
  Surface *surface = dl.surface;
  dl.surface = nullptr;
  BuildObjectGeometry(context, probe);
  // The surface must be put back before returning, as the display list is shared with drawing.
  dl.surface = surface;
  bool hit = HitTestEdges(probe.edges, probe.fills, p);
  FreeGeometry(probe);
  return hit;
}

}  // namespace

bool HitTestShape(const Placement &context, Point p, DisplayObject &object) {
  // An object not drawn yet has no bounds kept: they come from its chain.
  FixedRect b = RectIsEmpty(object.bounds) ? ObjectBounds(context.matrix, object) : object.bounds;
  // The bounds include their edges; a point outside them is turned away before any geometry is
  // built.
  if (RectIsEmpty(b) || p.x < b.xmin || p.x > b.xmax || p.y < b.ymin || p.y > b.ymax) return false;
  if (object.edges != nullptr) return HitTestEdges(object.edges, object.fills, p);
  // The geometry goes into a copy with its lists cleared, so freeing it afterwards cannot touch
  // what the object itself holds.
  DisplayObject probe = object;
  probe.edges = nullptr;
  probe.fills = nullptr;
  return HitTestBuilt(context, p, probe);
}

namespace {

// What a walk of the tree looks for: buttons by their hit areas, or any
// shape.
struct HitWalk {
  DisplayList &dl;
  Point p;
  bool buttons;
  DisplayObject *found;
};

void HitTree(HitWalk &w, DisplayObject &object, const Placement &outer);

// A button's hit-area records, each as a temporary object under the button.
bool HitButtonArea(HitWalk &w, DisplayObject &button, const Placement &context) {
  bool hit = false;
  ForEachButtonRecord(*button.character, [&](const ButtonChild &c) {
    // The hit layer alone counts here, so a button reacts in the same area whichever state it
    // shows.
    if (!(c.record.states & kButtonLayerHit)) return true;
    Character *character = FindCharacter(*button.character->owner, c.record.characterId);
    if (character == nullptr) return true;
    DisplayObject area{};
    area.displayList = &w.dl;
    area.parent = &button;
    area.character = character;
    area.depth = static_cast<uint16_t>(c.record.depth + button.depth);
    area.placement = {c.record.matrix, kIdentityCxform};
    Placement chain = PlacementConcat(area.placement, context);
    // The bounds are worked out under the whole chain of placements, the space in which the point
    // is given.
    area.bounds = ObjectBounds(chain.matrix, area);
    hit = HitTestShape(chain, w.p, area);
    return !hit;
  });
  return hit;
}

// The children in depth order: a mask decides whether the siblings it
// clips are looked at.
void HitChildren(HitWalk &w, DisplayObject &parent, const Placement &context) {
  // This relies on the children being sorted by depth. With a mask at depth 3 clipping to 6 and
  // the point outside it, siblings at depths 4 to 6 are passed over and the walk goes on at 7. The
  // mask itself is never reported as found.
  for (DisplayObject *child = parent.children; child != nullptr;) {
    if (child->clipDepth == 0) {
      HitTree(w, *child, context);
      child = child->next;
      continue;
    }
    Placement mask = PlacementConcat(child->placement, context);
    uint16_t clip = child->clipDepth;
    bool inside = HitTestShape(mask, w.p, *child);
    child = child->next;
    if (!inside)
      while (child != nullptr && child->depth <= clip) child = child->next;
  }
}

// Later hits overwrite found, and an object is tested before its children, so the last one in
// drawing order wins: a child over its parent, a higher depth over a lower one.
void HitTree(HitWalk &w, DisplayObject &object, const Placement &outer) {
  Placement context = PlacementConcat(object.placement, outer);
  bool isButton = object.character != nullptr && object.character->kind == kCharacterButton;
  if (w.buttons) {
    if (isButton && HitButtonArea(w, object, context)) w.found = &object;
  } else if (object.character != nullptr && HitTestShape(context, w.p, object)) {
    w.found = &object;
  }
  HitChildren(w, object, context);
}

DisplayObject *Walk(Point pixel, DisplayList &dl, bool buttons) {
  Point p = pixel;
  // With antialiasing on, the display list works in quarter pixels: pixel (10, 5) becomes (40, 20)
  // before it is compared with the visible area.
  if (dl.antialias) p = {pixel.x * 4, pixel.y * 4};
  const FixedRect &v = dl.visible;
  if (p.x < v.xmin || p.x > v.xmax || p.y < v.ymin || p.y > v.ymax) return nullptr;
  HitWalk w{dl, p, buttons, nullptr};
  HitTree(w, dl.root, dl.view);
  return w.found;
}

}  // namespace

// Null when no button's hit area holds the point or the pixel lies outside the visible area.
DisplayObject *FindButtonAt(Point pixel, DisplayList &dl) { return Walk(pixel, dl, true); }

DisplayObject *HitTestAny(Point pixel, DisplayList &dl) { return Walk(pixel, dl, false); }

}  // namespace vp
