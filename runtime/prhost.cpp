// prhost.cpp: the host services table, library entry and exit, and the
// C-library exports with their fallbacks.
#include "prhostpriv.h"

#include "basert16/prprf.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "win16/debug.h"
#include "win16/memory.h"
#include "win16/module.h"
#include "win16/toolhelp.h"
#include "printernal.h"

namespace {

const PRHostServices *g_host = nullptr;
HINSTANCE g_instance = 0;

constexpr size_t kMaxBlock = 0xFFFF;     // sizes are 16-bit
constexpr uint32 kClampedSize = 61440;   // the collector's largest segment

// The fallback heap: zero-filled, locked global blocks.
// Blocks of the global heap that the runtime holds, by address, in order:
// a free asks this short list whether the block is huge, not the global
// heap's map of every block (which also holds other modules' blocks and
// costs a walk through scattered nodes on each of the many small frees).
// Made on first use and never destroyed: blocks may be freed at exit.
std::vector<const void *> *g_globalBlocks = nullptr;

std::vector<const void *> &globalBlocks() {
  if (g_globalBlocks == nullptr) g_globalBlocks = new std::vector<const void *>;
  return *g_globalBlocks;
}

void holdBlock(const void *block) {
  auto &held = globalBlocks();
  held.insert(std::lower_bound(held.begin(), held.end(), block), block);
}

void releaseBlock(const void *block) {
  auto &held = globalBlocks();
  auto it = std::lower_bound(held.begin(), held.end(), block);
  if (it != held.end() && *it == block) held.erase(it);
}

bool holdsBlock(const void *block) {
  if (g_globalBlocks == nullptr || g_globalBlocks->empty()) return false;
  return std::binary_search(g_globalBlocks->begin(), g_globalBlocks->end(), block);
}

void *globalAllocate(DWORD size) {
  HGLOBAL h = GlobalAlloc(GHND, size);
  if (h == 0) return nullptr;
  void *p = GlobalLock(h);
  if (p == nullptr) GlobalFree(h);
  else holdBlock(p);
  return p;
}

void *globalReallocate(void *block, DWORD size) {
  HGLOBAL h = GlobalHandle(block);
  if (h == 0) return nullptr;
  GlobalUnlock(h);
  HGLOBAL moved = GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (moved == 0) {
    GlobalLock(h);  // the old block stays locked, so the caller's pointer holds
    return nullptr;
  }
  void *p = GlobalLock(moved);
  if (p != block) {
    releaseBlock(block);
    if (p != nullptr) holdBlock(p);
  }
  return p;
}

void globalFree(void *block) {
  HGLOBAL h = GlobalHandle(block);
  if (h == 0) return;
  GlobalUnlock(h);
  GlobalFree(h);
  releaseBlock(block);
}

// Linked into a program or loaded by name, the runtime is entered the way
// Windows enters a library: through the module registry, which gives it its
// instance handle.
__attribute__((constructor)) void enterLibrary() { w16_AttachLinkedModule("basert16"); }

}  // namespace

const PRHostServices *_PR_HostServices(void) { return g_host; }
HINSTANCE _PR_InstanceHandle(void) { return g_instance; }

void PR_MDInit(const PRHostServices *table) { g_host = table; }

void _PR_DebugOutput(const char *text) {
  if (auto debugOutput = _PR_HostSlot(&PRHostServices::debugOutput)) debugOutput(text);
  else OutputDebugString(text);
}

intn LibMain(HINSTANCE instance, WORD, WORD, char *) {
  g_instance = instance;
  return 1;
}

intn WEP(intn) {
  g_instance = 0;
  return 1;
}

