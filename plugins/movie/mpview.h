/*
 * mpview.h: the movie view: one instance's movie and the runtime's movie
 * controller in the instance's window, and how much of a downloading movie
 * may be played.
 *
 * A MovieView starts the runtime for its instance (posting command 2000 or
 * 2002 to its window when the runtime is missing or old), opens the movie
 * from the downloading file, makes the controller and gives it the page's
 * settings, lays out the display rectangle, carries out the playback
 * commands and prints the current frame.  While the movie downloads, its
 * PlayableMap turns the bytes received into the movie time up to which the
 * data has arrived (the playable end); the controller plays only the
 * selection up to there, and ControllerFilter cancels the actions that
 * would run past it.  Without the data handler the view re-creates the
 * movie from the growing file as more of it arrives.  Every runtime call's
 * result is kept as the last error; operations answer 0 on failure.
 */
#ifndef MPVIEW_H
#define MPVIEW_H

#include "mprt.h"

#include <memory>

// Commands posted to the view's window (WM_COMMAND) when a piece of the
// runtime is missing or too old.
enum MpViewCommand : WORD {
  MP_CMD_RUNTIME_MISSING = 2000,
  MP_CMD_PANORAMA_MISSING = 2001,
  MP_CMD_RUNTIME_OLD = 2002,
  MP_CMD_PANORAMA_OLD = 2003,
};

// The oldest image runtime the view plays with: 2.1.1 build 57.
constexpr LONG kMpOldestRuntime = 11065;

// Controller flags.
enum : DWORD { MP_CTL_TOP_LEFT = 0x1, MP_CTL_SCALE = 0x2, MP_CTL_NO_BAR = 0x8 };

// Bytes received to playable movie time.
struct PlayableMap {
  enum Status { partly = 0, nothing = 1, everything = 2 };
  DWORD timeStep = 0;
  DWORD duration = 0;
  DWORD entryCount = 0;
  // Entry k: the bytes that must have arrived before time k * timeStep
  // can be played; never decreasing.
  std::unique_ptr<DWORD[]> table;

  Status Lookup(DWORD bytes, DWORD *time) const;
};

// Whether the runtime reads downloading movies through the plug-in's data
// handler (process-wide, found when the component files are registered).
bool mp_DataHandlerAvailable();
// The plug-in's own module, whose file the view registers with the
// component manager (0 until the library is started: no file).
void mp_SetPluginModule(HINSTANCE module);

// The controller filter the runtime calls with the view as reference:
// non-zero cancels the action.
extern "C" __attribute__((visibility("default"))) DWORD INTERNALCONTROLLERFILTERFUNC(DWORD controller, WORD action,
                                                                                   DWORD parameter,
                                                                                   DWORD reference);

class MovieView {
 public:
  explicit MovieView(DWORD controllerFlags);
  ~MovieView();
  MovieView(const MovieView &) = delete;
  MovieView &operator=(const MovieView &) = delete;

  BOOL StartRuntime();
  void StopRuntime();
  void RegisterComponentFiles();
  LONG OpenMovie(DWORD *movie, const char *path);
  BOOL AttachMovie(DWORD movie);
  BOOL ReloadMovie(const char *path);
  void CloseMovie();

  INT16 SetControllerVisible(INT16 visible);
  INT16 SetAutoplay(INT16 percentage);
  INT16 SetLooping(INT16 on);
  INT16 SetPalindrome(INT16 on);
  INT16 SetPlayEveryFrame(INT16 on);
  INT16 SetScaleToRect(INT16 on);
  LONG SetCorrection(LONG value);
  LONG SetPan(LONG value);
  LONG SetTilt(LONG value);
  LONG SetFieldOfView(LONG value);
  LONG SetNode(LONG value);

  BOOL Play();
  BOOL Stop();
  BOOL Rewind();
  BOOL ForwardToEnd();
  BOOL StepForward();
  BOOL StepBack();
  void Redraw();
  LONG PrintMovie(HDC printer, INT16 left, INT16 top, INT16 right, INT16 bottom);

  BOOL CheckPanoramaMovie(DWORD movie);
  DWORD PanoramaVersion();
  void SetFilterInstalled(BOOL on);

  BOOL UpdateProgress(const char *path, DWORD bytes, DWORD total);
  BOOL UpdatePlayableEnd(DWORD bytes);
  BOOL SetPlayableSelection(DWORD time);
  // ControllerFilter's decision for this view: non-zero cancels.
  DWORD FilterAction(WORD action, DWORD parameter);

  // The controller's movie (0 without one).
  DWORD Movie() const;
  // Whether the controller is a panorama controller, and whether it plays
  // (for the window's clicks and its pop-up menu).
  BOOL IsPanoramaController() const { return panoramaController(); }
  BOOL IsPlaying() { return playing(); }

  INT16 volume = 500;       // 0..256; 500: the page gave none
  LONG scaleFactor = 0;     // for scale mode 2
  INT16 scaleMode = 0;      // 0 fit the window, 1 keep the aspect ratio, 2 multiply
  LONG width = 0, height = 0;  // WIDTH and HEIGHT, 0 when absent
  DWORD controller = 0;
  DWORD controllerFlags;
  HWND window = 0;
  INT16 runtimeStarted = 0;
  DWORD runtimeVersion = 0;
  LONG lastError = 0;
  INT16 ready = 0;          // a movie is attached and shown
  LONG barHeight = 0;
  RECT displayRect{};       // the movie's natural rectangle
  WORD fileReference = 0;   // the runtime's reference on the file the view opened itself
  LONG totalLength = 0;     // of the whole stream
  DWORD playableEnd = 0;    // movie time up to which data has arrived
  DWORD appliedEnd = 0;     // the playable end last given to the controller
  INT16 autoplayPercent = 0;
  INT16 controllerWanted;
  INT16 controllerApplied = 0;
  INT16 looping = 0, palindrome = 0, playEveryFrame = 0;
  INT16 volumeLocked = 0;   // never set by this plug-in
  INT16 selectionLocked = 0;  // the plug-in owns the controller's selection
  INT16 playTestOff = 0;    // never set by this plug-in
  INT16 busy = 0;           // UpdateProgress is running
  PlayableMap map;
  INT16 panoramaAvailable = 0;
  DWORD panoramaVersion = 0;
  DWORD panoramaSubtype = 0;  // "stna" or "STpn" for a panorama movie
  LONG correction = 0, pan = 0, tilt = 0, fieldOfView = 0, node = 0;
  INT16 correctionGiven = 1, panGiven = 1, tiltGiven = 1, fieldOfViewGiven = 1, nodeGiven = 1;

 private:
  LONG act(WORD action, DWORD parameter);
  LONG goToTime(DWORD value, DWORD scale);
  BOOL panoramaController() const;
  BOOL playing();
  void post(MpViewCommand command);
  void centreVertically(const RECT &rect);
  BOOL buildMap(DWORD bytes, DWORD total);
  INT16 setFlag(INT16 &field, WORD action, INT16 on);
  LONG setPanorama(LONG &field, INT16 &given, WORD action, WORD altAction, LONG value);

  char filePath_[144] = {};  // of the file reference, for its length
};

#endif
