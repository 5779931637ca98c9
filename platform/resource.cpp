// resource.cpp: KERNEL's resources of the project's modules, and the
// bitmaps, accelerator tables and strings loaded from them.
#include "w16kernel.h"
#include "win16/gdibits.h"
#include "win16/keyboard.h"
#include "win16/memory.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Resources found so far; a resource handle is its index + 1.
struct Found {
  HINSTANCE module;
  const W16Resource *resource;
};
std::vector<Found> g_found;

// An integer name (MAKEINTRESOURCE or "#n"), or -1 for a string name.
long intName(const char *name) {
  // An integer name is the number held in the pointer itself, so it must be tested before name[0]
  // is read. Null must be ruled out by the caller, as findIn does.
  if (W16_IS_INT_NAME(name)) return static_cast<long>(reinterpret_cast<uintptr_t>(name));
  if (name[0] != '#') return -1;
  char *end = nullptr;
  long v = std::strtol(name + 1, &end, 10);
  // "#12" gives 12, while "#", "#12x" and "#70000" give -1 and are then compared as ordinary
  // string names.
  return end != name + 1 && *end == '\0' && v >= 0 && v <= 0xFFFF ? v : -1;
}

bool matches(const W16Resource &r, const char *name) {
  long id = intName(name);
  // A table entry with a null name goes by its id, so a number never matches a named entry.
  if (id >= 0) return r.name == nullptr && r.id == id;
  return r.name != nullptr && strcasecmp(r.name, name) == 0;
}

// The pointer goes into g_found and lasts only until FindResource adds an entry; the resource it
// refers to is not moved by that.
const Found *found(HRSRC h) { return h != 0 && h <= g_found.size() ? &g_found[h - 1] : nullptr; }

// The caller must unlock the block after a non-null result.
const BYTE *lockedBytes(HGLOBAL block, DWORD *size) {
  *size = GlobalSize(block);
  return static_cast<const BYTE *>(GlobalLock(block));
}

// Accelerator records as stored: flags, key, command (5 bytes each).
struct Accel {
  BYTE flags;
  WORD key;
  WORD command;
};

bool accelAt(const BYTE *p, DWORD size, DWORD i, Accel *a) {
  // Only whole records count: 12 bytes hold records 0 and 1, since a third would need 15.
  if ((i + 1) * 5 > size) return false;
  // Records are packed and low byte first, so they are put together by hand: 01 70 00 2C 01 is
  // flags 1, key 0x70, command 300.
  p += i * 5;
  *a = {p[0], static_cast<WORD>(p[1] | p[2] << 8), static_cast<WORD>(p[3] | p[4] << 8)};
  return true;
}

bool accelMatches(const Accel &a, const MSG &m) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
       alt = GetKeyState(VK_MENU) < 0;
  if ((a.flags & FVIRTKEY) != 0) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    // All three modifiers must agree exactly, so an entry for Ctrl+S does not fire on
    // Ctrl+Shift+S.
    return m.wParam == a.key && shift == ((a.flags & FSHIFT) != 0) &&
           ctrl == ((a.flags & FCONTROL) != 0) && alt == ((a.flags & FALT) != 0);
  }
  // A character entry ignores Shift and Ctrl, and tells Alt by the message kind instead of the key
  // state.
  UINT wanted = (a.flags & FALT) != 0 ? WM_SYSCHAR : WM_CHAR;
  return m.message == wanted && m.wParam == a.key;
}

}  // namespace

const W16Resource *w16kernel::findIn(const W16Resource *table, WORD type, const char *name) {
  if (name == nullptr) return nullptr;
  // An entry of type 0 ends the table; a null table counts as empty.
  for (const W16Resource *r = table; r != nullptr && r->type != 0; ++r)
    if (r->type == type && matches(*r, name)) return r;
  return nullptr;
}

HRSRC FindResource(HINSTANCE module, const char *name, const char *type) {
  if (type == nullptr || !W16_IS_INT_NAME(type)) return 0;
  WORD rt = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
  const W16Resource *r = w16kernel::findIn(w16kernel::moduleTable(module), rt, name);
  if (r == nullptr) return 0;
  // Finding the same resource again gives the same handle, so the list grows only with distinct
  // ones.
  for (size_t i = 0; i < g_found.size(); ++i)
    if (g_found[i].resource == r && g_found[i].module == module) return static_cast<HRSRC>(i + 1);
  if (g_found.size() >= 0xFFFF) return 0;
  g_found.push_back({module, r});
  return static_cast<HRSRC>(g_found.size());
}

DWORD SizeofResource(HINSTANCE module, HRSRC resource) {
  const Found *f = found(resource);
  // Handle 0 gives size 0, which LoadBitmap relies on to stop before it uses found(r).
  return f != nullptr && f->module == module ? f->resource->size : 0;
}

