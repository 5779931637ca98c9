// prgcdump.cpp: heap dumps, the roots of a detailed dump, and summaries.
#include "prgcpriv.h"

#include "basert16/prdump.h"
#include "basert16/prhost.h"
#include "printernal.h"

using namespace prgc;

namespace {

constexpr intn kWordIndent = 22;
constexpr uint32 kWordsPerLine = 4;

const char kLegend[] =
    "\nThe kinds are:\n U unscanned block\n W weak link block\n S scanned block\n"
    " F scanned and final block\n C class record\n X context record\n - free list item\n"
    " ? other\n";

// A piece has one of two forms. With its header bit set, it is an object or a headed free piece
// and the header gives its size; without, it is a chunk in the bins and its FreeChunk record does.
// p must be the start of a piece, since anywhere else the words read are not a size.
uint32 pieceSize(const HeapSegment *seg, const char *p) {
  auto *h = reinterpret_cast<const uint32 *>(p);
  return hasHeaderBit(seg, h) ? blockSize(seg, h) : reinterpret_cast<const FreeChunk *>(p)->size;
}

// The header word counts as the first word, since h and the block's size both include it. A
// 24-byte block has 6 words: i = 0 prints four, i = 4 prints the last two.
void dumpWords(FILE *stream, const HeapSegment *seg, const uint32 *h) {
  uint32 words = blockSize(seg, h) / 4;
  for (uint32 i = 0; i < words; i += kWordsPerLine) {
    PR_DumpIndent(stream, kWordIndent);
    for (uint32 j = i; j < i + kWordsPerLine && j < words; ++j)
      rt_fprintf(stream, j == i ? "0x%.8lX" : " 0x%.8lX", static_cast<unsigned long>(h[j]));
    rt_fprintf(stream, "\n");
  }
}

// One block's line; a type without a dump function (and a free piece)
// gets the line feed its dump function would have written.
void dumpBlock(FILE *stream, const HeapSegment *seg, uint32 *h, PRBool detailed) {
  // PR_RegisterType stops below PR_GC_FREE_TYPE, so that row stays zeroed: a headed free piece
  // prints '?' and has no dump function.
  const PRGCType &type = info.types[headerType(*h)].type;
  rt_fprintf(stream, "0x%p: 0x%.6lX %c  ", static_cast<void *>(h),
             static_cast<unsigned long>(blockSize(seg, h)), type.kind != 0 ? type.kind : '?');
  if (type.dump != nullptr) {
    type.dump(stream, bodyOf(h), detailed, 0);
  } else {
    rt_fprintf(stream, "\n");
  }
  if (detailed) dumpWords(stream, seg, h);
}

void dumpPiece(FILE *stream, const HeapSegment *seg, char *p, PRBool detailed) {
  auto *h = reinterpret_cast<uint32 *>(p);
  if (hasHeaderBit(seg, h)) {
    dumpBlock(stream, seg, h, detailed);
  } else {
    rt_fprintf(stream, "0x%p: 0x%.6lX -  FREE\n", static_cast<void *>(p),
               static_cast<unsigned long>(pieceSize(seg, p)));
  }
}

void dumpSegment(FILE *stream, const HeapSegment *seg, PRBool detailed) {
  rt_fprintf(stream, "\n   Address: Length\n0x%p: Beginning of segment\n", static_cast<void *>(seg->start));
  char *p = seg->start;
  while (p < seg->end) {
    uint32 size = pieceSize(seg, p);
    dumpPiece(stream, seg, p, detailed);
    // Without this a zero size would keep p in place and loop forever.
    if (size == 0) break;  // a broken heap: reported as an overrun
    p += size;
  }
  if (p != seg->end)
    rt_fprintf(stream, "SEGMENT OVERRUN (end should be at 0x%p)\n", static_cast<void *>(seg->end));
  rt_fprintf(stream, "0x%p: End of segment\n\n", static_cast<void *>(p));
}

// The dump's stand-ins for the mark operations: the line of the piece a
// value points into, found by walking on from the nearest header below it.
void dumpRootPointer(void *pointer) {
  HeapSegment *seg = findSegment(pointer);
  if (seg == nullptr) return;
  // Chunks in the bins have no header bit, so for a pointer into one this finds an earlier block,
  // or null if no header precedes it. With a 16-byte block at offset 0 and a 100-byte chunk after
  // it, a pointer to offset 40 starts at 0, steps to 16, and stops there because 40 < 116.
  char *p = reinterpret_cast<char *>(findHeader(seg, pointer));
  if (p == nullptr) p = seg->start;
  const char *target = static_cast<const char *>(pointer);
  for (;;) {
    uint32 size = pieceSize(seg, p);
    if (size == 0) return;
    if (target < p + size) break;
    p += size;
  }
  dumpPiece(info.dumpStream, seg, p, PR_FALSE);
}

void dumpRootBlock(void **base, int32 count) {
  for (int32 i = 0; i < count; ++i) dumpRootPointer(base[i]);
}

void dumpRoots(FILE *stream) {
  // Root finders report through these four pointers in info, so swapping them makes the same
  // finders print instead of mark. All four are needed: the thread scan uses the root pair, the
  // queue scans use markPointer.
  PRGCMarkBlockProc markBlock = info.markBlock, rootBlock = info.rootBlock;
  PRGCMarkPointerProc markPointer = info.markPointer, rootPointer = info.rootPointer;
  info.markBlock = info.rootBlock = dumpRootBlock;
  info.markPointer = info.rootPointer = dumpRootPointer;
  // dumpRootPointer writes here, and scanThread prints its thread headings only while this is set.
  info.dumpStream = stream;
  for (RootFinderEntry *e = info.rootFinders; e != nullptr; e = e->next) {
    rt_fprintf(stream, "\n===== Roots for %s\n", e->name);
    e->finder(e->argument);
  }
  // A collection run with the printing procedures still in place would mark nothing from the
  // roots, and the sweep would free live objects.
  info.markBlock = markBlock;
  info.rootBlock = rootBlock;
  info.markPointer = markPointer;
  info.rootPointer = rootPointer;
  info.dumpStream = nullptr;
}

// Holds the lock and marks the caller as walking the heap, so that the
// callbacks it makes can neither allocate nor collect under the walk.
class HeapWalk {
 public:
  HeapWalk() : outer_(g.walker) {
    PR_EnterMonitor(info.lock);
    // The monitor alone does not stop a callback, because its own thread may enter again;
    // collect() and the allocators check the walker as well.
    g.walker = PR_CurrentThread();
  }
  ~HeapWalk() {
    g.walker = outer_;
    PR_ExitMonitor(info.lock);
  }
  HeapWalk(const HeapWalk &) = delete;
  HeapWalk &operator=(const HeapWalk &) = delete;

