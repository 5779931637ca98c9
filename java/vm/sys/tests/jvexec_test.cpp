/*
 * Runs the Java stack code on a VM thread and checks how environments, stack segments and frames
 * depend on one another. Start makes the named locks if they are missing and clears the recorded
 * exception. InitializeExecEnv then gives an environment its first 8,000-byte segment,
 * PushJavaFrame places frames there and links further segments when one is full, and PopJavaFrame
 * unwinds them. Method supplies just enough of a Java method for a push. After a refused push the
 * tests read the ExecEnv again to see that its current frame is unchanged.
 */
#include "beanvm16/jvexec.h"

#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "basert16/prthread.h"
#include "beanvm16/jvsys.h"
#include "sys_hooks_fixture.h"
#include "vm_fixture.h"

namespace {

class Exec : public vt::VmTest {
 protected:
  static void Start() {
    // Once javaStackLock is set the locks exist and are not made a second time. ASSERT_TRUE
    // returns from the function it stands in, so Start has to return void.
    if (javaStackLock == nullptr) {
      ASSERT_TRUE(InitializeVMLocks());
    }
    st::ClearRaised();
  }
  // A method of a class with a pool, sized as asked.
  struct Method {
    // The method block points at the handle, the pool and the code beside it, so a Method has to
    // stay where it was built and outlive the frames pushed for it. A copy would still point into
    // the original. The sizes are counted in 32-bit words.
    ClassBlock cb{};
    JHandle handle{&cb, 0};
    cp_item pool[2]{};
    uint8 code[4]{};
    MethodBlock mb{};
    Method(uint16 args, uint16 locals, uint16 stack, uint16 access = 0) {
      cb.constantpool = pool;
      mb.fb.clazz = &handle;
      mb.fb.access = access;
      mb.code = code;
      mb.args_size = args;
      mb.nlocals = locals;
      mb.maxstack = stack;
    }
  };
  // Counts linked segments whether or not a frame uses them; without a first segment the answer is
  // 0.
  static int SegmentCount(const ExecEnv *ee) {
    int n = 0;
    for (JavaStack *s = ee->firstSegment; s != nullptr; s = s->next) ++n;
    return n;
  }
};

TEST_F(Exec, EnvironmentsFollowTheThreadsJavaObject) {
  vt::RunVm([&] {
    Start();
    static ExecEnv primordial, other;
    InitializeExecEnv(&primordial, nullptr);
    EXPECT_EQ(EE(), &primordial);
    ASSERT_NE(primordial.firstSegment, nullptr);
    EXPECT_EQ(primordial.currentFrame, nullptr);
    EXPECT_EQ(primordial.firstSegment->ee, &primordial);
    EXPECT_EQ(primordial.firstSegment->cumulativeSize, 8000);
    // A thread object that carries a segment made in advance.
    static Classjava_lang_Thread body{};
    static JHandle thread{&body, 0};
    static JavaStack *advance = static_cast<JavaStack *>(rt_malloc(sizeof(JavaStack)));
    // InitializeExecEnv takes this segment from the thread's body as the first one, and stores the
    // environment in eetop, the link that leads from a thread object to its environment.
    body.initialStack = advance;
    InitializeExecEnv(&other, &thread);
    EXPECT_EQ(body.eetop, &other);
    EXPECT_EQ(other.thread, &thread);
    EXPECT_EQ(other.firstSegment, advance);
    EXPECT_EQ(EE(), &primordial);  // not the VM creator's: still the primordial one
    // Static because the captureless lambdas below can name only variables of static storage.
    static ExecEnv *seen = nullptr, *seenBare = nullptr;
    vt::Spawn("java thread", 10, [] {
      // EE() finds the environment through this private value, so it must be set before EE() is
      // asked. A thread without it gets the primordial environment.
      PR_SetThreadPrivate(PR_CurrentThread(), JAVA_THREAD_KEY, &thread);
      seen = EE();
    });
    vt::Spawn("native thread", 10, [] { seenBare = EE(); });
    vt::Settle(100);
    EXPECT_EQ(seen, &other);
    EXPECT_EQ(seenBare, &primordial);
  });
}

TEST_F(Exec, SegmentsChainWithCumulativeSizes) {
  vt::RunVm([&] {
    Start();
    static ExecEnv ee;
    InitializeExecEnv(&ee, nullptr);
    JavaStack *s = ee.firstSegment;
    // The first segment came with the environment, so i starts at 2. The fifth has 5 × 8,000 =
    // 40,000.
    for (int i = 2; i <= 5; ++i) {
      JavaStack *next = CreateNewJavaStack(&ee, s);
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(s->next, next);
      EXPECT_EQ(next->prev, s);
      EXPECT_EQ(next->next, nullptr);
      EXPECT_EQ(next->cumulativeSize, 8000 * i);
      EXPECT_EQ(reinterpret_cast<char *>(next->end) - reinterpret_cast<char *>(next->data), 8000);
      s = next;
    }
    EXPECT_EQ(s->cumulativeSize, 40000);
  });
}

TEST_F(Exec, TheDefaultLimitGivesFiftyTwoSegments) {
  vt::RunVm([&] {
    Start();
    auto *ee = static_cast<ExecEnv *>(rt_calloc(1, sizeof(ExecEnv)));
    InitializeExecEnv(ee, nullptr);
    Method big(0, 0, 1700);  // 6,844 bytes: one frame per segment
    uint32 *args = ee->firstSegment->data;
    JavaStack *segment = ee->firstSegment;
    int frames = 0;
    // The loop ends at the first refused push. Since args and segment change only after a success,
    // segment still names the last one used, with 52 × 8,000 = 416,000. Each frame leaves 1,156
    // bytes, too few for another 6,844.
    while (JavaFrame *f = PushJavaFrame(ee, &big.mb, args, segment)) {
      ++frames;
      args = f->stackTop + big.mb.maxstack;  // its operand stack full
      segment = f->segment;
    }
    EXPECT_EQ(frames, 52);
    EXPECT_EQ(SegmentCount(ee), 52);
    EXPECT_EQ(segment->cumulativeSize, 416000);
    EXPECT_EQ(st::LastRaised().className, "java/lang/StackOverflowError");
    EXPECT_EQ(st::LastRaised().message, "");
    JavaFrame *top = ee->currentFrame;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->segment, segment);  // the failed call left the frames alone
    int depth = 0;
    for (JavaFrame *f = top; f != nullptr; f = f->prev) ++depth;
    EXPECT_EQ(depth, 52);
    // Popping keeps the segments; a thread keeps them until it ends.
    while (ee->currentFrame != nullptr) PopJavaFrame(ee);
    EXPECT_EQ(SegmentCount(ee), 52);
    // A deleted environment's segments wait for the next allocation.
    DeleteExecEnv(ee);
    EXPECT_EQ(DeferredJavaStackCount(), 52);
    static ExecEnv next;
    // Making this environment's first segment is the allocation that releases the 52 waiting ones.
    InitializeExecEnv(&next, nullptr);
    EXPECT_EQ(DeferredJavaStackCount(), 0);
  });
}

