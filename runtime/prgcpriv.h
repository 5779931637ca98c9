/*
 * prgcpriv.h: what the collector's modules (the heap, the collection, the
 * dumps) share and do not export.
 *
 * Free space outside a collection lies in chunks of at least 12 bytes kept
 * in 59 bins by size; space too small for a chunk stays in place as a
 * headed free piece of type 255.  A collection turns every chunk into a
 * free piece first, so during it every piece of a segment starts with a
 * header bit; the sweep builds the bins anew.  An allocation the bins
 * would serve from the chunk heading the bin it last carved from takes the
 * fast path (takeFast in prgc.cpp), which gives the same block without
 * the lock.
 *
 * The segment table is sorted by address (a lookup is a binary search) and
 * grows as the heap does; heapBytes never passes heapLimit.  A collection
 * that an allocation needed leaves the heap at least twice its live bytes
 * (within the limit), so collections come at most once per live heap's
 * worth of allocation.  A block too
 * large for the header's size field lies alone in its own-block segment
 * with a size field of 0: it reaches to the segment's end.
 */
#ifndef BASERT16_PRGCPRIV_H
#define BASERT16_PRGCPRIV_H

#include "basert16/prgc.h"

namespace prgc {

constexpr uint32 kDefaultSegmentSize = 61440; /* the maximum segment size unless PR_InitGC sets one */
constexpr uint32 kLimitSegments = 400;        /* the default heap limit: the segment size x 400 */
constexpr uint32 kFirstSegmentSlots = 64;     /* the segment table's first size; it doubles */
constexpr uint32 kOwnBlockSize = 16384;       /* objects this large get a segment of their own */
constexpr uint32 kOwnBlockBudget = 0x3C000;   /* own-block bytes between forced collections, at least */
constexpr uint32 kGrowthShare = 4;            /* growth and budget: at least heapBytes / 4 */
constexpr uint32 kMaxGrowth = 8u << 20;       /* an ordinary segment made for growth, at most */
constexpr uint32 kLiveShare = 2;              /* after a collection the heap grows to live x 2 */
constexpr uint32 kMinChunk = 12;              /* a chunk's three words */
constexpr intn kBinCount = 59;
constexpr intn kLastBin = 58;
static_assert(kLastBin < 64, "one bit of filledBins per bin");
constexpr intn kLastExactBin = 31;          /* bins 0 to 31 hold one size each */

/* Header bits. */
constexpr uint32 kMark = 1;
constexpr uint32 kFinalPending = 2;
constexpr uint32 kSizeMask = 0x003FFFFC;
constexpr uint32 kClientShift = 22;
constexpr uint32 kClientMask = uint32{3} << kClientShift;
constexpr uint32 kTypeShift = 24;

inline uint32 headerSize(uint32 h) { return h & kSizeMask; }
inline uint32 headerType(uint32 h) { return h >> kTypeShift; }
/* A size past the size field is written as 0 (see blockSize). */
inline uint32 makeHeader(uint32 type, uint32 size) {
  return type << kTypeShift | (size <= kSizeMask ? size : 0);
}
inline void *bodyOf(uint32 *header) { return header + 1; }

/* What a released segment's memory waits on until the release work frees
 * it outside the collection; made with the segment. */
struct SegmentRelease {
  SegmentRelease *next; /* the list of segments waiting to be released */
  char *start;
  char *end;
  uint32 *hbits;
  int16 ownBlock;       /* the segment was made for one large object */
};

struct HeapSegment {
  char *start;
  char *end;
  uint32 *hbits;        /* one bit per 4 bytes: set at every header */
  SegmentRelease *release;
};

/* A segment's two records in one allocation: the table and the free
 * chunks point at the segment record, which stays where it is until the
 * release work frees the whole (through its release record, the first). */
struct SegmentRecord {
  SegmentRelease release;
  HeapSegment segment;
};

/* Free space outside collections: no header, no header bit. */
struct FreeChunk {
  FreeChunk *next;      /* in the same bin */
  HeapSegment *segment; /* whose header-bit map the allocation marks */
  uint32 size;
};

/* One allocated per object of a finalizable type: on the finalizable list
 * until found unreachable, then on the finalization queue until the
 * finalizer thread takes it. */
struct FinalizableLink {
  PRCList links;
  uint32 *header;
};

/* One per object of a weak-link type: on the weak-link list while the
 * object lives, then on the weak free list until the release work. */
struct WeakLinkEntry {
  PRCList links;
  uint32 *header;
};

struct GCState {
  bool initialized;
  bool allocationOn;
  HeapSegment **segments;             /* sorted by start address */
  uint32 segmentCount;
  uint32 segmentSlots;                /* the table's allocated entries */
  HeapSegment *remembered;            /* the segment of the last successful lookup */
  FreeChunk *bins[kBinCount];
  intn lowestBin;                     /* no bin below it holds a chunk */
  uint64 filledBins;                  /* bit b clear: bin b is empty (a set bit may be stale) */
  /* The chunk the last allocation from the bins carved, while it heads
   * its bin: the fast path carves the next object from it (null after a
   * collection or once the chunk is used up). */
  FreeChunk *current;
  intn currentBin;
  uint32 ownBlockBytes;               /* given to own-block segments since the last collection */
  bool releasePending;                /* a segment or weak entry waits to be freed */
  uint32 maxSegmentSize;
  SegmentRelease *waitingRelease;
  PRCList finalizable;                /* links of live finalizable objects, allocation order */
  PRCList finalQueue;                 /* links of objects waiting for their finalizer */
  PRCList weakLinks;
  PRCList weakFree;
  /* The thread inside a collection or a heap walk: its allocations get
   * null, so callbacks never nest a collection into a walk. */
  PRThread *walker;
  PRGCSummaryPrinter printer;
  void *printerClosure;
};

extern GCState g;
extern PRGCInfo info;

/* The index of the first segment that starts above `c`. */
inline uint32 segmentAbove(const char *c) {
  uint32 low = 0, high = g.segmentCount;
  while (low < high) {
    uint32 middle = low + (high - low) / 2;
    if (g.segments[middle]->start <= c) low = middle + 1;
    else high = middle;
  }
  return low;
}

/* Address lookup (inline: the markers call it for every word they see):
 * the segment holding `p` (the remembered one first), and the header of
 * the block holding `p` (null when no header bit lies at or below it in
 * its segment). */
inline HeapSegment *findSegment(const void *p) {
  const char *c = static_cast<const char *>(p);
  if (c < info.lowAddress || c >= info.highAddress) return nullptr;
  HeapSegment *r = g.remembered;
  if (r != nullptr && c >= r->start && c < r->end) return r;
  uint32 above = segmentAbove(c);
  if (above == 0) return nullptr;
  HeapSegment *s = g.segments[above - 1];
  if (c >= s->end) return nullptr;
  g.remembered = s;
  return s;
}

inline uint32 *findHeader(const HeapSegment *seg, const void *p) {
  uint32 index = static_cast<uint32>(static_cast<const char *>(p) - seg->start) / 4;
  /* An own-block segment's headers (its object's, after an alignment
   * piece) lie in the map's first word. */
  if (seg->release->ownBlock && index >= 32) index = 31;
  uint32 word = index / 32;
  uint32 bits = seg->hbits[word] & (0xFFFFFFFFu >> (31 - index % 32));
  while (bits == 0) {
    if (word == 0) return nullptr;
    bits = seg->hbits[--word];
  }
  uint32 bit = 31 - static_cast<uint32>(__builtin_clz(bits));
  return reinterpret_cast<uint32 *>(seg->start + (word * 32 + bit) * 4);
}

/* The header-bit map: bit (h - start) / 4. */
inline uint32 bitIndex(const HeapSegment *seg, const uint32 *h) {
  return static_cast<uint32>(reinterpret_cast<const char *>(h) - seg->start) / 4;
}
inline void setHeaderBit(const HeapSegment *seg, const uint32 *h) {
  uint32 i = bitIndex(seg, h);
  seg->hbits[i / 32] |= uint32{1} << (i % 32);
}
inline void clearHeaderBit(const HeapSegment *seg, const uint32 *h) {
  uint32 i = bitIndex(seg, h);
  seg->hbits[i / 32] &= ~(uint32{1} << (i % 32));
}
inline bool hasHeaderBit(const HeapSegment *seg, const uint32 *h) {
  uint32 i = bitIndex(seg, h);
  return (seg->hbits[i / 32] >> (i % 32) & 1) != 0;
}

/* The size of the block (or free piece) whose header is `h`. */
inline uint32 blockSize(const HeapSegment *seg, const uint32 *h) {
  uint32 size = headerSize(*h);
  return size != 0 ? size : static_cast<uint32>(seg->end - reinterpret_cast<const char *>(h));
}

/* The bin of a chunk of `size` bytes; putting a chunk at the front of it. */
intn binOf(uint32 size);
void addChunk(HeapSegment *seg, char *at, uint32 size);

/* Takes the segment at `index` out of the heap; its memory waits for the
 * release work.  The segments after it move down by one. */
void releaseSegment(uint32 index);

/* Frees the entries of the weak free list (takes the lock itself). */
void releaseWeakFreeList();

/* The collector's own mark operations, and one collection (lock held). */
void markPointer(void *pointer);
void markBlock(void **base, int32 count);
void collect();

/* Start-up parts of the collection module. */
void initLists();
void registerBuiltinFindersBeforeHeap();
void registerWeakFreeFinder();
void startFinalizer();

/* Root finder registration without the public checks. */
intn addRootFinder(PRGCRootFinder finder, const char *name, void *argument);

}  // namespace prgc

#endif
