// mpview.cpp: the movie view: the runtime for the instance, opening and
// attaching movies, the controller's settings and layout, playback and
// printing (see mpview.h).
#include "mpview.h"

#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/gdirgn.h"
#include "win16/input.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/paint.h"
#include "win16/window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The first character goes into the lowest byte, so "play" becomes 0x79616C70 and lies in
// little-endian memory in reading order. CheckPanoramaMovie relies on this when it compares four
// raw bytes with these codes. The array length of 5 admits four-letter literals with their
// terminator.
constexpr DWORD fourcc(const char (&code)[5]) {
  return DWORD(BYTE(code[0])) | DWORD(BYTE(code[1])) << 8 | DWORD(BYTE(code[2])) << 16 | DWORD(BYTE(code[3])) << 24;
}

constexpr DWORD kPlay = fourcc("play"), kStna = fourcc("stna"), kSTpn = fourcc("STpn");

enum : WORD {
  kActPreroll = 1,
  kActPlay = 8,
  kActGoToTime = 12,
  kActVolume = 14,
  kActStep = 18,
  kActLooping = 21,
  kActPalindrome = 23,
  kActGrowBox = 25,
  kActSelectionBegin = 29,
  kActSelectionDuration = 30,
  kActPlaySelection = 34,
  kActEveryFrame = 40,
  kActNode = 4113,
  kActPan = 4152,
  kActTilt = 4153,
  kActFieldOfView = 4154,
  kActCorrection = 4159,
  kActPanAlt = 10000,
  kActTiltAlt = 10001,
};
constexpr DWORD kCtlPlaying = 0x40;
constexpr LONG kRateNormal = 65536;  // 1.0 in 16.16
constexpr LONG kNoFile = -2042, kNoMovie = -2034;

bool g_dataHandler = false;
HINSTANCE g_module = 0;

// Action parameters are DWORDs, so addresses travel as 32-bit values. The records passed this way
// live on the caller's stack and are valid for the length of the call.
DWORD pointer(const void *p) { return DWORD(uintptr_t(p)); }

bool exists(const MpComponentDescription &d) { return CmCountMatching(&d) > 0; }

INT16 truncated(double v) { return INT16(v); }

}  // namespace

bool mp_DataHandlerAvailable() { return g_dataHandler; }
void mp_SetPluginModule(HINSTANCE module) { g_module = module; }

// The wanted flag is the inverse of MP_CTL_NO_BAR; SetControllerVisible later changes both
// together, and centreVertically reads the flag alone.
MovieView::MovieView(DWORD flags) : controllerFlags(flags), controllerWanted(INT16((flags & MP_CTL_NO_BAR) == 0)) {
  StartRuntime();
}

// This stops the runtime and nothing more. The movie, the controller and the filter that refers to
// this view are let go by CloseMovie, which has to run while the view still exists.
MovieView::~MovieView() { StopRuntime(); }

DWORD MovieView::Movie() const { return controller != 0 ? CtlGetMovie(controller) : 0; }

LONG MovieView::act(WORD action, DWORD parameter) {
  lastError = LONG(CtlAction(controller, action, parameter));
  return lastError;
}

LONG MovieView::goToTime(DWORD value, DWORD scale) {
  MpTimeRecord time{value, scale, 0};
  return act(kActGoToTime, pointer(&time));
}

// Our runtime's controllers are no component instances of their own: a
// controller is the panorama controller when its movie asked for one and a
// panorama component is installed.
BOOL MovieView::panoramaController() const { return controller != 0 && panoramaSubtype != 0 && panoramaAvailable; }

BOOL MovieView::playing() {
  DWORD flags = 0;
  return CtlGetFlags(controller, &flags) == 0 && (flags & kCtlPlaying) != 0 && playTestOff == 0;
}

void MovieView::post(MpViewCommand command) { PostMessage(window, WM_COMMAND, command, 0); }

