// clipavi.cpp: the clip's device, opened, stepped, sought, played and
// paused through MCI.
#include "clipavi.h"

#include "win16/msgbox.h"

#include <cstdint>

namespace {

// Drives one video device by filling a parameter block for each MCI command and sending it with
// the identifier that Open obtained. Once the device is open, commands go through Send, which
// records errors, and most failures go on to Fail, which closes the device; from then on Send
// refuses everything until Open succeeds in getting a device again. Seeking and stepping consult
// `playing` and pause the clip first.
constexpr char kOpenErrorCaption[] = "AVI Plugin: Error Opening Device!";
constexpr UINT kErrorTextSize = 256;

DWORD address(const void *p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

MCIERROR AviPlayer::Send(UINT message, DWORD flags, void *block) {
  MCIERROR e = open_ ? mciSendCommand(device, message, flags, address(block)) : MCIERROR{MCIERR_INVALID_DEVICE_ID};
  // Success does not reset lastError, so it holds the latest failure and not the latest outcome.
  if (e != 0) lastError = e;
  return e;
}

BOOL AviPlayer::Fail(bool clearOpened) {
  // Sent directly and not through Send, so that lastError keeps the error that led here.
  if (open_) mciSendCommand(device, MCI_CLOSE, 0, 0);
  open_ = false;
  if (clearOpened) opened = 0;
  return FALSE;
}

BOOL AviPlayer::Open(const char *file, CWnd *target) {
  // The player holds one identifier, so the earlier device is closed before its number is
  // replaced.
  Close();
  MCI_DGV_OPEN_PARMS p{};
  p.lpstrElementName = file;
  p.dwStyle = WS_CHILD | WS_VISIBLE;
  p.hWndParent = target->m_hWnd;
  MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_DGV_OPEN_PARENT | MCI_DGV_OPEN_WS, address(&p));
  if (e != 0) {
    lastError = e;
    char text[kErrorTextSize];
    mciGetErrorString(e, text, sizeof text);
    MessageBox(0, text, kOpenErrorCaption, MB_OK);
    return FALSE;
  }
  // Set before the next command, since Send refuses while it is false and Fail would have nothing
  // to close.
  open_ = true;
  device = p.wDeviceID;
  MCI_DGV_WINDOW_PARMS w{};
  w.hWnd = target->m_hWnd;
  // A device that cannot draw into the window is of no use: closed.
  if (Send(MCI_WINDOW, MCI_DGV_WINDOW_HWND, &w) != 0) return Fail(true);
  window = target->m_hWnd;
  opened = 1;
  return TRUE;
}

void AviPlayer::Close() {
  // open_ keeps a second Close, such as the destructor's, from sending the command again.
  if (device != 0 && open_) mciSendCommand(device, MCI_CLOSE, 0, 0);
  open_ = false;
  opened = 0;
  playing = 0;
}

void AviPlayer::Update() {
  if (device == 0) return;
  MCI_DGV_UPDATE_PARMS u{};
  u.hDC = GetDC(window);
  Send(MCI_UPDATE, MCI_DGV_UPDATE_HDC, &u);
  // The DC is given back whether or not the update succeeded.
  ReleaseDC(window, u.hDC);
}

BOOL AviPlayer::Play(BOOL) {
  MCI_PLAY_PARMS p{};
  if (Send(MCI_PLAY, 0, &p) != 0) return Fail(true);
  playing = 1;
  return TRUE;
}

BOOL AviPlayer::Pause() {
  MCI_GENERIC_PARMS p{};
  if (Send(MCI_PAUSE, 0, &p) != 0) return Fail(true);
  playing = 0;
  return TRUE;
}

void AviPlayer::Realize() {
  MCI_GENERIC_PARMS p{};
  Send(MCI_REALIZE, MCI_DGV_REALIZE_BKGD, &p);
}

BOOL AviPlayer::PauseIfPlaying() { return !playing || Pause(); }

BOOL AviPlayer::Seek(DWORD where) {
  if (!PauseIfPlaying()) return FALSE;
  MCI_SEEK_PARMS p{};
  // `where` is a flag for the start or the end, not a frame number, so the block stays zero.
  if (Send(MCI_SEEK, where, &p) != 0) return Fail(true);
  return TRUE;
}

BOOL AviPlayer::StepForward() {
  if (!PauseIfPlaying()) return FALSE;
  MCI_STATUS_PARMS length{}, position{};
  length.dwItem = MCI_STATUS_LENGTH;
  position.dwItem = MCI_STATUS_POSITION;
  if (Send(MCI_STATUS, MCI_STATUS_ITEM, &length) != 0 || Send(MCI_STATUS, MCI_STATUS_ITEM, &position) != 0)
    return Fail(false);
  // At the end there is no frame to step to; that counts as success and leaves the device open.
  if (length.dwReturn == position.dwReturn) return TRUE;
  MCI_DGV_STEP_PARMS step{0, 1};
  if (Send(MCI_STEP, MCI_DGV_STEP_FRAMES, &step) != 0) return Fail(true);
  return TRUE;
}

BOOL AviPlayer::StepBack() {
  if (!PauseIfPlaying()) return FALSE;
  MCI_DGV_STEP_PARMS step{};
  if (Send(MCI_STEP, MCI_DGV_STEP_REVERSE, &step) != 0) return Fail(true);
  return TRUE;
}

DWORD AviPlayer::Status(DWORD item) {
  if (device == 0) return 0;
  MCI_STATUS_PARMS p{};
  p.dwItem = item;
  // Failure yields 0, which a caller cannot tell from a true position 0 without lastError.
  if (Send(MCI_STATUS, MCI_STATUS_ITEM, &p) != 0) return Fail(false);
  return p.dwReturn;
}

BOOL AviPlayer::CentreInWindow() {
  MCI_DGV_RECT_PARMS where{};
  if (Send(MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where) != 0) return FALSE;
  RECT area;
  GetClientRect(window, &area);
  // MCI puts the width and height in right and bottom. A 320 by 240 clip in a 400 by 300 client
  // area moves to (40, 30).
  const INT16 width = where.rc.right, height = where.rc.bottom;
  MoveWindow(window, static_cast<INT16>((area.right - width) / 2), static_cast<INT16>((area.bottom - height) / 2),
             width, height, TRUE);
  return TRUE;
}
