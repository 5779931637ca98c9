// Class lookup: system classes from the class path, array and primitive
// classes, classes of a loader, and initialisation through lookup.

#include <cstring>

#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "jvalloc.h"
#include "sys/jvbinclass.h"
#include "jvclass.h"
#include "beanvm16/jvexec.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "link_fixture.h"

namespace {

using lt::LinkTest;

// Looking a class up twice must give the same handle, since class identity is compared by pointer
// throughout these tests.
TEST_F(LinkTest, SystemClassesAreFoundOnceLinkedAndResolved) {
  ClassHandle *fields = lt::System("lk/Fields");
  ASSERT_NE(fields, nullptr);
  ClassBlock *c = unhand_class(fields);
  // Both flags are set because lt::System gives a class that is resolved and not merely linked. A
  // lookup that stops at linking leaves CCF_Verified clear.
  EXPECT_NE(c->flags & CCF_Linked, 0);
  EXPECT_NE(c->flags & CCF_Verified, 0);
  EXPECT_EQ(c->superclass, classJavaLangObject);
  EXPECT_EQ(lt::System("lk/Fields"), fields);
  // This call only consults the classes already loaded. A null loader means the system's classes.
  EXPECT_EQ(FindLoadedClass("lk/Fields", nullptr), fields);
  // The well-known classes were kept when java/lang/Class was linked.
  EXPECT_STREQ(unhand_class(classJavaLangClass)->name, "java/lang/Class");
  for (ClassHandle *k : {classJavaLangString, classJavaLangThreadDeath, classJavaLangThrowable,
                         classJavaLangException, classJavaLangError, classJavaLangRuntimeException,
                         interfaceJavaLangCloneable, interfaceJavaIoSerializable}) {
    ASSERT_NE(k, nullptr);
    EXPECT_NE(unhand_class(k)->flags & CCF_Sticky, 0) << unhand_class(k)->name;
  }
  // Every class object has java/lang/Class's method table.
  EXPECT_EQ(fields->methods, reinterpret_cast<uint32>(unhand_class(classJavaLangClass)->methodtable));
}

// Each of these lookups reports an absent class by null alone. Raising an error is left to the
// caller, which knows which error fits.
TEST_F(LinkTest, AMissingClassIsNullWithNothingPending) {
  EXPECT_EQ(FindClassFromClass(lt::Env(), "lk/NotThere", PR_TRUE, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "");
  EXPECT_EQ(FindClass(lt::Env(), "lk/NotThere", PR_FALSE), nullptr);
  EXPECT_EQ(FindStickySystemClass(lt::Env(), "lk/NotThere", PR_FALSE), nullptr);
  EXPECT_EQ(lt::PendingClass(), "");
}

// An array class describes itself in its constant pool: entry 1 holds the depth, entry 2 the
// element type, and entry 3 the element class for arrays of objects. "[[[Ljava/lang/String;" gives
// depth 3 and T_CLASS.
TEST_F(LinkTest, ArrayNamesGiveArrayClassesOrNull) {
  struct Case {
    const char *name;
    bool found;
    int32 depth, type;
  } cases[] = {
      {"[[I", true, 2, T_INT},
      {"[Z", true, 1, T_BOOLEAN},
      {"[J", true, 1, T_LONG},
      {"[[[Ljava/lang/String;", true, 3, T_CLASS},
      {"[Llk/Fields;", true, 1, T_CLASS},
      {"[Ix", false, 0, 0},    // a character after the element letter
      {"[Q", false, 0, 0},     // no such element letter
      {"[", false, 0, 0},
      {"[Ljava/lang/String;x", false, 0, 0},  // ';' is not the last character
      {"[Ljava/lang/String", false, 0, 0},
      {"[Llk/NotThere;", false, 0, 0},
  };
  for (const Case &c : cases) {
    ClassHandle *cb = FindClassFromClass(lt::Env(), c.name, PR_TRUE, nullptr);
    EXPECT_EQ(cb != nullptr, c.found) << c.name;
    // A malformed name is treated like an absent class and raises nothing.
    EXPECT_EQ(lt::PendingClass(), "") << c.name;
    if (cb == nullptr) continue;
    ClassBlock *a = unhand_class(cb);
    EXPECT_STREQ(a->name, c.name);
    EXPECT_EQ(a->loader, nullptr);
    EXPECT_EQ(a->constantpool[1].i, c.depth) << c.name;
    EXPECT_EQ(a->constantpool[2].i, c.type) << c.name;
    EXPECT_NE(a->flags & CCF_Verified, 0) << c.name;
    // Array classes are made by the lookup itself, so a second lookup must find the first result
    // and not make another.
    EXPECT_EQ(FindClassFromClass(lt::Env(), c.name, PR_TRUE, nullptr), cb) << "made once: " << c.name;
  }
}

TEST_F(LinkTest, AnElementNameLongerThanTheBufferStillFindsItsClass) {
  // Fifty characters and more take an allocated copy of the element name.
  std::string name = "lk/";
  while (name.size() < 120) name += "Long";
  // The name grows from 3 characters in steps of 4 and stops at 123, well beyond the fifty at
  // which a copy is allocated.
  std::string array = "[L" + name + ";";
  EXPECT_EQ(FindClassFromClass(lt::Env(), array.c_str(), PR_FALSE, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "");
  ClassHandle *fields = lt::System("lk/Fields");
  ClassHandle *a = FindClassFromClass(lt::Env(), "[Llk/Fields;", PR_FALSE, nullptr);
  ASSERT_NE(a, nullptr);
  // Entry 3 is the very handle that a lookup of the element name gives, not a second copy of the
  // class.
  EXPECT_EQ(unhand_class(a)->constantpool[3].clazz, fields);
}

TEST_F(LinkTest, ArraysOfALoadersClassesBelongToTheElementsLoader) {
  ClassHandle *from = lt::OfLoader("lk/Holder");
  ASSERT_NE(from, nullptr);
  ASSERT_EQ(unhand_class(from)->loader, lt::Loader());
  // A system element class gives the system's array class.
  ClassHandle *strings = FindClassFromClass(lt::Env(), "[Ljava/lang/String;", PR_FALSE, from);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(unhand_class(strings)->loader, nullptr);
  // The element's loader decides, not the class that asks, so both requests lead to one array
  // class.
  EXPECT_EQ(strings, FindClassFromClass(lt::Env(), "[Ljava/lang/String;", PR_FALSE, nullptr));
  // The loader's own element class gives an array class of that loader.
  ClassHandle *mine = FindClassFromClass(lt::Env(), "[Llk/Holder;", PR_FALSE, from);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(unhand_class(mine)->loader, lt::Loader());
  EXPECT_EQ(unhand_class(mine)->constantpool[3].clazz, from);
  EXPECT_EQ(FindClassFromClass(lt::Env(), "[Llk/Holder;", PR_FALSE, from), mine);
  // The array class is entered under its loader only and stays invisible to a lookup with the null
  // loader.
  EXPECT_EQ(FindLoadedClass("[Llk/Holder;", nullptr), nullptr);
  // Primitive arrays have no loader, whoever asks.
  ClassHandle *ints = FindClassFromClass(lt::Env(), "[I", PR_FALSE, from);
  ASSERT_NE(ints, nullptr);
  EXPECT_EQ(unhand_class(ints)->loader, nullptr);
}

TEST_F(LinkTest, FindLoadedClassIsKeyedByLoader) {
  // Loader 2 defines the class before loader 1 does, which the search across all loaders below
  // depends on.
  ClassHandle *second = lt::OfLoader("lk/other/Outsider", false, 2);
  ClassHandle *first = lt::OfLoader("lk/other/Outsider", false, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(FindLoadedClass("lk/other/Outsider", lt::Loader(1)), first);
  EXPECT_EQ(FindLoadedClass("lk/other/Outsider", lt::Loader(2)), second);
  EXPECT_EQ(FindLoadedClass("lk/other/Outsider", nullptr), nullptr);
  // The search across loaders expects its caller to hold the class loading locks, hence the enter
  // and exit around it.
  EnterClassLoadingLocks();
  // Two classes have this name. The one returned is loader 2's, the first to be loaded here.
  EXPECT_EQ(LockedPreviouslyLoadedAnywhere("lk/other/Outsider"), second);
  EXPECT_EQ(LockedPreviouslyLoadedAnywhere("lk/NotThere"), nullptr);
  ExitClassLoadingLocks();
  // A name asked for on behalf of a loader's class goes to that loader.
  EXPECT_EQ(FindClassFromClass(lt::Env(), "lk/other/Outsider", PR_FALSE, first), first);
  EXPECT_EQ(FindClassFromClass(lt::Env(), "lk/other/Outsider", PR_FALSE, second), second);
}

// Slot size and element size differ for the small types: a boolean has a slot of 4 bytes but an
// array element of 1, while a long has 8 for both and void has 0.
TEST_F(LinkTest, OnePrimitiveClassPerName) {
  struct Case {
    const char *name;
    char letter;
    uint8 type, size, element;
  } cases[] = {
      {"void", 'V', 17, 0, 0},  {"boolean", 'Z', 4, 4, 1}, {"byte", 'B', 8, 4, 1},
      {"char", 'C', 5, 4, 2},   {"short", 'S', 9, 4, 2},   {"int", 'I', 10, 4, 4},
      {"long", 'J', 11, 8, 8},  {"float", 'F', 6, 4, 4},   {"double", 'D', 7, 8, 8},
  };
  for (const Case &c : cases) {
    ClassHandle *cb = FindPrimitiveClass(c.name);
    ASSERT_NE(cb, nullptr) << c.name;
    EXPECT_EQ(FindPrimitiveClass(c.name), cb) << c.name;
    ClassBlock *p = unhand_class(cb);
    EXPECT_STREQ(p->name, c.name);
    EXPECT_EQ(p->typesig, c.letter);
    EXPECT_EQ(p->typecode, c.type);
    EXPECT_EQ(p->slotsize, c.size);
    EXPECT_EQ(p->elementsize, c.element);
    EXPECT_NE(p->flags & CCF_IsPrimitive, 0);
    EXPECT_NE(p->flags & CCF_Verified, 0);
  }
  // Only the language's own keywords are accepted: wrapper class names, an empty name and a
  // signature letter such as "I" all give null.
  for (const char *name : {"Integer", "java/lang/Integer", "", "I"}) EXPECT_EQ(FindPrimitiveClass(name), nullptr) << name;
}

TEST_F(LinkTest, StaticFieldAddressesPointAtTheValue) {
  ClassHandle *fields = lt::System("lk/Fields");
  ASSERT_NE(fields, nullptr);
  // The initialiser is a stand-in here: set the values as it would.
  FieldBlock *s = lt::FieldNamed(fields, "s"), *t = lt::FieldNamed(fields, "t");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(t, nullptr);
  // A long does not fit the 32-bit value in the field block, so the block holds the address of
  // separate storage. The smaller static t keeps its value in the block, and its address points
  // there.
  EXPECT_EQ(FindStaticFieldAddress(fields, "s"), s->u.address);  // a long: its 8 bytes
  EXPECT_NE(s->u.address, nullptr);
  EXPECT_EQ(FindStaticFieldAddress(fields, "t"), &t->u.value);
  EXPECT_EQ(FindStaticFieldAddress(fields, "a"), nullptr);  // an instance field
  EXPECT_EQ(FindStaticFieldAddress(fields, "nothing"), nullptr);
}

TEST_F(LinkTest, AFailingInitialiserLeavesItsErrorAndAUsableClass) {
  // The failed initialiser makes this call return null, although the class itself stays loaded.
  EXPECT_EQ(FindClass(lt::Env(), "lk/Thrower", PR_TRUE), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/ExceptionInInitializerError");
  lt::Clear();
  // The class was marked verified before its initialiser ran, so it is
  // usable afterwards and its initialiser is not run again.
  ClassHandle *again = FindClass(lt::Env(), "lk/Thrower", PR_TRUE);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(lt::PendingClass(), "");
  int runs = 0;
  for (const std::string &s : lt::Initialised()) {
    // A result of 0 from rfind with position 0 means "starts with". The space after the name keeps
    // a longer class name with the same beginning from being counted.
    if (s.rfind("lk/Thrower ", 0) == 0) {
      ++runs;
      // The recorded state shows that CCF_Verified was already set when the initialiser ran.
      EXPECT_EQ(s, "lk/Thrower verified");
    }
  }
  EXPECT_EQ(runs, 1);
}

// PR_FALSE stops the lookup after linking, which is why CCF_Linked is set while CCF_Verified is
// not and no initialiser has been recorded.
TEST_F(LinkTest, LookupWithoutResolutionRunsNoInitialiser) {
  ClassHandle *cb = FindClassFromClass(lt::Env(), "lk/Same", PR_FALSE, nullptr);
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(unhand_class(cb)->flags & CCF_Linked, 0);
  EXPECT_EQ(unhand_class(cb)->flags & CCF_Verified, 0);
  for (const std::string &s : lt::Initialised()) EXPECT_NE(s.rfind("lk/Same ", 0), 0u) << s;
}

// A lookup on a runtime thread of its own; kept in static storage, which
// every thread sees (thread stacks are copied).
struct Lookup {
  const char *className;
  ClassHandle *found;
  bool done;
};

void lookUp(void *arg, void *) {
  auto *l = static_cast<Lookup *>(arg);
  // The lookup runs with a null environment and without resolution, so only loading and linking
  // are involved.
  l->found = FindClassFromClass(nullptr, l->className, PR_FALSE, nullptr);
  // Set last, so whoever sees done also sees the result.
  l->done = true;
}

// A failed ASSERT here returns from this helper only; the test would go on and fail at its checks
// of done.
void spawn(const char *threadName, Lookup *l) {
  PRThread *t = PR_CreateThread(threadName, 10, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(PR_Start(t, lookUp, l, nullptr), 0);
}

TEST_F(LinkTest, OnlyAThreadNamedTrelbyLoadsWhileTheLoadingLockIsHeld) {
  static Lookup trelby{"lk/ForTrelby", nullptr, false}, other{"lk/ForOther", nullptr, false};
  // The lock is held by the test's own thread while both lookups are started, so they compete with
  // a real owner.
  sysMonitorEnter(classLoadingLock);
  spawn("trelby", &trelby);
  spawn("other", &other);
  // Sleeping lets the spawned threads run while the lock is still held.
  PR_Sleep(int64{2000} * 1000);
  // The lookup is expected to finish without waiting for the owner, and the thread's name is the
  // only thing that sets it apart.
  EXPECT_TRUE(trelby.done);
  EXPECT_NE(trelby.found, nullptr);
  EXPECT_FALSE(other.done);  // waits for the lock
  sysMonitorExit(classLoadingLock);
  // After the release the waiting thread needs time to take the lock and finish its lookup.
  PR_Sleep(int64{2000} * 1000);
  EXPECT_TRUE(other.done);
  EXPECT_NE(other.found, nullptr);
  // The class found after the wait is the one entered in the class table.
  EXPECT_EQ(other.found, FindLoadedClass("lk/ForOther", nullptr));
}

}  // namespace