// Each failure undoes the steps before it, and runtimeStarted is set last, so StopRuntime has
// either a complete start to undo or nothing. Starts are not counted: a repeated call returns at
// once, and a single stop ends them all.
BOOL MovieView::StartRuntime() {
  if (runtimeStarted) return 1;
  WORD version = 0;
  lastError = LONG(RuntimeLoader(&version));
  runtimeVersion = version;
  if (lastError != 0) {
    post(MP_CMD_RUNTIME_MISSING);
    return 0;
  }
  if (LONG(runtimeVersion) < kMpOldestRuntime) {
    RuntimeCleanup();  // the libraries are not kept for a runtime the view refuses
    post(MP_CMD_RUNTIME_OLD);
    return 0;
  }
  if (ImEnterTask() != 0) {
    RuntimeCleanup();
    return 0;
  }
  RegisterComponentFiles();
  runtimeStarted = 1;
  return 1;
}

void MovieView::StopRuntime() {
  if (!runtimeStarted) return;
  // The reverse of the order in StartRuntime: the task is left while the libraries are still
  // loaded.
  ImLeaveTask();
  RuntimeCleanup();
  runtimeStarted = 0;
}

void MovieView::RegisterComponentFiles() {
  // A failed registration is no obstacle when a matching component is installed already, so either
  // one makes panoramas available. The same holds for the data handler below.
  panoramaAvailable = INT16(CmRegisterFile("VLVRW.VLK") == 0 || exists({kPlay, kStna, fourcc("pelm"), 0, 0}) ||
                            exists({kPlay, kSTpn, fourcc("qvm "), 0, 0}));
  char name[144];
  if (GetModuleFileName(g_module, name, sizeof name) == 0) return;
  g_dataHandler = CmRegisterFile(name) == 0 || exists({fourcc("dhlr"), fourcc("hndl"), fourcc("CVPI"), 0, 0});
}

// Makes the movie either from the reference already held or by opening the path, which is closed
// again once the movie exists. A panorama is then checked against the installed component, and one
// that cannot be played is disposed of here, so on that failure the caller gets a movie of 0 and
// has nothing to release.
LONG MovieView::OpenMovie(DWORD *movie, const char *path) {
  if (fileReference != 0 && !g_dataHandler) {
    lastError = LONG(ImMovieFromRef(movie, fileReference));
    if (lastError != 0) return lastError;
  } else {
    if (path == nullptr) return kNoFile;
    // With the data handler an attached movie is kept, not re-created. The answer is 0 with *movie
    // untouched; ReloadMovie starts from 0, so it stops there without attaching anything.
    if (g_dataHandler && Movie() != 0) return 0;
    WORD ref = 0;
    if (LONG e = LONG(ImOpenFile(path, &ref, 64)); e != 0) return e;
    if (LONG e = LONG(ImMovieFromRefEx(movie, ref)); e != 0) {
      ImCloseFile(ref);
      return e;
    }
    // An ordinary controller that does not use its own bounds leaves the movie's box as the
    // natural rectangle; in the other cases the controller's bounds are taken.
    if (controller == 0 || (!panoramaController() && CtlUsesOwnBounds(controller) == 0)) {
      ImMovieBox(*movie, &displayRect);
    } else {
      SetRectEmpty(&displayRect);
      CtlGetBounds(controller, &displayRect);
    }
    ImCloseFile(ref);
  }
  if (CheckPanoramaMovie(*movie)) {
    // Before the first attach there is no controller, so this just records the hidden bar in
    // controllerFlags, which AttachMovie then hands to the new controller.
    SetControllerVisible(0);
    DWORD version = PanoramaVersion();
    // Versions with a zero high word are old below 4099: 4098 is refused and 4099 accepted. A
    // non-zero high word is accepted whatever the low word holds.
    bool old = version != 0 && (version >> 16) == 0 && (version & 0xFFFF) < 4099;
    if (version == 0 || old) {
      post(version == 0 ? MP_CMD_PANORAMA_MISSING : MP_CMD_PANORAMA_OLD);
      ImSetActive(*movie, 0);
      ImDisposeMovie(*movie);
      *movie = 0;
      return kNoFile;
    }
  }
  return 0;
}

