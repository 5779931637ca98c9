// icon.cpp: icons and cursors made from the icon and cursor groups of a
// module's resources, drawn, named and destroyed; ExtractIcon.
//
// An icon's global block is a Head followed by the chosen image as the
// group stored it: a BITMAPINFOHEADER of twice the image's height, the
// colour table, the colour rows, then the 1-bit mask rows (rows bottom-up,
// each padded to 32 bits).  The image is checked once, when it is made, so
// drawing trusts it.
#include "w16kernel.h"
#include "win16/dosfile.h"
#include "win16/gdibits.h"
#include "win16/icon.h"
#include "win16/memory.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr DWORD kIconTag = 0x4E4F4349;    // "ICON"
constexpr DWORD kCursorTag = 0x53525543;  // "CURS"
constexpr size_t kOriginMax = 48;
constexpr INT16 kStandardSize = 32;

// The head of an icon's or cursor's block.
struct Head {
  DWORD tag;                // kIconTag or kCursorTag: what the block is
  INT16 hotX, hotY;         // a cursor's hot spot
  char origin[kOriginMax];  // "MODULE:#ID" or "MODULE:NAME", the name tests read
};

// An entry of a group directory as the resource keeps it (14 bytes); an
// icon's size is two bytes, a cursor's two words (its height doubled).
struct __attribute__((packed)) IconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct __attribute__((packed)) CursorEntry {
  WORD width, doubleHeight;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
static_assert(sizeof(IconEntry) == 14 && sizeof(CursorEntry) == 14,
              "group directory entries are 14 bytes");
constexpr size_t kDirectoryHead = 6;

// The made icons and cursors not yet seen freed.
std::set<HGLOBAL> g_made;

struct Choice {
  INT16 width, height;
  WORD bits, id;
};

// The image of a group the display shows best (icon.h).
bool choose(const W16Resource &group, bool cursor, Choice *out) {
  if (group.size < kDirectoryHead) return false;
  WORD count = static_cast<WORD>(group.data[4] | group.data[5] << 8);
  if (count == 0 || group.size < kDirectoryHead + 14u * count) return false;
  std::vector<Choice> entries;
  for (WORD i = 0; i < count; ++i) {
    const BYTE *p = group.data + kDirectoryHead + 14u * i;
    if (cursor) {
      CursorEntry e;
      std::memcpy(&e, p, sizeof e);
      entries.push_back(
          {static_cast<INT16>(e.width), static_cast<INT16>(e.doubleHeight / 2), e.bitCount, e.id});
    } else {
      IconEntry e;
      std::memcpy(&e, p, sizeof e);
      entries.push_back({static_cast<INT16>(e.width != 0 ? e.width : 256),
                         static_cast<INT16>(e.height != 0 ? e.height : 256), e.bitCount, e.id});
    }
  }
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  WORD depth = static_cast<WORD>(GetDeviceCaps(screen, BITSPIXEL));
  DeleteDC(screen);
  const Choice *best = nullptr, *fewest = nullptr;
  for (const Choice &c : entries) {
    if (c.width != kStandardSize || c.height != kStandardSize) continue;
    if (c.bits <= depth && (best == nullptr || c.bits > best->bits)) best = &c;
    if (fewest == nullptr || c.bits < fewest->bits) fewest = &c;
  }
  *out = best != nullptr ? *best : fewest != nullptr ? *fewest : entries.front();
  return true;
}

// The image's geometry, when the bytes hold a whole icon image.
struct Image {
  const BITMAPINFOHEADER *head;
  INT16 width, height;
  DWORD colours, colourRow, maskRow;
};

DWORD rowBytes(LONG width, WORD bits) { return ((static_cast<DWORD>(width) * bits + 31) / 32) * 4; }

bool readImage(const BYTE *data, DWORD size, Image *out) {
  if (size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  WORD bits = h.biBitCount;
  if (h.biSize < sizeof h || h.biSize > size || h.biCompression != BI_RGB || h.biWidth < 1 ||
      h.biWidth > 256 || h.biHeight < 2 || h.biHeight > 512 || h.biHeight % 2 != 0 ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24))
    return false;
  DWORD colours = h.biClrUsed != 0 ? h.biClrUsed : bits <= 8 ? 1u << bits : 0;
  if (bits <= 8 ? colours > (1u << bits) : colours > 256) return false;
  INT16 height = static_cast<INT16>(h.biHeight / 2);
  DWORD colourRow = rowBytes(h.biWidth, bits), maskRow = rowBytes(h.biWidth, 1);
  DWORD need = h.biSize + colours * sizeof(RGBQUAD) + (colourRow + maskRow) * height;
  if (need > size) return false;
  *out = {reinterpret_cast<const BITMAPINFOHEADER *>(data),
          static_cast<INT16>(h.biWidth),
          height,
          colours,
          colourRow,
          maskRow};
  return true;
}

// "MODULE:#ID" or "MODULE:NAME" for a module label and a resource name.
std::string originOf(const std::string &label, const char *name) {
  std::string resource = W16_IS_INT_NAME(name)
                             ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
                             : std::string(name);
  return (label + ":" + resource).substr(0, kOriginMax - 1);
}

// The module name inside a DOS file name, in upper case, as labels show it.
std::string labelOf(const char *file) {
  std::string name(file);
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

HGLOBAL make(const W16Resource *table, const W16Resource &group, bool cursor,
             const std::string &origin) {
  Choice choice;
  if (!choose(group, cursor, &choice)) return 0;
  const W16Resource *r = w16kernel::findIn(
      table, cursor ? w16kernel::kRtCursor : w16kernel::kRtIcon, MAKEINTRESOURCE(choice.id));
  if (r == nullptr) return 0;
  const BYTE *data = r->data;
  DWORD size = r->size;
  Head head{cursor ? kCursorTag : kIconTag, 0, 0, {}};
  if (cursor) {
    if (size < 4) return 0;
    head.hotX = static_cast<INT16>(data[0] | data[1] << 8);
    head.hotY = static_cast<INT16>(data[2] | data[3] << 8);
    data += 4;
    size -= 4;
  }
  Image image;
  if (!readImage(data, size, &image)) return 0;
  std::strncpy(head.origin, origin.c_str(), kOriginMax - 1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof head + size);
  if (block == 0) return 0;
  auto *p = static_cast<BYTE *>(GlobalLock(block));
  std::memcpy(p, &head, sizeof head);
  std::memcpy(p + sizeof head, data, size);
  GlobalUnlock(block);
  g_made.insert(block);
  return block;
}

// The head of a made icon or cursor (locked; any of the two for tag 0), or
// null.  The tag tells a block freed and made again for something else.
const Head *lockMade(HGLOBAL h, DWORD tag) {
  if (g_made.count(h) == 0 || GlobalSize(h) < sizeof(Head)) return nullptr;
  auto *head = static_cast<const Head *>(GlobalLock(h));
  if (head == nullptr) return nullptr;
  bool made = head->tag == kIconTag || head->tag == kCursorTag;
  if (made && (tag == 0 || head->tag == tag)) return head;
  GlobalUnlock(h);
  return nullptr;
}

BOOL destroy(HGLOBAL h, DWORD tag) {
  if (lockMade(h, tag) == nullptr) return FALSE;
  GlobalUnlock(h);
  g_made.erase(h);
  return GlobalFree(h) == 0 ? TRUE : FALSE;
}

// A BITMAPINFO for one half of an icon image: its colours, or its mask.
std::vector<BYTE> halfInfo(const Image &image, bool mask) {
  std::vector<BYTE> info;
  BITMAPINFOHEADER h = *image.head;
  h.biSize = sizeof h;
  h.biHeight = image.height;
  h.biSizeImage = 0;
  const BYTE *colours = reinterpret_cast<const BYTE *>(image.head) + image.head->biSize;
  size_t tableBytes = image.colours * sizeof(RGBQUAD);
  if (mask) {
    h.biBitCount = 1;
    h.biClrUsed = 2;
    h.biClrImportant = 0;
    tableBytes = 2 * sizeof(RGBQUAD);
    static const RGBQUAD kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    colours = reinterpret_cast<const BYTE *>(kBlackWhite);
  }
  info.resize(sizeof h + tableBytes);
  std::memcpy(info.data(), &h, sizeof h);
  std::memcpy(info.data() + sizeof h, colours, tableBytes);
  return info;
}

}  // namespace

HANDLE w16kernel::loadImage(HINSTANCE module, const char *name, bool cursor) {
  const W16Resource *table = moduleTable(module);
  const W16Resource *group =
      findIn(table, cursor ? w16kernel::kRtGroupCursor : w16kernel::kRtGroupIcon, name);
  if (group == nullptr) return 0;
  char file[96];
  GetModuleFileName(module, file, sizeof file);
  return make(table, *group, cursor, originOf(labelOf(file), name));
}

const char *w16kernel::imageName(HANDLE h) {
  static char name[kOriginMax];
  const Head *head = lockMade(h, 0);
  if (head == nullptr) return nullptr;
  std::memcpy(name, head->origin, kOriginMax);
  GlobalUnlock(h);
  return name;
}

BOOL DrawIcon(HDC hdc, INT16 x, INT16 y, HICON icon) {
  const Head *head = lockMade(icon, 0);
  if (head == nullptr) return FALSE;
  Image image;
  const BYTE *data = reinterpret_cast<const BYTE *>(head + 1);
  readImage(data, GlobalSize(icon) - sizeof(Head), &image);
  std::vector<BYTE> colourInfo = halfInfo(image, false), maskInfo = halfInfo(image, true);
  const BYTE *colourRows = data + image.head->biSize + image.colours * sizeof(RGBQUAD);
  const BYTE *maskRows = colourRows + image.colourRow * image.height;
  auto draw = [&](const BYTE *rows, const std::vector<BYTE> &info, DWORD rop) {
    return StretchDIBits(hdc, x, y, image.width, image.height, 0, 0, image.width, image.height,
                         rows, reinterpret_cast<const BITMAPINFO *>(info.data()), DIB_RGB_COLORS,
                         rop) != 0;
  };
  bool drawn = draw(maskRows, maskInfo, SRCAND) && draw(colourRows, colourInfo, SRCINVERT);
  GlobalUnlock(icon);
  return drawn ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) { return destroy(icon, kIconTag); }
BOOL DestroyCursor(HCURSOR cursor) { return destroy(cursor, kCursorTag); }

HICON ExtractIcon(HINSTANCE, const char *file, UINT index) {
  if (file == nullptr) return 0;
  HICON result = 0;
  bool found = w16kernel::withResourcesOf(file, [&](const W16Resource *table) {
    UINT n = 0;
    for (const W16Resource *r = table; r != nullptr && r->type != 0; ++r) {
      if (r->type != w16kernel::kRtGroupIcon) continue;
      if (n++ != index) continue;
      const char *name = r->name != nullptr ? r->name : MAKEINTRESOURCE(r->id);
      result = make(table, *r, false, originOf(labelOf(file), name));
      return;
    }
    if (index == 0xFFFF) result = static_cast<HICON>(n);
  });
  if (found) return result;
  W16Stat status;
  return dos_stat(file, &status) == 0 && (status.mode & DOS_S_IFREG) != 0 ? 1 : 0;
}

UINT w16_IconCount(void) {
  UINT n = 0;
  for (HGLOBAL h : g_made)
    if (lockMade(h, 0) != nullptr) {
      GlobalUnlock(h);
      n++;
    }
  return n;
}
