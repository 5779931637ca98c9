// Heap dumps and summaries: the exact texts, addresses masked as
// "S+offset" within the segments they fall in.
#include "basert16/prgc.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <cctype>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "gc_fixture.h"
#include "kernel_fixture.h"
#include "services_fixture.h"
#include "win16/debug.h"

using gct::InCallee;
using gct::Node;
using gct::T;

namespace {

// Runs heap dumps and summaries on small heaps built by hand and compares the output with literal
// text. Capture collects a dump through a memory stream, and Mask turns addresses inside known
// segments into offsets, so the expected strings hold wherever the heap lands. The registered test
// types supply callbacks that write to the dump or append to g_summary, which a summary printer
// later reads back. Since g_summary and a registered printer outlive a single dump, tests clear
// the former between dumps and register the latter after any case that needs none. The last tests
// send the same output to memory.out and to the debug sink.
const char kLegend[] =
    "\nThe kinds are:\n U unscanned block\n W weak link block\n S scanned block\n"
    " F scanned and final block\n C class record\n X context record\n - free list item\n"
    " ? other\n";

// Captures what a dump writes to its stream.
class Capture {
 public:
  // open_memstream writes through both member addresses, so text_ and size_ are declared before
  // stream_. Declared after it, their default initializers would run later and wipe what the call
  // had stored.
  Capture() : stream_(open_memstream(&text_, &size_)) {}
  ~Capture() {
    // Closing comes before free because fclose can still flush into, and move, the buffer that
    // text_ points to.
    if (stream_ != nullptr) fclose(stream_);
    free(text_);
  }
  FILE *stream() { return stream_; }
  std::string Text() {
    // The buffer pointer and length are guaranteed current after a flush or close, so text_ and
    // size_ must not be read before this. The stream stays open and later output is appended.
    fflush(stream_);
    return std::string(text_, size_);
  }

 private:
  char *text_ = nullptr;
  size_t size_ = 0;
  FILE *stream_;
};

// The end is inclusive in Mask, so that the address on an "End of segment" line is masked too: a
// 61440-byte segment yields S+61440.
struct Segment {
  uintptr_t start, end;
  std::string name;
};

// Every hexadecimal number that is an address in one of the segments
// becomes name+offset.
std::string Mask(const std::string &text, const std::vector<Segment> &segments) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t digits = i + 2;
    while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // Without the prefix, or with no digit after it, one character is copied and the scan moves on
    // by one. The digit count taken above is then simply discarded.
    if (text.compare(i, 2, "0x") != 0 || digits == i + 2) {
      out += text[i++];
      continue;
    }
    // Block lengths are parsed here as well, but a value such as 0x00F000 lies below the segment
    // addresses and so keeps its original text, leading zeros included.
    uintptr_t value = std::stoul(text.substr(i + 2, digits - i - 2), nullptr, 16);
    std::string replaced = text.substr(i, digits - i);
    // The loop does not stop at a match, so an address that is both the end of one segment and the
    // start of the next takes the name of the later entry.
    for (const Segment &s : segments)
      if (value >= s.start && value <= s.end) replaced = s.name + "+" + std::to_string(value - s.start);
    out += replaced;
    i = digits;
  }
  return out;
}