HGLOBAL LoadResource(HINSTANCE module, HRSRC resource) {
  const Found *f = found(resource);
  if (f == nullptr || f->module != module) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, f->resource->size != 0 ? f->resource->size : 1);
  if (block == 0) return 0;
  std::memcpy(GlobalLock(block), f->resource->data, f->resource->size);
  GlobalUnlock(block);
  return block;
}

void *LockResource(HGLOBAL loaded) { return loaded != 0 ? GlobalLock(loaded) : nullptr; }

// FALSE means the block was freed; handle 0 gives TRUE.
BOOL FreeResource(HGLOBAL loaded) { return loaded != 0 && GlobalFree(loaded) == 0 ? FALSE : TRUE; }

HBITMAP LoadBitmap(HINSTANCE module, const char *name) {
  HRSRC r = FindResource(module, name, RT_BITMAP);
  DWORD size = SizeofResource(module, r);
  if (size < sizeof(BITMAPINFOHEADER)) return 0;
  const BYTE *dib = found(r)->resource->data;
  BITMAPINFOHEADER head;
  std::memcpy(&head, dib, sizeof head);
  // Both dimensions must fit INT16 after the sign is dropped, so a height of -32768 is refused.
  if (head.biSize < sizeof head || head.biWidth <= 0 || head.biWidth > 32767 || head.biHeight == 0 ||
      head.biHeight > 32767 || head.biHeight < -32767)
    return 0;
  // With no count given, a 4-bit image has 16 colours and a 24-bit one has none.
  DWORD colours = head.biClrUsed != 0 ? head.biClrUsed : head.biBitCount <= 8 ? 1u << head.biBitCount : 0;
  DWORD offset = head.biSize + colours * sizeof(RGBQUAD);
  INT16 width = static_cast<INT16>(head.biWidth);
  INT16 height = static_cast<INT16>(head.biHeight < 0 ? -head.biHeight : head.biHeight);
  // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, which take 8 bytes.
  DWORD stride = ((static_cast<DWORD>(width) * head.biBitCount + 31) / 32) * 4;
  // The offset is tested first because size - offset would wrap if it were larger.
  if (offset > size || stride * static_cast<DWORD>(height) > size - offset) return 0;
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  if (bitmap != 0 &&
      SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), dib + offset,
                reinterpret_cast<const BITMAPINFO *>(dib), DIB_RGB_COLORS) == 0) {
    DeleteObject(bitmap);
    bitmap = 0;
  }
  DeleteDC(screen);
  return bitmap;
}

HACCEL LoadAccelerators(HINSTANCE module, const char *name) {
  HRSRC r = FindResource(module, name, RT_ACCELERATOR);
  // The accelerator handle is the loaded block itself, which TranslateAccelerator locks for each
  // message.
  return r != 0 ? LoadResource(module, r) : 0;
}

INT16 TranslateAccelerator(HWND hwnd, HACCEL table, const MSG *msg) {
  if (table == 0 || msg == nullptr || !IsWindow(hwnd)) return 0;
  DWORD size = 0;
  const BYTE *p = lockedBytes(table, &size);
  if (p == nullptr) return 0;
  Accel a{};
  bool hit = false;
  // A hit ends the loop before another record is read, so the matching one stays in a.
  for (DWORD i = 0; !hit && accelAt(p, size, i, &a); ++i) {
    hit = accelMatches(a, *msg);
    // This flag marks the last record, and is tested after the match so that record still counts.
    if ((a.flags & 0x80) != 0) break;
  }
  // The table is unlocked before the window procedure runs; a is a copy and stays valid.
  GlobalUnlock(table);
  if (!hit) return 0;
  // The 1 in the high word tells the window that the command came from an accelerator.
  SendMessage(hwnd, WM_COMMAND, a.command, MAKELONG(0, 1));
  return 1;
}

INT16 LoadString(HINSTANCE module, UINT id, char *buffer, INT16 size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Strings are stored in blocks of 16, numbered from 1: id 35 is in block 3, after three others.
  const W16Resource *block =
      w16kernel::findIn(w16kernel::moduleTable(module), w16kernel::kRtString,
                        MAKEINTRESOURCE(id / 16 + 1));
  if (block == nullptr) return 0;
  // Each string is a length byte and its characters; skip to the id's.
  const BYTE *p = block->data, *end = block->data + block->size;
  // Each skip is capped at the bytes left, so a length byte that is too large leaves p at end, not
  // past it.
  for (UINT i = 0; i < id % 16 && p < end; ++i) p += 1 + std::min<size_t>(*p, end - p - 1);
  if (p >= end) return 0;
  // The copy is cut to the bytes left in the block and to the buffer less its final zero: size 5
  // takes at most 4 characters.
  size_t length =
      std::min<size_t>({*p, static_cast<size_t>(end - p - 1), static_cast<size_t>(size - 1)});
  std::memcpy(buffer, p + 1, length);
  buffer[length] = '\0';
  return static_cast<INT16>(length);
}
