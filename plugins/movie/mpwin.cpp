// mpwin.cpp: MOVPLAY's windows: the movie window (the mouse offered to the
// controller, clicks, the pop-up menu, the commands and the prompts), the
// frame window that takes over the host's window, the parking window, the
// application object, and making and tearing them down.
#include "mpwin.h"

#include "appfw/afmenu.h"
#include "mpabout.h"
#include "mpsave.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdirgn.h"
#include "win16/input.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/resource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Runs the windows of one movie instance, which find each other, the view and the page's links
// through MovieInstanceData. mp_CreateWindows makes the movie window as a child of a parking
// window. Input then passes through MovieWindow::WindowProc, which offers most messages to the
// controller and leaves the rest to the mapped handlers, and these drive the view or call the host
// through g_host. Relayout and the frame's OnSize keep the movie centred, and
// mp_ReleaseFrameWindow moves it back to the parking window before the frame goes. The application
// object, host calls and prompt flags are shared by the whole library.
MovieApp g_app;
// Holds null calls until mp_SetLinkHost hands over a set, which is why OnPrompt tests each pointer
// before it calls.
LinkHost g_host{};

// Whether the prompt for a missing or old piece was shown while the library
// is loaded: the runtime's (2000, 2002) and the panorama controller's (2001, 2003).
bool g_runtimePrompted = false;
bool g_panoramaPrompted = false;

constexpr char kPromptCaption[] = "Vistrel Plug-In Error";
constexpr char kConnecting[] = "Connecting to Pelmar.";
constexpr char kHostSection[] = "corvane";
constexpr char kHostKey[] = "vistrelhost";
constexpr char kDownloadPath[] = "/plugin16";
constexpr UINT kMovieWindowId = 101;

// The default case serves MP_CMD_PANORAMA_OLD, the remaining command of the range that the message
// map sends to OnPrompt.
const char *promptText(UINT id) {
  switch (id) {
    case MP_CMD_RUNTIME_MISSING:
      return "The Plug-In could not load Vistrel for Windows.\nWould you like to get Vistrel for Windows now?";
    case MP_CMD_PANORAMA_MISSING:
      return "The Plug-In could not load Vistrel VR for Windows.\nWould you like to get Vistrel VR for Windows now?";
    case MP_CMD_RUNTIME_OLD:
      return "The Plug-In has detected an old version of Vistrel for Windows.\nWould you like to download a new "
             "version now?";
    default:
      return "The Plug-In has detected an old version of Vistrel VR for Windows.\nWould you like to get the new "
             "version now?";
  }
}

// A host name of letters, digits, dots and hyphens, with a port or not.
bool plainHost(const char *host) {
  // The scan stops at the first character outside this set, which must then be the end or the
  // colon before a port. So "media.example:8080" passes with four digits, while "media.example/x",
  // "media.example:" and a port of six digits are refused.
  static const char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-";
  const size_t name = std::strspn(host, kNameCharacters);
  if (name == 0) return false;
  if (host[name] == '\0') return true;
  if (host[name] != ':') return false;
  const char *port = host + name + 1;
  const size_t digits = std::strspn(port, "0123456789");
  return digits >= 1 && digits <= 5 && port[digits] == '\0';
}

template <class T>
bool readable(const T *object) {
  return AfxIsValidAddress(object, sizeof *object, FALSE);
}

// The object is checked before its handle is read, because m_hWnd can only be fetched from
// readable memory.
bool live(const CWnd *w) { return readable(w) && IsWindow(w->m_hWnd); }

// Ends the download's writing: the instance's stream file is closed and
// deleted (the file it wrote stays, named in the record).
void stopStreamFile(MovieInstanceData *data) {
  delete data->streamFile;
  data->streamFile = nullptr;
}

// The words are signed: a captured mouse can report points left of or above the client area. An
// lParam of 0xFFFE0005 gives x 5 and y -2, not 65534.
POINT pointOf(LPARAM lParam) { return {static_cast<INT16>(LOWORD(lParam)), static_cast<INT16>(HIWORD(lParam))}; }