uintptr_t address(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// The two suffixes make the detailed and level arguments visible in the expected text; a plain
// "node 1" shows that both were zero.
void dump_node(FILE *stream, void *body, PRBool detailed, intn level) {
  rt_fprintf(stream, "node %lu%s%s\n", static_cast<unsigned long>(static_cast<Node *>(body)->tag),
             detailed ? " (detailed)" : "", level != 0 ? " (nested)" : "");
}

std::vector<std::string> g_summary;

// The size passed in counts the 4-byte header: a body of 8 bytes is recorded as 12.
void summarize_node(void *body, uint32 size) {
  g_summary.push_back("node " + std::to_string(static_cast<Node *>(body)->tag) + " size " +
                      std::to_string(size));
}

intn g_dumped, g_noKind;

// Sets the ids that the tests allocate with, so it must run inside RunGC before g_dumped or
// g_noKind is used. The last field of the first type is the kind letter shown in its dump lines;
// the second type is all zero, and its objects print as "?" with no text.
void register_dump_types() {
  PRGCType dumped{nullptr, nullptr, dump_node, summarize_node, nullptr, nullptr, 'D'};
  g_dumped = PR_RegisterType(&dumped);
  PRGCType noKind{};
  g_noKind = PR_RegisterType(&noKind);
}

TEST(GCDump, AHeapWithoutSegmentsPrintsTheLegendAndItsEnd) {
  gct::RunGC(
      [] {
        Capture out;
        PR_DumpGCHeap(out.stream(), PR_FALSE);
        EXPECT_EQ(out.Text(), std::string(kLegend) + "End of heap\n");
      },
      100000);
}

TEST(GCDump, AFreshSegmentIsOneFreeLine) {
  gct::RunGC([] {
    Capture out;
    PR_DumpGCHeap(out.stream(), PR_FALSE);
    // The one segment spans the whole range from lowAddress to highAddress, 0xF000 or 61440 bytes,
    // and is still a single free block.
    std::vector<Segment> segs{{address(PR_GetGCInfo()->lowAddress), address(PR_GetGCInfo()->highAddress), "S"}};
    EXPECT_EQ(Mask(out.Text(), segs), std::string(kLegend) +
                                          "\n   Address: Length\n"
                                          "S+0: Beginning of segment\n"
                                          "S+0: 0x00F000 -  FREE\n"
                                          "S+61440: End of segment\n\n"
                                          "End of heap\n");
  });
}

// Objects with and without dump functions and kinds, a free chunk and free
// pieces left by a collection, an alignment piece, and an own-block segment.
TEST(GCDump, HeapDumpGolden) {
  gct::RunGC([] {
    register_dump_types();
    void **roots = gct::Roots();
    char *s = PR_GetGCInfo()->lowAddress;
    // The expected layout relies on this alignment: from another start, the alignment piece at
    // S+76 could vanish or move.
    ASSERT_EQ(address(s) % 8, 0u);
    // Each block takes its body plus 4 header bytes, laid end to end: 12 at S+0, 44 at S+12, 8 at
    // S+56, 8 at S+64 and 4 at S+72. The next header moves from S+76 to S+80, which leaves the
    // 4-byte piece. After collection the 44-byte hole is a FREE chunk, while the 8-byte hole
    // prints as "?".
    InCallee([&] {
      Node *a = static_cast<Node *>(PR_AllocMemory(8, g_dumped, 1));
      a->tag = 1;
      roots[0] = a;
      PR_AllocMemory(40, T().leaf, 1);            // garbage: a chunk
      roots[1] = PR_AllocMemory(4, T().leaf, 1);
      PR_AllocMemory(4, T().leaf, 1);             // garbage: a small piece
      roots[2] = PR_AllocMemory(0, g_noKind, 1);
      roots[3] = PR_AllocMemory(8, T().leaf, 3);  // after a 4-byte alignment piece
      // With its header this makes 16384 bytes, and it gets a segment of its own although S still
      // has 61348 bytes free.
      roots[4] = PR_AllocMemory(16380, T().leaf, 1);
    });
    gct::Collect();
    // Stepping back over the header gives the start of the block, which is also the start of its
    // segment.
    char *own = static_cast<char *>(roots[4]) - 4;
    Capture out;
    PR_DumpGCHeap(out.stream(), PR_FALSE);
    std::vector<Segment> segs{{address(s), address(s) + 61440, "S"}, {address(own), address(own) + 16384, "T"}};
    EXPECT_EQ(Mask(out.Text(), segs), std::string(kLegend) +
                                          "\n   Address: Length\n"
                                          "S+0: Beginning of segment\n"
                                          "S+0: 0x00000C D  node 1\n"
                                          "S+12: 0x00002C -  FREE\n"
                                          "S+56: 0x000008 L  \n"
                                          "S+64: 0x000008 ?  \n"
                                          "S+72: 0x000004 ?  \n"
                                          "S+76: 0x000004 ?  \n"
                                          "S+80: 0x00000C L  \n"
                                          "S+92: 0x00EFA4 -  FREE\n"
                                          "S+61440: End of segment\n\n"
                                          "\n   Address: Length\n"
                                          "T+0: Beginning of segment\n"
                                          "T+0: 0x004000 L  \n"
                                          "T+16384: End of segment\n\n"
                                          "End of heap\n");
  });
}

std::string threadLine(PRThread *t) {
  char line[80];
  // The thread address is printed raw, so this line has to be searched for in the unmasked text.
  snprintf(line, sizeof line, "\n\tRoots for cvpr thread 0x%lx: %s\n",
           static_cast<unsigned long>(address(t)), PR_GetThreadName(t));
  return line;
}

TEST(GCDump, DetailedDumpPrintsWordsThenEveryFindersRoots) {
  gct::RunGC([] {
    register_dump_types();
    void **roots = gct::Roots();
    char *s = PR_GetGCInfo()->lowAddress;
    auto *a = static_cast<Node *>(PR_AllocMemory(8, g_dumped, 1));
    a->tag = 1;
    roots[0] = a;
    roots[1] = PR_AllocMemory(4, T().leaf, 1);
    static_cast<uint32 *>(roots[1])[0] = 0xCAFEF00D;
    // An address in the middle of free space is reported by the block containing it, hence the
    // S+20 line among the test roots.
    roots[2] = s + 100;  // free space: its chunk's line
    Capture out;
    PR_DumpGCHeap(out.stream(), PR_TRUE);
    std::string text = out.Text();
    std::vector<Segment> segs{{address(s), address(s) + 61440, "S"}};
    std::string heap = std::string(kLegend) +
                       "\n   Address: Length\n"
                       "S+0: Beginning of segment\n"
                       "S+0: 0x00000C D  node 1 (detailed)\n"
                       "                      0x0400000C 0x00000001 0x00000000\n"
                       "S+12: 0x000008 L  \n"
                       "                      0x02000008 0xCAFEF00D\n"
                       "S+20: 0x00EFEC -  FREE\n"
                       "S+61440: End of segment\n\n"
                       "End of heap\n"
                       "\n===== Roots for test roots\n"
                       "S+0: 0x00000C D  node 1\n"
                       "S+12: 0x000008 L  \n"
                       "S+20: 0x00EFEC -  FREE\n"
                       "\n===== Roots for scan weak free list\n"
                       "\n===== Roots for scan final queue\n"
                       "\n===== Roots for scan threads\n";
    std::string masked = Mask(text, segs);
    // Just the fixed beginning is compared, since the thread roots that follow vary. The length
    // check keeps a short dump from reaching the substr below.
    ASSERT_GE(masked.size(), heap.size());
    EXPECT_EQ(masked.substr(0, heap.size()), heap);
    // Each thread's roots are announced, the running thread first; what
    // their stacks hold is not fixed.
    size_t at = text.find("\n===== Roots for scan threads\n");
    for (PRThread *t : {PR_CurrentThread(), PR_GetGCInfo()->finalizerThread}) {
      // Each search starts where the previous one matched, which is what proves the order of the
      // threads.
      size_t found = text.find(threadLine(t), at);
      EXPECT_NE(found, std::string::npos) << PR_GetThreadName(t);
      if (found != std::string::npos) at = found;
    }
    // The collector's own operations are back in place.
    EXPECT_EQ(PR_GetGCInfo()->dumpStream, nullptr);
    // Both objects are still rooted, so a normal collection after the dump must free nothing.
    gct::Collect();
    EXPECT_TRUE(gct::Freed().empty());
  });
}

TEST(GCDump, AWalkPastTheSegmentEndIsReportedAsAnOverrun) {
  gct::RunGC([] {
    void **roots = gct::Roots();
    char *s = PR_GetGCInfo()->lowAddress;
    roots[0] = PR_AllocMemory(4, T().leaf, 1);
    // The size sits in the header word just before the body. The mask clears those size bits and
    // keeps the rest, so the block still prints as kind L.
    uint32 *header = static_cast<uint32 *>(roots[0]) - 1;
    uint32 saved = *header;
    *header = (saved & ~0x003FFFFCu) | 0x10000;  // claims 65536 bytes
    Capture out;
    PR_DumpGCHeap(out.stream(), PR_FALSE);
    *header = saved;
    // The range is widened to 65536 because the walk ends there, at S+0 plus the claimed size, and
    // that address must be masked as well.
    std::vector<Segment> segs{{address(s), address(s) + 65536, "S"}};
    EXPECT_EQ(Mask(out.Text(), segs), std::string(kLegend) +
                                          "\n   Address: Length\n"
                                          "S+0: Beginning of segment\n"
                                          "S+0: 0x010000 L  \n"
                                          "SEGMENT OVERRUN (end should be at S+61440)\n"
                                          "S+65536: End of segment\n\n"
                                          "End of heap\n");
  });
}

TEST(GCDump, ADumpsCallbacksCannotAllocateOrCollect) {
  // Static, so that the captureless lambda used as a plain function pointer can reach it.
  static std::vector<void *> got;
  gct::RunGC([] {
    PRGCType greedy{};
    greedy.dump = [](FILE *stream, void *, PRBool, intn) {
      got.push_back(PR_AllocMemory(8, T().leaf, 1));
      PR_GC();
      rt_fprintf(stream, "greedy\n");
    };
    intn type = PR_RegisterType(&greedy);
    gct::Roots()[0] = PR_AllocMemory(4, type, 1);
    uint32 heap = PR_GetGCInfo()->heapBytes;
    Capture out;
    PR_DumpGCHeap(out.stream(), PR_FALSE);
    // One null entry proves two things: the callback ran exactly once, and its allocation was
    // refused. The allocation after the dump shows that the refusal ends with it.
    EXPECT_EQ(got, std::vector<void *>{nullptr});
    EXPECT_EQ(PR_GetGCInfo()->heapBytes, heap);
    EXPECT_NE(PR_AllocMemory(8, T().leaf, 1), nullptr);
  });
}

struct SummaryCase {
  bool printer;
  const char *expected;
};

void print_summary(FILE *stream, void *closure) {
  for (const std::string &line : g_summary) rt_fprintf(stream, "%s\n", line.c_str());
  rt_fprintf(stream, "closure %s\n", static_cast<const char *>(closure));
}

TEST(GCSummary, SummaryGoesThroughTheTypesAndThePrinter) {
  // The order matters: a registered printer stays in place, so the case without one must come
  // first. In that case nothing is written and no summarize function is called.
  const SummaryCase cases[] = {
      {false, ""},
      {true, "End of heap\nnode 1 size 12\nnode 2 size 24\nclosure mine\n"},
  };
  gct::RunGC([&] {
    register_dump_types();
    for (int i = 0; i < 2; ++i) {
      // Bodies of 8 and 20 bytes give the expected sizes 12 and 24.
      auto *n = static_cast<Node *>(PR_AllocMemory(i == 0 ? 8 : 20, g_dumped, 1));
      n->tag = static_cast<uint32>(i + 1);
      gct::Roots()[i] = n;
      gct::Roots()[2 + i] = PR_AllocMemory(12, T().leaf, 1);  // no summarize function
    }
    static char closure[] = "mine";
    for (const SummaryCase &c : cases) {
      g_summary.clear();
      if (c.printer) PR_RegisterSummaryPrinter(print_summary, closure);
      Capture out;
      PR_DumpGCSummary(out.stream(), PR_FALSE);
      EXPECT_EQ(out.Text(), c.expected);
      EXPECT_EQ(g_summary.size(), c.printer ? 2u : 0u);
    }
  });
}

// The memory forms append the same texts to memory.out under a dated
// heading and a rule.
class GCMemoryOut : public st::ServicesTest {};

std::string framed(const std::string &file, const char *title, const std::string &body) {
  std::string heading = std::string(title) + " on ";
  // The date in asctime form ends with its own line feed.
  size_t dateEnd = file.find("\n\n");
  EXPECT_EQ(file.compare(0, heading.size(), heading), 0) << file.substr(0, 40);
  if (dateEnd == std::string::npos) return "";
  std::string rest = file.substr(dateEnd + 2);
  std::string trailer = "\n\n" + std::string(80, '=') + "\n\n";
  // The match is exact to the end, so the text passed in must hold a single record.
  EXPECT_EQ(rest, body + trailer);
  return file.substr(0, dateEnd + 2);
}

TEST_F(GCMemoryOut, DumpMemoryAndTheSummaryAppendToMemoryOut) {
  gct::RunGC([&] {
    register_dump_types();
    auto *n = static_cast<Node *>(PR_AllocMemory(8, g_dumped, 1));
    n->tag = 4;
    gct::Roots()[0] = n;
    PR_RegisterSummaryPrinter(print_summary, const_cast<char *>("file"));
    Capture heap, summary;
    PR_DumpGCHeap(heap.stream(), PR_FALSE);
    g_summary.clear();
    PR_DumpGCSummary(summary.stream(), PR_FALSE);
    // The summary written to the file calls the summarize functions again; leftover lines would
    // make it differ from the captured one.
    g_summary.clear();

    PR_DumpMemory(PR_FALSE);
    std::string first = hostBytes("memory.out");
    std::string heading = framed(first, "Dumping memory", heap.Text());
    PR_DumpMemorySummary();
    std::string both = hostBytes("memory.out");
    ASSERT_EQ(both.compare(0, first.size(), first), 0);  // appended
    // Cutting off the first record leaves the appended one alone for framed to check.
    framed(both.substr(first.size()), "Memory Summary", summary.Text());
    EXPECT_NE(summary.Text().find("node 4 size 12"), std::string::npos);
    EXPECT_NE(heading.find(" 2023\n\n"), std::string::npos);  // the clock's date, asctime form
  });
}

std::string g_debug;

TEST(GCDump, ApplicationHeapsAreNotDumpedOnThisSystem) {
  w16_SetDebugSink([](const char *text, void *) { g_debug += text; }, nullptr);
  PR_DumpApplicationHeaps();  // before start-up the diagnostic stream is the debug output
  w16_SetDebugSink(nullptr, nullptr);
  EXPECT_EQ(g_debug, "Native heap dumping is currently implemented only for Windows32.\n");
}

}  // namespace
