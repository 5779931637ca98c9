// stubplay.cpp: the default plug-in's entry points, its instance record
// made from the page's attributes, and the icon window it shows.
#include "stubplay.h"

#include <strings.h>

#include <cstring>

#include "win16/gdidraw.h"
#include "win16/icon.h"
#include "win16/input.h"
#include "win16/memory.h"
#include "win16/paint.h"
#include "win16/resource.h"

namespace {

constexpr char kClassName[] = "NullPluginClass";
constexpr char kWindowTitle[] = "NULL Plugin";
// The icon is drawn, and the frame round it, only in an area wider and
// taller than this.
constexpr int kLeastSide = 34;
// Half the side of a 32-pixel icon: in an area 100 wide the icon starts at 50 - 16 = 34.
constexpr int kIconHalf = 16;

// Set by LibMain when the library is loaded; the window class, the icon and the resource strings
// are all looked up through it.
HINSTANCE g_module = 0;

// Null for a null instance and for one whose record is gone, so callers test a single result.
NullPluginInstance *dataOf(QXP *instance) {
  return instance != nullptr ? static_cast<NullPluginInstance *>(instance->pdata) : nullptr;
}

// Attribute names match in either case, so "PluginsPage" and "pluginspage" are the same.
bool named(const char *name, const char *wanted) { return name != nullptr && strcasecmp(name, wanted) == 0; }

// Replaces an owned string with a copy of `value` (null for an empty one).
void setText(char **field, const char *value) {
  // The old string is freed before the copy is made, so `value` must not point into it. A copy
  // that fails for want of memory leaves the field null.
  stub_Free(*field);
  *field = stub_CopyText(value);
}

// ---- The instance record ----------------------------------------------

// The extension is what follows the source's last dot, wherever that dot
// lies (an address's host part too); none without a dot.
const char *extensionOf(const char *source) {
  const char *dot = source != nullptr ? std::strrchr(source, '.') : nullptr;
  return dot != nullptr ? dot + 1 : nullptr;
}

// When several attributes feed the same field, the last one with a value wins. The source is just
// remembered during the loop, and what follows its last dot is copied at the end: "clip.zzz"
// leaves "zzz".
void readAttributes(NullPluginInstance *d, int16_t argc, char **argn, char **argv) {
  const char *source = nullptr;
  for (int16_t i = 0; i < argc; ++i) {
    const char *name = argn != nullptr ? argn[i] : nullptr;
    const char *value = argv != nullptr ? argv[i] : nullptr;
    // An attribute without a value is passed over and so does not clear what an earlier one set.
    if (value == nullptr) continue;
    if (named(name, "pluginspage") || named(name, "codebase")) setText(&d->pluginPage, value);
    else if (named(name, "pluginurl") || named(name, "classid")) setText(&d->pluginURL, value);
    else if (named(name, "SRC")) source = value;
  }
  setText(&d->extension, extensionOf(source));
}

NullPluginInstance *newData(const char *mimeType, QXP *instance, uint16_t mode) {
  auto *d = static_cast<NullPluginInstance *>(stub_Alloc(sizeof(NullPluginInstance)));
  if (d == nullptr) return nullptr;
  // The string fields must be null before setText or deleteData sees them, since both free what
  // they find there.
  std::memset(d, 0, sizeof *d);
  d->module = g_module;
  d->instance = instance;
  d->mode = mode;
  // May stay null when memory runs out; the instance still lives, but the dialog then refuses to
  // open.
  d->mimeType = stub_CopyText(mimeType);
  d->online = d->javaAvailable = d->javascriptEnabled = d->autoInstallEnabled = 1;
  d->icon = LoadIcon(g_module, MAKEINTRESOURCE(kStubIcon));
  return d;
}

// Does not touch the icon window. Callers see to it that none is left, as its extra bytes would
// point at a freed record.
void deleteData(NullPluginInstance *d) {
  for (char *text : {d->mimeType, d->pluginPage, d->pluginURL, d->extension, d->pageURL}) stub_Free(text);
  if (d->icon != 0) DestroyIcon(d->icon);
  stub_Free(d);
}

// ---- The window -------------------------------------------------------

void line3(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1, int x2, int y2) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, static_cast<INT16>(x0), static_cast<INT16>(y0), nullptr);
  LineTo(dc, static_cast<INT16>(x1), static_cast<INT16>(y1));
  LineTo(dc, static_cast<INT16>(x2), static_cast<INT16>(y2));
  // The old pen goes back first, because a pen still selected into a device context must not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The icon in the middle of the client area in a raised frame.
