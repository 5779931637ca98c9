// hostservices.cpp: the host's services table for the runtime.
#include "hostsvc/hostservices.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "hostsvc/hostsockets.h"
#include "win16/dosfile.h"

extern char **environ;

namespace {

std::string *g_debugCapture = nullptr;

// The memory slots.  The script engine makes and drops small blocks at a
// high rate (property records, symbols, slot vectors, string characters),
// so blocks of up to kPoolLimit bytes come from free lists of a few sizes,
// refilled from large chunks that stay with the process; larger blocks come
// from the C heap.  Every block starts with a header naming its size class
// (or, for a C heap block, its size), so release and reallocate need no
// size.  Built with the address sanitizer, every block comes from the C heap
// so that the sanitizer sees each one.
#if defined(__SANITIZE_ADDRESS__)
void *allocate(uint16 size) { return std::malloc(size); }
void *reallocate(void *block, uint16 size) { return std::realloc(block, size); }
void *allocateZeroed(uint16 count, uint16 size) { return std::calloc(count, size); }
void release(void *block) { std::free(block); }
#else
constexpr size_t kGrain = 8;             // class sizes step by 8 bytes
constexpr size_t kPoolLimit = 256;       // largest pooled block
constexpr size_t kClasses = kPoolLimit / kGrain;
constexpr size_t kChunk = 64 * 1024;     // refill size
constexpr uint16 kFromHeap = 0xFFFF;     // header class of a C heap block

// Eight bytes before each block: the class (or kFromHeap) and, for a C
// heap block, the size asked for; eight keeps blocks 8-byte aligned.
struct BlockHeader {
  uint16 sizeClass;
  uint16 size;
  uint32 spare;
};
static_assert(sizeof(BlockHeader) == 8);

struct FreeBlock {
  FreeBlock *next;
};

FreeBlock *g_freeLists[kClasses];

BlockHeader *headerOf(void *block) { return static_cast<BlockHeader *>(block) - 1; }

size_t classSize(size_t sizeClass) { return (sizeClass + 1) * kGrain; }

// Carves a new chunk into blocks of one class, linked in address order so
// that blocks taken one after another lie side by side; false when the C
// heap is out.
bool refill(size_t sizeClass) {
  size_t stride = sizeof(BlockHeader) + classSize(sizeClass);
  auto *chunk = static_cast<char *>(std::malloc(kChunk));
  if (chunk == nullptr) return false;
  FreeBlock **tail = &g_freeLists[sizeClass];
  for (size_t at = 0; at + stride <= kChunk; at += stride) {
    auto *header = reinterpret_cast<BlockHeader *>(chunk + at);
    header->sizeClass = static_cast<uint16>(sizeClass);
    auto *block = reinterpret_cast<FreeBlock *>(header + 1);
    *tail = block;
    tail = &block->next;
  }
  *tail = nullptr;  // refilled only when empty
  return true;
}

void *allocate(uint16 size) {
  if (size > kPoolLimit) {
    auto *header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + size));
    if (header == nullptr) return nullptr;
    header->sizeClass = kFromHeap;
    header->size = size;
    return header + 1;
  }
  size_t sizeClass = size == 0 ? 0 : (size - 1) / kGrain;
  if (g_freeLists[sizeClass] == nullptr && !refill(sizeClass)) return nullptr;
  FreeBlock *block = g_freeLists[sizeClass];
  g_freeLists[sizeClass] = block->next;
  return block;
}

void release(void *block) {
  if (block == nullptr) return;
  BlockHeader *header = headerOf(block);
  if (header->sizeClass == kFromHeap) {
    std::free(header);
    return;
  }
  auto *freed = static_cast<FreeBlock *>(block);
  freed->next = g_freeLists[header->sizeClass];
  g_freeLists[header->sizeClass] = freed;
}

// As the C library's realloc: a null block is a new one, size 0 frees the
// block and answers null, failure leaves the block as it was.
void *reallocate(void *block, uint16 size) {
  if (block == nullptr) return allocate(size);
  if (size == 0) {
    release(block);
    return nullptr;
  }
  BlockHeader *header = headerOf(block);
  size_t capacity = header->sizeClass == kFromHeap ? header->size : classSize(header->sizeClass);
  if (header->sizeClass != kFromHeap && size <= capacity) return block;
  void *moved = allocate(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, capacity < size ? capacity : size);
  release(block);
  return moved;
}

void *allocateZeroed(uint16 count, uint16 size) {
  size_t bytes = static_cast<size_t>(count) * size;
  if (bytes > 0xFFFF) {  // a reallocation copies at most the 16-bit sizes it can ask for
    auto *header = static_cast<BlockHeader *>(std::calloc(1, sizeof(BlockHeader) + bytes));
    if (header == nullptr) return nullptr;
    header->sizeClass = kFromHeap;
    header->size = 0xFFFF;
    return header + 1;
  }
  void *block = allocate(static_cast<uint16>(bytes));
  if (block != nullptr) std::memset(block, 0, bytes);
  return block;
}
#endif

// The host's environment: its own copy of every variable.
std::map<std::string, std::string> &environment() {
  static auto *env = [] {
    auto *e = new std::map<std::string, std::string>;
    for (char **p = environ; *p != nullptr; p++) {
      const char *eq = std::strchr(*p, '=');
      if (eq != nullptr && eq != *p) (*e)[std::string(*p, static_cast<size_t>(eq - *p))] = eq + 1;
    }
    return e;
  }();
  return *env;
}

char *getEnv(const char *name) {
  auto &env = environment();
  auto it = env.find(name);
  return it != env.end() ? it->second.data() : nullptr;
}

intn putEnv(const char *text) {
  const char *eq = std::strchr(text, '=');
  if (eq == nullptr || eq == text) return -1;
  std::string name(text, static_cast<size_t>(eq - text));
  if (eq[1] == '\0') environment().erase(name);
  else environment()[name] = eq + 1;
  return 0;
}

// Standard output is flushed first, so that the two streams keep their
// order when they go to one place.
void debugOutput(const char *text) {
  if (g_debugCapture != nullptr) {
    g_debugCapture->append(text);
    return;
  }
  std::fflush(stdout);
  std::fputs(text, stderr);
}

intn exitProcess(intn code) {
  std::fflush(nullptr);
  std::exit(code);
}

uint16 formatTime(char *buffer, uint16 size, const char *format, const struct tm *time) {
  return static_cast<uint16>(std::strftime(buffer, size, format, time));
}

PRHostServices makeTable() {
  PRHostServices t = {};
  t.allocate = allocate;
  t.reallocate = reallocate;
  t.allocateZeroed = allocateZeroed;
  t.release = release;
  t.getEnv = getEnv;
  t.putEnv = putEnv;
  t.debugOutput = debugOutput;
  t.exit = exitProcess;
  t.formatTime = formatTime;
  HostFillSocketSlots(&t);
  return t;
}

}  // namespace

const PRHostServices *HostServices(void) {
  static const PRHostServices table = makeTable();
  return &table;
}

void HostStart(void) {
  w16dos_SetRoot(".");
  PR_MDInit(HostServices());
}

void HostCaptureDebugOutput(std::string *capture) { g_debugCapture = capture; }
