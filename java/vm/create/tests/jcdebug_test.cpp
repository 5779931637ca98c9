// The debugger classes as Java code sees them in a created VM: the test
// stands in for a debugger, giving a parked thread (sd.Parked, waiting in
// run > a > b) a ThreadState over one of its frames, and ecj programs
// (sd.Debug) walk the frames, their program counters and source
// locations; forged frame addresses and invalid states are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "jvhooks.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvthread.h"
#include "create_fixture.h"

using namespace ct;

namespace {

// What a debugger fills: Thread's own fields, then the debugger's three,
// and a ThreadState's four.
struct DebuggedThread {
  Classjava_lang_Thread vm;
  HObject *hook;
  HObject *state;
  int32 suspended;
};
struct StateFields {
  HObject *thread;
  int32 valid;
  int32 resumed;
  int32 frame;
};

constexpr const char *kInvalid = "corvane.debug.InvalidInfoException: invalid StackFrameInfo";
constexpr const char *kEnd = "java.lang.NullPointerException: End of stack reached";

ClassHandle *debug() { return SystemClass("sd/Debug"); }

std::string Text(int32 result) {
  EXPECT_EQ(PendingClass(Env()), "");
  return StringText(reinterpret_cast<JHandle *>(result));
}

class DebuggerClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    parked_ = reinterpret_cast<HObject *>(execute_java_static_method(Env(), debug(), "park", "()Lsd/Parked;"));
    ASSERT_NE(parked_, nullptr);
    ASSERT_EQ(PendingClass(Env()), "");
    top_ = thread()->vm.eetop->currentFrame;
    ASSERT_NE(top_, nullptr);
    ASSERT_NE(top_->method, nullptr);
    ASSERT_STREQ(top_->method->fb.name, "b");
  }
  void TearDown() override {
    EXPECT_EQ(Text(execute_java_static_method(Env(), debug(), "release", "(Lsd/Parked;)Ljava/lang/String;", parked_)),
              "ended");
  }

  DebuggedThread *thread() { return static_cast<DebuggedThread *>(parked_->body); }

  // Gives the parked thread a state over the frame, as a debugger would.
  StateFields *Stop(JavaFrame *frame, int32 valid = 1) {
    HObject *state = ObjectAlloc(SystemClass("corvane/debug/ThreadState"));
    EXPECT_NE(state, nullptr);
    auto *fields = static_cast<StateFields *>(state->body);
    fields->thread = parked_;
    fields->valid = valid;
    fields->frame = reinterpret_cast<int32>(frame);
    thread()->state = state;
    return fields;
  }

  std::string OnParked(const char *method) {
    return Text(execute_java_static_method(Env(), debug(), method, "(Ljava/lang/Thread;)Ljava/lang/String;", parked_));
  }

  std::string Forged(int32 address) {
    return Text(
        execute_java_static_method(Env(), debug(), "forged", "(Ljava/lang/Thread;I)Ljava/lang/String;", parked_, address));
  }

  // The frame of the named method below the top one.
  JavaFrame *FrameOf(const char *name) {
    for (JavaFrame *f = top_; f != nullptr; f = f->prev)
      if (f->method != nullptr && std::strcmp(f->method->fb.name, name) == 0) return f;
    ADD_FAILURE() << name;
    return nullptr;
  }

  HObject *parked_ = nullptr;
  JavaFrame *top_ = nullptr;
};

}  // namespace

TEST_F(DebuggerClasses, TheWalkGoesFromTheSavedFrameToTheEndOfTheStack) {
  Stop(top_);
  EXPECT_EQ(OnParked("walk"), std::string("3 b a run | ") + kEnd);
  // Our classes keep no line tables.
  EXPECT_EQ(OnParked("location"), "sd/Parked Parked.java -1 b same");
  const int32 offset = execute_java_static_method(Env(), debug(), "offset", "(Ljava/lang/Thread;)I", parked_);
  EXPECT_EQ(offset, static_cast<int32>(top_->lastPc - top_->method->code));
  EXPECT_GT(offset, 0);
  EXPECT_LT(static_cast<uint32>(offset), top_->method->code_length);

  Stop(FrameOf("a"));
  EXPECT_EQ(OnParked("walk"), std::string("2 a run | ") + kEnd);
}

TEST_F(DebuggerClasses, ASavedChainOfCallInFramesOnlyHasNoCurrentFrame) {
  JavaFrame *run = FrameOf("run");
  ASSERT_NE(run, nullptr);
  // Below run lies the call-in frame the thread's body made, or nothing.
  Stop(run->prev);
  EXPECT_EQ(OnParked("walk"), std::string("0 | ") + kEnd);
}

