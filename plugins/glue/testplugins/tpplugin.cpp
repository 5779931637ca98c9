// tpplugin.cpp: the glue's test plug-in, one source built once per build
// of the glue (TPSTUB, TPVEC, TPSND, TPMOV, TPCLIP: the switches of the
// default, vector, audio, movie and clip plug-ins).
//
// It paints and plays nothing else: its area shows a colour, a frame, the
// build's name, the bytes of its stream that arrived, a bar of how much of
// the stream that is, the clicks it took and the characters typed.  Its
// page attributes ask it to call host functions (each needs the wrapper in
// the build), to fail an entry point, to leak, or to answer input with a
// message box or a pop-up menu.  What it sees it reports through the
// host's status line where the build has QXH_Status.  TP_PROBE lets a test
// call every wrapper of the build with fixed arguments and read the
// plug-in's own counts.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "plugglue/qxglue.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/input.h"
#include "win16/kfile.h"
#include "win16/keyboard.h"
#include "win16/menu.h"
#include "win16/mmwave.h"
#include "win16/msgbox.h"
#include "win16/paint.h"
#include "win16/window.h"

namespace {

#if QXGLUE_VERSION == 6
// The name follows from the build's row. Versions 6 and 9 occur in one row each; of the three rows
// with version 11, one handles events, another has a nonzero host table minimum, and the third is
// left for the last branch.
constexpr char kBuildName[] = "TPCLIP";
#elif QXGLUE_VERSION == 9
constexpr char kBuildName[] = "TPMOV";
#elif QXGLUE_HANDLES_EVENTS
constexpr char kBuildName[] = "TPVEC";
#elif QXGLUE_HOST_TABLE_MIN != 0
constexpr char kBuildName[] = "TPSND";
#else
constexpr char kBuildName[] = "TPSTUB";
#endif

// The pop-up menu's commands: each sets the area's colour.
constexpr UINT kRed = 101, kGreen = 102, kBlue = 103;

// Which entry point a `fail` attribute makes answer an error.
enum Failing { kNone, kNew, kSetWindow, kNewStream, kWriteReady, kWrite, kDestroyStream, kDestroy };
// Indexed by Failing, so the order must match the enum. The empty string holds the place of kNone.
const char *const kFailingNames[] = {"", "new", "setwindow", "newstream", "writeready", "write", "destroystream", "destroy"};

// One instance: what its attributes asked for and what it has seen.
struct Instance {
  // Passed back to the host in wrapper calls made for this instance.
  QXP *qxp = nullptr;
  COLORREF colour = RGB(0xE0, 0xE0, 0xC0);
  Failing failing = kNone;
  int32_t ready = 0x0FFFFFFF;  // what WriteReady answers
  int32_t take = 0x7FFFFFFF;   // the most one Write consumes
  int stype = 0;               // the stream type NewStream writes (0: the host's)
  bool windowless = false;
  // Zero while the instance draws into a drawable or has no window; otherwise it is also the key
  // in g_windows.
  HWND hwnd = 0;
  WNDPROC previous = nullptr;  // the host window's procedure, before ours
  HDC drawable = 0;
  // Where the area lies in the drawable. Window painting uses the client rectangle instead.
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t received = 0;
  // Taken from the stream's end field; at 0 the progress bar is not drawn.
  uint32_t expected = 0;
  int clicks = 0;
  std::string typed;
  std::string box;     // a left click shows this text in a message box
  bool saveData = false;
  bool readFile = false;
  // Tells deleteInstance which allocator the memory has to go back to.
  bool fromHost = false;  // the record came from the host's MemAlloc
  // A tone it plays from New on (attribute tone=MS), closed in Destroy.
  HWAVEOUT wave = 0;
  // The sound device reads the header and the samples while the tone plays, so both live in the
  // instance and not on playTone's stack.
  WAVEHDR header{};
  std::vector<char> samples;
};

// What TP_PROBE reads and sets.
struct Counts {
  QXError initResult = QXERR_NO_ERROR;
  int initializations = 0;
  int shutdowns = 0;
  // Not an owner: QXP_Destroy and a failed QXP_New set it to null when this instance goes. It does
  // not fall back to an older instance that is still alive.
  Instance *last = nullptr;  // the newest instance, for the probe's calls
};
Counts g_counts;

// ---- Reporting -------------------------------------------------------

[[maybe_unused]] void report(Instance *in, const std::string &text) {
#if QXGLUE_HAS(QXW_STATUS)
  QXH_Status(in != nullptr ? in->qxp : nullptr, text.c_str());
#else
  (void)in;
  (void)text;
#endif
}

// ---- Painting --------------------------------------------------------

void fillArea(HDC dc, int x, int y, int w, int h, COLORREF colour) {
  // FillRect leaves out the right and bottom edges, so x = 2 with w = 96 colours columns 2 to 97.
  RECT r{static_cast<INT16>(x), static_cast<INT16>(y), static_cast<INT16>(x + w), static_cast<INT16>(y + h)};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  // The brush is made anew for each fill, so without this every paint would use up another GDI
  // object.
  DeleteObject(brush);
}

void text(HDC dc, int x, int y, const std::string &line) {
  TextOut(dc, static_cast<INT16>(x), static_cast<INT16>(y), line.c_str(), static_cast<INT16>(line.size()));
}

// The picture of an instance in the rectangle (x, y, w, h) of a context.
void paint(const Instance &in, HDC dc, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  fillArea(dc, x, y, w, h, in.colour);
  // Rectangle fills its inside with the selected brush. The null brush limits it to the frame, so
  // the colour just laid down stays visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, static_cast<INT16>(x), static_cast<INT16>(y), static_cast<INT16>(x + w), static_cast<INT16>(y + h));
  // The context can belong to the host, so its own brush is put back.
  SelectObject(dc, oldBrush);
  SetBkMode(dc, TRANSPARENT);
  text(dc, x + 4, y + 4, kBuildName);
  text(dc, x + 4, y + 20, std::to_string(in.received) + " bytes");
  text(dc, x + 4, y + 36, std::to_string(in.clicks) + " clicks");
  if (!in.typed.empty()) text(dc, x + 4, y + 52, in.typed);
  if (in.expected > 0 && h > 8) {
    const uint32_t part = in.received >= in.expected ? in.expected : in.received;
    // The product is formed in 64 bits because width times byte count can pass 32 bits on a large
    // stream. With w = 204 and 50 of 200 bytes received, the bar is 200 * 50 / 200 = 50 pixels.
    // The cap on part keeps it within the area when more arrives than announced.
    const int bar = static_cast<int>(static_cast<uint64_t>(w - 4) * part / in.expected);
    fillArea(dc, x + 2, y + h - 6, bar, 4, RGB(0x20, 0x20, 0x80));
  }
}

void repaint(Instance *in) {
  if (in->hwnd != 0) {
    // This only marks the window; the drawing happens when windowProc gets WM_PAINT. The
    // background need not be erased because paint fills the whole area.
    InvalidateRect(in->hwnd, nullptr, FALSE);
  } else if (in->drawable != 0) {
#if QXGLUE_HAS(QXW_INVALIDATERECT)
    QXRect r{static_cast<uint16_t>(in->x), static_cast<uint16_t>(in->y), static_cast<uint16_t>(in->x + in->width),
             static_cast<uint16_t>(in->y + in->height)};
    QXH_InvalidateRect(in->qxp, &r);
#else
    // A build without QXH_InvalidateRect cannot ask the host for a repaint, so it draws straight
    // into the drawable kept from QXP_SetWindow.
    paint(*in, in->drawable, in->x, in->y, in->width, in->height);
#endif
  }
}

// ---- Input -----------------------------------------------------------

void clicked(Instance *in, int x, int y) {
  ++in->clicks;
  if (!in->box.empty()) {
    // MessageBox runs its own message loop and returns only once it is answered, so the click is
    // reported and repainted after that. A windowless instance has hwnd 0, which gives a box
    // without an owner.
    const INT16 answer = MessageBox(in->hwnd, in->box.c_str(), kBuildName, MB_OKCANCEL);
    report(in, "box answered " + std::to_string(answer));
  }
  report(in, "click at " + std::to_string(x) + "," + std::to_string(y));
  repaint(in);
}

void popUpMenu(Instance *in, HWND owner, int screenX, int screenY) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kRed, "Red");
  AppendMenu(menu, MF_STRING, kGreen, "Green");
  AppendMenu(menu, MF_STRING, kBlue, "Blue");
  // The position is in screen coordinates. With flags of 0 the choice is not returned here but
  // reaches the owner as WM_COMMAND, which windowProc hands to command.
  TrackPopupMenu(menu, 0, static_cast<INT16>(screenX), static_cast<INT16>(screenY), 0, owner, nullptr);
  DestroyMenu(menu);
  (void)in;
}