// The fallback is static because a reference is returned, which must stay valid after the call.
const CString &movieUrlOf(const MovieInstanceData *data) {
  static const CString none;
  return data->movieUrl != nullptr ? *data->movieUrl : none;
}

// The rectangle the movie window shows, at the origin: the controller's
// bounds for a panorama or a wanted bar (WIDTH x HEIGHT for a panorama the
// page sized), else the movie's box.
RECT displayRectangle(MovieView &view) {
  RECT r{};
  const BOOL panorama = view.IsPanoramaController();
  if (panorama && view.width != 0 && view.height != 0) {
    r = {0, 0, static_cast<INT16>(view.width), static_cast<INT16>(view.height)};
  } else if (panorama || view.controllerWanted) {
    CtlGetBounds(view.controller, &r);
  } else {
    ImMovieBox(view.Movie(), &r);
  }
  // Moves the top left corner to 0,0 and keeps the size, so bounds of 10,20,330,260 become
  // 0,0,320,240. Relayout can then compare the result directly with a client rectangle.
  OffsetRect(&r, static_cast<INT16>(-r.left), static_cast<INT16>(-r.top));
  // With no area to show, the width becomes eight scroll bar widths and the height stays 0; a
  // scroll bar width of 16 gives 128 by 0.
  if (IsRectEmpty(&r)) r = {0, 0, static_cast<INT16>(8 * GetSystemMetrics(SM_CXVSCROLL)), 0};
  return r;
}

// Gives the host window its procedure back and lets the object go.
void releaseFrame(PluginFrameWindow *frame) {
  // A window that still exists must get its old procedure back before the object is deleted, or
  // its next message would reach a deleted object. If the window is gone, only the handle is
  // dropped. Callers clear data->frameWindow themselves.
  if (IsWindow(frame->m_hWnd)) {
    frame->UnsubclassWindow();
  } else {
    frame->Detach();
  }
  delete frame;
}

}  // namespace

MovieApp &mp_App() { return g_app; }

extern "C" HINSTANCE GETINSTANCEHANDLE() { return g_app.module; }

void mp_SetLinkHost(const LinkHost &host) { g_host = host; }
const LinkHost &mp_LinkHost() { return g_host; }

std::string mp_DownloadPage() {
  char host[128] = "";
  GetProfileString(kHostSection, kHostKey, "", host, sizeof host);
  // A host that plainHost refuses is replaced whole by the default, so the address never carries a
  // path or other characters taken from the profile.
  return std::string("http://") + (plainHost(host) ? host : kVistrelHostDefault) + kDownloadPath;
}

// ---- The movie window ----

AF_MESSAGE_MAP(MovieWindow, CWnd, af_OnMessage<&MovieWindow::OnPaint>(WM_PAINT),
               af_OnMessage<&MovieWindow::OnLButtonUp>(WM_LBUTTONUP),
               af_OnMessage<&MovieWindow::OnLButtonDown>(WM_LBUTTONDOWN),
               af_OnMessage<&MovieWindow::OnRButtonDown>(WM_RBUTTONDOWN),
               af_OnCommandRange<&MovieWindow::OnPlaybackCommand>(kMoviePlay, kMovieFrameForward),
               af_OnCommand<&MovieWindow::OnAbout>(kMovieAbout), af_OnCommand<&MovieWindow::OnSave>(kMovieSave),
               af_OnCommandRange<&MovieWindow::OnPrompt>(MP_CMD_RUNTIME_MISSING, MP_CMD_PANORAMA_OLD));

MovieWindow::~MovieWindow() = default;