// Looks up the first "ctyp" item in the movie's user data; it counts when it is exactly four bytes
// long and holds one of the two panorama codes. The subtype is cleared first, so an ordinary movie
// does not inherit the panorama state of the one before it, which panoramaController would
// otherwise report.
BOOL MovieView::CheckPanoramaMovie(DWORD movie) {
  panoramaSubtype = 0;
  DWORD block = ImNewHandle(4);
  DWORD size = 0;
  BOOL found = 0;
  if (block != 0 && ImUserDataItem(WORD(ImUserData(movie)), &block, fourcc("ctyp"), 1, &size) == 0 && size == 4) {
    DWORD code = 0;
    std::memcpy(&code, reinterpret_cast<const void *>(uintptr_t(ImHandleAddress(block))), 4);
    if (code == kStna || code == kSTpn) {
      panoramaSubtype = code;
      found = 1;
    }
  }
  if (block != 0) ImDisposeHandle(block);
  return found;
}

DWORD MovieView::PanoramaVersion() {
  // A version once found is kept. Zero means none was found, so the next call searches again,
  // registering the component files anew if need be.
  if (panoramaVersion != 0) return panoramaVersion;
  if (!panoramaAvailable) RegisterComponentFiles();
  if (!panoramaAvailable) return 0;
  // The movie's own subtype is tried first, then either kind. The instance is opened to read its
  // version and closed at once.
  DWORD instance = panoramaSubtype != 0 ? CmOpenDefault(kPlay, panoramaSubtype) : 0;
  if (instance == 0) instance = CmOpenDefault(kPlay, kSTpn);
  if (instance == 0) instance = CmOpenDefault(kPlay, kStna);
  if (instance == 0) return 0;
  panoramaVersion = CmVersion(instance);
  CmClose(instance);
  return panoramaVersion;
}

// With the bar hidden, a movie box smaller than the rectangle both ways is
// moved down to the rectangle's vertical middle.
void MovieView::centreVertically(const RECT &rect) {
  if (controllerWanted) return;
  DWORD movie = Movie();
  RECT box{};
  if (ImMovieBox(movie, &box) != 0) return;
  const INT16 boxHeight = INT16(box.bottom - box.top), rectHeight = INT16(rect.bottom - rect.top);
  if (box.right - box.left >= rect.right - rect.left || boxHeight >= rectHeight) return;
  // A box 120 high in a rectangle 200 high with its top at 10 moves down by 40, to 50..170.
  const INT16 down = INT16(std::max(0, (rectHeight - boxHeight) / 2));
  box.top = INT16(rect.top + down);
  box.bottom = INT16(box.top + boxHeight);
  ImSetMovieBox(movie, &box);
}