void paintNullPlugin(HWND hwnd, HDC dc, const NullPluginInstance *d) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  if (w <= kLeastSide || h <= kLeastSide) return;
  if (d != nullptr && d->icon != 0)
    DrawIcon(dc, static_cast<INT16>(w / 2 - kIconHalf), static_cast<INT16>(h / 2 - kIconHalf), d->icon);
  // LineTo leaves out its end point. In an area of 100 by 80 the top highlight therefore stops at
  // (98,1) and the last stroke, the shadow, takes (99,1). That stroke ends at (1,79), painting
  // over the highlight's first pixel and leaving (0,79) as background. The order of the strokes
  // thus decides the corners.
  line3(dc, GetSysColor(COLOR_BTNHIGHLIGHT), 1, h - 1, 1, 1, w - 1, 1);
  line3(dc, GetSysColor(COLOR_BTNFACE), 2, h - 3, 2, 2, w - 2, 2);
  line3(dc, GetSysColor(COLOR_BTNHIGHLIGHT), w - 3, 2, w - 3, h - 3, 2, h - 3);
  line3(dc, GetSysColor(COLOR_BTNSHADOW), w - 1, 1, w - 1, h - 1, 0, h - 1);
}

LRESULT nullPluginWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Zero until WM_CREATE has stored the record, so messages sent before that find a null `d`.
  auto *d = reinterpret_cast<NullPluginInstance *>(GetWindowLong(hwnd, 0));
  switch (message) {
    case WM_CREATE: {
      const auto *create = reinterpret_cast<const CREATESTRUCT *>(lParam);
      d = static_cast<NullPluginInstance *>(create->lpCreateParams);
      // The record learns its window here, before CreateWindow returns; createPluginWindow relies
      // on this and ignores CreateWindow's result.
      if (d != nullptr) d->child = hwnd;
      SetWindowLong(hwnd, 0, reinterpret_cast<LONG>(d));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even when nothing is drawn, since they validate the area.
      HDC dc = BeginPaint(hwnd, &ps);
      paintNullPlugin(hwnd, dc, d);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (d != nullptr) stub_ShowGetPluginDialog(d);
      return 0;
    case WM_NCDESTROY:
      // Gone with its parent, too: the record forgets it, so that no later
      // call destroys a handle another window may hold by then.
      if (d != nullptr && d->child == hwnd) d->child = 0;
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

bool createPluginWindow(NullPluginInstance *d, HWND h) {
  // A handle that names no window leaves the parent of an earlier call in place.
  if (IsWindow(h)) d->parent = h;
  RECT client{};
  GetClientRect(d->parent, &client);
  // The child covers the parent's client area as it is now, and the record travels as the creation
  // parameter to WM_CREATE.
  CreateWindow(kClassName, kWindowTitle, WS_CHILD, 0, 0, client.right, client.bottom, d->parent, 0, d->module, d);
  if (d->child == 0 || !IsWindow(d->child)) return false;
  UpdateWindow(d->child);
  ShowWindow(d->child, SW_SHOW);
  // Comes last because the dialog is modal: the icon window is already up behind it, and SetWindow
  // does not return until the dialog is closed.
  if (stub_RecordMimeTypeOffered(d->mimeType)) stub_ShowGetPluginDialog(d);
  return true;
}

int16_t LibMain(HINSTANCE instance, WORD, WORD, char *) {
  g_module = instance;
  // A zero here would make the loading of the library fail.
  return 1;
}

}  // namespace

// ---- The heap -----------------------------------------------------------

HINSTANCE stub_Module() { return g_module; }

// The block is fixed, so its address stays good without further locking, and stub_Free can find
// the handle again from the address alone.
void *stub_Alloc(size_t size) {
  HGLOBAL handle = GlobalAlloc(GMEM_FIXED, static_cast<DWORD>(size));
  if (handle == 0) return nullptr;
  void *block = GlobalLock(handle);
  if (block == nullptr) GlobalFree(handle);
  return block;
}

void stub_Free(void *block) {
  if (block == nullptr) return;
  HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  GlobalFree(handle);
}

char *stub_CopyText(const char *text) {
  if (text == nullptr || *text == '\0') return nullptr;
  const size_t length = std::strlen(text);
  auto *copy = static_cast<char *>(stub_Alloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// ---- The entry points ---------------------------------------------------

QXError QXP_Initialize(void) {
  WNDCLASS wc{};
  wc.lpfnWndProc = nullPluginWndProc;
  // Room for one 32-bit pointer, the instance record, read and written at offset 0.
  wc.cbWndExtra = 4;
  wc.hInstance = g_module;
  // A system colour used as a class brush is given as its index plus one.
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  // The result is ignored: a second registration fails and leaves the first class in use.
  RegisterClass(&wc);
  return QXERR_NO_ERROR;
}

// Windows does not unregister a class that still has windows, so the instances should be destroyed
// first.
void QXP_Shutdown(void) { UnregisterClass(kClassName, g_module); }

QXError QXP_New(const char *mimeType, QXP *instance, uint16_t mode, int16_t argc, char **argn, char **argv,
                QXSavedData *) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  NullPluginInstance *d = newData(mimeType, instance, mode);
  if (d == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  readAttributes(d, argc, argn, argv);
  // Set last, so a failed New leaves the host's record as it was. No window is made until
  // SetWindow.
  instance->pdata = d;
  return QXERR_NO_ERROR;
}

QXError QXP_Destroy(QXP *instance, QXSavedData **save) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  if (save != nullptr) *save = nullptr;
  NullPluginInstance *d = dataOf(instance);
  if (d == nullptr) return QXERR_NO_ERROR;
  // The window goes before the record, because its WM_NCDESTROY still writes to the record.
  if (d->child != 0) DestroyWindow(d->child);
  deleteData(d);
  instance->pdata = nullptr;
  return QXERR_NO_ERROR;
}

QXError QXP_SetWindow(QXP *instance, QXWindow *given) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  NullPluginInstance *d = dataOf(instance);
  if (given == nullptr || d == nullptr) return QXERR_GENERIC_ERROR;
  // Window handles are 16 bits wide here, so just the low word of the field counts.
  const HWND h = static_cast<HWND>(reinterpret_cast<const QXGlueWindow *>(given)->window & 0xFFFF);
  if (h == 0) {
    // The record outlives its window. WM_NCDESTROY sets `child` to 0, so a later SetWindow can
    // make a new one.
    if (d->child != 0) DestroyWindow(d->child);
    return QXERR_NO_ERROR;
  }
  // An icon window that already exists is kept as it is.
  if (d->child != 0 || createPluginWindow(d, h)) return QXERR_NO_ERROR;
  deleteData(d);
  // Cleared so that the Destroy that follows finds no record and does not free it twice.
  instance->pdata = nullptr;
  return QXERR_MODULE_LOAD_FAILED_ERROR;
}

QXError QXP_NewStream(QXP *instance, const char *, QXStream *, uint16_t, uint16_t *) {
  return instance == nullptr ? QXERR_INVALID_INSTANCE_ERROR : QXERR_NO_ERROR;
}

int32_t QXP_WriteReady(QXP *instance, QXStream *) { return instance == nullptr ? QXERR_INVALID_INSTANCE_ERROR : -1; }

int32_t QXP_Write(QXP *instance, QXStream *, int32_t, int32_t, void *) {
  return instance == nullptr ? QXERR_INVALID_INSTANCE_ERROR : -1;
}

QXError QXP_DestroyStream(QXP *instance, QXStream *, QXReason) {
  return instance == nullptr ? QXERR_INVALID_INSTANCE_ERROR : QXERR_NO_ERROR;
}

void QXP_StreamAsFile(QXP *, QXStream *, const char *) {}

void QXP_Print(QXP *, QXPrint *) {}

// The address and the reason are not looked at: any notification for an instance writes the note
// page.
void QXP_URLNotify(QXP *instance, const char *, QXReason, void *) {
  if (instance != nullptr) stub_WriteFinderNotePage(instance);
}

W16_EXPORT_TABLE = {QXGLUE_EXPORTS, {"LibMain", reinterpret_cast<FARPROC>(LibMain), 0}, {}};
