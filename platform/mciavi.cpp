// mciavi.cpp: the avivideo devices: the AVI reader, the frame timeline and
// the drawing of frames into the device's display window.
//
// A clip keeps the file's bytes and, per frame, where that frame's pixels
// start in them; a frame of no bytes points at the frame before it.  The
// timeline is the waveaudio device's in frames: `position` while stopped or
// paused; while playing `position` plus the frames due since `playTick`,
// up to `playTo`.  `shown` is the frame the display window last got, so a
// message retrieval draws only when the frame due has changed.
#include "w16mciavi.h"

#include "w16mci.h"

#include "win16/gdibits.h"
#include "win16/intrtime.h"
#include "win16/mciavi.h"
#include "win16/message.h"
#include "win16/paint.h"
#include "win16/clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace w16avi {
namespace {

constexpr const char *kWindowClass = "AVIWnd";

// ---- The AVI reader ----

struct Clip {
  std::vector<BYTE> file;
  // Kept exactly as the file has it, so a negative biHeight survives here and GDI still sees a
  // top-down bitmap, while `height` holds the absolute value.
  std::vector<BYTE> info;      // BITMAPINFOHEADER and its colour table
  // Offsets rather than pointers, so they stay valid when the Clip is moved with its Device.
  std::vector<size_t> frames;  // where each frame's pixels start in `file`
  INT16 width = 0, height = 0; // height as drawn (positive)
  DWORD rate = 0, scale = 0;   // frames per second are rate / scale
};

// Built byte by byte, so `p` needs no alignment; the top byte is cast first so that its shift
// happens in an unsigned type.
DWORD le32(const BYTE *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
bool is(const BYTE *p, const char *id) { return std::memcmp(p, id, 4) == 0; }

// What the header list gives.
struct Headers {
  DWORD usPerFrame = 0;
  DWORD rate = 0, scale = 0;
  bool video = false;
  // Counted from 0 over the stream lists of the header.
  int stream = -1;  // the video stream's number (its chunks are "NNdb"/"NNdc")
  std::vector<BYTE> format;
};

// The chunks of [at, end): calls visit(id, body, size) with the size cut
// to the end.
template <typename Visit>
void walk(const std::vector<BYTE> &f, size_t at, size_t end, Visit visit) {
  // A header needs 8 bytes, so a shorter tail ends the walk without a visit.
  while (at + 8 <= end) {
    size_t size = le32(&f[at + 4]);
    size_t body = at + 8;
    visit(&f[at], body, std::min(size, end - body));
    // A chunk running past the end has been visited with its cut size, and nothing after it can be
    // located.
    if (size > end - body) return;
    // Chunks start on even offsets, and the pad byte is not counted in the size: a body at 20 with
    // 5 bytes puts the next header at 26.
    at = body + size + (size & 1);
  }
}

void readStreamList(const std::vector<BYTE> &f, size_t at, size_t end, int number, Headers *h) {
  bool video = false;
  walk(f, at, end, [&](const BYTE *id, size_t body, size_t size) {
    // The first video stream wins: once h->video is set, later stream headers are passed over, and
    // their formats too, because the local `video` stays false.
    if (is(id, "strh") && size >= 24 && !h->video && is(&f[body], "vids")) {
      video = true;
      h->video = true;
      h->stream = number;
      h->scale = le32(&f[body + 20]);
      // A stream header too short to hold a rate leaves it 0, which sends readClip to the frame
      // time of the main header.
      h->rate = size >= 28 ? le32(&f[body + 24]) : 0;
    } else if (is(id, "strf") && video) {
      h->format.assign(f.begin() + static_cast<long>(body), f.begin() + static_cast<long>(body + size));
    }
  });
}

void readHeaderList(const std::vector<BYTE> &f, size_t at, size_t end, Headers *h) {
  int streams = 0;
  walk(f, at, end, [&](const BYTE *id, size_t body, size_t size) {
    if (is(id, "avih") && size >= 4) h->usPerFrame = le32(&f[body]);
    // Each stream list takes a number, whatever its type, because chunk ids use that number: with
    // audio first and video second, the frames are "01db" or "01dc".
    if (is(id, "LIST") && size >= 4 && is(&f[body], "strl")) readStreamList(f, body + 4, body + size, streams++, h);
  });
}

// The frame format: uncompressed, 8 to 32 bits, a size GDI takes; the
// bytes one frame needs.
size_t frameBytes(const std::vector<BYTE> &format, Clip *clip) {
  if (format.size() < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER bi;
  std::memcpy(&bi, format.data(), sizeof bi);
  if (bi.biSize < sizeof bi || bi.biSize > format.size() || bi.biPlanes != 1 || bi.biCompression != BI_RGB) return 0;
  if (bi.biBitCount != 8 && bi.biBitCount != 16 && bi.biBitCount != 24 && bi.biBitCount != 32) return 0;
  LONG h = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
  if (bi.biWidth < 1 || bi.biWidth > 32767 || h < 1 || h > 32767) return 0;
  // An 8-bit format with biClrUsed 0 means the full table of 256 colours; the deeper formats get
  // no table here.
  size_t colours = bi.biBitCount == 8 ? (bi.biClrUsed != 0 ? bi.biClrUsed : 256) : 0;
  if (colours > 256 || bi.biSize + colours * 4 > format.size()) return 0;
  clip->info.assign(format.begin(), format.begin() + static_cast<long>(bi.biSize + colours * 4));
  clip->width = static_cast<INT16>(bi.biWidth);
  clip->height = static_cast<INT16>(h);
  // Rows are padded to 4 bytes: a 24-bit row 5 pixels wide has 15 bytes and takes 16.
  size_t stride = (static_cast<size_t>(bi.biWidth) * bi.biBitCount / 8 + 3) & ~size_t{3};
  return stride * static_cast<size_t>(h);
}

// A frame chunk of this stream at `at` whose bytes are all in the file:
// adds the frame (a chunk of no bytes repeats the one before).
bool addFrame(Clip *clip, const Headers &h, size_t at, size_t need) {
  const std::vector<BYTE> &f = clip->file;
  // Offsets from the index come straight from the file, so the room for a chunk header is checked
  // by subtraction, after `at` is known to lie inside it.
  if (at > f.size() || f.size() - at < 8) return false;
  const char tens = static_cast<char>('0' + h.stream / 10 % 10), ones = static_cast<char>('0' + h.stream % 10);
  const char db[] = {tens, ones, 'd', 'b', 0}, dc[] = {tens, ones, 'd', 'c', 0};
  if (!is(&f[at], db) && !is(&f[at], dc)) return false;
  size_t size = le32(&f[at + 4]);
  if (size == 0) {
    // An empty chunk ahead of the first real frame has nothing to repeat and is not counted.
    if (clip->frames.empty()) return false;
    clip->frames.push_back(clip->frames.back());
    return true;
  }
  // Each stored offset has `need` bytes behind it, which drawFrame relies on, as it passes GDI a
  // bare pointer with no length.
  if (size < need || f.size() - at - 8 < need) return false;
  clip->frames.push_back(at + 8);
  return true;
}

void indexFrames(Clip *clip, const Headers &h, size_t movi, size_t at, size_t end, size_t need) {
  const std::vector<BYTE> &f = clip->file;
  // An index entry has 16 bytes, with the chunk's offset at byte 8.
  for (; at + 16 <= end; at += 16) {
    size_t offset = le32(&f[at + 8]);
    // Offsets may count from the "movi" id or from the start of the file. With "movi" at 2048, an
    // entry of 4 means the chunk at 2052; if no frame chunk of this stream is there, the offset is
    // tried as a file position. Entries that fit neither way, such as those for audio, are
    // skipped.
    if (!addFrame(clip, h, movi + offset, need)) addFrame(clip, h, offset, need);
  }
}

void walkFrames(Clip *clip, const Headers &h, size_t at, size_t end, size_t need) {
  // Used when the index gives no frames. Frames may sit directly in the list or be grouped in "rec
  // " lists, which are entered recursively.
  walk(clip->file, at, end, [&](const BYTE *id, size_t body, size_t size) {
    // addFrame wants the chunk's header, which starts 8 bytes before the body, and reads the size
    // from the file again instead of using the cut one.
    if (is(id, "LIST") && size >= 4 && is(&clip->file[body], "rec "))
      walkFrames(clip, h, body + 4, body + size, need);
    else
      addFrame(clip, h, body - 8, need);
  });
}

MCIERROR readClip(const std::vector<BYTE> &bytes, Clip *clip) {
  clip->file = bytes;
  const std::vector<BYTE> &f = clip->file;
  if (f.size() < 12 || !is(&f[0], "RIFF") || !is(&f[8], "AVI ")) return MCIERR_INVALID_FILE;
  size_t end = std::min<size_t>(f.size(), 8 + static_cast<size_t>(le32(&f[4])));
  Headers h;
  // 0 can stand for "not found", since chunk bodies start at offset 20 or later.
  size_t movi = 0, moviEnd = 0, index = 0, indexEnd = 0;
  walk(f, 12, end, [&](const BYTE *id, size_t body, size_t size) {
    if (is(id, "LIST") && size >= 4 && is(&f[body], "hdrl")) readHeaderList(f, body + 4, body + size, &h);
    if (is(id, "LIST") && size >= 4 && is(&f[body], "movi") && movi == 0) movi = body, moviEnd = body + size;
    if (is(id, "idx1") && index == 0) index = body, indexEnd = body + size;
  });
  if (!h.video || movi == 0) return MCIERR_INVALID_FILE;
  size_t need = frameBytes(h.format, clip);
  if (need == 0) return MCIERR_INVALID_FILE;
  // `movi` is the position of the list's type id, the base for index offsets; the walk below
  // starts 4 bytes on, at the first chunk.
  if (index != 0) indexFrames(clip, h, movi, index, indexEnd, need);
  if (clip->frames.empty()) walkFrames(clip, h, movi + 4, moviEnd, need);
  // The stream's own rate comes first. Otherwise microseconds per frame become a fraction: 40000
  // gives 1000000 / 40000, or 25 frames a second.
  if (h.rate != 0 && h.scale != 0) {
    clip->rate = h.rate;
    clip->scale = h.scale;
  } else if (h.usPerFrame != 0) {
    clip->rate = 1000000;
    clip->scale = h.usPerFrame;
  }
  // Past this check a clip has at least one frame and a nonzero rate and scale, so frameAt can
  // subtract 1 from the length and the time conversions can divide.
  if (clip->frames.empty() || clip->rate == 0) return MCIERR_INVALID_FILE;
  return 0;
}

// ---- The devices ----

struct Device {
  MCIDEVICEID id;
  Clip clip;
  HWND own = 0;      // the device's own window
  HWND display = 0;  // where frames go: `own` or the window MCI_WINDOW named
  DWORD position = 0;
  // Stays true through a pause; `paused` means something only while this is set.
  bool playing = false;
  bool paused = false;
  // The tick at which play last started or resumed, matching the frame in `position`.
  DWORD playTick = 0;
  DWORD playTo = 0;
  // The window waiting for the end of the current play, or 0 when none is.
  HWND notifyWindow = 0;
  // -1 means the display window has been given no frame yet.
  LONG shown = -1;
  DWORD backgroundRealizes = 0;
};

std::vector<Device> g_devices;

// The pointer goes into g_devices, so it holds only until a device is opened or closed.
Device *find(MCIDEVICEID id) {
  for (Device &d : g_devices)
    if (d.id == id) return &d;
  return nullptr;
}

DWORD length(const Device &d) { return static_cast<DWORD>(d.clip.frames.size()); }

// Frames due in `ms` milliseconds of play.
uint64_t framesIn(const Clip &c, DWORD ms) { return uint64_t{ms} * c.rate / (uint64_t{c.scale} * 1000); }

// Milliseconds until `frames` frames of play are due (rounded up), cut to
// a day, beyond any test's clock.
DWORD msFor(const Clip &c, uint64_t frames) {
  constexpr uint64_t kDay = 86400000;
  const uint64_t per = uint64_t{c.scale} * 1000;
  uint64_t whole = 0, part = (frames % c.rate) * per;
  if (__builtin_mul_overflow(frames / c.rate, per, &whole)) return kDay;
  uint64_t ms = whole + (part + c.rate - 1) / c.rate;
  return static_cast<DWORD>(std::min(ms, kDay));
}

DWORD currentPosition(const Device &d) {
  if (!d.playing || d.paused) return d.position;
  // The unsigned difference stays right when the tick count wraps past zero.
  uint64_t at = d.position + framesIn(d.clip, GetTickCount() - d.playTick);
  return static_cast<DWORD>(std::min<uint64_t>(at, d.playTo));
}

// The position may equal the length, as after a seek to the end; the last frame is drawn then. In
// a clip of 10 frames, position 10 gives frame 9.
LONG frameAt(const Device &d, DWORD position) { return static_cast<LONG>(std::min(position, length(d) - 1)); }

void drawFrame(const Device &d, HDC hdc, LONG frame) {
  const Clip &c = d.clip;
  SetDIBitsToDevice(hdc, 0, 0, c.width, c.height, 0, 0, 0, static_cast<UINT>(c.height),
                    &c.file[c.frames[static_cast<size_t>(frame)]], reinterpret_cast<const BITMAPINFO *>(c.info.data()),
                    DIB_RGB_COLORS);
}

void show(Device &d) {
  LONG frame = frameAt(d, currentPosition(d));
  // Without a usable window `shown` keeps its old value, so while playing runDue tries again; the
  // timeline goes on regardless.
  if (d.display == 0 || !IsWindow(d.display)) return;
  HDC hdc = GetDC(d.display);
  if (hdc == 0) return;
  drawFrame(d, hdc, frame);
  ReleaseDC(d.display, hdc);
  d.shown = frame;
}

void notify(Device &d, WPARAM code) {
  if (d.notifyWindow != 0) PostMessage(d.notifyWindow, MM_MCINOTIFY, code, d.id);
  // Cleared after posting, so one play command yields at most one notification.
  d.notifyWindow = 0;
}

void halt(Device &d) {
  // Must come before the flags are cleared: currentPosition counts the elapsed frames only while
  // the device is playing.
  d.position = currentPosition(d);
  d.playing = false;
  d.paused = false;
}

LRESULT ownWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  // Repaints the frame due now, even when frames are being sent to another window, and leaves
  // `shown` alone.
  for (Device &d : g_devices)
    if (d.own == hwnd) drawFrame(d, hdc, frameAt(d, currentPosition(d)));
  EndPaint(hwnd, &ps);
  return 0;
}

void registerWindowClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = ownWindowProc;
  wc.lpszClassName = kWindowClass;
  RegisterClass(&wc);
}

template <typename T>
T *block(DWORD param) {
  return reinterpret_cast<T *>(static_cast<uintptr_t>(param));
}

// ---- The commands ----

MCIERROR play(Device &d, DWORD flags, MCI_PLAY_PARMS *p) {
  DWORD from, to;
  // A refused range returns before anything changes, so a play already running goes on with its
  // notification pending.
  if (MCIERROR e = w16mci::playRange(flags, p, currentPosition(d), length(d), &from, &to)) return e;
  // The earlier play's window is told before its handle is replaced below.
  notify(d, (flags & MCI_NOTIFY) != 0 ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
  halt(d);
  // Set after halt, which writes the old play's position into the same field.
  d.position = from;
  d.playTo = to;
  d.playTick = GetTickCount();
  d.playing = true;
  if ((flags & MCI_NOTIFY) != 0) d.notifyWindow = LOWORD(p->dwCallback);
  show(d);
  return 0;
}

MCIERROR seek(Device &d, DWORD flags, MCI_SEEK_PARMS *p) {
  DWORD to;
  if (MCIERROR e = w16mci::seekTarget(flags, p, length(d), &to)) return e;
  notify(d, MCI_NOTIFY_ABORTED);
  halt(d);
  d.position = to;
  show(d);
  return 0;
}

MCIERROR step(Device &d, DWORD flags, MCI_DGV_STEP_PARMS *p) {
  DWORD count = 1;
  if ((flags & MCI_DGV_STEP_FRAMES) != 0) {
    // Checked before halt, so a bad call does not stop the play.
    if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    count = p->dwFrames;
  }
  notify(d, MCI_NOTIFY_ABORTED);
  halt(d);
  // Both directions are clamped, as the position is unsigned: 5 back from 3 gives 0, and 5 on from
  // 8 in a clip of 10 gives 10.
  if ((flags & MCI_DGV_STEP_REVERSE) != 0)
    d.position -= std::min(count, d.position);
  else
    d.position += std::min(count, length(d) - d.position);
  show(d);
  return 0;
}

MCIERROR status(Device &d, DWORD flags, MCI_STATUS_PARMS *p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
  switch (p->dwItem) {
    case MCI_STATUS_LENGTH: p->dwReturn = length(d); return 0;
    case MCI_STATUS_POSITION: p->dwReturn = currentPosition(d); return 0;
    case MCI_STATUS_TIME_FORMAT: p->dwReturn = MCI_FORMAT_FRAMES; return 0;
    case MCI_STATUS_MODE:
      p->dwReturn = !d.playing ? MCI_MODE_STOP : d.paused ? MCI_MODE_PAUSE : MCI_MODE_PLAY;
      return 0;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MCIERROR set(DWORD flags, MCI_SET_PARMS *p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  // Positions are counted in frames throughout, so no other time format is accepted; the remaining
  // flags succeed and change nothing.
  if ((flags & MCI_SET_TIME_FORMAT) != 0 && p->dwTimeFormat != MCI_FORMAT_FRAMES) return MCIERR_BAD_TIME_FORMAT;
  return 0;
}

MCIERROR window(Device &d, DWORD flags, MCI_DGV_WINDOW_PARMS *p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & (MCI_DGV_WINDOW_HWND | MCI_DGV_WINDOW_STATE | MCI_DGV_WINDOW_TEXT)) == 0) return MCIERR_MISSING_PARAMETER;
  if ((flags & MCI_DGV_WINDOW_HWND) != 0) {
    HWND to = p->hWnd == MCI_DGV_WINDOW_DEFAULT ? d.own : p->hWnd;
    if (!IsWindow(to)) return MCIERR_NO_WINDOW;
    if (to != d.own && d.own != 0) ShowWindow(d.own, SW_HIDE);
    d.display = to;
    // Forgets the last frame drawn, so that a running play draws into the new window at once even
    // if the frame due is the same.
    d.shown = -1;
  }
  // State and text apply to the window chosen above, so one call can redirect the frames and show
  // their new window.
  if ((flags & MCI_DGV_WINDOW_STATE) != 0) ShowWindow(d.display, static_cast<INT16>(p->nCmdShow));
  if ((flags & MCI_DGV_WINDOW_TEXT) != 0 && p->lpstrText != nullptr) SetWindowText(d.display, p->lpstrText);
  return 0;
}

MCIERROR where(const Device &d, DWORD flags, MCI_DGV_RECT_PARMS *p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & (MCI_DGV_WHERE_SOURCE | MCI_DGV_WHERE_DESTINATION)) == 0) return MCIERR_MISSING_PARAMETER;
  // Source and destination are the same rectangle because frames are drawn unscaled at the
  // window's origin.
  p->rc = RECT{0, 0, d.clip.width, d.clip.height};
  return 0;
}

