/*
 * movplay.h: MOVPLAY's records: the instance's, its three window objects
 * and the plug-in's application object.
 *
 * An instance record comes from the host's heap (QXH_MemAlloc) in New and
 * goes back in Destroy; everything it points to comes from the plug-in's
 * own heap.  The movie window lives from New to Destroy, owned by the
 * hidden parking window while the host gives no window and by the frame
 * window (which takes over the host's window) while it does.  The display
 * state says which picture the frame window shows behind the movie; the
 * record's copy is the one the download sets, the frame window's the one
 * its painting steps down when a picture does not fit.
 */
#ifndef MOVPLAY_MOVPLAY_H
#define MOVPLAY_MOVPLAY_H

#include "appfw/afapp.h"
#include "appfw/afgdi.h"
#include "appfw/afstr.h"
#include "appfw/afwnd.h"
#include "mplink.h"
#include "mpstream.h"
#include "mpview.h"
#include "plugglue/qxapi.h"

class MovieWindow;
class PluginFrameWindow;
class ParkingWindow;

// What the frame window shows behind the movie.
enum MovieDisplayState : INT16 {
  kShowNothing = 0,      // the movie is up
  kShowWaiting = 1,      // the large waiting picture (the small one when it does not fit)
  kShowError = 2,        // the large error picture (the small one when it does not fit)
  kShowSmallWaiting = 3,
  kShowSmallError = 4,
};

// The frame window's pictures, and the about box's.
enum MoviePicture : WORD {
  kPictureWaiting = 102,       // 67 x 65
  kPictureSmallWaiting = 103,  // 18 x 18
  kPictureError = 104,         // 89 x 87
  kPictureSmallError = 105,    // 18 x 18
};

struct MovieInstanceData {
  MovieWindow *movieWindow;         // the plug-in's child window that shows the movie
  PluginFrameWindow *frameWindow;   // wraps the host's window; null while the host gives none
  ParkingWindow *parkingWindow;     // hidden owner of the movie window while there is no frame window
  MovieView *view;                  // the movie and its controller
  StreamFile *streamFile;           // the download being written; null when none
  CString *fileName;                // the movie's file: a temporary file of ours or the host's own
  BOOL fileIsOurs;                  // fileName names a temporary file this instance created (only those are deleted)
  INT16 mode;                       // QX_EMBED or QX_FULL
  QXP *instance;                    // the host's instance this record belongs to
  QXStream *stream;                 // the current download
  INT16 progressive;                // 1 while playing during the download is still attempted
  INT16 cacheWanted;                // the CACHE attribute's verdict
  LONG measurementStart;            // seconds since 1970 when the current rate measurement began
  LONG bytesAtMeasurementStart;     // stream bytes received when it began
  INT16 autoplayStarted;            // 1 once playback was started for the current stream
  CString *movieUrl;                // the current stream's URL
  MovieLinks *links;                // HREF, target, hotspotN and HSTargetN of the page
  INT16 streamType;                 // QX_NORMAL or QX_ASFILE, as reported to the host
  INT16 displayState;               // a MovieDisplayState
};

// The pop-up menu's and the view's commands.
enum MovieCommand : UINT {
  kMoviePlay = 1000,
  kMoviePause = 1001,
  kMovieRewind = 1002,
  kMovieForward = 1003,
  kMovieFrameBack = 1004,
  kMovieFrameForward = 1005,
  kMovieSave = 1006,
  kMovieAbout = 1007,
};

// The plug-in's child window: shows the movie, offers the mouse to the
// controller, and carries the pop-up menu and the commands.
class MovieWindow : public CWnd {
 public:
  explicit MovieWindow(MovieInstanceData *data) : data(data) {}
  ~MovieWindow() override;

  // Sizes the window to the view's display rectangle, centred in the frame
  // window, when the view is ready; shows and updates it.
  void Relayout();

  BOOL downloadComplete = FALSE;  // the stream ended normally: "Save Movie..." is enabled
  MovieInstanceData *data;
  POINT lastLeftDown{};           // where the left button went down, for hotspot clicks

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The message map's handlers (mpwin.cpp).
  void OnPaint();
  void OnLButtonUp(UINT flags, POINT at);
  void OnLButtonDown(UINT flags, POINT at);
  void OnRButtonDown(UINT flags, POINT at);
  void OnPlaybackCommand(UINT id);  // 1000..1005
  void OnSave();
  void OnAbout();
  void OnPrompt(UINT id);           // 2000..2003
  AF_DECLARE_MESSAGE_MAP();

 private:
  // A release on a panorama hotspot: TRUE when its link was followed.
  BOOL followHotspotAt(POINT at);
};

// Takes over the host's window: paints the page's background and the
// waiting or error picture around the movie window, and centres it.
class PluginFrameWindow : public CWnd {
 public:
  PluginFrameWindow() = default;
  ~PluginFrameWindow() override;

  // Takes the record's display state; repaints the window when it changed.
  void SetDisplayState(INT16 state);

  CBrush background;              // the page's colour
  MovieInstanceData *data = nullptr;
  INT16 displayState = kShowWaiting;
  WNDPROC previous = nullptr;     // the host window's procedure before it was taken over
  WNDPROC *GetSuperWndProcAddr() override { return &previous; }

  // The message map's handlers (mpwin.cpp).
  void OnSize();
  void OnPaint();
  LRESULT OnEraseBackground(WPARAM, LPARAM) { return 1; }
  AF_DECLARE_MESSAGE_MAP();
};

// The hidden top-level owner of the movie window while no host window is given.
class ParkingWindow : public CWnd {};

// The plug-in file's application object; GETINSTANCEHANDLE answers its module.
class MovieApp : public CWinApp {
 public:
  MovieApp() : CWinApp("MOVPLAY") {}

  HINSTANCE module = 0;  // the library's module, set when the library starts
};

/* Makes the movie window and the parking window for a new instance (the
 * movie window hidden, a child of the parking window, id 101) and gives the
 * view the movie window's handle when it has none.  FALSE when a window
 * cannot be made (what was made is destroyed). */
BOOL mp_CreateWindows(MovieInstanceData *data);

/* Tears the instance's windows and view down: closes and deletes the view,
 * destroys the movie window, gives the host window its procedure back
 * (hiding the frame window and letting the host repaint its area) and
 * deletes the frame window object, destroys the parking window.  Every
 * pointer is cleared. */
void mp_DestroyWindows(MovieInstanceData *data);

/* Gives the host's window its procedure back (when it is still a window)
 * and deletes the frame window object; the movie window goes back to the
 * parking window, hidden. */
void mp_ReleaseFrameWindow(MovieInstanceData *data);

#endif
