/*
 * vpplayer.h: one player instance (PlayerInstance): the page element's
 * attributes, its level-0 movie and further levels on one display list,
 * playback by frame ticks with pacing and automatic quality, the action
 * pass, the mouse over buttons and over a zoomed view, and the view from
 * the zoom rectangle and the scale word.
 *
 * The instance's record holds the level-0 MoviePlayer first, so the record
 * and its movie are reached through one pointer, and the movie points back
 * at the record.  Further levels are MoviePlayers of their own, linked from
 * the level-0 movie's nextLevel, each added to the display list's
 * timelines with its level as depth.  What the window, the frame timer, the
 * sound output and URL requests do is reached through PlayerHooks; each
 * hook may be null, and then nothing is drawn, captured, sounded or asked
 * for (a missing frame timer starts whenever the instance has started, and
 * a missing view rectangle is the movie's frame in pixels).
 *
 * Invariants: the actions-running counter keeps a pass from being entered
 * twice; a frame tick does nothing while a pass runs; the late counter
 * never goes below 0; every instance is in the instance list from its
 * creation until DestroyPlayerInstance.
 */
#ifndef VECPLAY_VPPLAYER_H
#define VECPLAY_VPPLAYER_H

#include <cstdint>

#include "plugglue/qxapi.h"
#include "vpaction.h"
#include "vpdisplay.h"
#include "vpmovie.h"
#include "vpsurface.h"
#include "win16/window.h"