// The controller sees the messages first; what it takes is answered 0.  A
// view without a controller has nobody to offer them to.
LRESULT MovieWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  MovieView *view = data != nullptr ? data->view : nullptr;
  const bool panorama = view != nullptr && view->IsPanoramaController();
  // Offering a message lets the controller act on it, so this is evaluated only where a case asks
  // for it, and at most once per message.
  auto offered = [&] {
    return view != nullptr && view->controller != 0 &&
           CtlEvent(view->controller, m_hWnd, static_cast<WORD>(message), wParam, static_cast<DWORD>(lParam)) != 0;
  };
  // Whether the page gave hotspot URLs (asked only of the left button's messages).
  auto hotspots = [&] {
    return data != nullptr && data->links != nullptr &&
           std::any_of(data->links->hotspots.begin(), data->links->hotspots.end(),
                       [](const CString &url) { return !url.IsEmpty(); });
  };
  switch (message) {
    case WM_SETCURSOR:
      if (panorama) return 0;
      break;
    case WM_LBUTTONDOWN:
      // For a plain movie the press is not offered to the controller and goes to OnLButtonDown,
      // which starts or stops play.
      if (!panorama) break;
      // Remembered before the controller gets the press, since followHotspotAt later compares the
      // release with this point.
      if (hotspots()) lastLeftDown = pointOf(lParam);
      if (offered()) return 0;
      break;
    case WM_LBUTTONUP:
      // A release that follows no hotspot falls through to OnLButtonUp and so to the link of the
      // whole movie.
      if (panorama && hotspots() && followHotspotAt(pointOf(lParam))) return 0;
      break;
    case WM_RBUTTONDOWN:
      // Without a movie the controller is passed over, and OnRButtonDown shows a menu with just
      // the save and about entries.
      if (view == nullptr || view->Movie() == 0) break;
      // While the left button is held, a right press neither reaches the controller nor opens the
      // menu.
      if (wParam & MK_LBUTTON) return 1;
      if (offered()) return 0;
      break;
    default:
      // Paint and command messages come this way too, so OnPaint and the menu handlers run only
      // for what the controller declines.
      if (offered()) return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL MovieWindow::followHotspotAt(POINT at) {
  MovieView &view = *data->view;
  MpHotspotQuery query{at.x, at.y, 0};
  // Only the record is swapped: a click at 12,34 is sent as 34,12, while the comparison below
  // still uses the point as it came.
  if (view.PanoramaVersion() < kHotspotSwapBelow) query = {at.y, at.x, 0};
  CtlAction(view.controller, kActHotspotAt, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&query)));
  // Press and release must be on the same pixel. A press at 40,30 released at 41,30 counts as a
  // drag of the panorama and follows no hotspot.
  if (at.x != lastLeftDown.x || at.y != lastLeftDown.y) return FALSE;
  // The number comes from the controller and selects one of the page's hotspot links, so it must
  // lie between 1 and kHotspots - 1.
  if (query.hotspot < 1 || query.hotspot >= MovieLinks::kHotspots) return FALSE;
  // The download's stream file is handed over as a callback, so FollowHotspot decides whether and
  // when it is closed.
  return FollowHotspot(data->instance, g_host, *data->links, static_cast<int>(query.hotspot), movieUrlOf(data),
                       [this] { stopStreamFile(data); });
}

void MovieWindow::OnPaint() {
  {
    // The inner block ends the paint before Default runs. By then the window's update region has
    // been validated, and default handling does not paint over the movie.
    CPaintDC dc(this);
    if (data != nullptr && data->view != nullptr) data->view->Redraw();
  }
  Default();
}

void MovieWindow::OnLButtonUp(UINT, POINT) {
  if (data != nullptr && data->links != nullptr)
    FollowMovieLink(data->instance, g_host, *data->links, movieUrlOf(data));
}

// A press toggles play. It arrives here for plain movies, and for a panorama whose controller did
// not take it.
void MovieWindow::OnLButtonDown(UINT, POINT) {
  Default();
  MovieView *view = data != nullptr ? data->view : nullptr;
  const DWORD movie = view != nullptr ? view->Movie() : 0;
  if (movie == 0) return;
  if (view->IsPlaying()) {
    view->Stop();
    return;
  }
  // At the end there is nothing left to play, so a movie of duration 6000 standing at 6000 goes
  // back to the start first.
  if (ImCurrentTime(movie, nullptr) >= ImDuration(movie)) view->Rewind();
  view->Play();
}

