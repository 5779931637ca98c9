// vpplayer.cpp: player instances, their attributes and streams, playback,
// the action pass, the mouse, the view and the levels.
#include "vpplayer.h"

#include <algorithm>
#include <cstring>

#include "vpbitmap.h"
#include "vpbutton.h"
#include "vpfixed.h"
#include "vpmem.h"
#include "vpqueue.h"
#include "vpsound.h"
#include "win16/mmtime.h"

namespace vp {

namespace {

// Runs a player instance from creation to destruction: its movie levels, display list, frame
// timer, mouse and view. Arriving data calls StartWhenReady, which starts playback once the first
// frame can be reached; after that FrameTick advances the timelines, runs the queued actions,
// tracks the mouse again and draws. Work on the window, the sound output and URL requests goes
// through the PlayerHooks table, and a missing hook is skipped or replaced by a default. Zoom,
// quality and scale are only fields until ApplyView turns them into the display list's transform.
PlayerModule g_module;
// Borrowed, not copied: the table given to SetPlayerHooks must stay valid while players use it.
const PlayerHooks *g_hooks = nullptr;

constexpr uint16_t kMinTimerResolution = 10;
// The quarter scale from raster units to pixels when anti-aliased.
constexpr Fixed kQuarter = 0x4000;
constexpr int16_t kSpeedLimitMost = 0x7FFF;

// Does nothing when the table or the entry is null. Any result is dropped, so hooks whose answer
// matters are tested and called directly.
template <typename Hook, typename... Args>
void Call(Hook PlayerHooks::*hook, Args &&...args) {
  if (g_hooks != nullptr && g_hooks->*hook != nullptr) (g_hooks->*hook)(args...);
}

void DrawNow(PlayerInstance &p) { Call(&PlayerHooks::drawNow, p); }
void InvalidateDrawn(PlayerInstance &p) { Call(&PlayerHooks::invalidateDrawn, p); }

PlayerInstance *InstanceOf(const MoviePlayer &movie) {
  return static_cast<PlayerInstance *>(movie.instance);
}

// GetLevelMovie uses this to tell a level that already received data from one that can take a
// stream as it is.
bool HoldsFileData(const MoviePlayer &m) { return m.buffer != nullptr || m.headerCollected != 0; }

// ---- Movie hooks: the display list, the action queue, the start ----

void StartWhenReady(void *, MoviePlayer &movie) {
  PlayerInstance *p = InstanceOf(movie);
  // Levels other than 0 share the instance but not p->movie; their data does not start the player.
  if (p == nullptr || &p->movie != &movie) return;
  if (!p->started) {
    // Until frame 0 is reached or the movie is complete, each further arrival of data tries again.
    int result = SeekFrame(movie, 0, true);
    if (result == kTagDone || MovieComplete(movie)) {
      // Set before StartPlayback, which goes by this flag when no startFrameTimer hook exists.
      p->started = 1;
      // A movie of one frame has nothing to animate, so automatic quality begins high.
      if (movie.frameCount <= 1 && p->autoQuality) p->highQuality = 1;
      StartPlayback(*p);
      RunPlayerActions(*p);
    }
  }
  ApplyView(*p, kViewDrawNow);
}

void DetachHook(void *, MoviePlayer &movie) { DetachMovieStream(movie); }

// A character about to be freed: its decoded image and the sounds playing it go.
void ReleaseCharacterHook(void *, Character &c) {
  ReleaseBitmap(c);
  ReleaseSoundCharacter(c);
}

const MovieHooks &PlayerMovieHooks() {
  // Built on the first call and then shared by all movies. The last three entries are assigned
  // after the modules have set theirs, so they stand whatever the modules put there.
  static MovieHooks hooks = [] {
    MovieHooks h{};
    SetDisplayListHooks(h);
    SetActionQueueHook(h);
    SetBitmapHooks(h);
    SetSoundMovieHooks(h);
    h.releaseCharacter = ReleaseCharacterHook;
    h.dataArrived = StartWhenReady;
    h.detachStream = DetachHook;
    return h;
  }();
  return hooks;
}

// ---- Target paths over the display list ----

DisplayObject *Obj(void *o) { return static_cast<DisplayObject *>(o); }

// The object's name, bounded by its tag, equals the path segment.
bool NameEquals(const DisplayObject &o, const char *segment) {
  if (o.name == nullptr) return false;
  char name[kMaxTargetSegment + 2];
  size_t n = 0;
  // A name is cut at kMaxTargetSegment + 1 characters, still longer than the limit, so cutting
  // cannot make it equal to a segment within the limit.
  while (o.name + n < o.nameEnd && o.name[n] != '\0' && n < sizeof name - 1) {
    name[n] = o.name[n];
    n++;
  }
  name[n] = '\0';
  return LabelEquals(name, segment);
}

TargetTree TreeOf(PlayerInstance &p) {
  TargetTree t{};
  // The tree, like the action hooks, points back into the instance, so an instance must stay at
  // its address after InitPlayerControl.
  t.context = &p;
  t.levelObject = [](void *, void *o) -> void * {
    // Climbs to the object just below the root: from B in root > A > B it gives A. The root and
    // its direct children give themselves.
    DisplayObject *d = Obj(o);
    while (d->parent != nullptr && d->parent->parent != nullptr) d = d->parent;
    return d;
  };
  t.levelRoot = [](void *c, int16_t level) -> void * {
    MoviePlayer *m = FindLevel(*static_cast<PlayerInstance *>(c), level);
    return m != nullptr ? m->object : nullptr;
  };
  t.parent = [](void *, void *o) -> void * { return Obj(o)->parent; };
  t.spriteChild = [](void *, void *o, const char *name) -> void * {
    // Takes the first match in sibling order; children that are not sprites are passed over even
    // when the name fits.
    for (DisplayObject *c = Obj(o)->children; c != nullptr; c = c->next)
      if (c->character != nullptr && c->character->kind == kCharacterSprite && NameEquals(*c, name))
        return c;
    return nullptr;
  };
  t.timelineOf = [](void *, void *o) { return Obj(o)->timeline; };
  return t;
}

PlayerInstance &Self(void *c) { return *static_cast<PlayerInstance *>(c); }

ActionHooks ActionHooksOf(PlayerInstance &p) {
  ActionHooks h{};
  h.context = &p;
  h.tree = &p.targets;
  h.toggleQuality = [](void *c) {
    PlayerInstance &p = Self(c);
    p.highQuality = !p.highQuality;
    // A choice by hand ends automatic quality, which could otherwise switch it back.
    p.autoQuality = 0;
    ApplyView(p, kViewInvalidate);
  };
  h.stopSounds = [](void *) { Call(&PlayerHooks::stopAllSounds); };
  h.requestURL = [](void *c, const char *url, const char *target) {
    Call(&PlayerHooks::requestURL, Self(c), url, target);
  };
  h.invalidate = [](void *c) { InvalidateDrawn(Self(c)); };
  return h;
}

void ButtonStateHook(void *, DisplayObject &button, uint8_t state, DisplayList &dl) {
  SetButtonState(button, state, dl);
}

void PlayButtonSound(void *, DisplayList &dl, Character &sound, TagReader &info) {
  Call(&PlayerHooks::buttonSound, dl, sound, info);
}

const ButtonSoundHook kButtonSounds = {nullptr, PlayButtonSound};

// Gives null for null text and also when memory is short, so readers of these fields must expect
// null.
char *CopyText(const char *text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(MemAlloc(static_cast<uint32_t>(n)));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

void ReplaceText(char *&field, const char *text) {
  // The old text is freed before the copy, so text must not point into the field being replaced.
  MemFree(field);
  field = CopyText(text);
}

}  // namespace

void SetPlayerHooks(const PlayerHooks *hooks) { g_hooks = hooks; }

PlayerModule &Module() { return g_module; }

// ---- Instances ----

void InitPlayerInstance(PlayerInstance &p) {
  InitPlayerControl(p);
  p.next = g_module.instances;
  g_module.instances = &p;
  p.previousProc = nullptr;
  p.windowless = 0;
  p.pendingLoadLevel = 0;
  p.placeholder = p.hostWindow = p.subclassed = 0;
  p.mode = 0;
  p.movieURL = p.base = p.name = nullptr;
  p.window = nullptr;
  p.qxp = nullptr;
  p.speedLimit = 0;
  p.streamStart = 0;
  p.module = 0;
  p.lateCount = 0;
  p.popupX = p.popupY = 0;
  // Zeroed first, so if the query fails the minimum reads 0 and the resolution falls back to 10
  // ms.
  TIMECAPS caps{};
  timeGetDevCaps(&caps, sizeof caps);
  p.timerResolution = static_cast<uint16_t>(std::max<UINT>(caps.wPeriodMin, kMinTimerResolution));
  // DestroyPlayerInstance ends the period with the same value, as Windows requires, so
  // timerResolution must not change in between.
  timeBeginPeriod(p.timerResolution);
}

void DestroyPlayerInstance(PlayerInstance &p) {
  // Playback and the levels stop first, while the window fields and the instance's place in the
  // list are still intact.
  ResetPlayer(p);
  for (PlayerInstance **link = &g_module.instances; *link != nullptr; link = &(*link)->next) {
    if (*link == &p) {
      *link = p.next;
      break;
    }
  }
  // The window gets its previous procedure back only if one was saved when it was subclassed.
  if (p.subclassed != 0 && p.previousProc != nullptr)
    SetWindowLong(p.subclassed, GWL_WNDPROC, reinterpret_cast<LONG>(p.previousProc));
  timeEndPeriod(p.timerResolution);
  if (p.placeholder != 0) DestroyWindow(p.placeholder);
  MemFree(p.movieURL);
  MemFree(p.name);
  MemFree(p.base);
  p.movieURL = p.name = p.base = nullptr;
  FreePlayerControl(p);
}

bool InInstanceList(const PlayerInstance *p) {
  // Compares addresses and does not read through p, so a pointer to an instance already destroyed
  // may be asked about.
  for (PlayerInstance *i = g_module.instances; i != nullptr; i = i->next)
    if (i == p) return true;
  return false;
}

namespace {

bool IsTrue(const char *value) { return LabelEquals(value, "true") || LabelEquals(value, "yes"); }

// Any other character counts as 0 instead of rejecting the whole colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void SetBackgroundAttribute(PlayerInstance &p, const char *value) {
  if (*value == '#') value++;
  // Fewer than six digits leave the background as it was; characters past the sixth are ignored.
  if (std::strlen(value) < 6) return;
  uint32_t rgb = 0;
  // The first pair lands in the low byte: "#FF8000" gives 0x0080FF, and 0xFF0080FF once alpha is
  // set.
  for (int i = 0; i < 3; i++)
    rgb |= static_cast<uint32_t>(16 * HexDigit(value[2 * i]) + HexDigit(value[2 * i + 1])) << (8 * i);
  SetBackground(rgb | 0xFF000000u, kBackgroundFromPage, p.displayList);
}

void SetQuality(PlayerInstance &p, const char *value) {
  struct Row {
    const char *word;
    uint16_t high, automatic;
  };
  static constexpr Row kRows[] = {
      {"autohigh", 1, 1}, {"autolow", 0, 1}, {"high", 1, 0}, {"low", 0, 0}, {"best", 1, 0}};
  // An unknown word changes nothing; "best" has the same effect as "high".
  for (const Row &r : kRows) {
    if (LabelEquals(value, r.word)) {
      p.highQuality = r.high;
      p.autoQuality = r.automatic;
      return;
    }
  }
}

// The mode replaces the whole scaleWord, alignment flags included, while SetAlignment only adds
// flags to it.
void SetScale(PlayerInstance &p, const char *value) {
  static constexpr const char *kModes[] = {"showall", "noborder", "exactfit"};
  for (uint16_t mode = 0; mode < 3; mode++)
    if (LabelEquals(value, kModes[mode])) p.scaleWord = mode;
}

void SetAlignment(PlayerInstance &p, const char *value) {
  // Letters combine in any order, so "tl" sets top and left; others are skipped.
  for (; *value != '\0'; value++) {
    switch (*value) {
      case 'l': case 'L': p.scaleWord |= kAlignLeft; break;
      case 't': case 'T': p.scaleWord |= kAlignTop; break;
      case 'r': case 'R': p.scaleWord |= kAlignRight; break;
      case 'b': case 'B': p.scaleWord |= kAlignBottom; break;
      default: break;
    }
  }
}

}  // namespace

// Unknown names are ignored. Quality, scale and salign only change fields here and show at the
// next ApplyView.
void ApplyPageAttribute(PlayerInstance &p, const char *name, const char *value) {
  if (LabelEquals(name, "loop")) {
    p.movie.loop = IsTrue(value);
  } else if (LabelEquals(name, "play")) {
    IsTrue(value) ? PlayerPlay(p) : PlayerStop(p);
  } else if (LabelEquals(name, "bgcolor")) {
    SetBackgroundAttribute(p, value);
  } else if (LabelEquals(name, "quality")) {
    SetQuality(p, value);
  } else if (LabelEquals(name, "scale")) {
    SetScale(p, value);
  } else if (LabelEquals(name, "salign")) {
    SetAlignment(p, value);
  } else if (LabelEquals(name, "speedlimit")) {
    // Held at the largest 16-bit rate, so a large value is no limit turned negative.
    p.speedLimit = static_cast<int16_t>(std::min<int32_t>(ParseDecimal(value), kSpeedLimitMost));
  } else if (LabelEquals(name, "menu")) {
    p.menu = IsTrue(value);
  } else if (LabelEquals(name, "name")) {
    ReplaceText(p.name, value);
  } else if (LabelEquals(name, "base")) {
    // An empty base keeps the old one, whereas an empty name is stored.
    if (*value != '\0') ReplaceText(p.base, value);
  }
}

int32_t PlayerWriteReady(const PlayerInstance *p) {
  // Without a speed limit the stream is offered a very large size, so it is not throttled.
  if (p == nullptr || p->speedLimit == 0) return 0x0FFFFFFF;
  // Unsigned subtraction stays right when the millisecond clock wraps.
  uint32_t elapsed = MillisecondClock() - p->streamStart;
  // Counted in whole tenths of a second: at limit 2000 after 3250 ms, 32 * 2000 / 10 = 6400, less
  // movie.limit. 64 bits keep the product from overflowing, and a negative rest becomes 0.
  int64_t allowed = static_cast<int64_t>(elapsed / 100) * p->speedLimit / 10 - p->movie.limit;
  return static_cast<int32_t>(std::clamp<int64_t>(allowed, 0, INT32_MAX));
}

MoviePlayer *StreamMovie(PlayerInstance &p, int16_t level, QXStream *stream) {
  MoviePlayer *movie = GetLevelMovie(p, level);
  if (movie == nullptr) return nullptr;
  // Movie and stream point at each other; DetachMovieStream later clears the stream's side.
  movie->stream = stream;
  stream->pdata = movie;
  // Only a stream that is not a requested level load sets the movie URL and restarts the clock of
  // the speed limit.
  if (p.pendingLoadLevel == 0) {
    ReplaceText(p.movieURL, stream->url);
    p.streamStart = MillisecondClock();
  }
  return movie;
}

void PlayerPlay(PlayerInstance &p) { TimelinePlay(p.movie, true); }
void PlayerStop(PlayerInstance &p) { TimelineStop(p.movie); }

void DetachMovieStream(MoviePlayer &movie) {
  if (movie.stream != nullptr) static_cast<QXStream *>(movie.stream)->pdata = nullptr;
}

// ---- Playback ----

void InitPlayerControl(PlayerInstance &p) {
  // The movie, the display list and the surface are each initialised before AddTimeline and
  // SetSurface join them.
  InitMovie(p.movie, &PlayerMovieHooks());
  InitDisplayList(p.displayList);
  SurfaceInit(p.surface);
  AddTimeline(p.movie, p.displayList);
  p.movie.instance = &p;
  SetSurface(&p.surface, p.displayList);
  p.displayList.hooks.context = &p;
  p.displayList.hooks.setButtonState = ButtonStateHook;
  p.displayList.hooks.bitmapImage = BitmapImageHook;
  // Long frames keep the sound device fed.
  p.displayList.raster.serviceSound = [](void *) { ServiceSound(); };
  p.highQuality = 0;
  p.autoQuality = 1;
  // Starts above the threshold of 10, so the first automatic switch is not held back.
  p.framesSinceSwitch = 1000;
  p.slowFrames = p.fastFrames = p.framesCounted = 0;
  p.menu = 1;
  p.scaleWord = 0;
  RectSetEmpty(p.zoom);
  p.dragX = p.dragY = 0;
  p.dragging = 0;
  p.started = p.timerRunning = 0;
  p.nextFrameDue = 0;
  // -1 means the mouse is outside the visible area, 0 inside with the button up, 1 inside with it
  // down.
  p.mouseState = -1;
  p.mouseX = p.mouseY = 0;
  p.targets = TreeOf(p);
  p.actionHooks = ActionHooksOf(p);
  p.actions = ActionInterpreter{&p.displayList.actions, 0, &p.actionHooks};
}

void FreePlayerControl(PlayerInstance &p) {
  // The levels go first, because their timelines were added to the display list destroyed below.
  RemoveLevels(p);
  SurfaceFree(p.surface);
  DestroyDisplayList(p.displayList);
  DestroyMovie(p.movie);
}

void ResetPlayer(PlayerInstance &p) {
  StopPlayback(p);
  RemoveLevels(p);
  RectSetEmpty(p.zoom);
  // Lets StartWhenReady start the player afresh when new data arrives.
  p.started = 0;
  ApplyView(p, kViewInvalidate);
}

bool StartPlayback(PlayerInstance &p) {
  // False when already running as well as when the timer is refused, so it tells whether this call
  // started playback.
  if (p.timerRunning) return false;
  bool started = g_hooks != nullptr && g_hooks->startFrameTimer != nullptr
                     ? g_hooks->startFrameTimer(p)
                     : p.started != 0;
  if (!started) return false;
  p.timerRunning = 1;
  p.nextFrameDue = 0;
  for (Timeline *t = p.displayList.timelines; t != nullptr; t = t->nextTimeline) {
    // Only timelines that were playing resume; one halted by its own actions stays halted.
    if (t->playing)
      TimelineResume(*t);
    else
      t->stopped = true;
  }
  return true;
}

bool StopPlayback(PlayerInstance &p) {
  if (!p.timerRunning) return false;
  Call(&PlayerHooks::stopFrameTimer, p);
  p.timerRunning = 0;
  // Each timeline is marked stopped while its playing flag is not written here; StartPlayback
  // reads that flag to choose what resumes.
  for (Timeline *t = p.displayList.timelines; t != nullptr; t = t->nextTimeline) {
    StopStream(*t);
    t->stopped = true;
    Call(&PlayerHooks::stopTimelineSounds, *t);
  }
  return true;
}

namespace {

// Counts the tick's own duration and switches anti-aliasing when a third
// of the counted frames overran their period, or took under a quarter.
void AutomaticQuality(PlayerInstance &p, uint32_t tickStart) {
  int32_t period = p.movie.framePeriod;
  int32_t elapsed = static_cast<int32_t>(MillisecondClock() - tickStart);
  // With a period of 100 ms, a tick over 100 ms is slow and one under 25 ms is fast.
  if (elapsed > period)
    p.slowFrames++;
  else if (elapsed < period / 4)
    p.fastFrames++;
  p.framesCounted++;
  // Five counted frames are needed, and more than ten since the last switch, so quality does not
  // flip back and forth. Two slow frames of five are enough to go low, since 3 * 2 > 5.
  if (p.framesCounted > 4 && p.framesSinceSwitch > 10) {
    bool toLow = p.highQuality && 3 * p.slowFrames > p.framesCounted;
    bool toHigh = !p.highQuality && 3 * p.fastFrames > p.framesCounted;
    if (toLow || toHigh) {
      // Right for both directions, since toHigh is false whenever toLow is true.
      p.highQuality = toHigh;
      p.framesSinceSwitch = 0;
      ApplyView(p, kViewInvalidate);
    }
  }
  p.framesSinceSwitch++;
}

}  // namespace

void FrameTick(PlayerInstance &p, bool wait) {
  // A tick that arrives while actions run is dropped, so frames do not advance in the middle of a
  // script.
  if (p.actions.running > 0) return;
  // After two late frames one tick is skipped and the count starts again, which leaves time for
  // other work.
  if (p.lateCount > 1) {
    p.lateCount = 0;
    return;
  }
  uint32_t now = MillisecondClock();
  // The signed difference holds across a clock wrap: due 0xFFFFFFF0 and now 5 differ by 21, so the
  // frame is due.
  if (wait && static_cast<int32_t>(now - p.nextFrameDue) < 0) return;
  for (Timeline *t = p.displayList.timelines; t != nullptr; t = t->nextTimeline) AdvanceFrame(*t);
  RunPlayerActions(p);
  // Buttons may have moved under a still mouse, so the last position is tracked again. Redraw is
  // off because DrawNow follows.
  if (!p.dragging && (p.mouseState == 0 || p.mouseState == 1))
    TrackMouse(p, {p.mouseX, p.mouseY}, p.mouseState == 1, false);
  DrawNow(p);
  // Counted from the start of the tick, so the time spent advancing and drawing is part of the
  // period.
  p.nextFrameDue = now + static_cast<uint32_t>(p.movie.framePeriod);
  if (p.autoQuality) AutomaticQuality(p, now);
  if (static_cast<int32_t>(MillisecondClock() - p.nextFrameDue) > 0)
    p.lateCount++;
  else if (p.lateCount > 0)
    p.lateCount--;
}

void GotoFrameAndShow(PlayerInstance &p, int16_t frame) {
  TimelineGoto(p.movie, frame);
  // When called from within an action, the run already in progress is left to handle the queue.
  if (p.actions.running == 0) {
    RunPlayerActions(p);
    InvalidateDrawn(p);
  }
}

void RunPlayerActions(PlayerInstance &p) { RunActions(p.actions); }

// ---- The mouse ----

void TrackMouse(PlayerInstance &p, Point point, bool down, bool redraw) {
  DisplayList &dl = p.displayList;
  DisplayObject *hit = FindButtonAt(point, dl);
  if (TrackDisplayButtons(dl, hit, down, &kButtonSounds)) {
    // Actions run before the redraw, so that it shows what they changed.
    RunPlayerActions(p);
    if (redraw) DrawNow(p);
    Call(&PlayerHooks::setCursor, p);
    // Capture is held only while a button is pressed, so that its release is seen even outside the
    // window.
    if (dl.buttons.hot != nullptr && down)
      Call(&PlayerHooks::captureMouse, p);
    else
      Call(&PlayerHooks::releaseMouse, p);
  }
  // The visible rectangle is in raster units, four per pixel when anti-aliased: pixel (10, 5)
  // becomes (40, 20).
  Point raster = dl.antialias ? Point{point.x * 4, point.y * 4} : point;
  const FixedRect &v = dl.visible;
  if (raster.x >= v.xmin && raster.x <= v.xmax && raster.y >= v.ymin && raster.y <= v.ymax) {
    p.mouseState = down ? 1 : 0;
    p.mouseX = point.x;
    p.mouseY = point.y;
  } else {
    p.mouseState = -1;
  }
}

void MouseDown(PlayerInstance &p, Point point) {
  TrackMouse(p, point, true, true);
  // A button under the mouse takes the press; dragging starts only elsewhere, and only when zoomed
  // in.
  if (p.displayList.buttons.hot != nullptr) return;
  if (RectIsEmpty(p.zoom)) {
    Call(&PlayerHooks::releaseMouse, p);
    return;
  }
  p.dragX = point.x;
  p.dragY = point.y;
  p.dragging = 1;
  Call(&PlayerHooks::captureMouse, p);
}

void MouseUp(PlayerInstance &p, Point point) {
  // The release that ends a drag does not reach the buttons.
  if (p.dragging)
    p.dragging = 0;
  else
    TrackMouse(p, point, false, true);
  Call(&PlayerHooks::releaseMouse, p);
}

namespace {

// The view matrix from twips to window pixels.
FixedMatrix PixelMatrix(const PlayerInstance &p) {
  FixedMatrix m = p.displayList.view.matrix;
  // The view matrix is four times too large for window pixels when anti-aliased; the quarter scale
  // undoes that.
  if (p.displayList.antialias) {
    FixedMatrix quarter;
    MatrixSetScale(quarter, kQuarter, kQuarter);
    m = MatrixConcat(m, quarter);
  }
  return m;
}

void Drag(PlayerInstance &p, Point point) {
  FixedMatrix m = PixelMatrix(p);
  FixedMatrix inverse = MatrixInvert(m);
  FixedRect w = PlayerViewRect(p);
  FixedRect f = MatrixTransformRect(m, p.movie.frame);
  // How far the view may move before leaving the movie: window 0..100 over a frame at -50..250
  // allows -50 to 150. An axis on which the frame fits inside the window gets 0 and 0.
  int32_t left = std::min(0, f.xmin - w.xmin), right = std::max(0, f.xmax - w.xmax);
  int32_t top = std::min(0, f.ymin - w.ymin), bottom = std::max(0, f.ymax - w.ymax);
  // The view moves against the mouse: dragging from x = 60 to 40 shifts it 20 to the right. left
  // <= 0 <= right holds, as clamp needs.
  int32_t dx = std::clamp(p.dragX - point.x, left, right);
  int32_t dy = std::clamp(p.dragY - point.y, top, bottom);
  RectOffset(w, dx, dy);
  // The shifted window goes back to movie units, since zoom is kept in twips.
  p.zoom = MatrixTransformRect(inverse, w);
  ApplyView(p, kViewDrawNow);
  p.dragX = point.x;
  p.dragY = point.y;
}

}  // namespace

void MouseMove(PlayerInstance &p, Point point, bool down) {
  if (p.dragging)
    Drag(p, point);
  else
    TrackMouse(p, point, down, true);
}

void ResetMouseTracking(PlayerInstance &p, bool leave) {
  p.dragging = 0;
  if (leave) {
    p.mouseState = -1;
    // With no object hit, a button that was hot is let go, and its actions run before the redraw.
    if (TrackDisplayButtons(p.displayList, nullptr, false, &kButtonSounds)) {
      RunPlayerActions(p);
      DrawNow(p);
    }
  } else {
    // The next FrameTick tracks the stored position again with the button up.
    p.mouseState = 0;
  }
  Call(&PlayerHooks::setCursor, p);
}

// ---- The view ----

FixedRect PlayerViewRect(PlayerInstance &p) {
  if (g_hooks != nullptr && g_hooks->viewRect != nullptr) return g_hooks->viewRect(p);
  const FixedRect &f = p.movie.frame;
  // Without a hook the view is the movie's own size, 20 twips to a pixel: a frame 11000 wide gives
  // 550.
  return FixedRect{0, (f.xmax - f.xmin) / 20, 0, (f.ymax - f.ymin) / 20};
}

void ApplyView(PlayerInstance &p, ViewRedraw mode) {
  FixedRect w = PlayerViewRect(p);
  // An empty zoom rectangle means the whole frame.
  const FixedRect &source = RectIsEmpty(p.zoom) ? p.movie.frame : p.zoom;
  SetViewTransform(source, w, p.highQuality != 0, p.scaleWord, p.displayList);
  if (mode == kViewDrawNow) DrawNow(p);
  if (mode == kViewInvalidate) InvalidateDrawn(p);
}

void ZoomBy(PlayerInstance &p, const Point *point, Fixed factor) {
  // The inverse turns window pixels into twips, the unit in which the new rectangle is worked out.
  FixedMatrix inverse = MatrixInvert(PixelMatrix(p));
  FixedRect visible = MatrixTransformRect(inverse, PlayerViewRect(p));
  int32_t width = visible.xmax - visible.xmin, height = visible.ymax - visible.ymin;
  Point centre = point != nullptr ? MatrixTransformPoint(inverse, *point)
                                  : Point{(visible.xmin + visible.xmax) / 2,
                                          (visible.ymin + visible.ymax) / 2};
  // The factor is 16.16 and scales the visible part: 0x8000 turns a visible width of 8000 into
  // 4000 and so magnifies twofold.
  SetZoomRect(p, centre.x, centre.y, FixedMul(factor, width, 16), FixedMul(factor, height, 16));
}

namespace {

// Moves [lo, hi] inside [min, max] where it can: right first, then left.
void SlideInto(int32_t &lo, int32_t &hi, int32_t min, int32_t max) {
  // [-20, 80] in [0, 200] becomes [0, 100]. A span wider than the range ends up sticking out on
  // the low side, and SetZoomRect cuts it with RectIntersect.
  if (lo < min) {
    hi += min - lo;
    lo = min;
  }
  if (hi > max) {
    lo -= hi - max;
    hi = max;
  }
}

}  // namespace

void SetZoomRect(PlayerInstance &p, int32_t cx, int32_t cy, int32_t width, int32_t height) {
  FixedRect w = PlayerViewRect(p);
  // At least one twip per window pixel is kept, which bounds the magnification.
  width = std::max(width, w.xmax - w.xmin);
  height = std::max(height, w.ymax - w.ymin);
  FixedRect z{cx - width / 2, cx + width / 2, cy + height / -2, cy + height / 2};
  const FixedRect &f = p.movie.frame;
  SlideInto(z.xmin, z.xmax, f.xmin, f.xmax);
  SlideInto(z.ymin, z.ymax, f.ymin, f.ymax);
  z = RectIntersect(z, f);
  p.zoom = z;
  // A request as large as the frame both ways, or one that leaves nothing, becomes the full view.
  if (RectIsEmpty(z) || (width >= f.xmax - f.xmin && height >= f.ymax - f.ymin))
    ShowAll(p);
  else
    ApplyView(p, kViewInvalidate);
}

void ShowAll(PlayerInstance &p) {
  RectSetEmpty(p.zoom);
  ApplyView(p, kViewInvalidate);
}

void InvalidateSurface(PlayerInstance &p) {
  // The surface is given up and the whole display list marked, so the next drawing starts afresh.
  SurfaceFree(p.surface);
  InvalidateAll(p.displayList);
}

// ---- The window's and the sound output's side ----

QXError PlayerSetWindow(PlayerInstance &p, QXWindow *window) {
  if (g_hooks != nullptr && g_hooks->setWindow != nullptr) return g_hooks->setWindow(p, window);
  // Without a hook the window is only recorded.
  p.window = window;
  return QXERR_NO_ERROR;
}

void PrintPlayer(PlayerInstance &p, QXPrint *print) { Call(&PlayerHooks::print, p, print); }

int16_t WindowlessEvent(PlayerInstance &p, uint16_t event, uint16_t wParam, uint32_t lParam) {
  if (g_hooks == nullptr || g_hooks->windowlessEvent == nullptr) return 0;
  return g_hooks->windowlessEvent(p, event, wParam, lParam);
}

void InitSoundOutput() { Call(&PlayerHooks::initSoundOutput); }
void CloseSoundOutput() { Call(&PlayerHooks::closeSoundOutput); }
void ReleaseScreenPalette() { Call(&PlayerHooks::releaseScreenPalette); }

// ---- Levels ----

MoviePlayer *FindLevel(PlayerInstance &p, int16_t level) {
  for (MoviePlayer *m = &p.movie; m != nullptr; m = m->nextLevel)
    if (m->depth == static_cast<uint16_t>(level)) return m;
  return nullptr;
}

MoviePlayer *GetLevelMovie(PlayerInstance &p, int16_t level) {
  // New data for level 0 replaces the whole player, so all other levels go as well.
  if (level == 0 && HoldsFileData(p.movie)) ResetPlayer(p);
  MoviePlayer *m = FindLevel(p, level);
  if (m != nullptr) {
    // An existing higher level is always emptied for its new movie; level 0 only when it still
    // holds data.
    if (HoldsFileData(*m) || level != 0) ResetMovie(*m);
  } else {
    m = static_cast<MoviePlayer *>(MemAlloc(sizeof(MoviePlayer)));
    if (m == nullptr) return nullptr;
    InitMovie(*m, &PlayerMovieHooks());
    // New levels go right behind the main movie, so the chain is not sorted by level.
    m->nextLevel = p.movie.nextLevel;
    p.movie.nextLevel = m;
    AddTimeline(*m, p.displayList);
    m->instance = &p;
    m->depth = static_cast<uint16_t>(level);
  }
  // A level loaded while playback is stopped starts out stopped too.
  m->stopped = !p.timerRunning;
  return m;
}

namespace {

// For levels from GetLevelMovie only; p.movie is part of the instance and must not be freed.
void DeleteLevelMovie(MoviePlayer *m) {
  DestroyMovie(*m);
  MemFree(m);
}

}  // namespace

void UnloadLevel(PlayerInstance &p, int16_t level) {
  // Level 0 cannot be unlinked, so unloading it resets the player.
  if (level == 0) {
    ResetPlayer(p);
    return;
  }
  for (MoviePlayer **link = &p.movie.nextLevel; *link != nullptr; link = &(*link)->nextLevel) {
    MoviePlayer *m = *link;
    if (m->depth == static_cast<uint16_t>(level)) {
      *link = m->nextLevel;
      DeleteLevelMovie(m);
      return;
    }
  }
}

void RemoveLevels(PlayerInstance &p) {
  while (MoviePlayer *m = p.movie.nextLevel) {
    // Each level leaves the chain before it is destroyed, so a walk over the chain does not meet a
    // freed movie.
    p.movie.nextLevel = m->nextLevel;
    DeleteLevelMovie(m);
  }
  // The main movie is emptied but stays usable for the next stream.
  ResetMovie(p.movie);
}

}  // namespace vp
