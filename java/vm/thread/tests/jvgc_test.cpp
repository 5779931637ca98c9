/*
 * Checks which objects a collection keeps, finalizes or unloads, and what the heap dump and heap
 * summary print. The Collector tests run once with collection stress off and once with it on.
 * Their probes are objects with a serial number, made on a worker thread so that the main stack
 * holds no stray reference, and handed over through static variables. A test moves a probe to the
 * root it examines, clears the static copy, collects, and reads from Finalized() which serials
 * died; it then cuts the root and collects again to see them go. The dump and summary tests call
 * the callbacks of the registered collector types and compare the text, partly on hand-built
 * handles and classes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "thread/jvgc.h"
#include "link/jvlink.h"
#include "jvopcode.h"
#include "beanvm16/jvstring.h"
#include "thread_fixture.h"

using namespace tt;

namespace {

// Shared with the worker threads (each thread has its own stack copy).
HObject *g_held[8];
// Raised by the end-of-collection hook while a Collector test runs. Tests compare differences,
// because loading a class may collect too.
int g_collections = 0;

void countCollection(void *) { ++g_collections; }

// Collection stress on or off for the tests that run under both.
class Collector : public ::testing::TestWithParam<uint16> {
 protected:
  // Drops serials and references left by an earlier test, so that exact comparisons with
  // Finalized() start from nothing. The counter is zeroed last, after the stress level and the
  // hook are in place.
  void SetUp() override {
    ClearFinalized();
    std::fill(std::begin(g_held), std::end(g_held), nullptr);
    // The setter returns the level it replaces. TearDown puts it back, so a level the process
    // started with still holds for the tests outside this fixture.
    previous_ = SetCollectionStress(GetParam());
    PR_SetEndGCHook(countCollection, nullptr);
    g_collections = 0;
  }
  void TearDown() override {
    SetCollectionStress(previous_);
    PR_SetEndGCHook(nullptr, nullptr);
  }
  uint16 previous_ = 0;
};

// Works on its own copy, so the caller's list stays as it was. Used where the order in which
// objects are finalized doesn't matter.
std::vector<int32> sorted(std::vector<int32> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A subset test that ignores order and repeats: {305, 305} is satisfied by a single 305, and an
// empty second list gives true. It lets a test tolerate extra serials that it can't rule out.
bool includes(const std::vector<int32> &all, const std::vector<int32> &some) {
  for (int32 serial : some)
    if (std::find(all.begin(), all.end(), serial) == all.end()) return false;
  return true;
}

// The VM's registered type of the kind letter.
const PRGCType &typeOfKind(char kind) {
  // Only rows flagged busy hold a registered type, so the kind of any other row is not looked at.
  // The result refers into the collector's own table, and the fallback is static so that a
  // reference to it outlives the call.
  const PRGCTypeRow *rows = PR_GetGCInfo()->types;
  for (int i = 0; i < PR_GC_TYPE_COUNT; ++i)
    if ((rows[i].flags & PR_GC_TYPE_BUSY) && rows[i].type.kind == kind) return rows[i].type;
  static const PRGCType none{};
  ADD_FAILURE() << "no type " << kind;
  return none;
}

// What the dump callback of a VM type prints for the block.
std::string dumped(void *h, bool detailed, char kind = 'S') {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  typeOfKind(kind).dump(stream, h, detailed ? PR_TRUE : PR_FALSE, 0);
  // Closing the stream brings text and size up to date, so the string may be built only after
  // this. The buffer itself survives the close and has to be released with free.
  std::fclose(stream);
  std::string s(text, size);
  std::free(text);
  return s;
}

std::string hex(const void *p) {
  char text[16];
  // Lower-case digits without padding, as in the dump text the tests compare with; a null pointer
  // gives "0x0". Callers that need the bare digits cut off the first two characters.
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

// Copies two bytes per UTF-16 unit and no terminator, so four units fill eight bytes. The array
// must be at least as long as the text, since nothing here checks it.
void setChars(HArray *a, const std::u16string &text) { std::memcpy(a->body, text.data(), 2 * text.size()); }

// Takes again, and scribbles over, whatever a collection freed: char
// arrays of the length and instances of the class.
void overwriteFreedSpace(int32 chars, const char *className) {
  // Nothing keeps the new objects, so later rounds may reuse the space of earlier ones. A failed
  // ASSERT leaves only this helper, not the test that called it.
  for (int i = 0; i < 4000; ++i) {
    HArray *filler = ArrayAlloc(T_CHAR, chars);
    ASSERT_NE(filler, nullptr);
    // Lengths count 16-bit characters, hence the factor two: a length of 16 overwrites 32 bytes.
    std::memset(filler->body, 'x', 2u * static_cast<uint32>(chars));
    HObject *object = New(className);
    ASSERT_NE(object, nullptr);
    // Overwrites the first four bytes of the instance, enough to spoil a reference that was stored
    // there.
    std::memset(object->body, 0x55, 4);
  }
}

}  // namespace

// The parameter is the stress level itself: 0 gives the test name suffix Normal, 1 gives
// EveryAllocation.
INSTANTIATE_TEST_SUITE_P(Stress, Collector, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param != 0 ? "EveryAllocation" : "Normal"; });

TEST_P(Collector, StressCollectsAtEveryAllocation) {
  ClassHandle *leaf = SystemClass("tg/Leaf");
  ASSERT_NE(leaf, nullptr);
  // Taken after the class lookup, because loading a class may allocate and so collect under
  // stress. From here on there are exactly two allocations, hence 2 under stress and 0 without.
  const int before = g_collections;
  HObject *a = ObjectAlloc(leaf);
  HArray *b = ArrayAlloc(T_INT, 10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g_collections - before, GetParam() != 0 ? 2 : 0);
}

TEST_P(Collector, AFinalizerRunsOnceOnTheFinalizerThreadAndLeavesNothingPending) {
  // Negative serials throw from the finalizer.
  static const int32 kSerials[2][2] = {{7, 8}, {-8, -7}};
  for (const auto &serials : kSerials) {
    SCOPED_TRACE(serials[0]);
    ClearFinalized();
    // The worker reads the serials through a static pointer into a static table. A reference to a
    // local of this function would lead it into stack memory that holds its own thread's copy.
    static const int32 *s_serials;
    s_serials = serials;
    Worker([] {
      for (int i = 0; i < 2; ++i) ASSERT_NE(Probe(s_serials[i]), nullptr);
    });
    CollectAndFinalize();
    // Both sides are sorted because the order of the two finalizers is left open; for the second
    // pair the expected list becomes {-8, -7}.
    EXPECT_EQ(sorted(Finalized()), sorted({serials[0], serials[1]}));
    // Goes from the runtime thread to its Java Thread object and on to that object's environment,
    // where an exception thrown by a finalizer would show. The pair with negative serials is what
    // makes this check count.
    ExecEnv *ee = ThreadFields(sysThreadGetJavaThread(PR_GetGCInfo()->finalizerThread))->eetop;
    EXPECT_EQ(ee->exceptionKind, 0) << "a finalizer's exception is discarded";
    EXPECT_EQ(ee->exception, nullptr);
    EXPECT_EQ(ee->currentFrame, nullptr) << "the finalizer's calls left no frame behind";
    // Finalized() keeps adding up until it is cleared, so a second finalization in either of these
    // collections would raise the size above 2.
    CollectAndFinalize();
    CollectAndFinalize();
    EXPECT_EQ(Finalized().size(), 2u) << "each object is finalized once";
  }
}

TEST_P(Collector, FramesOperandStacksAndTheEnvironmentKeepObjects) {
  // Probes reachable only from a hand-built Java stack of the primordial
  // environment: locals below a frame, its operand stack, the annotation
  // word, a call-in frame's words up to its stackTop, the pending
  // exception.
  ExecEnv *ee = Env();
  ClassHandle *holder = SystemClass("tg/Holder");
  ASSERT_NE(holder, nullptr);
  MethodBlock *init = &unhand_class(holder)->methods[0];
  // One operand word is all the frame built below stores, and the call-in frame is placed relative
  // to maxstack, so the layout relies on this value.
  ASSERT_EQ(init->maxstack, 1);
  JavaFrame *saved = ee->currentFrame;
  // The start of the environment's first stack segment. The pushed frame takes its locals from
  // here, and the test wipes this area when it is done.
  uint32 *args = ee->firstSegment->data;
  // In a frame of its own, so that what it leaves on the native stack is
  // dead (and scrubbed) once it returned.
  auto holdAll = [&]() __attribute__((noinline)) {
    Worker([] {
      HObject *volatile made[5];  // this stack keeps them while more are made
      for (int i = 0; i < 5; ++i) {
        made[i] = Probe(100 + i);
        g_held[i] = made[i];
      }
    });
    // Stack slots are 32-bit words, so a reference is stored as a plain integer. This compiles
    // only where pointers are no wider than that.
    args[0] = reinterpret_cast<uint32>(g_held[0]);
    JavaFrame *frame = PushJavaFrame(ee, init, args, ee->firstSegment);
    ASSERT_NE(frame, nullptr);
    frame->operands[0] = reinterpret_cast<uint32>(g_held[1]);
    frame->stackTop = frame->operands + 1;  // a live operand word
    frame->annotation = reinterpret_cast<uint32>(g_held[2]);
    // A call-in frame above it: no method, its words up to stackTop.
    auto *callIn = reinterpret_cast<JavaFrame *>(frame->operands + init->maxstack + 3);
    // Zeroing leaves the method null, which marks a call-in frame. The prev link set next leads
    // the stack walk on to the bytecode frame beneath it.
    std::memset(callIn, 0, sizeof *callIn);
    callIn->prev = frame;
    callIn->locals = callIn->operands;
    callIn->operands[0] = reinterpret_cast<uint32>(g_held[3]);
    // One past the stored word, so that operands[0] counts as live. With stackTop equal to
    // operands the frame would hold nothing.
    callIn->stackTop = callIn->operands + 1;
    ee->currentFrame = callIn;
    ee->exception = g_held[4];
    // Drops the test's own copies, leaving the five places under test: a local, an operand, the
    // annotation, a call-in word and the pending exception.
    std::fill(std::begin(g_held), std::end(g_held), nullptr);
    CollectAndFinalize();
    EXPECT_EQ(Finalized(), std::vector<int32>{}) << "every probe is reachable";
  };
  holdAll();
  // Gone from the stack, they die.
  ee->exception = nullptr;
  // Unlinks both hand-built frames at once, since saved is the frame that was current before them.
  ee->currentFrame = saved;
  // Clears the first 32 words (128 bytes) of the segment, among them the local that held probe
  // 100, so that no old reference is left there.
  std::memset(args, 0, 4 * 32);
  CollectAndFinalize();
  EXPECT_EQ(sorted(Finalized()), (std::vector<int32>{100, 101, 102, 103, 104}));
}

// An operand word above a frame's stackTop is dead (what an earlier
// instruction left there) unless the frame is calling something other than
// a bytecode method, which reads its arguments above the stackTop: the
// frame is the current one or lies below a call-in frame, and its lastPc
// is an invoke.
TEST_P(Collector, OperandWordsAboveTheStackTopCountOnlyForACallOut) {
  ExecEnv *ee = Env();
  ClassHandle *holder = SystemClass("tg/Holder");
  ASSERT_NE(holder, nullptr);
  MethodBlock *init = &unhand_class(holder)->methods[0];
  JavaFrame *saved = ee->currentFrame;
  uint32 *args = ee->firstSegment->data;
  // Both byte sequences are static because the frame's lastPc points into them during the
  // collection. The first byte is the opcode; the two after the invoke are its operand bytes.
  static uint8 invoke[] = {opc_invokestatic_quick, 0, 1};
  static uint8 add[] = {opc_iadd};
  const struct {
    const char *what;
    uint8 *lastPc;
    int newer;  // 0 none (the frame is current), 1 a bytecode frame, 2 a call-in frame
    bool kept;
  } cases[] = {
      {"current, between instructions", add, 0, false},
      {"current, calling out", invoke, 0, true},
      {"below a bytecode callee", invoke, 1, false},
      {"below a call-in frame, calling out", invoke, 2, true},
      {"below a call-in frame, between instructions", add, 2, false},
  };
  // Each case gets a serial of its own, 200 to 204, so that a probe that dies late can't be taken
  // for that of a later case.
  int32 serial = 200;
  for (const auto &c : cases) {
    ClearFinalized();
    // The serial is captured by value, so the worker doesn't have to read this thread's stack.
    Worker([serial] { g_held[0] = Probe(serial); });
    JavaFrame *frame = PushJavaFrame(ee, init, args, ee->firstSegment);
    ASSERT_NE(frame, nullptr);
    // stackTop is left as PushJavaFrame set it, unlike in the test before, so this word lies above
    // it and is dead unless the frame is calling out.
    frame->operands[0] = reinterpret_cast<uint32>(g_held[0]);
    g_held[0] = nullptr;
    frame->lastPc = c.lastPc;
    auto *newer = reinterpret_cast<JavaFrame *>(frame->operands + init->maxstack + 3);
    std::memset(newer, 0, sizeof *newer);
    newer->prev = frame;
    // The method decides the kind of the newer frame: non-null makes it a bytecode callee, null a
    // call-in frame.
    newer->method = c.newer == 1 ? init : nullptr;
    newer->locals = newer->operands;
    newer->stackTop = newer->operands;
    // For case 0 the newer frame is laid out but never linked, so the frame with the probe stays
    // the current one.
    if (c.newer != 0) ee->currentFrame = newer;
    CollectAndFinalize();
    // Probes of earlier tests that a stale word kept may be finalized now
    // too: only this case's serial counts.
    const std::vector<int32> first = Finalized();
    // The two flags must differ: a kept probe is missing from the finalized list and a dropped one
    // is in it. For "current, calling out", includes gives false and kept is true.
    EXPECT_NE(includes(first, {serial}), c.kept) << c.what;
    ee->currentFrame = saved;
    std::memset(args, 0, 4 * 32);
    CollectAndFinalize();
    const std::vector<int32> all = Finalized();
    // The list covers both collections of this case, so the count is 1 whether the probe died in
    // the first or the second; 2 would mean that it was finalized twice.
    EXPECT_EQ(std::count(all.begin(), all.end(), serial), 1) << c.what << ": finalized once";
    ++serial;
  }
}

namespace {
HObject *g_local = nullptr;
HObject *g_global = nullptr;
// Called with an environment, and answers only for the main one, so the reference is reported for
// that environment and no other.
void markLocals(ExecEnv *ee, PRGCMarkPointerProc markOne) {
  if (ee == Env() && g_local != nullptr) markOne(g_local);
}
void markGlobals(PRGCMarkPointerProc markOne, PRGCMarkBlockProc) {
  if (g_global != nullptr) markOne(g_global);
}
}  // namespace

TEST_P(Collector, RegisteredReferenceTablesAreRoots) {
  ReferenceTableMarkers markers{markLocals, nullptr, markGlobals};
  SetReferenceTableMarkers(&markers);
  Worker([] {
    g_local = Probe(201);
    g_global = Probe(202);
  });
  CollectAndFinalize();
  EXPECT_EQ(Finalized(), std::vector<int32>{});
  // Taken back before the local markers struct goes out of scope. Together with the cleared
  // pointers this leaves the two probes without a root.
  SetReferenceTableMarkers(nullptr);
  g_local = g_global = nullptr;
  CollectAndFinalize();
  EXPECT_EQ(sorted(Finalized()), (std::vector<int32>{201, 202}));
}

TEST_P(Collector, FieldsArraysStaticsAndBoundThreadsKeepObjects) {
  ClassHandle *statics = SystemClass("tg/Statics");
  ASSERT_NE(statics, nullptr);
  // Yields the address of the static's slot, so the test can store into the field and clear it
  // directly.
  auto *kept = static_cast<HObject **>(FindStaticFieldAddress(statics, "kept"));
  ASSERT_NE(kept, nullptr);
  static JavaThread bound;
  // The thread is created but not resumed, so it stays bound to its Thread object through the
  // first collections. That object keeps probe 307 in its target field.
  bound = MakeJavaThread("bound", false, [](void *) {});
  // Builds the graph under test. The holder has 301 in ref, 302 in own and a small array in next;
  // the small array has 305 and the large array, which has 303 and 304. Probe 306 will hang on the
  // static field and 307 on the bound thread.
  Worker([] {
    HObject *holder = New("tg/Extended");  // a subclass: the superclass's fields count too
    *static_cast<HObject **>(FieldOf(holder, "ref")) = Probe(301);
    *static_cast<HObject **>(FieldOf(holder, "own")) = Probe(302);
    // Elements of an array this long don't lie in one block, so they are reached through
    // ArrayElementAddress and not by indexing the body. Indexes 3 and 8999 make the scan cover the
    // start and the very end.
    HArray *refs = ArrayAlloc(T_CLASS, 9000);  // pieced
    *static_cast<HObject **>(ArrayElementAddress(refs, 8999)) = Probe(303);
    *static_cast<HObject **>(ArrayElementAddress(refs, 3)) = Probe(304);
    HArray *small = ArrayAlloc(T_CLASS, 3);
    *static_cast<HObject **>(ArrayElementAddress(small, 2)) = Probe(305);
    *static_cast<HObject **>(FieldOf(holder, "next")) = reinterpret_cast<HObject *>(small);
    *static_cast<HObject **>(ArrayElementAddress(small, 0)) = reinterpret_cast<HObject *>(refs);
    HObject *loose = Probe(306);
    ThreadFields(bound.object)->target = Probe(307);
    g_held[0] = holder;
    g_held[1] = loose;
  });
  *kept = g_held[1];
  // The holder only on this stack.
  HObject *holder = g_held[0];
  g_held[0] = g_held[1] = nullptr;
  CollectAndFinalize();
  EXPECT_EQ(Finalized(), std::vector<int32>{});
  // Uses the holder after the collection, so the compiler has to keep the pointer until then; it
  // is the only reference to the first part of the graph.
  EXPECT_NE(FieldOf(holder, "ref"), nullptr);
  *static_cast<HObject **>(FieldOf(holder, "next")) = nullptr;
  *kept = nullptr;
  // Cutting next releases the small array with 305, and clearing the static releases 306. The
  // holder still keeps 301 and 302.
  CollectAndFinalize();
  // Unreachable now (a stale word the stack scan meets may still keep the
  // pieced array a while).
  EXPECT_TRUE(includes(Finalized(), {305, 306})) << testing::PrintToString(Finalized());
  *static_cast<HObject **>(FieldOf(holder, "ref")) = nullptr;
  *static_cast<HObject **>(FieldOf(holder, "own")) = nullptr;
  sysThreadResume(bound.thread);  // unbound once it exited
  Settle();
  // Lets 307 go even if a stale word still keeps the Thread object itself.
  ThreadFields(bound.object)->target = nullptr;
  CollectAndFinalize();
  EXPECT_TRUE(includes(Finalized(), {301, 302, 305, 306, 307})) << testing::PrintToString(Finalized());
}

TEST_P(Collector, TheStaticExceptionsKeepWhatTheyHold) {
  // The detail message serves as an ordinary reference slot here, so a probe may stand in it. It
  // is set to null again below because the exception object is shared by the whole process.
  auto *fields = static_cast<Classjava_lang_Throwable *>(GetStaticException(STATIC_OUT_OF_MEMORY)->body);
  Worker([] { g_held[0] = Probe(401); });
  fields->detailMessage = g_held[0];
  g_held[0] = nullptr;
  CollectAndFinalize();
  EXPECT_EQ(Finalized(), std::vector<int32>{});
  fields->detailMessage = nullptr;
  CollectAndFinalize();
  EXPECT_EQ(Finalized(), std::vector<int32>{401});
}

TEST_P(Collector, ABoundThreadObjectLivesAsLongAsItsBinding) {
  // The finalizer's Thread object is held by nothing but its binding.
  PRThread *finalizer = PR_GetGCInfo()->finalizerThread;
  CollectAndFinalize();
  // "Finalizer thread" has 16 characters, so char arrays of that length are the likeliest to land
  // in the space of the name if the collection had freed it.
  overwriteFreedSpace(16, "tg/Leaf");
  HObject *thread = sysThreadGetJavaThread(finalizer);
  ASSERT_NE(thread, nullptr);
  // An object's methods word points to its method table, which names the class. If the object had
  // been freed and overwritten, this or the name check would fail.
  EXPECT_EQ(reinterpret_cast<MethodTable *>(thread->methods)->classdescriptor, SystemClass("java/lang/Thread"));
  EXPECT_EQ(Text(ThreadFields(thread)->name), "Finalizer thread");
}

TEST_P(Collector, InternedStringsLiveOnThroughTheInternTable) {
  Worker([] { g_held[0] = java_lang_String_intern(makeJavaStringUTF("interned through a collection")); });
  CollectAndFinalize();
  // 29 is the length of the interned text, so the fillers match its character array, and the
  // instances match the String itself.
  overwriteFreedSpace(29, "java/lang/String");
  EXPECT_EQ(StringText(g_held[0]), "interned through a collection");
  // A fresh string with equal text must give the very same object back, which shows that the table
  // entry survived as well as the characters.
  EXPECT_EQ(java_lang_String_intern(makeJavaStringUTF("interned through a collection")), g_held[0]);
}

namespace {
int g_poolsFreed = 0;
// Installed as the compiler's class-memory hook to count calls; it leaves the pool alone.
void countPool(ClassPool *) { ++g_poolsFreed; }
}  // namespace

TEST_P(Collector, AClassNothingReachesIsUnloadedAndItsMemoryFreed) {
  g_poolsFreed = 0;
  compilerHooks.classMemory = countPool;
  ClassHandle *extended = SystemClass("tg/Extended");
  ASSERT_NE(extended, nullptr);
  // Reached only through its instances (two of them, on this stack).
  HObject *volatile instances[2] = {};
  // Each instance goes into the volatile array as soon as it is made, so under stress the second
  // allocation can't collect the first.
  for (HObject *volatile &instance : instances) instance = ObjectAlloc(extended);
  ASSERT_NE(instances[1], nullptr);
  // Without this the class handle on this stack would itself keep the class, and the test would
  // prove nothing about the instances.
  extended = nullptr;
  ASSERT_NE(SystemClass("tg/Statics"), nullptr);
  static int32 s_classes = 0;
  Worker([] {
    // Loaded on a worker so that no handle to the class is left on the main stack. The class count
    // is taken while the class is still loaded.
    ASSERT_NE(FindClassFromClass(EE(), "tg/Leaf", PR_TRUE, nullptr), nullptr);
    s_classes = nbinclasses;
  });
  CollectAndFinalize();
  EXPECT_EQ(FindLoadedClass("tg/Leaf", nullptr), nullptr) << "left the loaded-class table";
  // At least one class fewer than with tg/Leaf loaded; other classes may have gone in the same
  // collection.
  EXPECT_LE(nbinclasses, s_classes - 1);
  EXPECT_GE(g_poolsFreed, 1) << "its class memory was freed after the collection";
  ClassHandle *kept = FindLoadedClass("tg/Extended", nullptr);
  ASSERT_NE(kept, nullptr) << "a class with live instances stays";
  EXPECT_EQ(unhand_class(kept)->scan_count, 2u) << "each instance counted once";
  ASSERT_NE(FindLoadedClass("tg/Holder", nullptr), nullptr) << "and so does its superclass";
  EXPECT_NE(FindLoadedClass("tg/Statics", nullptr), nullptr) << "a loader-less class with statics stays";
  CollectAndFinalize();
  // If the counters were carried over, two instances seen in two collections would give 4.
  EXPECT_EQ(unhand_class(kept)->scan_count, 2u) << "the counters start at 0 in each collection";
  // Loaded again, it is a new class.
  ClassHandle *again = SystemClass("tg/Leaf");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(ObjectAlloc(again), nullptr);
  compilerHooks.classMemory = nullptr;
}

TEST(ObjectClassName, NamesObjectsAndArrays) {
  HObject *holder = New("tg/Holder");
  HArray *refs = ArrayAlloc(T_CLASS, 2);
  HArray *unslotted = ArrayAlloc(T_CLASS, 4);
  *ArrayElementClassSlot(refs) = SystemClass("tg/Holder");
  const struct {
    HObject *object;
    const char *name;
  } cases[] = {
      {nullptr, "null"},
      {holder, "tg/Holder"},
      {refs, "tg/Holder[2]"},
      {unslotted, "???[4]"},
      {ArrayAlloc(T_BOOLEAN, 1), "boolean[1]"},
      {ArrayAlloc(T_CHAR, 0), "char[0]"},
      {ArrayAlloc(T_FLOAT, 2), "float[2]"},
      {ArrayAlloc(T_DOUBLE, 3), "double[3]"},
      {ArrayAlloc(T_BYTE, 40000), "byte[40000]"},
      {ArrayAlloc(T_SHORT, 5), "short[5]"},
      {ArrayAlloc(T_INT, 100000), "int[100000]"},
      {ArrayAlloc(T_LONG, 7), "long[7]"},
  };
  for (const auto &c : cases) EXPECT_STREQ(ObjectClassName(c.object), c.name);
  // The word is (3 << 5) | 1 = 97: kind 1 in the low five bits and 3 in the bits above. Kind 1 has
  // no array name, so the text gives the number.
  JHandle odd{nullptr, (3u << 5) | 1};
  EXPECT_STREQ(ObjectClassName(&odd), "UNKNOWN KIND 1");
}

TEST(ObjectClassName, ALongClassNameStaysInsideTheBuffer) {
  // A class whose name is longer than the buffer: the text is cut, never
  // written past it.
  static ClassBlock fake;
  static JHandle fakeClass{&fake, 0};
  // The word that points to the method table also carries array kind bits in its low five bits.
  // Aligning to 32 keeps those bits zero, so the handle reads as a plain object.
  static struct alignas(32) {
    ClassHandle *classdescriptor;
  } table{&fakeClass};
  static std::string name(1000, 'x');
  fake.name = name.data();
  JHandle object{nullptr, static_cast<uint32>(reinterpret_cast<uintptr_t>(&table))};
  const char *text = ObjectClassName(&object);
  // One byte of the buffer goes to the terminator, so 1000 characters are cut to the buffer size
  // minus one.
  EXPECT_EQ(std::strlen(text), OBJECT_NAME_BUFFER - 1u);
  EXPECT_EQ(std::string(text), name.substr(0, OBJECT_NAME_BUFFER - 1));
  HArray *refs = ArrayAlloc(T_CLASS, 12);
  *ArrayElementClassSlot(refs) = &fakeClass;
  EXPECT_LT(std::strlen(ObjectClassName(refs)), static_cast<size_t>(OBJECT_NAME_BUFFER));
}

TEST(HeapDump, ObjectsArraysAndClassesPrintTheirContents) {
  HArray *chars = ArrayAlloc(T_CHAR, 4);
  setChars(chars, u"a'b\u263A");
  EXPECT_EQ(dumped(chars, false),
            "Array <char[4]>  handle=" + hex(chars) + ", data=" + hex(chars->body) + "  'a\\'b\\u263A'\n");
  HArray *odd = ArrayAlloc(T_CHAR, 4);
  // The explicit length 4 is needed because the third character is a NUL, which would otherwise
  // end the literal after two.
  setChars(odd, std::u16string(u"\n\\\0~", 4));
  // Searches for the opening quote to skip the header, whose addresses change from run to run.
  EXPECT_EQ(dumped(odd, false).substr(dumped(odd, false).find("  '")), "  '\\n\\\\\\0~'\n");
  HArray *zeros = ArrayAlloc(T_INT, 1000);
  const std::string head = "Array <int[1000]>  handle=" + hex(zeros) + ", data=" + hex(zeros->body) + "\n";
  // Neighbouring equal elements share a line, so a thousand zeros become a single range. The brief
  // form below leaves the elements out.
  EXPECT_EQ(dumped(zeros, true), head + "    [0..999] = 0\n");
  EXPECT_EQ(dumped(zeros, false), head);
  HArray *longs = ArrayAlloc(T_LONG, 4);
  // The two fives test joining, 1 << 40 = 1099511627776 needs the upper half of the 64-bit value,
  // and -1 tests the sign.
  const int64 values[] = {5, 5, int64{1} << 40, -1};
  std::memcpy(longs->body, values, sizeof values);
  EXPECT_EQ(dumped(longs, true).substr(dumped(longs, true).find('\n') + 1),
            "    [0..1] = 5\n    [2] = 1099511627776\n    [3] = -1\n");
  HObject *holder = New("tg/Holder");
  HArray *refs = ArrayAlloc(T_CLASS, 3);
  *static_cast<HObject **>(ArrayElementAddress(refs, 2)) = holder;
  EXPECT_EQ(dumped(refs, true).substr(dumped(refs, true).find('\n') + 1),
            "    [0..1] = null\n    [2] = tg/Holder @ " + hex(holder) + "\n");
}

TEST(HeapDump, ObjectFieldsPrintFromTheTopmostClassDown) {
  HObject *e = New("tg/Extended");
  ASSERT_NE(e, nullptr);
  *static_cast<int8 *>(FieldOf(e, "b")) = -3;
  *static_cast<unicode *>(FieldOf(e, "c")) = '\'';
  *static_cast<int16 *>(FieldOf(e, "s")) = -300;
  *static_cast<int32 *>(FieldOf(e, "i")) = 100000;
  *static_cast<int64 *>(FieldOf(e, "j")) = -(int64{1} << 40);
  *static_cast<float *>(FieldOf(e, "f")) = 1.5f;
  *static_cast<double *>(FieldOf(e, "d")) = 0.25;
  *static_cast<int8 *>(FieldOf(e, "z")) = 1;
  *static_cast<HObject **>(FieldOf(e, "own")) = e;
  const std::string text = dumped(e, true);
  const std::string head = "Object <tg/Extended>  handle=" + hex(e) + ", data=" + hex(e->body) + ", methods=" +
                           hex(reinterpret_cast<void *>(e->methods)) + "\n";
  // Small fields take a whole word: b is at 0x00C and c at 0x010. The 64-bit fields start at
  // multiples of eight, so j skips 0x01C and d skips 0x02C. The subclass's own field comes last.
  EXPECT_EQ(text, head +
                      "    +0x000: .ref = <null> 0x0\n"
                      "    +0x004: .ints = <null> 0x0\n"
                      "    +0x008: .next = <null> 0x0\n"
                      "    +0x00C: .b = <byte> -3\n"
                      "    +0x010: .c = <char> '\\''\n"
                      "    +0x014: .s = <short> -300\n"
                      "    +0x018: .i = <int> 100000\n"
                      "    +0x020: .j = <long> -1099511627776\n"
                      "    +0x028: .f = <float> 1.5\n"
                      "    +0x030: .d = <double> 0.25\n"
                      "    +0x038: .z = <boolean> true\n"
                      "    +0x03C: .own = <tg/Extended> " +
                      hex(e) + "\n");
  *static_cast<int8 *>(FieldOf(e, "z")) = 2;
  // A boolean byte other than 0 and 1 is printed as its number, so an odd value stays visible.
  EXPECT_NE(dumped(e, true).find(".z = <boolean> 2\n"), std::string::npos);
  // A null methods word means that the object has no class yet. The dump must recognise this
  // before it follows the word, and it prints the address without the 0x.
  JHandle unfinished{nullptr, 0};
  EXPECT_EQ(dumped(&unfinished, true), "UNFINISHED JAVA OBJECT " + hex(&unfinished).substr(2) + "\n");
}

TEST(HeapDump, AClassRecordShowsItsReferencesAndStatics) {
  ClassHandle *statics = SystemClass("tg/Statics");
  ASSERT_NE(statics, nullptr);
  auto *text = static_cast<HObject **>(FindStaticFieldAddress(statics, "text"));
  *text = nullptr;
  const std::string brief = dumped(statics, false, 'C');
  EXPECT_EQ(brief, "Class record <tg/Statics>\n");
  const std::string full = dumped(statics, true, 'C');
  ClassHandle *object = unhand_class(statics)->superclass;
  // Compares the part before the first static field. The superclass is itself a handle, so it is
  // named by the class of class records and not by its own name.
  EXPECT_EQ(full.substr(0, full.find("\tstatic")),
            brief + "\tsuperclass: <java/lang/Class> " + hex(object) +
                "\n\tloader: <null> 0x0\n\tclassname: <null> 0x0\n\tsigners: <null> 0x0\n\tprincipalArray: <null> "
                "0x0\n");
  // Both statics have to be null: text is cleared above, and the test that stores into kept sets
  // it back.
  EXPECT_NE(full.find("\tstatic kept: <null> 0x0\n\tstatic text: <null> 0x0\n"), std::string::npos) << full;
}

namespace {
// fill reports objects to the summary and PrintHeapSummary then prints the totals. It is a plain
// function pointer, so the lambdas passed in can't capture and must reach their data through
// statics.
std::string summaryText(void (*fill)()) {
  char *out = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&out, &size);
  fill();
  PrintHeapSummary(stream, nullptr);
  std::fclose(stream);
  std::string s(out, size);
  std::free(out);
  return s;
}
}  // namespace

TEST(HeapSummary, AnEmptySummaryAveragesToZero) {
  const std::string text = summaryText([] {});
  // With a count of zero the average must print as 0 and not be divided out.
  EXPECT_NE(text.find("\n       0              0          0              Totals\n\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "   Count     Total Size   Avg Size      Flags   Class");
}

namespace {
constexpr int kFakeClasses = 1100;
struct alignas(32) FakeTable {
  ClassHandle *classdescriptor;
};
// The members point at one another: object to table, table to handle, handle to block, block to
// name. An element must therefore stay where it is once it is filled in.
struct FakeClass {
  JHandle handle;
  ClassBlock block;
  FakeTable table;
  JHandle object;
  std::string name;
};
std::vector<FakeClass> *g_fakes = nullptr;
}  // namespace

TEST(HeapSummary, RowsPerClassInOrderOfFirstSightBeyondTheFirstThousand) {
  // More classes than the first allocation of rows holds.
  static std::vector<FakeClass> fakes(kFakeClasses);
  // The vector gets its full size at once and never grows, so the addresses stored below remain
  // valid.
  g_fakes = &fakes;
  for (int i = 0; i < kFakeClasses; ++i) {
    FakeClass &f = fakes[static_cast<size_t>(i)];
    f.name = "fake/C" + std::to_string(i);
    f.block = ClassBlock{};
    f.block.name = f.name.data();
    // Only the first class has flags. They print as --I--XS-: Linked shows as I, Sticky as X and
    // HasStatics as S.
    f.block.flags = i == 0 ? (CCF_Sticky | CCF_HasStatics | CCF_Linked) : 0;
    f.handle = JHandle{&f.block, 0};
    f.table.classdescriptor = &f.handle;
    f.object = JHandle{nullptr, static_cast<uint32>(reinterpret_cast<uintptr_t>(&f.table))};
  }
  const std::string text = summaryText([] {
    const PRGCType &type = typeOfKind('S');
    // The second round meets classes that already have a row and must add to it: 16 + 48 = 64
    // bytes in 2 objects, 32 on average.
    for (int round = 0; round < 2; ++round)
      for (FakeClass &f : *g_fakes) type.summarize(&f.object, round == 0 ? 16u : 48u);
  });
  EXPECT_NE(text.find("       2             64         32   --I--XS-   fake/C0\n"), std::string::npos);
  EXPECT_NE(text.find("       2             64         32   --------   fake/C1099\n"), std::string::npos);
  EXPECT_LT(text.find("fake/C1023\n"), text.find("fake/C1024\n"));
  // 1100 classes with 2 objects each make 2200, and 1100 times 64 bytes make 70400.
  EXPECT_NE(text.find("\n    2200          70400         32              Totals\n\n"), std::string::npos);
  EXPECT_NE(text.find("L=Locked, R=Resolved, I=Init, V=Verif, P=Prim, X=Sticky, S=Statics, F=Finalizer"),
            std::string::npos);
  // The next summary starts afresh.
  EXPECT_NE(summaryText([] {}).find("       0              0          0              Totals"), std::string::npos);
}

TEST(HeapSummary, TheCollectorsSummaryCountsLiveObjectsByClass) {
  HObject *volatile kept[4] = {};  // each kept by this stack as soon as it is made
  for (int i = 0; i < 3; ++i) kept[i] = New("tg/Leaf");
  kept[3] = ArrayAlloc(T_INT, 5);
  char *out = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&out, &size);
  PR_DumpGCSummary(stream, PR_FALSE);
  std::fclose(stream);
  const std::string text(out, size);
  std::free(out);
  const size_t row = text.find("   tg/Leaf\n");
  ASSERT_NE(row, std::string::npos) << text;
  // Cuts out the line around the match, from just after the preceding newline up to the class
  // name, so that its first number is the count.
  const std::string line = text.substr(text.rfind('\n', row) + 1, row - text.rfind('\n', row) - 1);
  // At least 3 and not exactly 3, since instances from earlier tests may still be alive.
  EXPECT_GE(std::atoi(line.c_str()), 3) << line;
  EXPECT_NE(text.find("   [I\n"), std::string::npos) << "arrays count by element type";
  EXPECT_NE(kept[3], nullptr);
}

TEST(Heap, TotalsComeFromTheCollectorsRecord) {
  const PRGCInfo *info = PR_GetGCInfo();
  // Widens the first operand before adding, so the sum is computed in 64 bits.
  EXPECT_EQ(HeapTotalBytes(), int64{info->busyBytes} + info->freeBytes);
  EXPECT_EQ(HeapFreeBytes(), int64{info->freeBytes});
  EXPECT_EQ(HeapTotalBytesHeldBack(), 0);
  EXPECT_EQ(HeapFreeBytesHeldBack(), 0);
  EXPECT_GT(HeapTotalBytes(), HeapFreeBytes());
}

TEST(Heap, TheFiveTypesAreRegisteredInOrder) {
  const PRGCTypeRow *rows = PR_GetGCInfo()->types;
  std::string kinds;
  // Busy rows of other kinds are passed over, so only the relative order of these five matters,
  // not their positions in the table.
  for (int i = 0; i < PR_GC_TYPE_COUNT; ++i)
    if ((rows[i].flags & PR_GC_TYPE_BUSY) && std::strchr("UWSFC", rows[i].type.kind)) kinds += rows[i].type.kind;
  EXPECT_EQ(kinds, "UWSFC");
  for (int i = 0; i < PR_GC_TYPE_COUNT; ++i) {
    if (!(rows[i].flags & PR_GC_TYPE_BUSY)) continue;
    const PRGCType &t = rows[i].type;
    switch (t.kind) {
      case 'U': EXPECT_EQ(t.scan, nullptr); break;
      // The offset has to come out as 8 even for a null argument, so it can't depend on the
      // object.
      case 'W': EXPECT_NE(t.getWeakLinkOffset, nullptr); EXPECT_EQ(t.getWeakLinkOffset(nullptr), 8); break;
      case 'F': EXPECT_NE(t.finalize, nullptr); break;
      case 'C': EXPECT_NE(t.freeHook, nullptr); break;
      default: break;
    }
  }
}

TEST(Heap, TheEnvironmentGivesTheStartingStress) {
  // The level can only be read by replacing it, so it is set to 0 for a moment and put straight
  // back. The fixtures restore it too, so this is still the level the process started with.
  const uint16 level = SetCollectionStress(0);
  SetCollectionStress(level);
  const char *text = std::getenv("JAVA_GC_STRESS");
  EXPECT_EQ(level, text != nullptr ? std::atoi(text) : 0);
}