void MovieWindow::OnRButtonDown(UINT, POINT at) {
  MovieView *view = data != nullptr ? data->view : nullptr;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Panoramas get no playback entries, and neither does a window without a movie.
  if (view != nullptr && view->Movie() != 0 && !view->IsPanoramaController()) {
    const BOOL playing = view->IsPlaying();
    menu.AppendMenu(MF_STRING | (playing ? MF_GRAYED : 0), kMoviePlay, "Play");
    menu.AppendMenu(MF_STRING | (playing ? 0 : MF_GRAYED), kMoviePause, "Pause");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMovieRewind, "Rewind (Start of movie)");
    menu.AppendMenu(MF_STRING, kMovieForward, "Forward (End of movie)");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kMovieFrameBack, "Frame Back");
    menu.AppendMenu(MF_STRING, kMovieFrameForward, "Frame Forward");
    menu.AppendMenu(MF_SEPARATOR);
  }
  // Greyed until the download is complete, so that a partly written file is not offered for
  // saving.
  menu.AppendMenu(MF_STRING | (downloadComplete ? 0 : MF_GRAYED), kMovieSave, "Save Movie...");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kMovieAbout, "About VLW Plug-in...");
  // The click is in client coordinates, but TrackPopupMenu expects screen coordinates.
  ClientToScreen(&at);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

void MovieWindow::OnPlaybackCommand(UINT id) {
  MovieView *view = data != nullptr ? data->view : nullptr;
  if (view == nullptr) return;
  switch (id) {
    case kMoviePlay: view->Play(); break;
    case kMoviePause: view->Stop(); break;
    case kMovieRewind: view->Rewind(); break;
    case kMovieForward: view->ForwardToEnd(); break;
    case kMovieFrameBack: view->StepBack(); break;
    // Stands for kMovieFrameForward, the end of the mapped range. A new command inside that range
    // needs its own case, or it would step the movie forward.
    default: view->StepForward(); break;
  }
}

void MovieWindow::OnSave() {
  if (data != nullptr && data->fileName != nullptr) SaveMovieCopy(m_hWnd, movieUrlOf(data), *data->fileName);
}

void MovieWindow::OnAbout() {
  MovieAboutDialog about(m_hWnd);
  about.Fill(g_app.module, data != nullptr ? data->view : nullptr);
  about.DoModal(g_app.module);
}

void MovieWindow::OnPrompt(UINT id) {
  if (data == nullptr) return;
  bool &prompted = id == MP_CMD_RUNTIME_MISSING || id == MP_CMD_RUNTIME_OLD ? g_runtimePrompted : g_panoramaPrompted;
  // Comes before the test of the flag, so the download of every instance that asks is stopped,
  // even when the question itself was already shown for another one.
  stopStreamFile(data);
  if (prompted) return;
  // Set before the box opens, because the box runs its own message loop and a second prompt
  // command could arrive while it is up.
  prompted = true;
  // A hidden movie window cannot sensibly own the box. Without an owner, MB_TASKMODAL still blocks
  // the task's other top-level windows.
  const HWND owner = IsWindowVisible(m_hWnd) ? m_hWnd : 0;
  if (MessageBox(owner, promptText(id), kPromptCaption, MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL) != IDYES) return;
  if (g_host.status != nullptr) g_host.status(data->instance, kConnecting);
  if (g_host.geturl != nullptr) g_host.geturl(data->instance, mp_DownloadPage().c_str(), kCurrentWindow);
}

