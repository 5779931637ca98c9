/*
 * vpbutton.h: buttons: their states and the nine transitions between them,
 * the children a state shows, the actions and sounds a transition sets off,
 * the tracking of the mouse over buttons, and the hit test of a placed
 * shape's edges.
 *
 * A button's state picks the layer of its records that is shown (up, over
 * or down; the hit-area records are never shown, they say where the button
 * reacts).  A change of state removes the children of records that leave
 * the shown layer and places those that enter it; children of records in
 * both layers stay.  The display list owns the button objects: this module
 * reaches them through ButtonTrackOps and ButtonChildOps, and reads the
 * button's records from its character, never past the defining tag.
 */
#ifndef VECPLAY_VPBUTTON_H
#define VECPLAY_VPBUTTON_H

#include <cstdint>

#include "vpcolor.h"
#include "vpgeom.h"
#include "vprecord.h"

namespace vp {

struct ActionQueue;
struct Character;
struct FillLayer;
struct RasterEdge;
struct Timeline;

enum ButtonState : uint16_t {
  kButtonNotSetUp = 0,
  kButtonIdle = 1,
  kButtonOverUp = 2,
  kButtonOverDown = 3,
  kButtonOutDown = 4,
};

// The transitions, numbered as the condition bits of a button's actions.
enum ButtonTransitionCode : uint8_t {
  kIdleToOverUp = 0,
  kOverUpToIdle = 1,
  kOverUpToOverDown = 2,
  kOverDownToOverUp = 3,
  kOverDownToOutDown = 4,
  kOutDownToOverDown = 5,
  kOutDownToIdle = 6,
  kIdleToOverDown = 7,
  kOverDownToIdle = 8,
};
constexpr int kButtonTransitions = 9;

// The layer of records a state shows (0 for a button not set up).
uint8_t ButtonLayer(uint16_t state);
// The state a transition leads to.
uint16_t TransitionTarget(int transition);
// The entry of the button's sounds a transition plays, or -1.
int TransitionSoundEntry(int transition);

// One record of a button with the colour transform its child takes: the
// record's own (DefineButton2), the next of a DefineButtonCxform, or the
// identity.
struct ButtonChild {
  ButtonRecord record;
  ColorTransform cxform;
};

// Walks the button's records in order; visit answers false to stop.
template <typename Visit>
void ForEachButtonRecord(const Character &button, Visit visit);
void ButtonRecordReader(const Character &button, TagReader &records, TagReader &cxforms,
                        bool &withCxform);
bool NextButtonChild(TagReader &records, TagReader &cxforms, bool withCxform,
                     const Character &button, ButtonChild &child);

template <typename Visit>
void ForEachButtonRecord(const Character &button, Visit visit) {
  TagReader records, cxforms;
  bool withCxform;
  ButtonRecordReader(button, records, cxforms, withCxform);
  ButtonChild child;
  while (NextButtonChild(records, cxforms, withCxform, button, child))
    if (!visit(child)) return;
}

// What a change of state does to the button object's children.  Depths are
// the child's (record depth plus the button's own).
struct ButtonChildOps {
  void *context;
  void (*remove)(void *context, uint16_t depth);
  // character is the record's, looked up in the button's movie (records
  // whose character is not defined are not placed).
  void (*place)(void *context, Character &character, uint16_t depth, const FixedMatrix &matrix,
                const ColorTransform &cxform);
};
// Rebuilds the children for a change from one state to another; nothing
// when the states are equal or the character is not a button.
void RebuildButtonChildren(const Character &button, uint16_t buttonDepth, uint16_t from,
                           uint16_t to, const ButtonChildOps &ops);

// Queues the action lists the transition runs, for the timeline that
// placed the button.
void QueueButtonActions(ActionQueue &queue, Timeline *placer, const Character &button,
                        int transition);
// The sound character the transition plays, with info at its SOUNDINFO;
// null when there is none.
Character *ButtonSound(const Character &button, int transition, TagReader &info);

// The mouse's hold on the buttons: the hot button (the one the mouse is
// over or pressed on) and its state.
struct ButtonTracker {
  void *hot;       // a button object of the display list, or null
  uint16_t state;  // 1..4: the hot button's state (1 when there is none)
};

struct ButtonTrackOps {
  void *context;
  bool (*tracksAsMenu)(void *context, void *button);
  // The button changes state (its children, actions and sound follow).
  void (*transition)(void *context, void *button, int transition, uint16_t state);
};

// Moves the tracker for the button under the mouse (or null) and the
// mouse button; true when a transition happened.  Leaving one button and
// entering another happen in one call.
bool TrackButtons(ButtonTracker &tracker, void *hit, bool down, const ButtonTrackOps &ops);

// True when the point (raster units) lies inside one of the fills of a
// shape's edges, by the crossings of the ray towards +x.  Every fill's
// state is left at 0.
bool HitTestEdges(const RasterEdge *edges, FillLayer *fills, Point p);

}  // namespace vp

#endif