// With a controller in place the new movie replaces the old one at the same time and in the same
// box, and goes on playing if the old one did; otherwise a controller is created. Both ways end
// with the selection and the volume set up again. On a 0 answer ReloadMovie disposes of the new
// movie.
BOOL MovieView::AttachMovie(DWORD movie) {
  if (controller != 0) {
    // Read before Stop, which would clear the very state to be restored after the exchange. The
    // time and the box are likewise read before the old movie is disposed of.
    const BOOL wasPlaying = playing();
    Stop();
    RECT bounds{};
    CtlGetBounds(controller, &bounds);
    const DWORD old = CtlGetMovie(controller);
    // Only a failure of this reading sends the new movie back to its start.
    ImClearError();
    MpTimeRecord at{};
    ImCurrentTime(old, &at);
    if (ImPendingError() != 0 || ImLastError() != 0) {
      ImClearError();
      at.value = 0;
    }
    RECT box{};
    ImMovieBox(old, &box);
    ImDisposeMovie(old);
    if (LONG e = LONG(CtlSetMovie(controller, movie, window, box.left, box.top)); e != 0) {
      lastError = e;
      return 0;
    }
    ImSetMovieBox(movie, &box);
    RECT query{};
    CtlQueryRect(controller, &query);
    goToTime(DWORD(at.value), ImTimeScale(movie));
    ImSetActive(movie, 1);
    if (wasPlaying) Play();
  } else {
    RECT rect{};
    GetClientRect(window, &rect);
    const INT16 scrollBar = GetSystemMetrics(SM_CXVSCROLL);
    // A window without a size takes the movie's own box, plus the height of a scroll bar for a
    // wanted controller bar. If that box is empty too, the rectangle is eight scroll bars wide and
    // has no height: with 16 pixels, {0, 0, 128, 0}.
    if (IsRectEmpty(&rect)) {
      ImMovieBox(movie, &rect);
      if (IsRectEmpty(&rect)) rect = {0, 0, INT16(8 * scrollBar), 0};
      else if (controllerWanted) rect.bottom = INT16(rect.bottom + scrollBar);
    }
    DWORD flags = controllerFlags;
    // Added to the local copy, so controllerFlags keeps what the page's settings made of it.
    if (panoramaSubtype != 0 && (flags & MP_CTL_SCALE) != 0) flags |= MP_CTL_TOP_LEFT;
    controller = ImNewController(movie, &rect, flags, window);
    if (controller == 0) {
      lastError = LONG(ImLastError());
      return 0;
    }
    centreVertically(rect);
    Stop();
  }
  RECT empty{};
  act(kActGrowBox, pointer(&empty));
  // Lifted while the view itself sets the selection, and set again once that is in place.
  selectionLocked = 0;
  act(kActPlaySelection, 1);
  MpTimeRecord start{0, ImTimeScale(movie), 0};
  act(kActSelectionBegin, pointer(&start));
  if (volume != 500) act(kActVolume, DWORD(volume));
  selectionLocked = 1;
  return CtlGetMovie(controller) == movie;
}

BOOL MovieView::ReloadMovie(const char *path) {
  if (window == 0 || !StartRuntime()) return 0;
  DWORD movie = 0;
  if (OpenMovie(&movie, path) != 0 || movie == 0) return 0;
  if (!AttachMovie(movie)) {
    ImDisposeMovie(movie);
    return 0;
  }
  ImSetActive(movie, 1);
  ready = 1;
  return 1;
}

void MovieView::CloseMovie() {
  if (controller != 0) {
    DWORD movie = Movie();
    // The filter goes first, so that the runtime does not call back into the view while the movie
    // is being taken down. The movie was fetched beforehand because Movie() asks the controller
    // for it. The runtime is stopped last, since the calls above need it.
    SetFilterInstalled(0);
    ImSetActive(movie, 0);
    ImDisposeMovie(movie);
    ImDisposeController(controller);
    controller = 0;
  }
  if (fileReference != 0 && !g_dataHandler) {
    ImCloseFile(fileReference);
    fileReference = 0;
  }
  StopRuntime();
}