// Blocks of more than 65535 bytes are huge memory: the shell's slots take
// 16-bit sizes, so such blocks always come from the global heap, with a
// table or without one.  rt_free and rt_realloc tell the two kinds apart by
// asking the global heap whether it owns the block.
namespace {

bool isHugeBlock(const void *block) {
  return block != nullptr && _PR_HostSlot(&PRHostServices::release) != nullptr &&
         holdsBlock(block);
}

// Moves a block between the two heaps, keeping min(old, new) bytes.  A
// host block's size is not known: it is first grown to the largest 16-bit
// size, which keeps its contents, so that many bytes can be read.
void *moveBlock(void *block, size_t size, bool fromHuge) {
  auto reallocate = _PR_HostSlot(&PRHostServices::reallocate);
  auto release = _PR_HostSlot(&PRHostServices::release);
  void *moved;
  size_t keep;
  if (fromHuge) {
    moved = rt_malloc(size);
    keep = size;
  } else {
    if (reallocate == nullptr || (block = reallocate(block, kMaxBlock)) == nullptr)
      return nullptr;
    moved = globalAllocate(static_cast<DWORD>(size));
    keep = kMaxBlock;
  }
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, keep);
  if (fromHuge) globalFree(block);
  else release(block);
  return moved;
}

}  // namespace

void *rt_malloc(size_t size) {
  if (size > kMaxBlock) return globalAllocate(static_cast<DWORD>(size));
  if (auto allocate = _PR_HostSlot(&PRHostServices::allocate))
    return allocate(static_cast<uint16>(size));
  return globalAllocate(static_cast<DWORD>(size));
}

void *rt_realloc(void *block, size_t size) {
  auto reallocate = _PR_HostSlot(&PRHostServices::reallocate);
  if (reallocate == nullptr) return globalReallocate(block, static_cast<DWORD>(size));
  if (block == nullptr) return rt_malloc(size);
  bool huge = isHugeBlock(block);
  if (huge && size > kMaxBlock) return globalReallocate(block, static_cast<DWORD>(size));
  if (!huge && size <= kMaxBlock) return reallocate(block, static_cast<uint16>(size));
  return moveBlock(block, size, huge);
}

void *rt_calloc(size_t count, size_t size) {
  if (count > kMaxBlock || size > kMaxBlock) return nullptr;
  // Both factors are 16-bit, so the product fits 32 bits; the global heap
  // refuses what it can't give.
  size_t bytes = count * size;
  if (bytes > kMaxBlock) return globalAllocate(static_cast<DWORD>(bytes));
  if (auto allocateZeroed = _PR_HostSlot(&PRHostServices::allocateZeroed))
    return allocateZeroed(static_cast<uint16>(count), static_cast<uint16>(size));
  return globalAllocate(static_cast<DWORD>(bytes));
}

void rt_free(void *block) {
  if (isHugeBlock(block)) {
    globalFree(block);
    return;
  }
  if (auto release = _PR_HostSlot(&PRHostServices::release)) {
    release(block);
    return;
  }
  globalFree(block);
}

char *rt_strdup(const char *text) { return rt_strndup(text, SIZE_MAX); }