namespace vp {

struct PlayerInstance {
  MoviePlayer movie;  // level 0; first, so the record is its movie's
  DisplayList displayList;
  Surface surface;
  // Playback and view.
  uint16_t highQuality;        // anti-aliased drawing
  uint16_t autoQuality;        // FrameTick may switch highQuality
  uint16_t framesSinceSwitch;  // since the last automatic switch
  uint16_t menu;               // the full popup menu
  uint16_t slowFrames, fastFrames, framesCounted;  // never reset
  uint16_t lateCount;          // rises after frames that overran their period
  uint16_t scaleWord;          // scale mode and alignment bits
  FixedRect zoom;              // movie twips; empty: the whole movie
  int32_t dragX, dragY;        // the last drag point, window pixels
  uint16_t dragging;
  ActionInterpreter actions;   // its counter: a pass is running
  uint32_t nextFrameDue;       // milliseconds
  uint16_t started;            // the level-0 movie can show its first frame
  uint16_t timerRunning;
  int16_t mouseState;          // -1 outside the movie, 0 up, 1 down
  int32_t mouseX, mouseY;      // the last mouse point, window pixels
  // The host's side.
  PlayerInstance *next;        // the instance list
  WNDPROC previousProc;        // of a subclassed window
  uint16_t windowless;
  int16_t pendingLoadLevel;    // the level a stream of an old host feeds
  uint16_t mode;               // QX_EMBED or QX_FULL
  char *movieURL, *base, *name;  // owned copies, or null
  QXWindow *window;            // the last record given to SetWindow (or windowRecord)
  QXWindow windowRecord;       // its copy, which outlives the host's record
  QXP *qxp;
  int16_t speedLimit;          // bytes a second; 0 none
  uint32_t streamStart;        // when the level-0 stream began
  HWND placeholder, hostWindow;
  HINSTANCE module;
  HWND subclassed;
  uint16_t timerResolution;    // the period begun at construction
  int32_t popupX, popupY;      // the last right-button press
  ActionHooks actionHooks;     // the pass's view of this instance
  TargetTree targets;          // target paths over this display list
};

// What the window, the frame timer, the sound output and URL requests do
// for the instances; every member may be null.
struct PlayerHooks {
  // The window.
  QXError (*setWindow)(PlayerInstance &p, QXWindow *window);
  bool (*startFrameTimer)(PlayerInstance &p);  // null: true once started
  void (*stopFrameTimer)(PlayerInstance &p);
  void (*drawNow)(PlayerInstance &p);          // what is invalid is drawn at once
  void (*invalidateDrawn)(PlayerInstance &p);  // the window is to repaint what changed
  FixedRect (*viewRect)(PlayerInstance &p);    // pixels; null: the frame at 1/20
  void (*setCursor)(PlayerInstance &p);
  void (*captureMouse)(PlayerInstance &p);
  void (*releaseMouse)(PlayerInstance &p);
  void (*print)(PlayerInstance &p, QXPrint *print);
  int16_t (*windowlessEvent)(PlayerInstance &p, uint16_t event, uint16_t wParam, uint32_t lParam);
  void (*releaseScreenPalette)();
  // The sound output.
  void (*initSoundOutput)();
  void (*closeSoundOutput)();
  void (*stopAllSounds)();
  void (*stopTimelineSounds)(Timeline &t);
  void (*buttonSound)(DisplayList &dl, Character &sound, TagReader &info);
  // URL requests of actions.
  void (*requestURL)(PlayerInstance &p, const char *url, const char *target);
};
// The hooks every instance uses (null: none).
void SetPlayerHooks(const PlayerHooks *hooks);

// The module's state.
struct PlayerModule {
  HINSTANCE instance;
  PlayerInstance *instances;  // the instance list, newest first
  uint16_t hostMinor;         // the host's minor version
  uint16_t initialised;
  uint16_t placeholderClass;  // the placeholder window class is registered
};
PlayerModule &Module();

// Instances.
void InitPlayerInstance(PlayerInstance &p);
void DestroyPlayerInstance(PlayerInstance &p);
bool InInstanceList(const PlayerInstance *p);
// One page attribute of an embedded instance.
void ApplyPageAttribute(PlayerInstance &p, const char *name, const char *value);
// The bytes the instance accepts now under its speed limit.
int32_t PlayerWriteReady(const PlayerInstance *p);
// The movie a new stream feeds, for the level given (the host's notify
// data, or the pending load level).
MoviePlayer *StreamMovie(PlayerInstance &p, int16_t level, QXStream *stream);
void PlayerPlay(PlayerInstance &p);
void PlayerStop(PlayerInstance &p);

// Playback.
void InitPlayerControl(PlayerInstance &p);
void FreePlayerControl(PlayerInstance &p);
void ResetPlayer(PlayerInstance &p);
bool StartPlayback(PlayerInstance &p);
bool StopPlayback(PlayerInstance &p);
void FrameTick(PlayerInstance &p, bool wait);
void GotoFrameAndShow(PlayerInstance &p, int16_t frame);
void RunPlayerActions(PlayerInstance &p);

// The mouse, in window pixels.
void TrackMouse(PlayerInstance &p, Point point, bool down, bool redraw);
void MouseMove(PlayerInstance &p, Point point, bool down);
void MouseDown(PlayerInstance &p, Point point);
void MouseUp(PlayerInstance &p, Point point);
void ResetMouseTracking(PlayerInstance &p, bool leave);

// The view.
enum ViewRedraw { kViewNoDraw = 0, kViewDrawNow = 1, kViewInvalidate = 2 };
void ApplyView(PlayerInstance &p, ViewRedraw mode);
// Zooms by the 16.16 factor about the window point (null: the centre).
void ZoomBy(PlayerInstance &p, const Point *point, Fixed factor);
void SetZoomRect(PlayerInstance &p, int32_t cx, int32_t cy, int32_t width, int32_t height);
void ShowAll(PlayerInstance &p);
void InvalidateSurface(PlayerInstance &p);
FixedRect PlayerViewRect(PlayerInstance &p);

// Levels.
MoviePlayer *FindLevel(PlayerInstance &p, int16_t level);
MoviePlayer *GetLevelMovie(PlayerInstance &p, int16_t level);
void UnloadLevel(PlayerInstance &p, int16_t level);
void RemoveLevels(PlayerInstance &p);

// The window's, the printer's and the sound output's side, through the
// hooks: without a window hook the record is kept and nothing is shown,
// printed or handled.
QXError PlayerSetWindow(PlayerInstance &p, QXWindow *window);
void PrintPlayer(PlayerInstance &p, QXPrint *print);
int16_t WindowlessEvent(PlayerInstance &p, uint16_t event, uint16_t wParam, uint32_t lParam);
void InitSoundOutput();
void CloseSoundOutput();
void ReleaseScreenPalette();

// A stream no longer feeds the movie (the movie was reset).
void DetachMovieStream(MoviePlayer &movie);

}  // namespace vp

#endif
