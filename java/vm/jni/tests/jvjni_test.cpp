// The JNI function tables and references, from clients calling through
// the function table: every slot at its standard position, reserved slots
// null, the wrappers reaching their operations; local and global
// references with their numbering, reuse, use counts, frames and growth;
// and the panics each broken reference rule ends in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "basert16/prlink.h"
#include "jvalloc.h"
#include "beanvm16/jvexcept.h"
#include "jni/jvjnienv.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvsys.h"
#include "beanvm16/jvthread.h"
#include "jni_fixture.h"

namespace {

using jt::callFromJava;
using jt::classRef;
using jt::env;
using jt::errorsOnly;
using jt::exitNow;
using jt::fn;
using jt::JniTest;
using jt::locals;
using jt::newObject;

using JniDeathTest = JniTest;

// Slots, by the standard's positions (written here, not taken from the
// generated list).
#define SLOT(name, number) {#name, number, offsetof(JNINativeInterface_, name)}
// One row pairs a slot number typed in by hand with the offset the compiler gives the member. The
// SLOT macro draws name and offset from the same token, so the number is the independent part that
// the test checks them against.
struct Slot {
  const char *name;
  int number;
  size_t offset;
};
// The rows sample the table, mostly at the ends of its runs. The run from CallObjectMethod at 34
// to CallVoidMethodA at 63 holds 30 slots, ten result types in three forms, so a member missing or
// doubled inside it shifts the last one and shows up there.
const Slot kSlots[] = {
    SLOT(GetVersion, 4),
    SLOT(DefineClass, 5),
    SLOT(FindClass, 6),
    SLOT(GetSuperclass, 10),
    SLOT(IsAssignableFrom, 11),
    SLOT(Throw, 13),
    SLOT(FatalError, 18),
    SLOT(NewGlobalRef, 21),
    SLOT(IsSameObject, 24),
    SLOT(AllocObject, 27),
    SLOT(NewObjectA, 30),
    SLOT(IsInstanceOf, 32),
    SLOT(GetMethodID, 33),
    SLOT(CallObjectMethod, 34),
    SLOT(CallBooleanMethodV, 38),
    SLOT(CallIntMethodA, 51),
    SLOT(CallVoidMethodA, 63),
    SLOT(CallNonvirtualObjectMethod, 64),
    SLOT(CallNonvirtualVoidMethodA, 93),
    SLOT(GetFieldID, 94),
    SLOT(GetObjectField, 95),
    SLOT(GetDoubleField, 103),
    SLOT(SetObjectField, 104),
    SLOT(SetDoubleField, 112),
    SLOT(GetStaticMethodID, 113),
    SLOT(CallStaticObjectMethod, 114),
    SLOT(CallStaticVoidMethodA, 143),
    SLOT(GetStaticFieldID, 144),
    SLOT(GetStaticObjectField, 145),
    SLOT(SetStaticDoubleField, 162),
    SLOT(NewString, 163),
    SLOT(ReleaseStringUTFChars, 170),
    SLOT(GetArrayLength, 171),
    SLOT(SetObjectArrayElement, 174),
    SLOT(NewBooleanArray, 175),
    SLOT(NewDoubleArray, 182),
    SLOT(GetBooleanArrayElements, 183),
    SLOT(ReleaseDoubleArrayElements, 198),
    SLOT(GetBooleanArrayRegion, 199),
    SLOT(SetDoubleArrayRegion, 214),
    SLOT(RegisterNatives, 215),
    SLOT(MonitorExit, 218),
    SLOT(GetJavaVM, 219),
};
#undef SLOT

// These twelve numbers also fix the count of named slots checked below, 220 - 12 = 208. Adding or
// removing one here means changing that count too.
const int kReserved[] = {0, 1, 2, 3, 7, 8, 9, 12, 19, 20, 25, 26};

// Reads the table as a plain array of pointers, which works because the struct is exactly 220
// pointers long, as the static_assert below holds it to. The number is not range-checked, so
// callers must stay within 0 to 219.
const void *slotOf(const JNINativeInterface_ &table, int number) {
  return reinterpret_cast<const void *const *>(&table)[number];
}

TEST(JniSlots, EachNamedSlotLiesAtItsStandardPosition) {
  // The total size catches a member added or lost after the last sampled slot, which the offsets
  // alone would miss.
  static_assert(sizeof(JNINativeInterface_) == 220 * sizeof(void *));
  for (const Slot &s : kSlots) {
    // With 8-byte pointers GetMethodID, slot 33, must lie at offset 264.
    EXPECT_EQ(s.offset, s.number * sizeof(void *)) << s.name;
    // Names come from a separate list, so they are compared with the struct as well. A null name
    // ends the test here rather than going on to the string comparison.
    ASSERT_NE(jni_SlotNames[s.number], nullptr) << s.name;
    EXPECT_STREQ(jni_SlotNames[s.number], s.name);
  }
}

TEST(JniSlots, ReservedSlotsAreNullInBothTablesAndEveryOtherSlotIsNamed) {
  int named = 0;
  for (int slot = 0; slot < 220; ++slot) {
    // The search is linear over twelve entries, so kReserved need not be sorted.
    const bool reserved = std::find(std::begin(kReserved), std::end(kReserved), slot) != std::end(kReserved);
    if (reserved) {
      EXPECT_EQ(slotOf(jni_DirectTable, slot), nullptr) << slot;
      EXPECT_EQ(slotOf(jni_WrapperTable, slot), nullptr) << slot;
      EXPECT_EQ(jni_SlotNames[slot], nullptr) << slot;
    } else {
      EXPECT_NE(jni_SlotNames[slot], nullptr) << slot;
      // Counted on its own, so that a duplicate or an out-of-range number in kReserved shows as a
      // wrong total below.
      ++named;
      // A slot is filled in both tables or in neither (its owner not built yet).
      EXPECT_EQ(slotOf(jni_DirectTable, slot) == nullptr, slotOf(jni_WrapperTable, slot) == nullptr)
          << jni_SlotNames[slot];
      if (slotOf(jni_DirectTable, slot) != nullptr) {
        // The comparison is made for filled slots alone, since two null slots would compare equal
        // and fail it.
        EXPECT_NE(slotOf(jni_DirectTable, slot), slotOf(jni_WrapperTable, slot))
            << jni_SlotNames[slot] << ": the wrapper is a function of its own";
      }
    }
  }
  EXPECT_EQ(named, 208);
}

// Every operation is filled in both tables, GetJavaVM of the invocation
// interface included.
TEST(JniSlots, EveryOperationFillsBothTables) {
  for (int slot = 0; slot < 220; ++slot) {
    // A null name marks a reserved slot, so the names decide what must be filled. This is stricter
    // than the test before it, which accepts a slot that is null in both tables.
    if (jni_SlotNames[slot] == nullptr) continue;
    EXPECT_NE(slotOf(jni_DirectTable, slot), nullptr) << jni_SlotNames[slot];
    EXPECT_NE(slotOf(jni_WrapperTable, slot), nullptr) << jni_SlotNames[slot];
  }
}

TEST_F(JniTest, EnvironmentsStartWithTheDirectTableAndWrappersReachTheSameOperations) {
  EXPECT_EQ(lt::Env()->jniEnv.functions, &jni_DirectTable);
  EXPECT_EQ(jni_Env(env()), lt::Env());
  // The version keeps the major number in the high 16 bits and the minor in the low 16, so
  // 0x00010001 is 1.1.
  EXPECT_EQ(fn()->GetVersion(env()), 0x00010001);
  EXPECT_EQ(jni_WrapperTable.GetVersion(env()), 0x00010001);
  // The wrapper leaves the thread's native stack mark as it found it.
  void *mark = sysThreadGetNativeStackMark(sysThreadSelf());
  HObject *o = newObject();
  const jobject local = jni_AddRef(lt::Env(), o);
  const jobject global = jni_WrapperTable.NewGlobalRef(env(), local);
  // The sign tells the kinds of reference apart: global references are negative, local ones
  // positive, and 0 is null.
  EXPECT_LT(global, 0);
  EXPECT_EQ(jni_WrapperTable.IsSameObject(env(), local, global), JNI_TRUE);
  // Read after two wrapper calls, one that makes a reference and one that just compares, so a mark
  // left behind by either is seen.
  EXPECT_EQ(sysThreadGetNativeStackMark(sysThreadSelf()), mark);
  // Closing the test's local frame does not release global references, so they are deleted by
  // hand, or the object would stay referenced for the rest of the process.
  jni_WrapperTable.DeleteGlobalRef(env(), global);
}

// Numbering, duplicates and reuse within one frame.
TEST_F(JniTest, LocalReferencesAreNumberedReusedAndCountedWithinTheirFrame) {
  // Five distinct objects are needed because adding an object already in the frame returns its
  // existing reference instead of taking an entry.
  HObject *a = newObject(), *b = newObject(), *c = newObject(), *d = newObject(), *e = newObject();
  const int16 base = locals().top;
  const jobject ra = jni_AddRef(lt::Env(), a);
  // References count from 1 while entries count from 0, which leaves 0 free for null. With top at
  // 0 the first object goes to entry 0 and gets reference 1.
  EXPECT_EQ(ra, base + 1);
  EXPECT_EQ(jni_AddRef(lt::Env(), a), ra) << "a second reference to the object is the same";
  // The two adds above brought the use count to 2. This delete takes it to 1 and the next one to
  // 0, when the entry becomes free and the reference resolves to null.
  fn()->DeleteLocalRef(env(), ra);
  EXPECT_EQ(jni_RefToObject(lt::Env(), ra), a) << "one delete of two leaves it alive";
  fn()->DeleteLocalRef(env(), ra);
  EXPECT_EQ(jni_RefToObject(lt::Env(), ra), nullptr);
  EXPECT_EQ(jni_AddRef(lt::Env(), b), ra) << "the free entry is reused";
  const jobject rc = jni_AddRef(lt::Env(), c), rd = jni_AddRef(lt::Env(), d), re = jni_AddRef(lt::Env(), e);
  EXPECT_EQ(rc, ra + 1);
  EXPECT_EQ(re, ra + 3);
  fn()->DeleteLocalRef(env(), rc);
  fn()->DeleteLocalRef(env(), rd);
  // Entries ra + 1 and ra + 2 are both free now, between b at ra and e at ra + 3. The new object
  // gets ra + 2, so code must not expect the lowest gap to be filled first.
  EXPECT_EQ(jni_AddRef(lt::Env(), newObject()), rd) << "the highest free entry comes first";
  // A null object takes no entry; its reference is 0.
  EXPECT_EQ(jni_AddRef(lt::Env(), nullptr), 0);
}

TEST_F(JniTest, ADeletedReferenceLetsGoOfItsObjectAndNeverBorrowsIntoTheFlags) {
  HObject *o = newObject();
  const jobject r = jni_AddRef(lt::Env(), o);
  // Reference r lives at index r - 1. This C++ reference into the array is last read before the
  // next object is added, so growth of the table cannot matter to it.
  const JNIRefEntry &entry = locals().entries[r - 1];
  // The header holds the use count with the flags in the same word, so a count lowered below zero
  // would borrow from the flag bits. Comparing the whole word with 1 and then 0 covers both parts.
  EXPECT_EQ(entry.header, 1u);
  fn()->DeleteLocalRef(env(), r);
  EXPECT_EQ(entry.header, 0u);
  EXPECT_EQ(entry.handle, nullptr) << "a free entry keeps nothing alive";
  const jobject g = fn()->NewGlobalRef(env(), jni_AddRef(lt::Env(), o));
  // Global references run downwards from -1, so the index is -g - 1: reference -1 is entry 0 and
  // reference -2 is entry 1.
  const JNIRefEntry &global = jni_GlobalTable()->entries[-g - 1];
  // Asking for a global reference to a global one returns the same number and raises its count to
  // 2, which is why two deletes follow.
  EXPECT_EQ(fn()->NewGlobalRef(env(), g), g);
  EXPECT_EQ(global.header, 2u);
  fn()->DeleteGlobalRef(env(), g);
  fn()->DeleteGlobalRef(env(), g);
  EXPECT_EQ(global.header, 0u);
  EXPECT_EQ(global.handle, nullptr);
}

TEST_F(JniTest, TablesDoubleFromFourAndKeepEarlierReferences) {
  std::vector<HObject *> objects;
  std::vector<jobject> refs;
  // The steps sit on both sides of a doubling: 4 references still fit in 4 entries, the fifth
  // makes it 8, the ninth 16 and the seventeenth 32. For 300 the table passes 64, 128 and 256 and
  // stops at 512.
  struct Step {
    int references;
    int16 capacity;
  } steps[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {300, 512}};
  JNILocalFrame inner;
  jni_OpenLocalFrame(lt::Env(), &inner);
  const int16 outerTop = locals().top;
  // The capacities expected below count from a table of four entries. Since a table keeps its size
  // when a frame closes, they also need a process in which no earlier test has grown it.
  ASSERT_EQ(outerTop, 0) << "the table starts empty in this process";
  for (const Step &s : steps) {
    // References carry over from step to step, so a step adds just the difference: the step for 9
    // adds one to the 8 already there.
    while (static_cast<int>(refs.size()) < s.references) {
      objects.push_back(newObject());
      refs.push_back(jni_AddRef(lt::Env(), objects.back()));
    }
    EXPECT_EQ(locals().top - outerTop, s.references);
    EXPECT_EQ(locals().capacity, s.capacity) << s.references;
    // After a step all references made so far are resolved again, not just the new ones, because
    // growth must carry the old entries over at the same index.
    for (size_t i = 0; i < refs.size(); ++i) ASSERT_EQ(jni_RefToObject(lt::Env(), refs[i]), objects[i]);
  }
  const int16 capacity = locals().capacity;
  jni_CloseLocalFrame(lt::Env(), &inner);
  EXPECT_EQ(locals().top, outerTop) << "the frame's references went with it";
  EXPECT_EQ(locals().capacity, capacity) << "the table keeps its size";
}

TEST_F(JniTest, AFrameSeesOnlyItsOwnEntriesForDuplicatesAndReuse) {
  HObject *o = newObject();
  const jobject outer = jni_AddRef(lt::Env(), o);
  JNILocalFrame inner;
  jni_OpenLocalFrame(lt::Env(), &inner);
  // The search for an existing reference stops at the start of the current frame. Were the outer
  // number handed out here instead, its lifetime would no longer match the inner frame's.
  const jobject again = jni_AddRef(lt::Env(), o);
  EXPECT_NE(again, outer) << "an outer frame's reference is not the inner frame's";
  // Resolving a reference is not limited by frames: a native may still use what an outer frame
  // holds.
  EXPECT_EQ(jni_RefToObject(lt::Env(), outer), o);
  jni_CloseLocalFrame(lt::Env(), &inner);
  // The inner reference had a count of its own, so closing its frame leaves the outer entry at 1.
  EXPECT_EQ(locals().entries[outer - 1].header, 1u);
}

TEST_F(JniTest, TwoLocalReferencesToOneObjectGiveOneGlobalReference) {
  HObject *o = newObject();
  JNILocalFrame inner;
  // Made in the fixture's frame, while the second is made in the inner one, so the object has two
  // different local numbers when the global references are asked for.
  const jobject first = jni_AddRef(lt::Env(), o);
  jni_OpenLocalFrame(lt::Env(), &inner);
  const jobject second = jni_AddRef(lt::Env(), o);
  // The global table has no frames, so its search finds the object whichever local reference led
  // to it; the second call raises the count to 2.
  const jobject g1 = fn()->NewGlobalRef(env(), first), g2 = fn()->NewGlobalRef(env(), second);
  jni_CloseLocalFrame(lt::Env(), &inner);
  EXPECT_LT(g1, 0);
  EXPECT_EQ(g1, g2);
  fn()->DeleteGlobalRef(env(), g1);
  EXPECT_EQ(jni_RefToObject(lt::Env(), g1), o) << "it takes two deletes";
  fn()->DeleteGlobalRef(env(), g1);
  EXPECT_EQ(jni_RefToObject(lt::Env(), g1), nullptr);
  // Null passes straight through: no global entry is made for it, and deleting it through either
  // call does nothing and does not panic.
  EXPECT_EQ(fn()->NewGlobalRef(env(), 0), 0);
  fn()->DeleteGlobalRef(env(), 0);
  fn()->DeleteLocalRef(env(), 0);
}

TEST_F(JniTest, IsSameObjectComparesTheObjectsOfAnyKindOfReference) {
  HObject *a = newObject(), *b = newObject();
  const jobject ra = jni_AddRef(lt::Env(), a), rb = jni_AddRef(lt::Env(), b);
  const jobject ga = fn()->NewGlobalRef(env(), ra);
  // References are resolved before they are compared, so ra and ga match although one number is
  // positive and the other negative. Two nulls are the same object, and null differs from any live
  // one.
  struct Case {
    jobject x, y;
    jboolean same;
  } cases[] = {{ra, ra, 1}, {ra, ga, 1}, {ra, rb, 0}, {0, 0, 1}, {0, ra, 0}, {ga, rb, 0}};
  for (const Case &c : cases) EXPECT_EQ(fn()->IsSameObject(env(), c.x, c.y), c.same) << c.x << " " << c.y;
  fn()->DeleteGlobalRef(env(), ga);
}

// The table stops at 32,767 entries: the next reference is null with
// OutOfMemoryError pending, and the table is unchanged.
TEST_F(JniTest, ATableStopsAtItsLimitWithOutOfMemoryErrorPending) {
  JNILocalFrame inner;
  jni_OpenLocalFrame(lt::Env(), &inner);
  // Stand-ins for 32,768 distinct objects: the table never looks inside
  // a handle, and heap objects held only by this table (the primordial
  // environment has no Java thread to be scanned from) could be collected
  // and their handles reused along the way.
  std::vector<JHandle> handles(JNI_MAX_REFERENCES + 1);
  jobject last = 0;
  while (locals().top < JNI_MAX_REFERENCES) {
    // Using top as the index gives each new entry a handle of its own address. A repeated address
    // would be taken as a duplicate, raise a count instead of top, and the loop would not end.
    last = jni_AddRef(lt::Env(), &handles[static_cast<size_t>(locals().top)]);
    ASSERT_NE(last, 0) << locals().top;
  }
  EXPECT_EQ(last, JNI_MAX_REFERENCES);
  // Doubling from 4 would reach 32,768 after 16,384, one more than an int16 can hold, so the last
  // growth is cut to 32,767.
  EXPECT_EQ(locals().capacity, JNI_MAX_REFERENCES);
  EXPECT_EQ(lt::PendingClass(), "");
  // This handle is the one the loop did not add. One already in the table would get its existing
  // reference back and never meet the limit.
  EXPECT_EQ(jni_AddRef(lt::Env(), &handles.back()), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(locals().top, JNI_MAX_REFERENCES);
  lt::Clear();
  // Reference 77 belongs to the inner frame as long as the outer ones hold fewer than 77 entries,
  // which matters because reuse looks no further than the current frame.
  fn()->DeleteLocalRef(env(), 77);
  EXPECT_EQ(jni_AddRef(lt::Env(), &handles.back()), 77) << "a freed entry still serves";
  jni_CloseLocalFrame(lt::Env(), &inner);
}

TEST_F(JniTest, JavaNativesGetLocalReferencesThatEndWithTheCall) {
  // The call opens a frame above this top and closes it on return, so top must come back to the
  // same value.
  const int16 before = locals().top;
  jobject seen = 0;
  EXPECT_EQ(callFromJava([&](JNIEnv *e, jint which) {
              EXPECT_EQ(e, env());
              // The number is copied out to be looked at after the call; by then its frame has
              // gone, so it must not be resolved any more.
              seen = jni_AddRef(lt::Env(), newObject());
              // The value 20 goes through Java to the native, which returns 40, and the Java
              // caller adds one on the way back. The expected 41 therefore shows that both
              // directions were passed.
              return which * 2;
            }, 20),
            41);
  // The class that a static native receives is at before + 1, and the object made in the body
  // comes next at before + 2.
  EXPECT_EQ(seen, before + 2) << "the class is the call's first reference";
  EXPECT_EQ(locals().top, before);
}

TEST_F(JniTest, ClassesAreFoundOnTheClassPathWithTheirSuperclasses) {
  const jclass string = fn()->FindClass(env(), "java/lang/String");
  ASSERT_GT(string, 0);
  EXPECT_EQ(jni_RefToObject(lt::Env(), string), lt::System("java/lang/String"));
  EXPECT_GT(fn()->FindClass(env(), "[Ljava/lang/String;"), 0) << "array names are classes too";
  EXPECT_EQ(fn()->FindClass(env(), "no/Such"), 0);
  // The failed lookup returned 0 and left an exception pending, which is cleared so that the
  // lookups below start clean.
  lt::Clear();
  struct Case {
    const char *name, *superclass;
  } cases[] = {{"java/lang/String", "java/lang/Object"}, {"lk/Sub", "lk/Impl"},
               {"java/lang/Object", nullptr},            {"lk/I1", nullptr}};
  // A class without a superclass gives reference 0, which resolves to null. This holds for
  // java/lang/Object and for an interface such as lk/I1.
  for (const Case &c : cases) {
    const jclass super = fn()->GetSuperclass(env(), classRef(c.name));
    EXPECT_EQ(jni_RefToObject(lt::Env(), super), c.superclass ? lt::System(c.superclass) : nullptr) << c.name;
  }
}

TEST_F(JniTest, AssignabilityAndInstanceTestsFollowTheHierarchy) {
  struct Case {
    const char *from, *to;
    jboolean assignable;
  } cases[] = {{"lk/Sub", "lk/Impl", 1},          {"lk/Impl", "lk/Sub", 0},
               {"lk/Impl", "lk/I1", 1},           {"lk/Base", "lk/I1", 0},
               {"java/lang/String", "java/lang/Object", 1}, {"lk/Sub", "lk/Sub", 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(fn()->IsAssignableFrom(env(), classRef(c.from), classRef(c.to)), c.assignable)
        << c.from << " to " << c.to;
    // The instance is allocated straight from the class without running a constructor. Its exact
    // class is c.from, so the instance test must give the same answer as the assignability test
    // above.
    const jobject instance = jni_AddRef(lt::Env(), ObjectAlloc(lt::System(c.from)));
    EXPECT_EQ(fn()->IsInstanceOf(env(), instance, classRef(c.to)), c.assignable) << c.from << " of " << c.to;
  }
  EXPECT_EQ(fn()->IsInstanceOf(env(), 0, classRef("lk/Sub")), JNI_TRUE) << "null is an instance of every class";
}

TEST_F(JniTest, ObjectsAreAllocatedWithoutAConstructorAndKnowTheirClass) {
  const jobject o = fn()->AllocObject(env(), classRef("lk/Sub"));
  ASSERT_GT(o, 0);
  EXPECT_EQ(jni_RefToObject(lt::Env(), fn()->GetObjectClass(env(), o)), lt::System("lk/Sub"));
  // An abstract class and an interface are refused alike, with the class name in its slash form as
  // the message.
  struct Failing {
    const char *name, *exception;
  } failing[] = {{"java/lang/Number", "java/lang/InstantiationException"},
                 {"lk/I1", "java/lang/InstantiationException"}};
  for (const Failing &f : failing) {
    EXPECT_EQ(fn()->AllocObject(env(), classRef(f.name)), 0) << f.name;
    EXPECT_EQ(lt::PendingClass(), f.exception);
    EXPECT_EQ(lt::PendingMessage(), f.name);
    lt::Clear();
  }
  // Arrays are objects of their array class.
  const jobject ints = jni_AddRef(lt::Env(), reinterpret_cast<HObject *>(ArrayAlloc(T_INT, 3)));
  EXPECT_EQ(jni_RefToObject(lt::Env(), fn()->GetObjectClass(env(), ints)), lt::System("[I"));
  // A null object is reported as a pending exception with a result of 0, not as a panic as a null
  // class is in GetSuperclass.
  EXPECT_EQ(fn()->GetObjectClass(env(), 0), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
}

TEST_F(JniTest, ThrowMakesTheExceptionPendingAndClearLeavesItRecorded) {
  // Throw just needs an instance of a throwable class, so one whose constructor has not run will
  // do.
  const jobject error = fn()->AllocObject(env(), classRef("java/lang/InternalError"));
  ASSERT_GT(error, 0);
  EXPECT_EQ(fn()->ExceptionOccurred(env()), 0);
  EXPECT_EQ(fn()->Throw(env(), error), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/InternalError");
  const jthrowable pending = fn()->ExceptionOccurred(env());
  // The objects are compared, not the numbers, so the test does not depend on which reference
  // ExceptionOccurred hands out.
  EXPECT_EQ(fn()->IsSameObject(env(), pending, error), JNI_TRUE);
  fn()->ExceptionClear(env());
  EXPECT_EQ(fn()->ExceptionOccurred(env()), 0);
  // Clearing drops the pending state but not the pointer, so a non-null exception field by itself
  // does not mean that an exception is pending. Ask ExceptionOccurred instead.
  EXPECT_EQ(lt::Env()->exception, jni_RefToObject(lt::Env(), error)) << "the object stays recorded";
  // The return value reports whether the given object was thrown: -1 here, although a
  // NullPointerException is pending as a result.
  EXPECT_EQ(fn()->Throw(env(), 0), -1);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
}

TEST_F(JniTest, ClassesAreDefinedOncePerLoader) {
  const std::string bytes = lt::LoaderClassBytes("lk/Bare");
  ASSERT_FALSE(bytes.empty());
  const auto *buf = reinterpret_cast<const jbyte *>(bytes.data());
  const jsize len = static_cast<jsize>(bytes.size());
  const jobject loader = jni_AddRef(lt::Env(), lt::Loader(2));
  const jclass first = fn()->DefineClass(env(), "lk/Bare", loader, buf, len);
  ASSERT_GT(first, 0) << lt::PendingClass() << " " << lt::PendingMessage();
  // The loader is recorded in the class itself; together with the name it decides what counts as a
  // duplicate in the calls that follow.
  EXPECT_EQ(unhand_class(reinterpret_cast<ClassHandle *>(jni_RefToObject(lt::Env(), first)))->loader, lt::Loader(2));
  EXPECT_EQ(fn()->DefineClass(env(), "lk/Bare", loader, buf, len), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/ClassFormatError");
  EXPECT_EQ(lt::PendingMessage(), "Duplicate name");
  lt::Clear();
  EXPECT_GT(fn()->DefineClass(env(), "lk/Bare", jni_AddRef(lt::Env(), lt::Loader(1)), buf, len), 0)
      << "another loader may define the same name";
  // Eight bytes cover the magic number and the two version fields of a class file, so parsing ends
  // where the constant pool count should begin.
  EXPECT_EQ(fn()->DefineClass(env(), "lk/Bare", 0, buf, 8), 0) << "a cut class file";
  EXPECT_EQ(lt::PendingClass(), "java/lang/ClassFormatError");
  lt::Clear();
  // Without a name the class file's own name is taken.
  const std::string own = lt::LoaderClassBytes("lk/Vetted");
  const jclass named = fn()->DefineClass(env(), nullptr, loader, reinterpret_cast<const jbyte *>(own.data()),
                                         static_cast<jsize>(own.size()));
  ASSERT_GT(named, 0) << lt::PendingClass() << " " << lt::PendingMessage();
  // The name is read from the class structure, since no name was passed in that could be compared
  // with itself.
  EXPECT_STREQ(unhand_class(reinterpret_cast<ClassHandle *>(jni_RefToObject(lt::Env(), named)))->name, "lk/Vetted");
}

TEST_F(JniTest, NativeCodeEntersAndLeavesObjectMonitors) {
  HObject *o = newObject();
  const jobject r = jni_AddRef(lt::Env(), o);
  EXPECT_EQ(fn()->MonitorEnter(env(), r), 0);
  // Entering twice on one thread takes two exits to release the monitor, and the third exit below
  // is the one that finds it not owned.
  EXPECT_EQ(fn()->MonitorEnter(env(), r), 0) << "monitors are reentrant";
  EXPECT_EQ(fn()->MonitorExit(env(), r), 0);
  EXPECT_EQ(fn()->MonitorExit(env(), r), 0);
  EXPECT_EQ(lt::PendingClass(), "");
  // The return value does not tell this failure from success, so a caller has to look for the
  // pending exception.
  EXPECT_EQ(fn()->MonitorExit(env(), r), 0) << "not owned: still 0";
  EXPECT_EQ(lt::PendingClass(), "java/lang/IllegalMonitorStateException");
  lt::Clear();
  struct Case {
    const char *what;
    // Points at the slot in the table rather than at the function, so the call below goes through
    // the table as a client's would.
    jint (*const *operation)(JNIEnv *, jobject);
  } nulls[] = {{"MonitorEnter", &jni_DirectTable.MonitorEnter}, {"MonitorExit", &jni_DirectTable.MonitorExit}};
  for (const Case &c : nulls) {
    // A null object does give -1, unlike a monitor that is not owned, and an exception is pending
    // as well.
    EXPECT_EQ((*c.operation)(env(), 0), -1) << c.what;
    EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException") << c.what;
    lt::Clear();
  }
}

// Calls of Java methods through method IDs.
class JniCallTest : public JniTest {
 public:
  // The base SetUp must run first: it opens the local frame that target_ and sub_ are added to.
  // They end with that frame and are therefore looked up again for each test.
  void SetUp() override {
    JniTest::SetUp();
    target_ = classRef("jn/Target");
    sub_ = classRef("jn/TargetSub");
  }
  // A failed lookup returns null and leaves NoSuchMethodError pending, which the caller has to
  // clear. The same goes for statik.
  jmethodID method(const char *name, const char *sig) { return fn()->GetMethodID(env(), target_, name, sig); }
  jmethodID statik(const char *name, const char *sig) { return fn()->GetStaticMethodID(env(), target_, name, sig); }
  // No constructor runs, so the fields hold their zero values; enough for tests that just need a
  // receiver of the given class.
  jobject make(jclass cb) { return fn()->AllocObject(env(), cb); }
  jclass target_ = 0, sub_ = 0;
};

using JniCallDeathTest = JniCallTest;

TEST_F(JniCallTest, MethodIDsAreFoundWithTheirKindAndRefusedOtherwise) {
  EXPECT_NE(method("kind", "()I"), nullptr);
  EXPECT_NE(fn()->GetMethodID(env(), sub_, "hashCode", "()I"), nullptr) << "lookups reach superclasses";
  // The four refusals are a static method asked for as an instance one, the reverse, an unknown
  // name, and a known name with the wrong result type. The result type is part of the signature,
  // so ()J does not find ()I.
  struct Case {
    bool wantStatic;
    const char *name, *sig;
  } refused[] = {{false, "wide", "(JI)J"}, {true, "kind", "()I"}, {false, "none", "()V"}, {true, "kind", "()J"}};
  for (const Case &c : refused) {
    EXPECT_EQ(c.wantStatic ? statik(c.name, c.sig) : method(c.name, c.sig), nullptr) << c.name;
    EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchMethodError") << c.name;
    EXPECT_EQ(lt::PendingMessage(), c.name);
    lt::Clear();
  }
}

TEST_F(JniCallTest, VirtualCallsRunTheOverrideAndNonvirtualOnesTheMethodGiven) {
  // The ID is taken from jn/Target, whose method returns 1 while the override in jn/TargetSub
  // returns 2, so the result tells which body ran.
  const jmethodID kind = method("kind", "()I");
  const jmethodID viaInterface = fn()->GetMethodID(env(), classRef("jn/Kind"), "kind", "()I");
  ASSERT_NE(viaInterface, nullptr);
  const jobject sub = make(sub_), plain = make(target_);
  // The calls run while the array is being filled, in the order written, and the loop below just
  // compares stored results. The nonvirtual A call passes class 0: the method ID alone selects the
  // body.
  struct Case {
    const char *what;
    jint result, expected;
  } cases[] = {
      {"virtual on the subclass", fn()->CallIntMethod(env(), sub, kind), 2},
      {"virtual V on the subclass", jni_WrapperTable.CallIntMethod(env(), sub, kind), 2},
      {"virtual A on the subclass", fn()->CallIntMethodA(env(), sub, kind, nullptr), 2},
      {"nonvirtual on the subclass", fn()->CallNonvirtualIntMethod(env(), sub, target_, kind), 1},
      {"nonvirtual A on the subclass", fn()->CallNonvirtualIntMethodA(env(), sub, 0, kind, nullptr), 1},
      {"through the interface", fn()->CallIntMethod(env(), sub, viaInterface), 2},
      {"through the interface on the base", fn()->CallIntMethod(env(), plain, viaInterface), 1},
  };
  for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JniCallTest, ArgumentsAreNarrowedByFormAndWideValuesPassWhole) {
  const jmethodID sum = statik("sum", "(BCSIZ)I");
  // The plain and V forms take every small type as a 32-bit item, unchanged.
  EXPECT_EQ(fn()->CallStaticIntMethod(env(), target_, sum, -1, 0x10041, 2, 10, 1), -1 + 0x10041 + 2 + 10 + 1000);
  // The A form takes each from its jvalue, narrowed to the type.
  jvalue args[5];
  args[0].i = 0x1FF;   // byte -1
  args[1].i = 0x10041; // char 0x41
  args[2].i = 0x18002; // short -32766
  args[3].i = 10;
  args[4].i = 0x100;   // boolean: only its first byte, 0
  // Once narrowed, the values are -1, 65, -32766, 10 and false, which adds nothing: -32692.
  EXPECT_EQ(fn()->CallStaticIntMethodA(env(), target_, sum, args), -1 + 0x41 - 32766 + 10);
  // The long is doubled and the int added. At 2^40 the value needs both halves of the long, and
  // the 3 arrives intact only if the long before it took two argument items.
  EXPECT_EQ(fn()->CallStaticLongMethod(env(), target_, statik("wide", "(JI)J"), jlong{1} << 40, 3),
            (jlong{1} << 41) + 3);
  // C promotes a float to double in a variable argument list, so this form has to read a double
  // and turn it back into a float. The A form below finds a real float in its jvalue.
  EXPECT_FLOAT_EQ(fn()->CallStaticFloatMethod(env(), target_, statik("half", "(F)F"), 3.0f), 1.5f);
  jvalue f;
  // Clears the whole union first, since setting f alone leaves the other four bytes undefined.
  f.j = 0;
  f.f = 5.0f;
  EXPECT_FLOAT_EQ(fn()->CallStaticFloatMethodA(env(), target_, statik("half", "(F)F"), &f), 2.5f);
  // The value 1e300 is far outside the range of a float, so any passage through single precision
  // would show as infinity.
  EXPECT_DOUBLE_EQ(fn()->CallStaticDoubleMethod(env(), target_, statik("twice", "(D)D"), 1e300), 2e300);
  // Results are narrowed too: the low byte of 0x1FE is 0xFE, which is -2 as a signed byte.
  EXPECT_EQ(fn()->CallStaticByteMethod(env(), target_, statik("low", "(I)B"), 0x1FE), -2);
  const jobject text = jni_AddRef(lt::Env(), reinterpret_cast<HObject *>(makeJavaStringUTF("hi")));
  const jobject back = fn()->CallStaticObjectMethod(env(), target_, statik("echo", "(Ljava/lang/String;)Ljava/lang/String;"), text);
  EXPECT_EQ(fn()->IsSameObject(env(), back, text), JNI_TRUE);
  fn()->CallStaticVoidMethod(env(), sub_, statik("nothing", "()V"));  // a subclass serves as the class
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JniCallTest, ExceptionsOfTheCallStayPendingAndEarlierOnesAreDropped) {
  EXPECT_EQ(fn()->CallStaticIntMethod(env(), target_, statik("fail", "()I")), 0);
  EXPECT_EQ(lt::PendingClass(), "java/lang/ArithmeticException");
  EXPECT_NE(fn()->ExceptionOccurred(env()), 0);
  // The call is made on purpose with the ArithmeticException still pending. It runs normally and
  // returns 5, so a caller who cares about an earlier exception must look at it before the next
  // call.
  EXPECT_EQ(fn()->CallStaticByteMethod(env(), target_, statik("low", "(I)B"), 5), 5);
  EXPECT_EQ(lt::PendingClass(), "") << "the exception pending before the call is dropped";
}

TEST_F(JniCallTest, ObjectsAreMadeWithTheirConstructorAndExceptionsThrownNew) {
  const jmethodID init = method("<init>", "(Ljava/lang/String;)V");
  const jobject text = jni_AddRef(lt::Env(), reinterpret_cast<HObject *>(makeJavaStringUTF("four")));
  const jobject made = fn()->NewObject(env(), target_, init, text);
  ASSERT_GT(made, 0);
  EXPECT_EQ(fn()->CallIntMethod(env(), made, method("kind", "()I")), 1);
  // The null string makes the constructor throw, and NewObject then returns 0 rather than a
  // reference to the half-built object.
  EXPECT_EQ(jni_WrapperTable.NewObject(env(), target_, init, 0), 0) << "the constructor's exception";
  EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException");
  lt::Clear();
  // A null message still makes the exception, read back here as an empty message. In the last row
  // java/lang/Object has no constructor taking a string, so -1 comes back and the lookup's own
  // NoSuchMethodError is what is pending.
  struct Case {
    const char *cls, *message;
    jint result;
    const char *pending, *pendingMessage;
  } cases[] = {{"java/lang/ArithmeticException", "odd", 0, "java/lang/ArithmeticException", "odd"},
               {"java/lang/ArithmeticException", nullptr, 0, "java/lang/ArithmeticException", ""},
               {"java/lang/Object", "x", -1, "java/lang/NoSuchMethodError", "<init>"}};
  for (const Case &c : cases) {
    EXPECT_EQ(fn()->ThrowNew(env(), classRef(c.cls), c.message), c.result) << c.cls;
    EXPECT_EQ(lt::PendingClass(), c.pending);
    EXPECT_EQ(lt::PendingMessage(), c.pendingMessage);
    lt::Clear();
  }
}

TEST_F(JniCallDeathTest, BrokenCallRulesArePanics) {
  // In this style the child process starts the test program anew and runs this test up to its own
  // EXPECT_EXIT, instead of going on from a fork. Fixture and references are thus built afresh in
  // the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *what;
    // The body gets the fixture because the table is built of capture-free lambdas, which need
    // target_, sub_ and the lookup helpers.
    std::function<void(JniCallTest *)> body;
    const char *message;
  } cases[] = {
      {"a static ID to an instance call",
       [](JniCallTest *t) { fn()->CallLongMethod(env(), t->make(t->target_), t->statik("wide", "(JI)J"), jlong{1}, 2); },
       "native code used a wrong method ID to invoke a Java method"},
      {"an instance ID to a static call",
       [](JniCallTest *t) { fn()->CallStaticIntMethod(env(), t->target_, t->method("kind", "()I")); },
       "native code used a wrong method ID to invoke a Java method"},
      {"an unrelated class to a static call",
       [](JniCallTest *) {
         // The ID is valid for jn/Target, but the class passed is java/lang/String, which is
         // neither that class nor a subclass of it. Compare sub_, which is accepted for the same
         // method above.
         fn()->CallStaticVoidMethod(env(), classRef("java/lang/String"),
                                    fn()->GetStaticMethodID(env(), classRef("jn/Target"), "nothing", "()V"));
       },
       "native code passed a wrong class to a static method"},
      {"a null receiver", [](JniCallTest *t) { fn()->CallIntMethod(env(), 0, t->method("kind", "()I")); },
       "native code passed a null object to a non-static method"},
      {"an object of another class", [](JniCallTest *t) {
         fn()->CallIntMethod(env(), jni_AddRef(lt::Env(), newObject()), t->method("kind", "()I"));
       },
       "native code used a wrong method ID to invoke a Java method"},
      {"a private method on a subclass object",
       [](JniCallTest *t) { fn()->CallIntMethod(env(), t->make(t->sub_), t->method("secret", "()I")); },
       "private method or <init> called from outside of the object"},
      {"a method to NewObject", [](JniCallTest *t) { fn()->NewObject(env(), t->target_, t->method("kind", "()I")); },
       "a non-constructor passed to NewObject"},
  };
  for (const Case &c : cases) {
    // A body that returns without a panic reaches exit(0), which fails the check for code 1. The
    // message is matched as a regular expression against the child's standard error, which is why
    // the console hook lets that stream through.
    EXPECT_EXIT(
        {
          sysSetExitHook(exitNow);
          SetConsoleOutputHook(errorsOnly);
          c.body(this);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), std::string("JNI panic: ") + c.message)
        << c.what;
  }
}

// Each broken rule prints its panic and the Java stack, then ends the
// thread through the exit routine (here: the death test's process).
TEST_F(JniDeathTest, EachBrokenReferenceRuleIsAPanicWithTheJavaStack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *what;
    std::function<void(JNIEnv *)> body;
    const char *message;
  } cases[] = {
      {"a local ref to DeleteGlobalRef", [](JNIEnv *e) { jni_DirectTable.DeleteGlobalRef(e, 1); },
       "DeleteGlobalRef received a local ref"},
      {"a global ref to DeleteLocalRef", [](JNIEnv *e) { jni_DirectTable.DeleteLocalRef(e, -1); },
       "DeleteLocalRef received a global ref"},
      {"a reference beyond the table", [](JNIEnv *e) { jni_DirectTable.IsSameObject(e, 9999, 0); },
       "JNI received an invalid reference"},
      {"a deleted reference", [](JNIEnv *e) {
         // One add gives a count of 1, so the first delete frees the entry and the second finds a
         // free one, which is a panic and not a silent no-op.
         const jobject r = jni_AddRef(jni_Env(e), newObject());
         jni_DirectTable.DeleteLocalRef(e, r);
         jni_DirectTable.DeleteLocalRef(e, r);
       },
       "JNI received an invalid reference"},
      {"a global reference never made", [](JNIEnv *e) { jni_DirectTable.NewGlobalRef(e, -3); },
       "JNI received an invalid reference"},
      {"the native's own FatalError", [](JNIEnv *e) { jni_DirectTable.FatalError(e, "gave up"); }, "gave up"},
      {"a null class", [](JNIEnv *e) { jni_DirectTable.GetSuperclass(e, 0); }, "JNI received a null class"},
      {"an object for a class", [](JNIEnv *e) {
         jni_DirectTable.AllocObject(e, jni_AddRef(jni_Env(e), newObject()));
       },
       "JNI received a class argument that is not a class"},
      {"a throw of a non-throwable", [](JNIEnv *e) {
         jni_DirectTable.Throw(e, jni_AddRef(jni_Env(e), newObject()));
       },
       "native code tries to throw an object that is not an instance of java/lang/Throwable"},
  };
  for (const Case &c : cases) {
    // The stack line must follow the message directly. The dots are escaped because the text is a
    // regular expression, and the frame is there because the body runs in a native called from
    // jn/Natives.call.
    std::string expected = std::string("JNI panic: ") + c.message + "\n\tat jn\\.Natives\\.call";
    EXPECT_EXIT(
        {
          sysSetExitHook(exitNow);
          SetConsoleOutputHook(errorsOnly);
          callFromJava([&](JNIEnv *e, jint) {
            // The panic is expected to end the process inside this call. If the body comes back,
            // the 0 returns through Java and exit(0) makes the case fail.
            c.body(e);
            return 0;
          });
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), expected)
        << c.what;
  }
}

}  // namespace
