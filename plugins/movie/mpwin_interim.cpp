// mpwin_interim.cpp: the smallest window objects the instance needs until
// the movie windows' own module lands (it replaces this file whole): the
// movie window hands its messages to the controller and is laid out centred
// in the frame window; the frame window keeps the display state.
#include "movplay.h"

#include "win16/gdirgn.h"
#include "win16/window.h"

#include <algorithm>

// Gives the instance a movie window, a frame and a parking window with little behaviour of their
// own: both message maps are empty, so clicks, menus and prompts have no handlers. It defines the
// same functions as mpwin.cpp, so a program can link only one of the two. The windows share
// MovieInstanceData, which mp_CreateWindows fills and mp_DestroyWindows clears.
MovieWindow::~MovieWindow() = default;

// Painting is done here and not offered to the controller; other messages reach CWnd only if the
// controller declines them.
LRESULT MovieWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  MovieView *view = data != nullptr ? data->view : nullptr;
  if (message == WM_PAINT) {
    CPaintDC dc(this);
    if (view != nullptr) view->Redraw();
    return 0;
  }
  if (view != nullptr && view->controller != 0 &&
      CtlEvent(view->controller, m_hWnd, WORD(message), WORD(wParam), DWORD(lParam)) != 0)
    return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

AF_MESSAGE_MAP(MovieWindow, CWnd);

// Does nothing but flush painting until the view is ready and has a controller, whose bounds
// decide the size.
void MovieWindow::Relayout() {
  MovieView *view = data != nullptr ? data->view : nullptr;
  if (view != nullptr && view->ready && view->controller != 0) {
    RECT bounds{};
    CtlGetBounds(view->controller, &bounds);
    OffsetRect(&bounds, INT16(-bounds.left), INT16(-bounds.top));
    RECT client{};
    GetClientRect(&client);
    if (!EqualRect(&bounds, &client)) {
      RECT outer = bounds;
      AdjustWindowRect(&outer, DWORD(GetWindowLong(m_hWnd, GWL_STYLE)), FALSE);
      const INT16 width = INT16(outer.right - outer.left), height = INT16(outer.bottom - outer.top);
      RECT frame{};
      if (const HWND parent = ::GetParent(m_hWnd)) ::GetClientRect(parent, &frame);
      // A window of 320 by 200 in a parent of 400 by 300 lands at 40,50; one that is too large
      // starts at 0.
      SetWindowPos(m_hWnd, 0, INT16(std::max(0, (frame.right - width) / 2)),
                   INT16(std::max(0, (frame.bottom - height) / 2)), width, height, SWP_NOZORDER);
      CtlSetBounds(view->controller, &bounds, view->controllerFlags);
    }
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
  }
  UpdateWindow();
}

PluginFrameWindow::~PluginFrameWindow() = default;

void PluginFrameWindow::SetDisplayState(INT16 state) {
  if (state == displayState) return;
  displayState = state;
  if (m_hWnd != 0) Invalidate(TRUE);
}

AF_MESSAGE_MAP(PluginFrameWindow, CWnd);

// The pointers go into data before creation is tried, so a failure cleans up through
// mp_DestroyWindows, which also closes and deletes the view.
BOOL mp_CreateWindows(MovieInstanceData *data) {
  data->movieWindow = new (std::nothrow) MovieWindow(data);
  data->parkingWindow = new (std::nothrow) ParkingWindow;
  if (data->movieWindow == nullptr || data->parkingWindow == nullptr ||
      !data->parkingWindow->Create(nullptr, nullptr, 0, RECT{}, CWnd::FromHandle(GetDesktopWindow()), 0) ||
      !data->movieWindow->Create(nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, RECT{}, data->parkingWindow, 101)) {
    mp_DestroyWindows(data);
    return FALSE;
  }
  if (data->view != nullptr && data->view->window == 0) data->view->window = data->movieWindow->m_hWnd;
  return TRUE;
}

void mp_DestroyWindows(MovieInstanceData *data) {
  if (data->view != nullptr) {
    data->view->CloseMovie();
    delete data->view;
    data->view = nullptr;
  }
  delete data->movieWindow;
  data->movieWindow = nullptr;
  // The movie window pointer is already null here, so this releases the frame without moving
  // anything to the parking window.
  if (data->frameWindow != nullptr) mp_ReleaseFrameWindow(data);
  delete data->parkingWindow;
  data->parkingWindow = nullptr;
}

// Without a frame it returns at once and leaves the movie window where it is.
void mp_ReleaseFrameWindow(MovieInstanceData *data) {
  PluginFrameWindow *frame = data->frameWindow;
  if (frame == nullptr) return;
  if (IsWindow(frame->m_hWnd)) frame->UnsubclassWindow();
  else frame->Detach();
  delete frame;
  data->frameWindow = nullptr;
  if (data->movieWindow != nullptr && IsWindow(data->movieWindow->m_hWnd)) {
    ShowWindow(data->movieWindow->m_hWnd, SW_HIDE);
    SetParent(data->movieWindow->m_hWnd, data->parkingWindow != nullptr ? data->parkingWindow->m_hWnd : HWND(0));
  }
}