TEST_F(Exec, FramesLayOutAndMoveToTheNextSegmentWithTheirArguments) {
  vt::RunVm([&] {
    Start();
    static ExecEnv ee;
    InitializeExecEnv(&ee, nullptr);
    JavaStack *first = ee.firstSegment;
    // The caller fills most of the first segment.
    Method caller(0, 0, 1900);
    JavaFrame *c = PushJavaFrame(&ee, &caller.mb, first->data, first);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->locals, first->data);
    EXPECT_EQ(reinterpret_cast<uint32 *>(c), first->data);  // no locals: the header at the start
    EXPECT_EQ(c->stackTop, c->operands);
    EXPECT_EQ(c->returnPc, caller.code);
    EXPECT_EQ(c->constantPool, caller.pool);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(c->annotation, 0u);
    // Three argument words at the top of its nearly full operand stack.
    uint32 *args = c->stackTop + 1897;
    // The arguments start at word 11 + 1,897 = 1,908 of the segment, or byte 7,632, which leaves
    // 8,000 - 7,632 = 368 bytes.
    args[0] = 11, args[1] = 22, args[2] = 33;
    // Five locals, 11 header words and 4 operand words make 80 bytes, which fit. The arguments
    // become the first three locals without a copy.
    Method small(3, 5, 4);
    JavaFrame *fits = PushJavaFrame(&ee, &small.mb, args, first);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->locals, args);  // in place
    EXPECT_EQ(reinterpret_cast<uint32 *>(fits), args + 5);
    EXPECT_EQ(fits->prev, c);
    EXPECT_EQ(ee.currentFrame, fits);
    PopJavaFrame(&ee);
    EXPECT_EQ(ee.currentFrame, c);
    // 20 + 400 + 44 bytes do not fit in the 368 left above the arguments.
    Method wide(3, 5, 100);
    JavaFrame *moved = PushJavaFrame(&ee, &wide.mb, args, first);
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->segment, first->next);
    EXPECT_EQ(moved->locals, first->next->data);
    // Locals and header must lie next to each other, so the arguments are copied to the start of
    // the new segment.
    EXPECT_EQ(std::vector<uint32>(moved->locals, moved->locals + 3), (std::vector<uint32>{11, 22, 33}));
    EXPECT_EQ(std::vector<uint32>(args, args + 3), (std::vector<uint32>{11, 22, 33}));  // stale copies
    EXPECT_EQ(reinterpret_cast<uint32 *>(moved), moved->locals + 5);
    PopJavaFrame(&ee);
    // A frame no segment can hold fails without touching the stack.
    Method huge(0, 1000, 1000);  // 8,000 bytes of words and the header
    // The 2,000 words alone fill a segment and the 44 header bytes go past it. The count of 2
    // below shows that no segment was added for the attempt.
    EXPECT_EQ(PushJavaFrame(&ee, &huge.mb, args, first), nullptr);
    EXPECT_EQ(st::LastRaised().className, "java/lang/StackOverflowError");
    EXPECT_EQ(ee.currentFrame, c);
    EXPECT_EQ(SegmentCount(&ee), 2);
  });
}