// Fits the window to what the view shows, centres it in the frame, or in its parent when there is
// no frame, and then shows it. Until the view is ready only pending painting is done.
void MovieWindow::Relayout() {
  MovieView *view = data != nullptr ? data->view : nullptr;
  if (view != nullptr && view->ready) {
    const RECT shown = displayRectangle(*view);
    RECT client{};
    GetClientRect(&client);
    if (!EqualRect(&shown, &client)) {
      RECT outer = shown;
      // The wanted rectangle is the client area, so any border the window style has is added
      // before the size is set.
      AdjustWindowRect(&outer, static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_STYLE)), FALSE);
      const INT16 width = static_cast<INT16>(outer.right - outer.left);
      const INT16 height = static_cast<INT16>(outer.bottom - outer.top);
      RECT area{};
      const HWND around = data->frameWindow != nullptr ? data->frameWindow->m_hWnd : ::GetParent(m_hWnd);
      ::GetClientRect(around, &area);
      // In an area of 400 by 300, a window of 320 by 256 is put at 40,22. A window larger than the
      // area starts at 0, which keeps its top left corner visible.
      const INT16 x = static_cast<INT16>(std::max(0, (area.right - area.left - width) / 2));
      const INT16 y = static_cast<INT16>(std::max(0, (area.bottom - area.top - height) / 2));
      SetWindowPos(m_hWnd, HWND_TOP, x, y, width, height, 0);
      // The controller is laid out after the window has its new size, in the window's own client
      // coordinates.
      CtlSetBounds(view->controller, &shown, view->controllerFlags);
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
  }
  UpdateWindow();
}

// ---- The frame window ----

AF_MESSAGE_MAP(PluginFrameWindow, CWnd, af_OnMessage<&PluginFrameWindow::OnSize>(WM_SIZE),
               af_OnMessage<&PluginFrameWindow::OnPaint>(WM_PAINT),
               af_OnMessage<&PluginFrameWindow::OnEraseBackground>(WM_ERASEBKGND));

PluginFrameWindow::~PluginFrameWindow() = default;

void PluginFrameWindow::SetDisplayState(INT16 state) {
  // An unchanged state causes no repaint. OnPaint may have lowered the stored state to a smaller
  // picture, in which case setting the large one again does count as a change and tries it anew.
  if (state == displayState) return;
  displayState = state;
  if (IsWindow(m_hWnd)) {
    Invalidate();
    UpdateWindow();
  }
}