MCIERROR update(const Device &d, DWORD flags, MCI_DGV_UPDATE_PARMS *p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_DGV_UPDATE_HDC) == 0) return MCIERR_MISSING_PARAMETER;
  if (p->hDC == 0) return MCIERR_INVALID_DEVICE_NAME;
  // Draws into the caller's DC, so `shown`, which tracks the display window, is not touched.
  drawFrame(d, p->hDC, frameAt(d, currentPosition(d)));
  return 0;
}

MCIERROR close(Device &d) {
  notify(d, MCI_NOTIFY_ABORTED);
  // The window may already be gone, for instance destroyed along with its parent.
  if (d.own != 0 && IsWindow(d.own)) DestroyWindow(d.own);
  // The index comes from the address, so `d` must be an element of g_devices; the reference must
  // not be used after the erase.
  g_devices.erase(g_devices.begin() + (&d - g_devices.data()));
  return 0;
}

}  // namespace

// ---- What the MCI module calls ----

MCIERROR open(MCIDEVICEID id, DWORD flags, DWORD param, const std::vector<BYTE> &file) {
  const MCI_DGV_OPEN_PARMS *p = block<MCI_DGV_OPEN_PARMS>(param);
  Device d{};
  d.id = id;
  // Read before any window exists, so a bad file leaves nothing to undo.
  if (MCIERROR e = readClip(file, &d.clip)) return e;
  // The default style has no WS_VISIBLE, so the window is created hidden.
  DWORD style = (flags & MCI_DGV_OPEN_WS) != 0 ? p->dwStyle : WS_OVERLAPPED | WS_CAPTION;
  HWND parent = (flags & MCI_DGV_OPEN_PARENT) != 0 ? p->hWndParent : 0;
  registerWindowClass();
  d.own = CreateWindow(kWindowClass, p->lpstrElementName, style, 0, 0, d.clip.width, d.clip.height, parent, 0, 0,
                       nullptr);
  if (d.own == 0) return MCIERR_CREATEWINDOW;
  d.display = d.own;
  // The device joins the list only once its window exists; messages sent during CreateWindow
  // therefore find no device to draw.
  g_devices.push_back(std::move(d));
  return 0;
}