// Without a controller the wish is just stored. With one, the bar is switched, except on a
// panorama controller, and the bounds are laid out anew, because a bar takes up height. The return
// value is the previous wish; errors are left in lastError.
INT16 MovieView::SetControllerVisible(INT16 visible) {
  const INT16 previous = controllerWanted;
  controllerWanted = visible;
  controllerFlags = visible ? controllerFlags & ~DWORD(MP_CTL_NO_BAR) : controllerFlags | MP_CTL_NO_BAR;
  if (controller == 0) return previous;
  if (!panoramaController()) {
    CtlSetVisible(controller, WORD(visible));
    lastError = LONG(CtlSetAttached(controller, WORD(visible)));
  }
  if (window != 0) {
    RECT rect{};
    GetClientRect(window, &rect);
    if (scaleMode == 1 || scaleMode == 2) {
      // Until a movie has supplied a rectangle, the page's WIDTH and HEIGHT stand in for it.
      if (IsRectEmpty(&displayRect) && width != 0 && height != 0) displayRect = {0, 0, INT16(width), INT16(height)};
      barHeight = 0;
      if (!panoramaController() && controllerWanted) {
        RECT bounds{}, box{};
        CtlGetBounds(controller, &bounds);
        ImMovieBox(Movie(), &box);
        // The bar lies below the picture, so its height is what the controller's bounds extend
        // past the movie box.
        barHeight = bounds.bottom - box.bottom;
      }
      const RECT &d = displayRect;
      const double w = d.right - d.left, h = d.bottom - d.top;
      if (IsRectEmpty(&d)) {
        // the client rectangle as it is
      } else if (scaleMode == 1) {
        // The smaller ratio makes both directions fit. A client area of 400 by 256, a bar of 16
        // and a movie of 160 by 120 give 240 / 120 = 2 and 400 / 160 = 2.5, so the scale is 2 and
        // the result 320 by 256 with the bar.
        const double s = std::min((rect.bottom - rect.top - barHeight) / h, (rect.right - rect.left) / w);
        rect = {d.left, d.top, truncated(s * w + d.left + 0.5), INT16(truncated(s * h + d.top + 0.5) + barHeight)};
      } else {
        // A factor of 2 turns {0, 0, 160, 120} with a bar of 16 into {0, 0, 320, 256}. A factor of
        // 0 leaves no width here, and the test below then keeps the controller's bounds as they
        // were.
        rect = {d.left, d.top, truncated(double(scaleFactor) * d.right + 0.5),
                truncated(double(scaleFactor) * d.bottom + barHeight + 0.5)};
      }
    }
    if (!IsRectEmpty(&rect)) {
      lastError = LONG(CtlSetBounds(controller, &rect, controllerFlags));
      centreVertically(rect);
    }
  }
  controllerApplied = visible;
  return previous;
}

// A setting the controller takes as an action: stored, and sent when a
// controller exists.
INT16 MovieView::setFlag(INT16 &field, WORD action, INT16 on) {
  const INT16 previous = field;
  field = on;
  if (controller != 0) act(action, DWORD(on));
  return previous;
}

INT16 MovieView::SetLooping(INT16 on) { return setFlag(looping, kActLooping, on); }
INT16 MovieView::SetPalindrome(INT16 on) { return setFlag(palindrome, kActPalindrome, on); }
INT16 MovieView::SetPlayEveryFrame(INT16 on) { return setFlag(playEveryFrame, kActEveryFrame, on); }

INT16 MovieView::SetScaleToRect(INT16 on) {
  const INT16 previous = INT16((controllerFlags & MP_CTL_SCALE) != 0);
  // Nothing is sent here: the flag takes effect when AttachMovie creates a controller or
  // SetControllerVisible next sets the bounds.
  controllerFlags = on ? controllerFlags | MP_CTL_SCALE : controllerFlags & ~DWORD(MP_CTL_SCALE);
  return previous;
}

// A panorama property: stored, marked as given, and sent to a panorama
// controller only ("stna" panoramas take the other pan and tilt actions).
LONG MovieView::setPanorama(LONG &field, INT16 &given, WORD action, WORD altAction, LONG value) {
  const LONG previous = field;
  field = value;
  // The mark is inverted: the fields start at 1, and 0 means that a value was given.
  given = 0;
  if (panoramaController()) act(panoramaSubtype == kStna ? altAction : action, DWORD(value));
  return previous;
}

// Correction, field of view and node use one action number for both kinds of panorama, so it is
// passed twice; pan and tilt have two.
LONG MovieView::SetCorrection(LONG value) {
  return setPanorama(correction, correctionGiven, kActCorrection, kActCorrection, value);
}
LONG MovieView::SetPan(LONG value) { return setPanorama(pan, panGiven, kActPan, kActPanAlt, value); }
LONG MovieView::SetTilt(LONG value) { return setPanorama(tilt, tiltGiven, kActTilt, kActTiltAlt, value); }
LONG MovieView::SetFieldOfView(LONG value) {
  return setPanorama(fieldOfView, fieldOfViewGiven, kActFieldOfView, kActFieldOfView, value);
}
LONG MovieView::SetNode(LONG value) { return setPanorama(node, nodeGiven, kActNode, kActNode, value); }

BOOL MovieView::Play() {
  if (Movie() == 0) return 0;
  if (act(kActPreroll, 0) != 0) return 0;
  return act(kActPlay, DWORD(kRateNormal)) == 0;
}