char *rt_strndup(const char *text, size_t max) {
  const size_t length = strnlen(text, max);
  auto *copy = static_cast<char *>(rt_malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char *rt_getenv(const char *name) {
  auto getEnv = _PR_HostSlot(&PRHostServices::getEnv);
  return (getEnv != nullptr && name != nullptr) ? getEnv(name) : nullptr;
}

intn rt_putenv(const char *text) {
  auto putEnv = _PR_HostSlot(&PRHostServices::putEnv);
  return (putEnv != nullptr && text != nullptr) ? putEnv(text) : 0;
}

size_t rt_strftime(char *buffer, size_t size, const char *format, const struct tm *time) {
  auto formatTime = _PR_HostSlot(&PRHostServices::formatTime);
  if (formatTime == nullptr || buffer == nullptr || format == nullptr || time == nullptr)
    return 0;
  // A buffer larger than 16 bits can describe is used up to 65535 bytes.
  auto size16 = static_cast<uint16>(size > kMaxBlock ? kMaxBlock : size);
  return formatTime(buffer, size16, format, time);
}

intn rt_fprintf(FILE *stream, const char *format, ...) {
  if (format == nullptr) return 0;
  char text[1024];
  va_list args;
  va_start(args, format);
  uintn length = PR_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (stream != nullptr) std::fwrite(text, length, 1, stream);
  else _PR_DebugOutput(text);
  return 0;
}

intn rt_printf(const char *, ...) { return 0; }

void rt_perror(const char *) {}

void *_PR_AllocClamped(uint32 *size) {
  if (size == nullptr) return nullptr;
  if (*size > kClampedSize) *size = kClampedSize;
  return rt_malloc(*size);
}

intn _MD_Exit(intn code) {
  if (auto exit = _PR_HostSlot(&PRHostServices::exit)) return exit(code);
  TerminateApp(0, static_cast<WORD>(code));
  return 0;
}

// The scanner behind rt_sscanf.
namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char *skipSpace(const char *p) {
  while (isSpace(*p)) p++;
  return p;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Reads an integer at *in in `base` (0: automatic) taking at most `width`
// digits (0: no limit).  False when no valid digit follows.
bool scanInteger(const char **in, int base, unsigned width, uint32 *value) {
  const char *p = skipSpace(*in);
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  if (base == 0) {
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p += 2;
    } else {
      base = (p[0] == '0') ? 8 : 10;
    }
  }
  if (digitValue(*p) >= base) return false;
  uint32 v = 0;
  for (unsigned taken = 0; digitValue(*p) < base && (width == 0 || taken < width); taken++)
    v = v * static_cast<uint32>(base) + static_cast<uint32>(digitValue(*p++));
  *value = negative ? 0u - v : v;
  *in = p;
  return true;
}

int integerBase(char conversion) {
  switch (conversion) {
    case 'd': return 10;
    case 'i': return 0;
    case 'o': return 8;
    default: return 16;  // x, X
  }
}

intn scan(const char *in, const char *f, va_list args) {
  intn count = 0;
  while (*f != '\0') {
    if (isSpace(*f)) {
      while (isSpace(*f)) f++;
      continue;
    }
    if (*f != '%') {
      in = skipSpace(in);
      if (*in != *f) return count;
      in++;
      f++;
      continue;
    }
    f++;
    bool suppress = (*f == '*');
    if (suppress) f++;
    unsigned width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + static_cast<unsigned>(*f++ - '0');
    bool wide = false;
    for (; *f == 'l' || *f == 'h'; f++) wide = wide || (*f == 'l');
    char conversion = *f;
    switch (conversion) {
      case 'd': case 'i': case 'o': case 'x': case 'X': {
        void *dest = va_arg(args, void *);
        uint32 value;
        if (!scanInteger(&in, integerBase(conversion), width, &value)) return count;
        if (!suppress && wide) *static_cast<uint32 *>(dest) = value;
        if (!suppress && !wide) *static_cast<uint16 *>(dest) = static_cast<uint16>(value);
        break;
      }
      case 'c': {
        char *dest = va_arg(args, char *);
        if (*in == '\0') return count;
        for (unsigned n = (width == 0 ? 1 : width); n > 0 && *in != '\0'; n--, in++)
          if (!suppress) *dest++ = *in;
        break;
      }
      case 's': {
        char *dest = va_arg(args, char *);
        in = skipSpace(in);
        if (*in == '\0') return count;
        for (unsigned n = 0; *in != '\0' && !isSpace(*in) && (width == 0 || n < width); n++, in++)
          if (!suppress) *dest++ = *in;
        if (!suppress) *dest = '\0';
        break;
      }
      case '\0': case 'E': case 'G': case 'e': case 'f': case 'g':
      case 'n': case 'p': case 'u': case '[':
        return count;
      default:
        // Literal text: this character and what follows up to the next '%',
        // matched exactly.  It stores nothing, so it takes no destination.
        if (*in++ != *f++) return count;
        for (; *f != '\0' && *f != '%'; f++, in++)
          if (*in != *f) return count;
        continue;
    }
    count++;
    f++;
  }
  return count;
}

}  // namespace

intn rt_sscanf(const char *text, const char *format, ...) {
  if (text == nullptr || format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  intn count = scan(text, format, args);
  va_end(args);
  return count;
}
