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
#include "vpdisplay.h"
#include "vpgeom.h"
#include "vprecord.h"

namespace vp {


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

// Button tracking over the display list's ButtonTracking (the hot button
// and its state).  The ops say which buttons track as menus and carry out
// a transition; the display list's own are DisplayButtonOps.
struct ButtonTrackOps {
  void *context;
  bool (*tracksAsMenu)(void *context, DisplayObject *button);
  // The button changes state (its children, actions and sound follow).
  void (*transition)(void *context, DisplayObject *button, int transition, uint16_t state);
};

// Moves the tracking for the button under the mouse (or null) and the
// mouse button; true when a transition happened.  Leaving one button and
// entering another happen in one call.
bool TrackButtons(ButtonTracking &tracking, DisplayObject *hit, bool down,
                  const ButtonTrackOps &ops);

// Where the sounds of button transitions go (the sound output); null
// plays nothing.
struct ButtonSoundHook {
  void *context;
  void (*play)(void *context, DisplayList &dl, Character &sound, TagReader &info);
};

// Rebuilds a placed button's children for the state and stores it (the
// display list's setButtonState hook).
void SetButtonState(DisplayObject &button, uint8_t state, DisplayList &dl);
// A transition of a placed button: its new state, the actions it queues,
// its sound, and the tracking's hot button and its identity.
void ButtonTransition(DisplayObject &button, int transition, DisplayList &dl,
                      const ButtonSoundHook *sounds);
// TrackButtons over the display list's buttons; sounds may be null.
bool TrackDisplayButtons(DisplayList &dl, DisplayObject *hit, bool down,
                         const ButtonSoundHook *sounds);

// The topmost button whose hit area holds the point (window pixels), or
// null; nothing outside the visible rectangle.
DisplayObject *FindButtonAt(Point pixel, DisplayList &dl);
// The topmost object whose shape holds the point (window pixels), or null.
DisplayObject *HitTestAny(Point pixel, DisplayList &dl);
// True when the point (raster units) lies inside one of the object's
// fills under the placement of its whole chain; builds its geometry when
// it has none.
bool HitTestShape(const Placement &context, Point p, DisplayObject &object);

// True when the point (raster units) lies inside one of the fills of a
// shape's edges, by the crossings of the ray towards +x.  Every fill's
// state is left at 0.
bool HitTestEdges(const RasterEdge *edges, FillLayer *fills, Point p);

}  // namespace vp

#endif