BOOL MovieView::Stop() { return Movie() != 0 && act(kActPlay, 0) == 0; }

BOOL MovieView::Rewind() {
  if (Movie() == 0 || (playing() && !Stop())) return 0;
  if (goToTime(0, ImTimeScale(Movie())) != 0) return 0;
  Redraw();
  return 1;
}

BOOL MovieView::ForwardToEnd() {
  if (Movie() == 0 || (playing() && !Stop())) return 0;
  // The target is the playable end, not the movie's duration, so during a download the view stays
  // within the data that has arrived.
  if (goToTime(playableEnd, ImTimeScale(Movie())) != 0) return 0;
  Redraw();
  return 1;
}

BOOL MovieView::StepForward() { return Movie() != 0 && act(kActStep, 1) == 0; }
BOOL MovieView::StepBack() { return Movie() != 0 && act(kActStep, DWORD(-1)) == 0; }

void MovieView::Redraw() {
  if (DWORD movie = Movie()) ImRedraw(movie);
}

void MovieView::SetFilterInstalled(BOOL on) {
  if (controller == 0) return;
  // The runtime gets this view's address as the reference, so the filter must be removed before
  // the view goes away.
  CtlSetFilter(controller, on ? INTERNALCONTROLLERFILTERFUNC : nullptr, on ? pointer(this) : 0);
}

// The current frame, fitted into the print rectangle with the movie's
// proportions at the printer's resolution.  The runtime's picture drawing
// stretches the frame onto the printer itself.
LONG MovieView::PrintMovie(HDC printer, INT16 left, INT16 top, INT16 right, INT16 bottom) {
  const DWORD movie = Movie();
  if (movie == 0) return kNoMovie;
  HDC screen = GetDC(window);
  HBRUSH background = CreateSolidBrush(GetBkColor(screen));
  const RECT area = {left, top, right, bottom};
  FillRect(printer, &area, background);
  DeleteObject(background);
  RECT box{};
  ImMovieBox(movie, &box);
  // Pixels are converted from screen to printer resolution: 160 at 96 dots per inch become 500 at
  // 300. The two directions are converted separately because a printer's resolutions may differ.
  const LONG w = LONG(box.right - box.left) * GetDeviceCaps(printer, LOGPIXELSX) / GetDeviceCaps(screen, LOGPIXELSX);
  const LONG h = LONG(box.bottom - box.top) * GetDeviceCaps(printer, LOGPIXELSY) / GetDeviceCaps(screen, LOGPIXELSY);
  LONG result = kNoMovie;
  // An empty box would make the divisions below divide by zero; it answers kNoMovie instead.
  if (w > 0 && h > 0) {
    const LONG areaWidth = right - left, areaHeight = bottom - top;
    RECT fitted = area;
    // Cross-multiplying compares the proportions without rounding. An area of 1000 by 500 and a
    // frame of 500 by 375 give 375000 > 250000, so d is 1000 - 666 = 334, and 167 is taken off
    // each side.
    if (areaWidth * h > areaHeight * w) {  // the area is wider: keep its height
      const LONG d = areaWidth - areaHeight * w / h;
      fitted.left = INT16(fitted.left + d / 2);
      fitted.right = INT16(fitted.right - d / 2);
    } else {
      const LONG d = areaHeight - areaWidth * h / w;
      fitted.top = INT16(fitted.top + d / 2);
      fitted.bottom = INT16(fitted.bottom - d / 2);
    }
    const WORD picture = WORD(ImPictureAt(movie, ImCurrentTime(movie, nullptr)));
    if (picture == 0) {
      result = LONG(ImLastError());
    } else {
      result = LONG(ImDrawPicture(printer, picture, &fitted, 0));
      // The notice goes onto the page, and the drawing error is still what the caller gets.
      if (result != 0) TextOut(printer, fitted.left, INT16(fitted.top + 20), "Unable to print Movie", 21);
      ImDisposePicture(picture);
    }
  }
  ReleaseDC(window, screen);
  return result;
}