TEST_F(Exec, SynchronizedFramesHoldTheirMonitor) {
  vt::RunVm([&] {
    Start();
    static ExecEnv ee;
    InitializeExecEnv(&ee, nullptr);
    static JHandle receiver;
    uint32 *args = ee.firstSegment->data;
    // The receiver is argument word 0, held as a 32-bit address. An instance method locks it; the
    // static method below locks its class handle.
    args[0] = reinterpret_cast<uint32>(&receiver);
    Method instance(1, 1, 2, ACC_SYNCHRONIZED);
    JavaFrame *f = PushJavaFrame(&ee, &instance.mb, args, ee.firstSegment);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->monitorObject, &receiver);
    Method statik(0, 0, 2, ACC_SYNCHRONIZED | ACC_STATIC);
    JavaFrame *g = PushJavaFrame(&ee, &statik.mb, f->stackTop, f->segment);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->monitorObject, &statik.handle);
    PopJavaFrame(&ee);
    // An exit answers -1 when this thread does not hold the monitor, so it serves here as a test
    // that the pop released it.
    EXPECT_EQ(monitorExit(&statik.handle), -1);  // left with the frame
    PopJavaFrame(&ee);
    EXPECT_EQ(monitorExit(&receiver), -1);
  });
}

TEST_F(Exec, NoMemoryForASegment) {
  vt::RunVm([&] {
    st::HostHeap &heap = st::InstallHostHeap();
    Start();
    static ExecEnv ee, starved;
    InitializeExecEnv(&ee, nullptr);
    ASSERT_NE(ee.firstSegment, nullptr);
    // From here on an allocation of exactly this size fails. The first environment already has its
    // segment and can still run a frame in it.
    heap.refusedSize = sizeof(JavaStack);
    InitializeExecEnv(&starved, nullptr);
    EXPECT_EQ(starved.firstSegment, nullptr);  // it cannot run Java code
    Method big(0, 0, 1700);
    JavaFrame *f = PushJavaFrame(&ee, &big.mb, ee.firstSegment->data, ee.firstSegment);
    ASSERT_NE(f, nullptr);
    // The second frame needs a new segment, so the refusal shows as OutOfMemoryError, not as the
    // StackOverflowError given for depth or for an oversized frame.
    EXPECT_EQ(PushJavaFrame(&ee, &big.mb, f->stackTop + 1700, f->segment), nullptr);
    EXPECT_EQ(st::LastRaised().className, "java/lang/OutOfMemoryError");
    EXPECT_EQ(ee.currentFrame, f);
    EXPECT_EQ(SegmentCount(&ee), 1);
    heap.refusedSize = 0;
    // The same call with the same arguments now succeeds: the refused one left nothing that blocks
    // a later push.
    EXPECT_NE(PushJavaFrame(&ee, &big.mb, f->stackTop + 1700, f->segment), nullptr);
    EXPECT_EQ(SegmentCount(&ee), 2);
  });
}

TEST_F(Exec, TheNamedLocksAreMadeInTheirOrder) {
  vt::RunVm([&] {
    Start();
    // Both arrays follow the order of creation, and each lock must directly follow the one before
    // it in the monitor list. A lock created between two of these needs an entry in both arrays
    // and a higher loop bound.
    sys_mon_t *const locks[] = {codeRewriteLock, javaStackLock,    classLoadingLock, binClassLock,
                                globalRefLock,   stringInternLock, nameTypeHashLock};
    const char *const names[] = {"Code rewrite lock",         "Java stack lock",    "Class loading lock",
                                 "BinClass lock",             "JNI global reference lock",
                                 "String intern lock",        "Name and type hash table lock"};
    for (int i = 0; i < 7; ++i) {
      ASSERT_NE(locks[i], nullptr) << names[i];
      EXPECT_STREQ(locks[i]->name, names[i]);
      // One after the other in the runtime's list of monitors.
      if (i > 0) {
        EXPECT_EQ(locks[i - 1]->allLink.next, &locks[i]->allLink) << names[i];
      }
    }
  });
}

}  // namespace