void command(Instance *in, UINT id) {
  const COLORREF colours[] = {RGB(0xC0, 0x20, 0x20), RGB(0x20, 0xA0, 0x20), RGB(0x20, 0x40, 0xC0)};
  // This test guards the table below: ids 101 to 103 become indexes 0 to 2, and other ids are
  // ignored. The three constants must therefore stay consecutive and in the order of the colours.
  if (id < kRed || id > kBlue) return;
  in->colour = colours[id - kRed];
  report(in, "menu " + std::to_string(id));
  repaint(in);
}

void typedChar(Instance *in, unsigned char c) {
  // Backspace drops the last character, or nothing when the text is empty. Other control codes,
  // such as 13 for Enter, are not stored. As c is unsigned, characters from 0x80 up also pass the
  // test against the space.
  if (c == '\b') {
    if (!in->typed.empty()) in->typed.pop_back();
  } else if (c >= ' ') {
    in->typed += static_cast<char>(c);
  }
  repaint(in);
}

// The instance that took each window over.
std::map<HWND, Instance *> g_windows;

Instance *instanceOf(HWND hwnd) {
  auto found = g_windows.find(hwnd);
  return found != g_windows.end() ? found->second : nullptr;
}

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Instance *in = instanceOf(hwnd);
  // Without an instance the window's former procedure is not known, so the system default handles
  // the message.
  if (in == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  // The words are read as signed, so 0xFFFF becomes -1, a point just left of or above the window.
  // For messages that carry no position the two values are meaningless and go unused.
  const int x = static_cast<INT16>(LOWORD(lParam)), y = static_cast<INT16>(HIWORD(lParam));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as drawn; without it the window would keep receiving
      // WM_PAINT.
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      paint(*in, dc, 0, 0, client.right, client.bottom);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: clicked(in, x, y); return 0;
    case WM_LBUTTONDBLCLK: report(in, "double click at " + std::to_string(x) + "," + std::to_string(y)); return 0;
    case WM_RBUTTONUP: {
      POINT p{static_cast<INT16>(x), static_cast<INT16>(y)};
      // The menu wants screen coordinates, while the message gives them relative to the client
      // area.
      ClientToScreen(hwnd, &p);
      popUpMenu(in, hwnd, p.x, p.y);
      return 0;
    }
    case WM_COMMAND: command(in, wParam); return 0;
    case WM_CHAR: typedChar(in, static_cast<unsigned char>(wParam)); return 0;
    case WM_KEYDOWN: report(in, "key " + std::to_string(wParam)); return 0;
    // Messages not handled above go on to the host window's own procedure, so it keeps its
    // behaviour.
    default: return CallWindowProc(in->previous, hwnd, message, wParam, lParam);
  }
}