bool owns(MCIDEVICEID id) { return find(id) != nullptr; }

MCIERROR command(MCIDEVICEID id, UINT message, DWORD flags, DWORD param) {
  // The id must be one that owns() accepts, as the result of find is used unchecked.
  Device &d = *find(id);
  switch (message) {
    case MCI_CLOSE: return close(d);
    case MCI_PLAY: return play(d, flags, block<MCI_PLAY_PARMS>(param));
    case MCI_STOP:
      notify(d, MCI_NOTIFY_ABORTED);
      halt(d);
      return 0;
    case MCI_PAUSE:
      // The position is taken before `paused` is set, since currentPosition returns the stored
      // value once it is.
      if (d.playing && !d.paused) d.position = currentPosition(d), d.paused = true;
      return 0;
    case MCI_RESUME:
      // The clock restarts from now, so the time spent paused is not counted as play.
      if (d.playing && d.paused) d.paused = false, d.playTick = GetTickCount();
      return 0;
    case MCI_SEEK: return seek(d, flags, block<MCI_SEEK_PARMS>(param));
    case MCI_STEP: return step(d, flags, block<MCI_DGV_STEP_PARMS>(param));
    case MCI_STATUS: return status(d, flags, block<MCI_STATUS_PARMS>(param));
    case MCI_SET: return set(flags, block<MCI_SET_PARMS>(param));
    case MCI_WINDOW: return window(d, flags, block<MCI_DGV_WINDOW_PARMS>(param));
    case MCI_WHERE: return where(d, flags, block<MCI_DGV_RECT_PARMS>(param));
    case MCI_UPDATE: return update(d, flags, block<MCI_DGV_UPDATE_PARMS>(param));
    case MCI_REALIZE:
      if ((flags & MCI_DGV_REALIZE_BKGD) != 0) ++d.backgroundRealizes;
      return 0;
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

void runDue() {
  if (w16_AtInterruptTime()) return;
  for (Device &d : g_devices) {
    if (!d.playing || d.paused) continue;
    DWORD at = currentPosition(d);
    // Drawing comes before the end check, so the last frame is on screen before the success
    // notification is posted.
    if (frameAt(d, at) != d.shown) show(d);
    if (at < d.playTo) continue;
    d.position = d.playTo;
    d.playing = false;
    notify(d, MCI_NOTIFY_SUCCESSFUL);
  }
}

// Gives the tick at which runDue next has work; returns false, leaving `due` alone, when no device
// is running.
bool nextDue(DWORD *due) {
  if (w16_AtInterruptTime()) return false;
  bool found = false;
  for (const Device &d : g_devices) {
    if (!d.playing || d.paused) continue;
    DWORD now = GetTickCount();
    DWORD next = currentPosition(d) + 1;
    // Counted from the start of play, so rounding does not add up from frame to frame. At 15
    // frames a second from position 0 and tick 1000, tick 1100 is in frame 1, and frame 2 is due
    // at 1000 + 134 = 1134.
    DWORD at = d.playTick + msFor(d.clip, std::min(next, d.playTo) - d.position);
    // Ticks are compared by signed difference, which holds across a wrap; a time already past
    // becomes now.
    if (static_cast<int32_t>(at - now) < 0) at = now;
    if (!found || static_cast<int32_t>(at - now) < static_cast<int32_t>(*due - now)) *due = at;
    found = true;
  }
  return found;
}

UINT live() { return static_cast<UINT>(g_devices.size()); }

}  // namespace w16avi

// ---- Checks for tests ----

HWND w16_MciVideoWindow(MCIDEVICEID device) {
  const w16avi::Device *d = w16avi::find(device);
  return d != nullptr ? d->display : 0;
}

// -1 stands both for an unknown device and for a display window that has had no frame.
LONG w16_MciVideoShownFrame(MCIDEVICEID device) {
  const w16avi::Device *d = w16avi::find(device);
  return d != nullptr ? d->shown : -1;
}

DWORD w16_MciVideoBackgroundRealizes(MCIDEVICEID device) {
  const w16avi::Device *d = w16avi::find(device);
  return d != nullptr ? d->backgroundRealizes : 0;
}
