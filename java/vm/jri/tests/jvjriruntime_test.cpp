// The runtime, reflection, debugger, fifth and sixth interfaces: their
// tables, the runtime's creation rules (the cases that must run alone run
// in a child process), environments for runtime threads, and JRITEST's
// natives reading their frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "beanvm16/jvinvoke.h"
#include "beanvm16/jvthread.h"
#include "jri_fixture.h"
#include "beanvm16/jvcallin.h"

namespace {

// Reads the ExecEnv's own address as the environment pointer, which works because the JRIEnv lies
// at its start.
JRIEnv *envOf(ExecEnv *ee) { return reinterpret_cast<JRIEnv *>(ee); }
// T has to match k, as the cast checks nothing: the cases below use 2 for reflection, 3 for the
// debugger and 4 for the fifth interface.
template <typename T> T *slotOf(ExecEnv *ee, int k) { return reinterpret_cast<T *>(&ee->interfaces[k]); }

// One row per interface. table is looked at as count plain pointers, names gives the name of each
// slot in the same order, and named lists positions that must not move.
struct Table {
  const char *what;
  const void *table;
  const char *const *names;
  int count;
  std::vector<std::pair<int, const char *>> named;
};

TEST(JriInterfaces, EveryTableHoldsItsSlotsInPlace) {
  // The rows must stay in the order of the environment's interfaces, because a row's position
  // gives the index compared at the end: the runtime, row 0, is looked for at interfaces[1] and
  // the sixth, row 4, at interfaces[5].
  const Table tables[] = {
      {"runtime", &jri_RuntimeInterface, jri_RuntimeSlotNames, 13,
       {{0, "RuntimeQueryInterface"}, {1, "AddRef"}, {2, "Release"}, {4, "DisposeRuntime"}, {5, "SetIOMode"},
        {8, "NewEnv"}, {9, "DisposeEnv"}, {10, "GetRuntime"}, {11, "GetThreadPrivateWord"}, {12, "RuntimeNop"}}},
      {"reflection", &jri_ReflectionInterface, jri_ReflectionSlotNames, 16,
       {{0, "ReflectionQueryInterface"}, {4, "GetClassCount"}, {5, "GetClassAt"}, {6, "GetClassName"},
        {7, "VerifyClass"}, {10, "GetClassInterface"}, {12, "GetClassFieldInfo"}, {14, "GetClassMethodInfo"},
        {15, "GetClassStateFlags"}}},
      {"debugger", &jri_DebuggerInterface, jri_DebuggerSlotNames, 31,
       {{0, "DebuggerQueryInterface"}, {4, "GetFrameCount"}, {5, "GetFrameInfo"}, {6, "GetVarInfo"},
        {8, "GetVarValue"}}},
      {"fifth", &jri_Interface5Interface, jri_Interface5SlotNames, 5, {{0, "Interface5QueryInterface"}}},
      {"sixth", &jri_Interface6Interface, jri_Interface6SlotNames, 6, {{0, "Interface6QueryInterface"}}},
  };
  for (const Table &t : tables) {
    const void *const *slots = static_cast<const void *const *>(t.table);
    for (const auto &[slot, name] : t.named) EXPECT_STREQ(t.names[slot], name) << t.what << " " << slot;
    // Slot 3 is the one reserved slot in each of these tables; the comparison fails both when it
    // is filled and when another one is empty.
    for (int slot = 0; slot < t.count; ++slot) EXPECT_EQ(slots[slot] == nullptr, slot == 3) << t.what << " " << slot;
    EXPECT_EQ(t.names[3], nullptr) << t.what;
    // Every environment carries the table in its slot.
    EXPECT_EQ(Env()->interfaces[&t - tables + 1], t.table) << t.what;
  }
}

TEST(JriInterfaces, EveryInterfaceAnswersEveryIdentifierAndRefusesAChangedOne) {
  ExecEnv *ee = Env();
  using Query = void *(*)(const void *, const JRIInterfaceID *);
  // The functions are cast to one signature so that they can be picked by number; from - 2 turns
  // interfaces 2 to 5 into indices 0 to 3.
  const Query queries[] = {
      reinterpret_cast<Query>(jri_ReflectionInterface.ReflectionQueryInterface),
      reinterpret_cast<Query>(jri_DebuggerInterface.DebuggerQueryInterface),
      reinterpret_cast<Query>(jri_Interface5Interface.Interface5QueryInterface),
      reinterpret_cast<Query>(jri_Interface6Interface.Interface6QueryInterface),
  };
  for (int from = 2; from <= 5; ++from) {
    for (int k = 0; k < JRI_INTERFACE_COUNT; ++k) {
      // The answer lies in the same ExecEnv as the interface that was asked, so native code
      // holding one of these four can get from it to the others.
      EXPECT_EQ(queries[from - 2](&ee->interfaces[from], &jri_InterfaceIDs[k]), &ee->interfaces[k]) << from << k;
      JRIInterfaceID changed = jri_InterfaceIDs[k];
      changed.d[7] ^= 1;
      EXPECT_EQ(queries[from - 2](&ee->interfaces[from], &changed), nullptr) << from << k;
    }
  }
  // The runtime object lies in no environment: it answers its own
  // identifier with itself, and nothing else.
  JRIRuntimeInstance *rt = Runtime();
  EXPECT_EQ((*rt)->RuntimeQueryInterface(rt, &jri_InterfaceIDs[1]), rt);
  EXPECT_EQ((*rt)->RuntimeQueryInterface(rt, &jri_InterfaceIDs[0]), nullptr);
}

TEST(JriInterfaces, TheUnimplementedSlotsRaiseOnTheirOwnEnvironment) {
  ExecEnv *ee = Env();
  struct Slots {
    // envSlot says which of the environment's interfaces is passed as self. The function gets no
    // other argument, and its error must turn up on the environment that holds that interface.
    int envSlot;
    const void *table;
    std::vector<int> slots;
  } cases[] = {
      {3, &jri_DebuggerInterface, {7, 9, 10, 20, 30}},
      {4, &jri_Interface5Interface, {4}},
      {5, &jri_Interface6Interface, {4, 5}},
  };
  using Unimplemented = jint (*)(const void *);
  for (const Slots &c : cases) {
    for (int slot : c.slots) {
      auto op = reinterpret_cast<Unimplemented>(static_cast<const void *const *>(c.table)[slot]);
      EXPECT_EQ(op(&ee->interfaces[c.envSlot]), 0) << c.envSlot << " " << slot;
      EXPECT_EQ(TakePending(), "java/lang/InternalError: not implemented") << c.envSlot << " " << slot;
    }
  }
  // AddRef and Release count nothing.
  auto *refl = slotOf<JRIReflectionEnv>(ee, 2);
  EXPECT_EQ((*refl)->AddRef(refl), 0);
  EXPECT_EQ((*refl)->Release(refl), 0);
  auto *five = slotOf<JRIInterface5Env>(ee, 4);
  EXPECT_EQ((*five)->AddRef(five), 0);
  EXPECT_EQ(TakePending(), "");
}

TEST(JriRuntime, OneRuntimePerProcess) {
  JRIRuntimeInstance *rt = Runtime();
  JRIRuntimeInitArgs args{1, 0, 1 << 20, 1 << 20, nullptr, nullptr, 0};
  // Asking for a second runtime gives back the first one, while the invocation interface refuses
  // with -1 to create a VM beside it and still counts it as the one VM.
  EXPECT_EQ(JRI_NewRuntime(&args), rt);
  EXPECT_EQ((*rt)->GetRuntime(rt), rt);
  JavaVMInitArgs jni;
  JNI_GetDefaultJavaVMInitArgs(&jni);
  JavaVM *vm = nullptr;
  JNIEnv *env = nullptr;
  EXPECT_EQ(JNI_CreateJavaVM(&vm, &env, &jni), -1);
  jsize count = 0;
  JNI_GetCreatedJavaVMs(&vm, 1, &count);
  EXPECT_EQ(count, 1);
}

TEST(JriRuntime, CreationsAndDisposalInAProcessOfTheirOwn) {
  struct Case {
    const char *which;
    const char *expected;
  } cases[] = {
      // Refused before the start counts as attempted: 1.0 still works.
      {"other version", "1.1=null 2.0=null 1.0=made"},
      // A VM of the invocation interface never gets a runtime object.
      {"after jni", "jni=0 jri=null again=null"},
      {"no library", "jri=null again=null jni=-1"},
      {"disposed", "dispose=1 jri=null env=null count=0 jni=-1"},
      // A failed init leaves the thread without Java identity.
      {"failed init", "env=null bound=no"},
      // Verify modes 0 to 2 are taken, others keep the default.
      {"verify 0", "jri=made verify=0"},
      {"verify 3", "jri=made verify=1"},
  };
  // The outcome depends on what the process did before, and one runtime already exists here, so
  // each case starts a child of its own. The child's standard output is compared whole; its error
  // output is thrown away.
  for (const Case &c : cases) EXPECT_EQ(jt::OutputOfChild(std::string("--jri=") + c.which, "2>/dev/null"), c.expected);
}

TEST(JriRuntime, TheModeSettersAreNoLongerSupported) {
  JRIRuntimeInstance *rt = Runtime();
  using Setter = void (*)(JRIRuntimeInstance *, jint);
  const std::pair<Setter, const char *> setters[] = {
      {jri_RuntimeInterface.SetIOMode, "jri_SetIOMode no longer supported"},
      {jri_RuntimeInterface.SetFSMode, "jri_SetFSMode no longer supported"},
      {jri_RuntimeInterface.SetRTMode, "jri_SetRTMode no longer supported"},
  };
  for (const auto &[set, message] : setters) {
    set(rt, 1);
    EXPECT_EQ(TakePending(), std::string("java/lang/InternalError: ") + message);
  }
  (*rt)->RuntimeNop(rt);
  EXPECT_EQ(TakePending(), "");
}

// Environments of runtime threads without Java identity.
struct Made {
  JRIEnv *env = nullptr;
  JRIEnv *again = nullptr;
  JRIEnv *current = nullptr;
  void *privateWord = nullptr;
  int32 runtimePriority = -1;
  PRThread *self = nullptr;
  // A global reference to the Thread object, made in the new thread and disposed by the test, so
  // the object can still be examined after the environment is gone.
  jglobal thread = 0;
  // Non-null until written, so that null proves that the look after disposal took place.
  JRIEnv *afterDispose = reinterpret_cast<JRIEnv *>(1);
  bool done = false;
};

// Kept outside every stack: another thread's stack is not addressable
// from here.
Made g_made[2];

// Runs on the new thread and records what each step gave, for the test to check later on its own
// thread. The private word, the priority and the Thread object are read before DisposeEnv, which
// takes the environment away from the thread. done is set last, since it tells the waiting side
// that the record is complete.
void makeEnv(void *arg, void *) {
  auto *m = static_cast<Made *>(arg);
  JRIRuntimeInstance *rt = Runtime();
  m->self = PR_CurrentThread();
  m->env = (*rt)->NewEnv(rt, m->self);
  if (m->env != nullptr) {
    m->again = (*rt)->NewEnv(rt, m->self);
    m->current = JRI_GetCurrentEnv();
    m->privateWord = (*rt)->GetThreadPrivateWord(rt, m->env);
    sysThreadGetPriority(m->self, &m->runtimePriority);
    m->thread = (*m->env)->NewGlobalRef(m->env, 0, reinterpret_cast<jref>(jri_Env(m->env)->thread));
    (*rt)->DisposeEnv(rt, m->env);
    m->afterDispose = JRI_GetCurrentEnv();
  }
  m->done = true;
}

// Polls up to 100 times and so gives up on a thread that never finishes. A fatal failure leaves
// only this function; the caller goes on to its own check of m.env.
void runMade(Made *m) {
  PRThread *t = PR_CreateThread("native", 10, 0);
  PR_Start(t, makeEnv, m, nullptr);
  for (int i = 0; i < 100 && !m->done; ++i) PR_Sleep(int64{100} * 1000);
  ASSERT_TRUE(m->done);
}

TEST(JriRuntime, NewThreadsGetEnvironmentsNamedInOrderUntilDisposed) {
  JRIRuntimeInstance *rt = Runtime();
  // A thread with a Java identity has its environment already.
  EXPECT_EQ((*rt)->NewEnv(rt, PR_CurrentThread()), envOf(Env()));
  EXPECT_EQ((*rt)->NewEnv(nullptr, PR_CurrentThread()), nullptr);
  // Two rounds are needed to see the number in the name move: JRIEnv-1, then JRIEnv-2. The request
  // above for a thread that has its environment must not use up a number, and another case in this
  // process that made an environment earlier would shift both.
  for (int i = 0; i < 2; ++i) {
    Made &m = g_made[i];
    runMade(&m);
    ASSERT_NE(m.env, nullptr) << i;
    EXPECT_EQ(m.again, m.env);
    EXPECT_EQ(m.current, m.env);
    EXPECT_EQ(m.privateWord, m.self);
    HObject *thread = jri_TableGetRef(Env(), m.thread);
    ASSERT_NE(thread, nullptr);
    auto *body = static_cast<Classjava_lang_Thread *>(thread->body);
    EXPECT_EQ(jt::StringText(reinterpret_cast<JHandle *>(
                  execute_java_dynamic_method(Env(), thread, "getName", "()Ljava/lang/String;"))),
              "JRIEnv-" + std::to_string(i + 1));
    EXPECT_EQ(body->group, mainThreadGroup);
    EXPECT_EQ(body->priority, 5);
    EXPECT_EQ(m.runtimePriority, 5);
    // Disposed: unbound, without environment or runtime thread, stopped.
    EXPECT_EQ(m.afterDispose, nullptr);
    EXPECT_EQ(body->eetop, nullptr);
    EXPECT_EQ(body->PrivateInfo, 0);
    EXPECT_EQ(body->stillborn, 1);
    jri_TableDisposeRef(Env(), m.thread);
  }
}

// The cases look classes up through the first interface and describe them through the reflection
// one, both taken from the same environment. SetUp stops if either class is not found, so target_
// and probe_ are non-null in the cases.
class JriReflection : public ::testing::Test {
 protected:
  void SetUp() override {
    refl_ = slotOf<JRIReflectionEnv>(Env(), 2);
    env_ = envOf(Env());
    target_ = (*env_)->FindClass(env_, 0, "jr/Target");
    probe_ = (*env_)->FindClass(env_, 0, "jr/Probe");
    ASSERT_NE(target_, nullptr);
    ASSERT_NE(probe_, nullptr);
  }
  // Takes ownership: the names and signatures the interface returns are the caller's to free with
  // rt_free, so the text is copied first and must not be used through the old pointer afterwards.
  // Null is turned into "(null)", which shows up in a failed comparison.
  std::string taken(char *text) {
    std::string s = text != nullptr ? text : "(null)";
    rt_free(text);
    return s;
  }
  JRIReflectionEnv *refl_ = nullptr;
  JRIEnv *env_ = nullptr;
  jref target_ = nullptr;
  jref probe_ = nullptr;
};

TEST_F(JriReflection, TheClassTableIsWalkedByIndex) {
  const jint count = (*refl_)->GetClassCount(refl_);
  ASSERT_GT(count, 10);
  bool sawTarget = false;
  for (jint i = 0; i < count; ++i) {
    jref cls = (*refl_)->GetClassAt(refl_, i);
    ASSERT_NE(cls, nullptr) << i;
    sawTarget = sawTarget || cls == target_;
  }
  EXPECT_TRUE(sawTarget);
  // Raising the first error may load a class: the end is asked afresh.
  for (bool atEnd : {false, true}) {
    // The first pass asks for -1 and the second for the current count, the first index past the
    // end.
    const jint bad = atEnd ? (*refl_)->GetClassCount(refl_) : -1;
    EXPECT_EQ((*refl_)->GetClassAt(refl_, bad), nullptr);
    EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: no class found at that index");
  }
}

TEST_F(JriReflection, AClassIsDescribedByNameSuperclassInterfacesAndFlags) {
  EXPECT_EQ(taken((*refl_)->GetClassName(refl_, target_)), "jr.Target");
  EXPECT_EQ(taken((*refl_)->GetClassName(refl_, (*env_)->FindClass(env_, 0, "java/lang/String"))), "java.lang.String");
  EXPECT_TRUE((*refl_)->VerifyClass(refl_, target_));
  EXPECT_EQ((*refl_)->GetClassSuperclass(refl_, target_), (*env_)->FindClass(env_, 0, "jr/Base"));
  EXPECT_EQ((*refl_)->GetClassSuperclass(refl_, (*env_)->FindClass(env_, 0, "java/lang/Object")), nullptr);
  EXPECT_EQ((*refl_)->GetClassInterfaceCount(refl_, target_), 0);
  ASSERT_EQ((*refl_)->GetClassInterfaceCount(refl_, probe_), 1);
  EXPECT_EQ((*refl_)->GetClassInterface(refl_, probe_, 0), (*env_)->FindClass(env_, 0, "java/lang/Runnable"));
  for (jint bad : {-1, 1}) {
    EXPECT_EQ((*refl_)->GetClassInterface(refl_, probe_, bad), nullptr);
    EXPECT_EQ(TakePending(),
              "java/lang/ArrayIndexOutOfBoundsException: native method tried to access interface at illegal index");
  }
  const jshort flags = (*refl_)->GetClassStateFlags(refl_, target_);
  // The flags come back as a signed jshort. The cast keeps a set top bit from turning the value
  // negative: 0x8000 would read as -32768 and is compared as 32768.
  EXPECT_EQ(static_cast<uint16>(flags), unhand_class(reinterpret_cast<ClassHandle *>(target_))->flags);
  EXPECT_NE(flags & CCF_Linked, 0);
}

TEST_F(JriReflection, FieldsIncludeTheSuperclassesAndMethodsOnlyTheClasssOwn) {
  jref defined = (*env_)->FindClass(env_, 0, "jr/Defined");
  ASSERT_NE(defined, nullptr) << TakePending();
  // Target declares 14 fields; Defined's come from Base, which has none.
  ASSERT_EQ((*refl_)->GetClassFieldCount(refl_, target_), 14);
  std::string names;
  for (jint i = 0; i < 14; ++i) {
    char *name = nullptr, *sig = nullptr;
    jshort access = 0;
    jref declarer = nullptr;
    (*refl_)->GetClassFieldInfo(refl_, target_, i, &name, &sig, &access, &declarer);
    EXPECT_EQ(declarer, target_);
    // Builds entries such as "stamp:Js ", where the s marks a static field. The closing space
    // makes the search for "seen:I " miss a static field, whose entry would end in "Is ".
    names += taken(name) + ":" + taken(sig) + ((access & ACC_STATIC) != 0 ? "s " : " ");
  }
  EXPECT_NE(names.find("seen:I "), std::string::npos) << names;
  EXPECT_NE(names.find("stamp:Js "), std::string::npos) << names;
  EXPECT_NE(names.find("fo:Ljava/lang/Object; "), std::string::npos) << names;
  EXPECT_EQ((*refl_)->GetClassFieldCount(refl_, defined), 0);
  (*refl_)->GetClassFieldInfo(refl_, target_, 14, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: native method tried to access field at illegal index");

  const jint methods = (*refl_)->GetClassMethodCount(refl_, defined);
  ASSERT_EQ(methods, 2);  // <init> and where
  std::string own;
  for (jint i = 0; i < methods; ++i) {
    char *name = nullptr, *sig = nullptr;
    jref declarer = nullptr;
    void *code = nullptr;
    (*refl_)->GetClassMethodInfo(refl_, defined, i, &name, &sig, nullptr, &declarer, &code);
    EXPECT_EQ(declarer, defined);
    EXPECT_NE(code, nullptr);
    own += taken(name) + taken(sig) + " ";
  }
  // The order is part of the check: the constructor comes first, and nothing inherited from
  // jr/Base is listed.
  EXPECT_EQ(own, "<init>()V where()I ");
  (*refl_)->GetClassMethodInfo(refl_, defined, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: native method tried to access method at illegal index");
}

TEST_F(JriReflection, EveryOperationRefusesWhatIsNoClassWithZero) {
  jref notClass = (*env_)->NewStringUTF(env_, 0, "x", 1);
  // The cast gives both items one type, which the braced list needs for the loop to compile.
  for (jref bad : {static_cast<jref>(nullptr), notClass}) {
    const std::string pending = bad == nullptr ? "java/lang/NullPointerException: "
                                               : "java/lang/IllegalAccessError: native method specified something "
                                                 "that wasn't a class";
    // Zero, false and null are also ordinary answers, for example the missing superclass of
    // java/lang/Object, so the exception is what tells a refusal apart.
    EXPECT_EQ((*refl_)->GetClassName(refl_, bad), nullptr);
    EXPECT_EQ(TakePending(), pending);
    EXPECT_FALSE((*refl_)->VerifyClass(refl_, bad));
    EXPECT_EQ(TakePending(), pending);
    EXPECT_EQ((*refl_)->GetClassSuperclass(refl_, bad), nullptr);
    EXPECT_EQ(TakePending(), pending);
    EXPECT_EQ((*refl_)->GetClassFieldCount(refl_, bad), 0);
    EXPECT_EQ(TakePending(), pending);
    EXPECT_EQ((*refl_)->GetClassMethodCount(refl_, bad), 0);
    EXPECT_EQ(TakePending(), pending);
    EXPECT_EQ((*refl_)->GetClassStateFlags(refl_, bad), 0);
    EXPECT_EQ(TakePending(), pending);
  }
}

TEST(JriDebugger, ANativeSeesItsFramesAndTheirCallers) {
  ExecEnv *ee = Env();
  ClassHandle *probe = FindClass(ee, "jr/Probe", TRUE);
  ASSERT_NE(probe, nullptr);
  // outer runs to its end here, and what the native saw on the way is left as text in the static
  // field seen, because the frames are gone by the time control returns.
  execute_java_static_method(ee, probe, "outer", "()V");
  ASSERT_EQ(TakePending(), "");
  JRIEnv *env = envOf(ee);
  jref seen = (*env)->GetStaticField(env, 0, R(probe),
                                     (*env)->GetStaticFieldID(env, 0, R(probe), "seen", "Ljava/lang/String;"));
  // The native runs in its caller's frame: frame 0 is middle at its
  // invoke, frame 1 outer; the call-in frame below is passed over.
  const std::string outOfRange = "none (java.lang.ArrayIndexOutOfBoundsException: native method tried to access frame "
                                 "at illegal index)";
  const std::string noVariable = "java.lang.ArrayIndexOutOfBoundsException: native method tried to access variable at "
                                 "illegal index";
  // Frames 0 and 1 both answer while the count reads 1. With vars 0 in both there is no variable
  // to read, so each request for one ends in the variable error.
  EXPECT_EQ(jt::StringText(H(seen)), "count 1; jr.Probe.middle pc 4 vars 0; jr.Probe.outer pc 2 vars 0; " + outOfRange +
                                         "; " + outOfRange + "; var of 0: " + noVariable + "; var of 1: " + noVariable);
}

TEST(JriDebugger, WithoutJavaFramesThereIsNothingToSee) {
  auto *dbg = slotOf<JRIDebuggerEnv>(Env(), 3);
  EXPECT_EQ((*dbg)->GetFrameCount(dbg), 0);
  jref cls = nullptr;
  EXPECT_FALSE((*dbg)->GetFrameInfo(dbg, 0, &cls, nullptr, nullptr, nullptr));
  EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: native method tried to access frame at illegal index");
  // Frame 0 does not exist here, so the request fails on the frame and the error is about the
  // frame, not the variable.
  EXPECT_EQ((*dbg)->GetVarValue(dbg, 0, 0), 0);
  EXPECT_EQ(TakePending(), "java/lang/ArrayIndexOutOfBoundsException: native method tried to access frame at illegal index");
}

}  // namespace