// Takes the host's window over (subclassing it) or lets it go.
void attach(Instance *in, HWND hwnd) {
  // The host may pass the same window again, for instance on a resize. Subclassing it twice would
  // store windowProc as its own predecessor, and CallWindowProc would then recurse without end.
  if (in->hwnd == hwnd) return;
  // The host may have destroyed the window already, in which case there is no procedure to put
  // back.
  if (in->hwnd != 0 && IsWindow(in->hwnd)) {
    SetWindowLong(in->hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(in->previous));
  }
  g_windows.erase(in->hwnd);
  in->hwnd = hwnd;
  if (hwnd == 0) return;
  // The entry is made before the procedure is swapped, so windowProc finds the instance from its
  // first message on.
  g_windows[hwnd] = in;
  in->previous = reinterpret_cast<WNDPROC>(SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(windowProc)));
  InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Sound -----------------------------------------------------------

// A square wave of 400 Hz for `millis`, 8000 8-bit samples a second, mono.
void playTone(Instance *in, long millis) {
  // One tone per instance: a second request is ignored while the device is open.
  if (millis <= 0 || in->wave != 0) return;
  PCMWAVEFORMAT format{{WAVE_FORMAT_PCM, 1, 8000, 8000, 1}, 8};
  if (waveOutOpen(&in->wave, WAVE_MAPPER, &format.wf, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    in->wave = 0;
    return;
  }
  // 8000 samples a second are 8 a millisecond, so 250 ms take 2000 bytes.
  in->samples.resize(static_cast<size_t>(millis) * 8);
  // Twenty samples make one period, and 8000 / 20 gives the 400 Hz. Eight-bit samples are unsigned
  // around 0x80, so 0xC0 and 0x40 swing equally far to both sides.
  for (size_t i = 0; i < in->samples.size(); ++i) in->samples[i] = static_cast<char>(i % 20 < 10 ? 0xC0 : 0x40);
  // The address is taken after the resize, and the vector must not change size while the tone
  // plays, or the device would read freed memory.
  in->header.lpData = in->samples.data();
  in->header.dwBufferLength = static_cast<DWORD>(in->samples.size());
  waveOutPrepareHeader(in->wave, &in->header, sizeof in->header);
  // The call returns at once and the tone plays on in the background until it ends or stopTone
  // cuts it off.
  waveOutWrite(in->wave, &in->header, sizeof in->header);
}

void stopTone(Instance *in) {
  if (in->wave == 0) return;
  // The reset makes the device give back a buffer it is still playing. Unpreparing the header or
  // closing the device would fail while the buffer is queued.
  waveOutReset(in->wave);
  waveOutUnprepareHeader(in->wave, &in->header, sizeof in->header);
  waveOutClose(in->wave);
  in->wave = 0;
}

// ---- Attributes ------------------------------------------------------

bool named(const char *name, const char *wanted) { return name != nullptr && strcasecmp(name, wanted) == 0; }

// A null or non-numeric value gives 0, and anything after the digits is ignored, so "12px" reads
// as 12.
long number(const char *value, int base = 10) { return value != nullptr ? std::strtol(value, nullptr, base) : 0; }

// The host functions an attribute asks for at New, where the build has them.
void callHost(Instance *in, const char *name, const char *value) {
  (void)in;
  (void)name;
  (void)value;
#if QXGLUE_HAS(QXW_STATUS)
  if (named(name, "status")) report(in, value != nullptr ? value : "");
#endif
#if QXGLUE_HAS(QXW_GETURL)
  if (named(name, "geturl")) report(in, "geturl " + std::to_string(QXH_GetURL(in->qxp, value, nullptr)));
  if (named(name, "open")) report(in, "open " + std::to_string(QXH_GetURL(in->qxp, value, "_blank")));
#endif
#if QXGLUE_HAS(QXW_GETURLNOTIFY)
  // The instance itself goes along as the notify data, which QXP_URLNotify compares to tell this
  // request from others.
  if (named(name, "notify"))
    report(in, "notify " + std::to_string(QXH_GetURLNotify(in->qxp, value, nullptr, in)));
#endif
#if QXGLUE_HAS(QXW_POSTURL)
  if (named(name, "post")) {
    static const char kData[] = "name=value";
    // The length leaves out the terminating zero, so 10 bytes are posted.
    report(in, "post " + std::to_string(QXH_PostURL(in->qxp, value, nullptr, sizeof kData - 1, kData, 0)));
  }
#endif
#if QXGLUE_HAS(QXW_POSTURLNOTIFY)
  if (named(name, "postnotify")) {
    static const char kData[] = "name=value";
    report(in, "postnotify " +
                   std::to_string(QXH_PostURLNotify(in->qxp, value, nullptr, sizeof kData - 1, kData, 0, in)));
  }
#endif
#if QXGLUE_HAS(QXW_NEWSTREAM) && QXGLUE_HAS(QXW_WRITE) && QXGLUE_HAS(QXW_DESTROYSTREAM)
  if (named(name, "tohost")) {
    QXStream *stream = nullptr;
    const QXError opened = QXH_NewStream(in->qxp, value, "_blank", &stream);
    report(in, "tohost " + std::to_string(opened));
    if (opened == QXERR_NO_ERROR && stream != nullptr) {
      std::string data = std::string("from ") + kBuildName + "\n";
      QXH_Write(in->qxp, stream, static_cast<int32_t>(data.size()), data.data());
      QXH_DestroyStream(in->qxp, stream, QXRES_DONE);
    }
  }
#endif
#if QXGLUE_HAS(QXW_USERAGENT)
  if (named(name, "useragent")) {
    const char *agent = QXH_UserAgent(in->qxp);
    report(in, std::string("agent ") + (agent != nullptr ? agent : "(none)"));
  }
#endif
#if QXGLUE_HAS(QXW_GETVALUE)
  if (named(name, "value")) {
    // The preset shows as 65535 in the report if the host writes nothing. Only the low 16 bits are
    // reported, which also suits a host that fills in just a 16-bit answer.
    uint32_t answer = 0xFFFF;
    const QXError r = QXH_GetValue(in->qxp, static_cast<QXHostVariable>(number(value)), &answer);
    report(in, "value " + std::to_string(number(value)) + " " + std::to_string(r) + " " + std::to_string(answer & 0xFFFF));
  }
#endif
#if QXGLUE_HAS(QXW_VERSION)
  if (named(name, "version")) {
    uint16_t pm, pn, hm, hn;
    QXH_Version(&pm, &pn, &hm, &hn);
    report(in, "version " + std::to_string(pm) + "." + std::to_string(pn) + " host " + std::to_string(hm) + "." +
                   std::to_string(hn));
  }
#endif
#if QXGLUE_HAS(QXW_RELOADPLUGINS)
  if (named(name, "reload")) QXH_ReloadPlugins(1);
#endif
#if QXGLUE_HAS(QXW_GETJAVAENV)
  if (named(name, "javaenv")) report(in, QXH_GetJavaEnv() != nullptr ? "java" : "no java");
#endif
#if QXGLUE_HAS(QXW_MEMALLOC)
  if (named(name, "leak"))
    for (long i = 0; i < number(value); ++i) QXH_MemAlloc(16);
#endif
}

void readAttribute(Instance *in, const char *name, const char *value) {
  if (named(name, "color") && value != nullptr) {
    // The value is read as hex with red first, while RGB puts red in the lowest byte, so the parts
    // are taken out one by one: FF8000 gives 255, 128 and 0.
    const long rgb = number(value, 16);
    in->colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  } else if (named(name, "fail") && value != nullptr) {
    // The search starts after kNone, so an empty value matches nothing, and an unknown name leaves
    // the setting as it was.
    for (int f = kNew; f <= kDestroy; ++f)
      if (named(value, kFailingNames[f])) in->failing = static_cast<Failing>(f);
  } else if (named(name, "ready")) {
    in->ready = static_cast<int32_t>(number(value));
  } else if (named(name, "take")) {
    in->take = static_cast<int32_t>(number(value));
  } else if (named(name, "stype")) {
    // A value other than these two gives 0, which makes QXP_NewStream leave the host's stream type
    // alone.
    in->stype = named(value, "asfile") ? QX_ASFILE : named(value, "normal") ? QX_NORMAL : 0;
  } else if (named(name, "box")) {
    in->box = value != nullptr ? value : "";
  } else if (named(name, "save")) {
    in->saveData = true;
  } else if (named(name, "readfile")) {
    in->readFile = true;
  } else if (named(name, "tone")) {
    playTone(in, number(value));
  } else if (named(name, "leakgdi")) {
    CreateSolidBrush(RGB(1, 2, 3));
  } else if (named(name, "leakwindow")) {
    CreateWindow("BUTTON", "left behind", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  } else {
    // Names not taken above are tried as host calls; one that the build does not know there either
    // has no effect.
    callHost(in, name, value);
  }
}

// ---- Instance records ------------------------------------------------

Instance *newInstance() {
#if QXGLUE_HAS(QXW_MEMALLOC)
  // The host supplies raw memory only. Placement new then runs the constructors, which the string
  // and vector members need before use.
  void *block = QXH_MemAlloc(sizeof(Instance));
  if (block == nullptr) return nullptr;
  Instance *in = new (block) Instance;
  in->fromHost = true;
  return in;
#else
  // The non-throwing form answers null when memory runs out, as the other branch does, and QXP_New
  // tests for that.
  return new (std::nothrow) Instance;
#endif
}

void deleteInstance(Instance *in) {
  // Read first, because the record's fields may not be used once its destructor has run.
  const bool fromHost = in->fromHost;
  // The destructor is called by hand since the memory may be the host's: it frees what the strings
  // and the vector hold, and the block itself goes back separately.
  in->~Instance();
#if QXGLUE_HAS(QXW_MEMFREE)
  if (fromHost) {
    QXH_MemFree(in);
    return;
  }
#endif
  (void)fromHost;
  ::operator delete(in);
}

// Null for a null QXP or one whose pdata was cleared. The entry points test for it before they
// touch the record.
Instance *instance(QXP *qxp) { return qxp != nullptr ? static_cast<Instance *>(qxp->pdata) : nullptr; }

[[maybe_unused]] QXSavedData *savedData() {
#if QXGLUE_HAS(QXW_MEMALLOC)
  static const char kText[] = "tp saved data";
  auto *record = static_cast<QXSavedData *>(QXH_MemAlloc(sizeof(QXSavedData)));
  // Both the record and its buffer come from the host's allocator because they are handed over to
  // the host, and the instance is deleted right afterwards.
  void *buffer = QXH_MemAlloc(sizeof kText);
  if (record == nullptr || buffer == nullptr) return nullptr;
  std::memcpy(buffer, kText, sizeof kText);
  // The length counts the terminating zero: 13 characters and 1 make 14.
  record->len = sizeof kText;
  record->buf = buffer;
  return record;
#else
  return nullptr;
#endif
}

// ---- TP_PROBE --------------------------------------------------------

// A stream the probe opened towards the host, for its Write and DestroyStream.
[[maybe_unused]] QXStream *g_probeStream = nullptr;
[[maybe_unused]] void *g_probeBlock = nullptr;
[[maybe_unused]] QXByteRange g_probeRange{0, 16, nullptr};

// Calls one wrapper with fixed arguments (the newest instance, if any):
// its result as a number (pointers 1 or 0, nothing 0); -1000 for a wrapper
// the build lacks.
int32_t probeWrapper(const char *name) {
  QXP *qxp = g_counts.last != nullptr ? g_counts.last->qxp : nullptr;
  (void)qxp;
  [[maybe_unused]] static char probeData[] = "probe";
#if QXGLUE_HAS(QXW_VERSION)
  if (named(name, "QXH_Version")) {
    // The odd starting values make a number that QXH_Version fails to write show up in the result.
    uint16_t pm = 9, pn = 9, hm = 9, hn = 9;
    QXH_Version(&pm, &pn, &hm, &hn);
    // One byte for each number: plug-in 0.11 on host 0.9 gives 0x000B0009, or 720905.
    return pm << 24 | pn << 16 | hm << 8 | hn;
  }
#endif
#if QXGLUE_HAS(QXW_GETURL)
  if (named(name, "QXH_GetURL")) return QXH_GetURL(qxp, "http://probe/", nullptr);
#endif
#if QXGLUE_HAS(QXW_POSTURL)
  // The flag has a bit set in its high byte, which QXH_PostURL masks off, so the host sees 1.
  if (named(name, "QXH_PostURL")) return QXH_PostURL(qxp, "http://probe/", nullptr, 5, probeData, 0x0101);
#endif
#if QXGLUE_HAS(QXW_REQUESTREAD)
  if (named(name, "QXH_RequestRead")) return QXH_RequestRead(g_probeStream, &g_probeRange);
#endif
#if QXGLUE_HAS(QXW_NEWSTREAM)
  // On success this fills g_probeStream, which the probes of QXH_RequestRead, QXH_Write and
  // QXH_DestroyStream pass on. Until then they pass null.
  if (named(name, "QXH_NewStream")) return QXH_NewStream(qxp, "text/plain", "_blank", &g_probeStream);
#endif
#if QXGLUE_HAS(QXW_WRITE)
  if (named(name, "QXH_Write")) return QXH_Write(qxp, g_probeStream, 5, probeData);
#endif
#if QXGLUE_HAS(QXW_DESTROYSTREAM)
  if (named(name, "QXH_DestroyStream")) return QXH_DestroyStream(qxp, g_probeStream, QXRES_DONE);
#endif
#if QXGLUE_HAS(QXW_STATUS)
  // The wrapper returns nothing, so the comma expression supplies the 0.
  if (named(name, "QXH_Status")) return QXH_Status(qxp, "probe"), 0;
#endif
#if QXGLUE_HAS(QXW_USERAGENT)
  if (named(name, "QXH_UserAgent")) return QXH_UserAgent(qxp) != nullptr;
#endif
#if QXGLUE_HAS(QXW_MEMALLOC)
  // The block is kept for the QXH_MemFree probe, which should therefore be called after this one.
  if (named(name, "QXH_MemAlloc")) return (g_probeBlock = QXH_MemAlloc(32)) != nullptr;
#endif
#if QXGLUE_HAS(QXW_MEMFREE)
  if (named(name, "QXH_MemFree")) return QXH_MemFree(g_probeBlock), 0;
#endif
#if QXGLUE_HAS(QXW_RELOADPLUGINS)
  if (named(name, "QXH_ReloadPlugins")) return QXH_ReloadPlugins(0x0101), 0;
#endif
#if QXGLUE_HAS(QXW_GETJAVAENV)
  if (named(name, "QXH_GetJavaEnv")) return QXH_GetJavaEnv() != nullptr;
#endif
#if QXGLUE_HAS(QXW_GETJAVAPEER)
  if (named(name, "QXH_GetJavaPeer")) return static_cast<int32_t>(QXH_GetJavaPeer(qxp));
#endif
#if QXGLUE_HAS(QXW_GETURLNOTIFY)
  if (named(name, "QXH_GetURLNotify")) return QXH_GetURLNotify(qxp, "http://probe/", nullptr, probeData);
#endif
#if QXGLUE_HAS(QXW_POSTURLNOTIFY)
  if (named(name, "QXH_PostURLNotify"))
    return QXH_PostURLNotify(qxp, "http://probe/", nullptr, 5, probeData, 0x0201, probeData);
#endif
#if QXGLUE_HAS(QXW_GETVALUE)
  if (named(name, "QXH_GetValue")) {
    uint16_t value = 0;
    return QXH_GetValue(qxp, QXHVisOfflineBool, &value);
  }
#endif
#if QXGLUE_HAS(QXW_INVALIDATERECT)
  if (named(name, "QXH_InvalidateRect")) {
    QXRect r{1, 2, 3, 4};
    return QXH_InvalidateRect(qxp, &r), 0;
  }
#endif
#if QXGLUE_HAS(QXW_FORCEREDRAW)
  if (named(name, "QXH_ForceRedraw")) return QXH_ForceRedraw(qxp), 0;
#endif
  // A misspelt name ends here too, so the answer does not tell it from a wrapper the build lacks.
  return -1000;
}

}  // namespace

// ---- The glue's hooks and the entry points ---------------------------

QXError QXP_Initialize(void) {
  // Counted before the result is chosen, so a start made to fail counts as well.
  ++g_counts.initializations;
  return g_counts.initResult;
}

void QXP_Shutdown(void) { ++g_counts.shutdowns; }

QXError QXP_New(const char *, QXP *qxp, uint16_t, int16_t argc, char **argn, char **argv, QXSavedData *saved) {
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  Instance *in = newInstance();
  if (in == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  in->qxp = qxp;
  // Set before the attributes are read, because those can call the host, and an entry point it
  // calls meanwhile must find the instance.
  qxp->pdata = in;
  g_counts.last = in;
  if (saved != nullptr && saved->buf != nullptr)
    report(in, "saved " + std::string(static_cast<const char *>(saved->buf), static_cast<size_t>(saved->len)));
  for (int i = 0; i < argc; ++i) readAttribute(in, argn[i], argv[i]);
  if (in->failing != kNew) return QXERR_NO_ERROR;
  // No Destroy follows a failed New: the instance goes now.
  g_counts.last = nullptr;
  deleteInstance(in);
  qxp->pdata = nullptr;
  return QXERR_GENERIC_ERROR;
}

QXError QXP_Destroy(QXP *qxp, QXSavedData **save) {
  Instance *in = instance(qxp);
  if (in == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  // Read now, since the instance is gone by the time the result is returned.
  const bool fails = in->failing == kDestroy;
  if (save != nullptr) *save = in->saveData ? savedData() : nullptr;
  stopTone(in);
  // Gives the window its own procedure back and removes the g_windows entry. Otherwise the next
  // message would reach a deleted instance.
  attach(in, 0);
  if (g_counts.last == in) g_counts.last = nullptr;
  deleteInstance(in);
  qxp->pdata = nullptr;
  // Even a failing Destroy has released everything above; only the answer differs.
  return fails ? QXERR_GENERIC_ERROR : QXERR_NO_ERROR;
}

QXError QXP_SetWindow(QXP *qxp, QXWindow *given) {
  Instance *in = instance(qxp);
  if (in == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  if (given == nullptr) return QXERR_GENERIC_ERROR;
  // The host passes the record in this build's layout, whatever the parameter's declared type.
  // Reading it as a plain QXWindow would misplace fields in builds with another alignment or
  // without the type field.
  const auto *window = reinterpret_cast<const QXGlueWindow *>(given);
  in->x = window->x;
  in->y = window->y;
  in->width = static_cast<int32_t>(window->width);
  in->height = static_cast<int32_t>(window->height);
#if QXGLUE_FORM != QXGLUE_FORM_NOTYPE
  // A record without a type field leaves windowless false, so such a build takes the handle as a
  // window.
  in->windowless = window->type == QXWindowTypeDrawable;
#endif
  if (in->windowless) {
    attach(in, 0);
    // Handles are 16 bits wide here, so only the low word of the field counts: 0x00121A40 gives
    // 0x1A40.
    in->drawable = static_cast<HDC>(window->window & 0xFFFF);
    if (in->drawable != 0) paint(*in, in->drawable, in->x, in->y, in->width, in->height);
  } else {
    // A zero handle means the window is being taken away, and attach then only lets the old one
    // go.
    attach(in, static_cast<HWND>(window->window & 0xFFFF));
  }
  report(in, "window " + std::to_string(in->width) + "x" + std::to_string(in->height) +
                 (in->windowless ? " drawable" : in->hwnd != 0 ? " window" : " none"));
  // The failure is answered after the work is done, so the window stays attached.
  return in->failing == kSetWindow ? QXERR_GENERIC_ERROR : QXERR_NO_ERROR;
}

QXError QXP_NewStream(QXP *qxp, const char *, QXStream *stream, uint16_t, uint16_t *stype) {
  Instance *in = instance(qxp);
  if (in == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  if (in->failing == kNewStream) return QXERR_GENERIC_ERROR;
  stream->pdata = in;
  // The counters belong to the instance, not to the stream, so a new stream starts the display
  // again from 0.
  in->received = 0;
  in->expected = stream->end;
  if (in->stype != 0) *stype = static_cast<uint16_t>(in->stype);
  return QXERR_NO_ERROR;
}

QXError QXP_DestroyStream(QXP *qxp, QXStream *, QXReason reason) {
  Instance *in = instance(qxp);
  if (in == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  report(in, "stream ended " + std::to_string(reason) + " after " + std::to_string(in->received) + " bytes");
  return in->failing == kDestroyStream ? QXERR_GENERIC_ERROR : QXERR_NO_ERROR;
}

void QXP_StreamAsFile(QXP *qxp, QXStream *, const char *fileName) {
  Instance *in = instance(qxp);
  if (in == nullptr || !in->readFile) return;
  const HFILE file = _lopen(fileName, 0);
  // Seeking 0 bytes from the end (origin 2) answers the end position, which is the size. A file
  // that could not be opened is reported as -1.
  const LONG size = file == HFILE_ERROR ? -1 : _llseek(file, 0, 2);
  if (file != HFILE_ERROR) _lclose(file);
  report(in, std::string("file ") + fileName + " " + std::to_string(size) + " bytes");
}

int32_t QXP_WriteReady(QXP *qxp, QXStream *) {
  Instance *in = instance(qxp);
  if (in == nullptr) return 0;
  return in->failing == kWriteReady ? -1 : in->ready;
}

int32_t QXP_Write(QXP *qxp, QXStream *, int32_t, int32_t length, void *) {
  Instance *in = instance(qxp);
  if (in == nullptr || in->failing == kWrite) return -1;
  // With take=100 a call offering 256 bytes consumes 100, and only those are counted. The default
  // limit lets a whole call through.
  const int32_t taken = length < in->take ? length : in->take;
  in->received += static_cast<uint32_t>(taken);
  repaint(in);
  return taken;
}

void QXP_Print(QXP *qxp, QXPrint *given) {
  Instance *in = instance(qxp);
  if (in == nullptr || given == nullptr) return;
  auto *print = reinterpret_cast<QXGluePrint *>(given);
  if (print->mode == QX_FULL) {
    // Answering 0 leaves the full page to the host, which can then ask again for the embedded form
    // handled below.
    print->print.fullPrint.pluginPrinted = 0;
    report(in, "print full: the host prints the page");
    return;
  }
  const auto &embed = print->print.embedPrint;
  const HDC dc = static_cast<HDC>(embed.platformPrint & 0xFFFF);
  // The rectangle comes from the print record, not from the last QXP_SetWindow, because position
  // and size on paper differ from those on screen.
  paint(*in, dc, embed.window.x, embed.window.y, static_cast<int>(embed.window.width),
        static_cast<int>(embed.window.height));
  report(in, "print embed " + std::to_string(embed.window.width) + "x" + std::to_string(embed.window.height));
}

#if QXGLUE_HANDLES_EVENTS
int16_t QXP_HandleEvent(QXP *qxp, QXEvent *event) {
  Instance *in = instance(qxp);
  if (in == nullptr || event == nullptr) return 0;
  const int x = static_cast<INT16>(LOWORD(event->lParam)), y = static_cast<INT16>(HIWORD(event->lParam));
  switch (event->event) {
    case WM_PAINT: {
      const HDC dc = static_cast<HDC>(event->wParam & 0xFFFF);
      // The context that comes with the event is preferred; the drawable kept from QXP_SetWindow
      // serves when the event has none. The result 1 marks the event as handled, 0 as not.
      paint(*in, dc != 0 ? dc : in->drawable, in->x, in->y, in->width, in->height);
      return 1;
    }
    case WM_LBUTTONDOWN: clicked(in, x, y); return 1;
    case WM_CHAR: typedChar(in, static_cast<unsigned char>(event->wParam)); return 1;
    default: return 0;
  }
}
#endif

#if QXGLUE_INSTALLS_URLNOTIFY
void QXP_URLNotify(QXP *qxp, const char *url, QXReason reason, void *notifyData) {
  Instance *in = instance(qxp);
  // The data equals the instance for requests made by callHost, while those of probeWrapper carry
  // its own buffer and are reported as other data.
  report(in, std::string("notified ") + url + " " + std::to_string(reason) +
                 (notifyData == in ? " with its data" : " with other data"));
}
#endif

// TP_PROBE(REQUEST): "QXH_name" calls that wrapper; "init-result=N" sets
// what QXP_Initialize answers (its old value back); "initializations" and
// "shutdowns" count the hooks' calls.
extern "C" int32_t TP_PROBE(const char *request) {
  // The prefix is 12 characters long, so the number begins at request + 12. To affect
  // QX_INITIALIZE, this must be called before it.
  if (std::strncmp(request, "init-result=", 12) == 0) {
    const QXError previous = g_counts.initResult;
    g_counts.initResult = static_cast<QXError>(number(request + 12));
    return previous;
  }
  if (named(request, "initializations")) return g_counts.initializations;
  if (named(request, "shutdowns")) return g_counts.shutdowns;
  return probeWrapper(request);
}

// The glue's rows already use the numbers 1 to 3. Further exports go before the empty row, which
// stays last.
W16_EXPORT_TABLE = {QXGLUE_EXPORTS, {"TP_PROBE", reinterpret_cast<FARPROC>(TP_PROBE), 0}, {}};