void PluginFrameWindow::OnSize() {
  Default();
  MovieWindow *movie = data != nullptr ? data->movieWindow : nullptr;
  if (movie == nullptr || !IsWindow(movie->m_hWnd)) return;
  RECT window{}, client{};
  ::GetWindowRect(movie->m_hWnd, &window);
  GetClientRect(&client);
  // An empty movie window or client area gives nothing to centre, so the position stays as it was.
  if (IsRectEmpty(&window) || IsRectEmpty(&client)) return;
  const int width = window.right - window.left, height = window.bottom - window.top;
  // Only the position changes. With a client width of 200 and a movie width of 320, half the
  // difference is -60, which is raised to 0.
  SetWindowPos(movie->m_hWnd, 0, static_cast<INT16>(std::max(0, (client.right - width) / 2)),
               static_cast<INT16>(std::max(0, (client.bottom - height) / 2)), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// A picture that does not fit steps down (large to small, small to none)
// and the window is painted again.
void PluginFrameWindow::OnPaint() {
  // Both tables are indexed by the display state, so their order must match the state numbers. The
  // range test below guards the lookups.
  static constexpr WORD kPictures[] = {0, kPictureWaiting, kPictureError, kPictureSmallWaiting, kPictureSmallError};
  static constexpr INT16 kSmaller[] = {kShowNothing, kShowSmallWaiting, kShowSmallError, kShowNothing, kShowNothing};
  CPaintDC dc(this);
  RECT client{};
  GetClientRect(&client);
  if (background.m_hObject != 0) FillRect(dc, &client, background);
  if (displayState < kShowWaiting || displayState > kShowSmallError) return;
  HBITMAP picture = LoadBitmap(g_app.module, MAKEINTRESOURCE(kPictures[displayState]));
  BITMAP bm{};
  if (picture == 0 || GetObject(picture, sizeof bm, &bm) == 0) {
    if (picture != 0) DeleteObject(picture);
    return;
  }
  if (bm.bmWidth > client.right || bm.bmHeight > client.bottom) {
    // Invalidating after the paint has begun queues another WM_PAINT. The chain ends after two
    // steps at most, because a small picture steps down to nothing.
    displayState = kSmaller[displayState];
    Invalidate();
  } else if (HDC memory = CreateCompatibleDC(dc)) {
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(dc, static_cast<INT16>((client.right - bm.bmWidth) / 2), static_cast<INT16>((client.bottom - bm.bmHeight) / 2),
           bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back before the picture is deleted below.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  DeleteObject(picture);
}

// ---- Making and tearing down ----

BOOL mp_CreateWindows(MovieInstanceData *data) {
  auto *movie = new (std::nothrow) MovieWindow(data);
  auto *parking = new (std::nothrow) ParkingWindow;
  const RECT none{};
  if (movie == nullptr || parking == nullptr ||
      !parking->Create(nullptr, nullptr, 0, none, CWnd::FromHandle(GetDesktopWindow()), 0) ||
      !movie->Create(nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, none, parking, kMovieWindowId)) {
    delete movie;
    delete parking;
    return FALSE;
  }
  data->movieWindow = movie;
  data->parkingWindow = parking;
  // A view that already has a window keeps it.
  if (data->view != nullptr && data->view->window == 0 && IsWindow(movie->m_hWnd)) data->view->window = movie->m_hWnd;
  return TRUE;
}

void mp_ReleaseFrameWindow(MovieInstanceData *data) {
  if (live(data->movieWindow)) {
    ShowWindow(data->movieWindow->m_hWnd, SW_HIDE);
    // A child window is destroyed along with its parent, so the movie window leaves the host's
    // window before that is given back. With no live parking window it goes to the desktop.
    SetParent(data->movieWindow->m_hWnd, live(data->parkingWindow) ? data->parkingWindow->m_hWnd : 0);
  }
  if (data->frameWindow != nullptr && readable(data->frameWindow)) releaseFrame(data->frameWindow);
  data->frameWindow = nullptr;
}

// The movie is closed while its window still exists, and the movie window goes before the frame
// and parking windows that may be its parent. Each pointer is cleared, so a second call finds
// nothing to do.
void mp_DestroyWindows(MovieInstanceData *data) {
  if (data->view != nullptr && readable(data->view)) {
    data->view->CloseMovie();
    delete data->view;
  }
  data->view = nullptr;
  if (data->movieWindow != nullptr && readable(data->movieWindow)) {
    if (IsWindow(data->movieWindow->m_hWnd)) data->movieWindow->DestroyWindow();
    delete data->movieWindow;
  }
  data->movieWindow = nullptr;
  if (PluginFrameWindow *frame = data->frameWindow; frame != nullptr && readable(frame)) {
    RECT area{};
    // Taken while the frame still has its window; if that is already gone, the area stays empty
    // and the repaint is skipped.
    if (IsWindow(frame->m_hWnd)) ::GetWindowRect(frame->m_hWnd, &area);
    if (!IsRectEmpty(&area) && IsWindowVisible(frame->m_hWnd)) {
      // The host repaints the area the plug-in leaves.
      ShowWindow(frame->m_hWnd, SW_HIDE);
      frame->UpdateWindow();
      const HWND parent = ::GetParent(frame->m_hWnd);
      // Two points convert both corners from screen to parent coordinates. With the parent's
      // client origin at 100,80, the area 110,90,430,330 becomes 10,10,330,250.
      MapWindowPoints(0, parent, reinterpret_cast<POINT *>(&area), 2);
      InvalidateRect(parent, &area, TRUE);
    }
    releaseFrame(frame);
  }
  data->frameWindow = nullptr;
  if (data->parkingWindow != nullptr && readable(data->parkingWindow)) {
    if (IsWindow(data->parkingWindow->m_hWnd)) data->parkingWindow->DestroyWindow();
    delete data->parkingWindow;
  }
  data->parkingWindow = nullptr;
}