 private:
  PRThread *outer_;
};

}  // namespace

void PR_DumpGCHeap(FILE *stream, PRBool detailed) {
  rt_fprintf(stream, "%s", kLegend);
  if (!g.initialized) {
    rt_fprintf(stream, "End of heap\n");
    return;
  }
  // Held until the function returns, so the root dump sees the same heap as the segment dump.
  HeapWalk walk;
  for (uint32 i = 0; i < g.segmentCount; ++i) dumpSegment(stream, g.segments[i], detailed);
  rt_fprintf(stream, "End of heap\n");
  if (detailed) dumpRoots(stream);
}

// There is one slot: a later call replaces the printer, and null turns summaries off.
void PR_RegisterSummaryPrinter(PRGCSummaryPrinter printer, void *closure) {
  g.printer = printer;
  g.printerClosure = closure;
}

void PR_DumpGCSummary(FILE *stream, PRBool) {
  if (g.printer == nullptr) return;
  if (g.initialized) {
    // The scope ends this walk before the printer is called, so the printer does not run under it.
    HeapWalk walk;
    for (uint32 i = 0; i < g.segmentCount; ++i) {
      const HeapSegment *seg = g.segments[i];
      for (char *p = seg->start; p < seg->end;) {
        // The size passed to summarize covers the header and any rounding: a 10-byte request
        // counts as at least 16.
        uint32 size = pieceSize(seg, p);
        if (size == 0) break;
        auto *h = reinterpret_cast<uint32 *>(p);
        if (hasHeaderBit(seg, h)) {
          const PRGCType &type = info.types[headerType(*h)].type;
          if (type.summarize != nullptr) type.summarize(bodyOf(h), size);
        }
        p += size;
      }
    }
  }
  rt_fprintf(stream, "End of heap\n");
  g.printer(stream, g.printerClosure);
}

void PR_DumpIndent(FILE *stream, intn count) {
  for (intn i = 0; i < count; ++i) rt_fprintf(stream, " ");
}

void PR_DumpApplicationHeaps(void) {
  rt_fprintf(_PR_DiagnosticStream(), "Native heap dumping is currently implemented only for Windows32.\n");
}

namespace {
void dumpHeapTo(FILE *stream, void *detailed) {
  PR_DumpGCHeap(stream, static_cast<PRBool>(reinterpret_cast<intptr_t>(detailed)));
}
void dumpSummaryTo(FILE *stream, void *) { PR_DumpGCSummary(stream, PR_FALSE); }
}  // namespace

void PR_DumpMemory(PRBool detailed) {
  // The flag travels inside the pointer value itself, so there is no storage to keep alive;
  // dumpHeapTo casts it back.
  PR_DumpToFile("memory.out", "Dumping memory", dumpHeapTo,
                reinterpret_cast<void *>(static_cast<intptr_t>(detailed)));
}

void PR_DumpMemorySummary(void) {
  PR_DumpToFile("memory.out", "Memory Summary", dumpSummaryTo, nullptr);
}