TEST_F(DebuggerClasses, AFrameAddressIsUsedOnlyWhenItIsOneOfTheSavedFrames) {
  Stop(FrameOf("a"));
  const int32 b = reinterpret_cast<int32>(top_);
  const int32 a = reinterpret_cast<int32>(FrameOf("a"));
  int32 local = 0;
  const struct {
    int32 address;
    std::string expected;
  } cases[] = {
      // A saved frame: its caller and its own method.
      {a, "run | a"},
      // A frame of the thread above the state's saved one.
      {b, std::string(kInvalid) + " | " + kInvalid},
      // Inside a frame, nowhere, and memory of another thread.
      {a + 4, std::string(kInvalid) + " | " + kInvalid},
      {0, std::string(kInvalid) + " | " + kInvalid},
      {1, std::string(kInvalid) + " | " + kInvalid},
      {0x7FFFFFF0, std::string(kInvalid) + " | " + kInvalid},
      {reinterpret_cast<int32>(&local), std::string(kInvalid) + " | " + kInvalid},
  };
  for (const auto &c : cases) EXPECT_EQ(Forged(c.address), c.expected) << std::hex << c.address;
}

TEST_F(DebuggerClasses, AnInvalidStateOrAForgedSavedFrameIsRefused) {
  Stop(top_, 0);
  EXPECT_EQ(OnParked("count"), kInvalid);
  EXPECT_EQ(OnParked("walk"), std::string(" | ") + kInvalid);
  EXPECT_EQ(Forged(reinterpret_cast<int32>(top_)), std::string(kInvalid) + " | " + kInvalid);
  int32 local = 0;
  for (int32 forged : {reinterpret_cast<int32>(top_) + 8, reinterpret_cast<int32>(&local), 0x10}) {
    Stop(reinterpret_cast<JavaFrame *>(forged));
    EXPECT_EQ(OnParked("count"), kInvalid) << std::hex << forged;
    EXPECT_EQ(OnParked("location"), kInvalid) << std::hex << forged;
  }
  // A state whose thread has no environment.
  StateFields *orphan = Stop(top_);
  orphan->thread = nullptr;
  EXPECT_EQ(OnParked("count"), kInvalid);
}

TEST_F(DebuggerClasses, ResumeResumesAThreadTheDebuggerSuspended) {
  StateFields *state = Stop(top_);
  sysThreadSuspend(reinterpret_cast<sys_thread_t *>(thread()->vm.PrivateInfo));
  thread()->suspended = 1;
  EXPECT_EQ(OnParked("resume"), "stopped resumed");
  EXPECT_EQ(state->resumed, 1);
  EXPECT_EQ(thread()->suspended, 0);
  // TearDown's release and join finish only on a resumed thread.
}

TEST(DebuggerClassesAlone, AThreadNoDebuggerStoppedHasNoState) {
  EXPECT_EQ(Text(execute_java_static_method(Env(), debug(), "notDebugged", "()Ljava/lang/String;")),
            "corvane.debug.InvalidInfoException: Thread is not being debugged");
}

TEST(DebuggerClassesAlone, AThreadHookReplacesTheOneBefore) {
  EXPECT_EQ(Text(execute_java_static_method(Env(), debug(), "hooks", "()Ljava/lang/String;")),
            "null null first second java.lang.NullPointerException java.lang.NullPointerException");
}

TEST(DebuggerClassesAlone, TheMonitorInquiriesAndInterruptsAreUnimplemented) {
  for (int32 which = 0; which < 6; ++which)
    EXPECT_EQ(Text(execute_java_static_method(Env(), debug(), "unimplemented", "(I)Ljava/lang/String;", which)),
              "java.lang.InternalError: unimplemented")
        << which;
}

TEST(DebuggerClassesAlone, ASourceLocationNeedsAMethodOfTheClass) {
  auto *method = reinterpret_cast<HObject *>(
      execute_java_static_method(Env(), debug(), "parkedMethod", "()Ljava/lang/reflect/Method;"));
  ASSERT_NE(method, nullptr);
  ASSERT_EQ(PendingClass(Env()), "");
  // Method's declaring class and slot, as reflection keeps them.
  struct MethodHead {
    ClassHandle *clazz;
    int32 slot;
  } *head = static_cast<MethodHead *>(method->body);
  const int32 count = unhand_class(head->clazz)->methods_count;
  const struct {
    int32 slot;
    const char *expected;
  } cases[] = {
      {head->slot, "sd/Parked Parked.java -1"},
      {0, "sd/Parked Parked.java -1"},
      {count - 1, "sd/Parked Parked.java -1"},
      {count, "java.lang.InternalError: getSourceLocation"},
      {-1, "java.lang.InternalError: getSourceLocation"},
      {0x7FFFFFFF, "java.lang.InternalError: getSourceLocation"},
  };
  for (const auto &c : cases) {
    head->slot = c.slot;
    EXPECT_EQ(Text(execute_java_static_method(Env(), debug(), "locationOf", "(Ljava/lang/reflect/Method;)Ljava/lang/String;",
                                              method)),
              c.expected)
        << c.slot;
  }
}

TEST_F(DebuggerClasses, AStateOutlivesItsThreadOnlyAsAnInvalidOne) {
  Stop(top_);
  ASSERT_EQ(OnParked("count"), "3");
  ASSERT_EQ(Text(execute_java_static_method(Env(), debug(), "release", "(Lsd/Parked;)Ljava/lang/String;", parked_)),
            "ended");
  // Its frames went with its environment; the saved address is stale.
  EXPECT_EQ(OnParked("count"), kInvalid);
  EXPECT_EQ(OnParked("location"), kInvalid);
  EXPECT_EQ(Forged(reinterpret_cast<int32>(top_)), std::string(kInvalid) + " | " + kInvalid);
}
