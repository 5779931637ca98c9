// Linking and resolution: failures of linking, field layout, method and
// interface tables, access checks, pool entries and the intern table.

#include <cstring>
#include <string>
#include <vector>

#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"

namespace {

using lt::LinkTest;

// The class block keeps this table as an untyped pointer. The class must have been linked, or
// there is no table to read.
MethodTable *tableOf(ClassHandle *cb) { return static_cast<MethodTable *>(unhand_class(cb)->methodtable); }
ImethodTable *itableOf(ClassHandle *cb) { return static_cast<ImethodTable *>(unhand_class(cb)->imethodtable); }
// For a class's method this is its slot in the method table; for an interface's method it is its
// number within the interface.
uint32 slotOf(ClassHandle *cb, const char *method) { return lt::MethodNamed(cb, method)->fb.u.offset; }

// The slot table of `iface` in the class's interface table, or null.
const ImethodEntry *entryFor(ClassHandle *cb, const char *iface) {
  // The returned entry points into the class's own table and is not a copy. Classes that share an
  // interface table therefore give the same entry.
  const ImethodTable *t = itableOf(cb);
  for (uint32 i = 0; i < t->icount; ++i)
    if (std::strcmp(unhand_class(t->itable[i].classdescriptor)->name, iface) == 0) return &t->itable[i];
  return nullptr;
}

// Joins the interface names in table order, so a test checks the order and the absence of
// duplicates with one comparison.
std::string names(const ImethodTable *t) {
  std::string text;
  for (uint32 i = 0; i < t->icount; ++i) text += std::string(i ? " " : "") + unhand_class(t->itable[i].classdescriptor)->name;
  return text;
}

// Each row breaks another rule of linking. Besides the error and its message, the class must stay
// loaded and be marked, since that mark decides what later lookups get.
TEST_F(LinkTest, LinkingFailuresNameTheirErrorAndMessage) {
  struct Case {
    const char *name, *error, *message;
  } cases[] = {
      {"jk/CircA", "java/lang/ClassCircularityError", "jk/CircA"},
      {"gen/Wide2001", "java/lang/ClassFormatError", ""},
      {"jk/MissingSuper", "java/lang/NoClassDefFoundError", "lk/NoSuchBase"},
      {"jk/MissingInterface", "java/lang/ClassNotFoundException", "lk/NoSuchInterface"},
      {"jk/NotAnInterface", "java/lang/IncompatibleClassChangeError", "Expected interface but found class"},
      {"jk/OnInterface", "java/lang/IncompatibleClassChangeError",
       "Base must be an interface iff derived is an interface"},
  };
  for (const Case &c : cases) {
    lt::Clear();
    EXPECT_EQ(FindClassFromClass(lt::Env(), c.name, PR_TRUE, nullptr), nullptr) << c.name;
    EXPECT_EQ(lt::PendingClass(), c.error) << c.name;
    EXPECT_EQ(lt::PendingMessage(), c.message) << c.name;
    // A class that failed to link is still in the class table. CCF_Error on it makes the next
    // lookup fail without linking it again.
    ClassHandle *loaded = FindLoadedClass(c.name, nullptr);
    ASSERT_NE(loaded, nullptr) << c.name;
    EXPECT_NE(unhand_class(loaded)->flags & CCF_Error, 0) << c.name;
  }
  // The error state is permanent.
  lt::Clear();
  // The second attempt no longer gives the first error: jk/OnInterface failed with
  // IncompatibleClassChangeError above and now gives NoClassDefFoundError with its own name.
  EXPECT_EQ(FindClassFromClass(lt::Env(), "jk/OnInterface", PR_TRUE, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/NoClassDefFoundError");
  EXPECT_EQ(lt::PendingMessage(), "jk/OnInterface");
  // A superclass's resolution error becomes the subclass's, for good.
  lt::Clear();
  // The lookup asks for the subclass only; the error comes from its superclass.
  EXPECT_EQ(FindClassFromClass(lt::Env(), "jk/BadBaseSub", PR_TRUE, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/IncompatibleClassChangeError");
  // Both classes are now in the error state, and each reports its own name, not the name of the
  // class where the trouble began.
  for (const char *name : {"jk/BadBaseSub", "jk/BadBase"}) {
    lt::Clear();
    EXPECT_EQ(FindClassFromClass(lt::Env(), name, PR_TRUE, nullptr), nullptr);
    EXPECT_EQ(lt::PendingClass(), "java/lang/NoClassDefFoundError");
    EXPECT_EQ(lt::PendingMessage(), name);
    // A resolving flag left set after a failure would make the class look as if its resolution
    // were still under way.
    EXPECT_EQ(unhand_class(FindLoadedClass(name, nullptr))->flags & CCF_Resolving, 0) << name;
  }
  // Instances that would outgrow their 16-bit size are refused, never
  // laid out short: four generations of 16,000 bytes fit, the fifth not.
  lt::Clear();
  // Five times 16,000 is 80,000, more than the 65,535 a 16-bit size can hold. Cut to 16 bits it
  // would be 14,464, and objects would be far smaller than their fields need.
  EXPECT_EQ(FindClassFromClass(lt::Env(), "gen/Heavy5", PR_TRUE, nullptr), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/ClassFormatError");
  EXPECT_EQ(lt::PendingMessage(), "Instance fields too large");
  // Heavy4 was loaded as a superclass of Heavy5 and is laid out in full: four times 16,000 is
  // 64,000, which still fits.
  EXPECT_EQ(unhand_class(FindLoadedClass("gen/Heavy4", nullptr))->instance_size, 64000);
  lt::Clear();
  ClassHandle *wide = lt::System("gen/Wide2000");
  ASSERT_NE(wide, nullptr);
  // Wide2000 is accepted, where Wide2001 in the table above is refused with a ClassFormatError.
  EXPECT_EQ(unhand_class(wide)->instance_size, 8000);
}

// Offsets count from the start of the object's body and include the superclass's part. lk/Fields
// ends at 40, so lk/FieldsSub starts with g at 40, has h at 48 and ends at 56.
TEST_F(LinkTest, InstanceFieldsAreAlignedToTheirSizeAfterTheSuperclasses) {
  struct Case {
    const char *className, *field;
    uint32 offset;
  } cases[] = {
      {"lk/Fields", "a", 0},  {"lk/Fields", "b", 8},     {"lk/Fields", "c", 16},
      {"lk/Fields", "d", 24}, {"lk/Fields", "e", 32},    {"lk/Fields", "f", 36},
      {"lk/FieldsSub", "g", 40}, {"lk/FieldsSub", "h", 48},
      {"java/lang/Throwable", "backtrace", 0}, {"java/lang/Throwable", "detailMessage", 4},
  };
  for (const Case &c : cases) {
    ClassHandle *cb = lt::System(c.className);
    ASSERT_NE(cb, nullptr);
    FieldBlock *f = lt::FieldNamed(cb, c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->u.offset, c.offset) << c.className << "." << c.field;
    EXPECT_NE(f->ID, 0u);
  }
  EXPECT_EQ(unhand_class(lt::System("lk/Fields"))->instance_size, 40);
  EXPECT_EQ(unhand_class(lt::System("lk/FieldsSub"))->instance_size, 56);
  // Object has no instance fields, so the first field of a direct subclass can be at offset 0, as
  // "a" is in lk/Fields.
  EXPECT_EQ(unhand_class(classJavaLangObject)->instance_size, 0);
  // All fields, the superclass's first.
  ClassHandle *sub = lt::System("lk/FieldsSub");
  // The table is built for the class on request and kept: the second call at the end of the test
  // gives the same pointer.
  FieldBlock **all = GetAllFieldsTable(sub);
  ASSERT_NE(all, nullptr);
  std::string order;
  for (uint16 i = 0; i < unhand_class(sub)->all_fields_count; ++i) order += all[i]->name;
  // Static fields are listed too: s and t stand after the superclass's instance fields, and the
  // subclass's g and h come last.
  EXPECT_EQ(order, "abcdefstgh");
  EXPECT_EQ(GetAllFieldsTable(sub), all);
}

// Slot numbers are shared along a chain of superclasses: a method that overrides another takes
// over its slot, and a method that does not gets a new one at the end. Calls through a superclass
// depend on this.
TEST_F(LinkTest, MethodTablesKeepSlotZeroFreeAndOverrideOnlyWhatIsVisible) {
  ClassHandle *base = lt::System("lk/Base"), *object = classJavaLangObject;
  ClassHandle *same = lt::System("lk/Same"), *derived = lt::System("lk/other/Derived");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(same, nullptr);
  ASSERT_NE(derived, nullptr);
  for (ClassHandle *cb : {object, base, same, derived}) {
    MethodTable *t = tableOf(cb);
    // Tables start at a multiple of 32, so the low five bits of their address are zero.
    EXPECT_EQ(reinterpret_cast<uint32>(t) & 31u, 0u) << unhand_class(cb)->name;
    EXPECT_EQ(t->classdescriptor, cb);
    // With slot 0 empty, an offset of 0 can stand for "no slot", as it does in the interface
    // tables. The size counts this slot, so the real methods take 1 up to size - 1.
    EXPECT_EQ(t->methods[0], nullptr);
    for (uint32 s = 1; s < unhand_class(cb)->methodtable_size; ++s) EXPECT_NE(t->methods[s], nullptr) << s;
  }
  EXPECT_EQ(slotOf(object, "getClass"), 1u);
  // Object declares finalize but is not given a finalizer, so a class that does not override the
  // method has none either.
  EXPECT_EQ(unhand_class(object)->finalizer, nullptr);
  // Base's new methods follow Object's; statics and privates take none.
  EXPECT_EQ(slotOf(base, "pkgMethod"), unhand_class(object)->methodtable_size);
  EXPECT_EQ(unhand_class(base)->methodtable_size, unhand_class(object)->methodtable_size + 4);
  // A method that is not overridden keeps its slot, and the subclass's table points to the same
  // method block.
  EXPECT_EQ(tableOf(base)->methods[slotOf(object, "toString")], lt::MethodNamed(object, "toString"));
  // In the package the package-private method is overridden ...
  EXPECT_EQ(slotOf(same, "pkgMethod"), slotOf(base, "pkgMethod"));
  EXPECT_EQ(tableOf(same)->methods[slotOf(base, "pkgMethod")], lt::MethodNamed(same, "pkgMethod"));
  // ... from another package it gets a slot of its own; public ones are
  // overridden wherever they are.
  EXPECT_NE(slotOf(derived, "pkgMethod"), slotOf(base, "pkgMethod"));
  // A call made inside lk's package on a Derived object still goes through Base's slot and must
  // reach Base's method, because Derived's method of that name is not visible there.
  EXPECT_EQ(tableOf(derived)->methods[slotOf(base, "pkgMethod")], lt::MethodNamed(base, "pkgMethod"));
  EXPECT_EQ(slotOf(derived, "pub"), slotOf(base, "pub"));
  // One of the two added slots is Derived's own pkgMethod, which could not take over Base's. The
  // public method "pub" adds none.
  EXPECT_EQ(unhand_class(derived)->methodtable_size, unhand_class(base)->methodtable_size + 2);
  // Finalizers: declared, inherited, none in Object.
  ClassHandle *finishing = lt::System("lk/Finishing"), *finishingSub = lt::System("lk/FinishingSub");
  ASSERT_NE(finishingSub, nullptr);
  EXPECT_EQ(unhand_class(finishing)->finalizer, lt::MethodNamed(finishing, "finalize"));
  // The subclass declares no finalizer and points to its superclass's method block.
  EXPECT_EQ(unhand_class(finishingSub)->finalizer, lt::MethodNamed(finishing, "finalize"));
  EXPECT_EQ(unhand_class(base)->finalizer, nullptr);
  // The finalizer is an ordinary override as well, so it takes Object's slot for finalize.
  EXPECT_EQ(slotOf(finishing, "finalize"), slotOf(object, "finalize"));
  // The system's weak-link class is marked as such, and only it.
  ClassHandle *weak = lt::System("corvane/misc/WeakLink");
  ASSERT_NE(weak, nullptr);
  EXPECT_NE(unhand_class(weak)->flags & CCF_WeakLink, 0);
  EXPECT_EQ(unhand_class(base)->flags & CCF_WeakLink, 0);
  // An interface's methods are numbered in their order, without a table.
  ClassHandle *i1 = lt::System("lk/I1");
  // Numbers of interface methods start at 0 because they index the offsets of an interface table
  // entry, not a method table with its empty first slot.
  EXPECT_EQ(unhand_class(i1)->methodtable_size, 0);
  EXPECT_EQ(slotOf(i1, "a"), 0u);
  EXPECT_EQ(slotOf(i1, "b"), 1u);
}

// Calling an interface method takes two steps: the entry for the interface turns the method's
// number into a slot, and the slot selects the method in the object's own method table. The checks
// follow both steps.
TEST_F(LinkTest, InterfaceTablesAreSharedMergedAndGiveSlots) {
  ClassHandle *impl = lt::System("lk/Impl"), *sub = lt::System("lk/Sub"), *both = lt::System("lk/Both");
  ASSERT_NE(impl, nullptr);
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(both, nullptr);
  // The table exists even when it is empty, so code that walks it needs no test for null.
  EXPECT_EQ(itableOf(classJavaLangObject)->icount, 0);
  // An interface comes first in its own table, followed by the interfaces it extends.
  EXPECT_EQ(names(itableOf(lt::System("lk/I2"))), "lk/I2 lk/I1");
  // An interface has no implementations to point to, so its own entries carry no offsets.
  EXPECT_EQ(itableOf(lt::System("lk/I2"))->itable[0].offsets, nullptr);
  // The interfaces reached through lk/I2 stand directly after it, before the next one the class
  // names.
  EXPECT_EQ(names(itableOf(impl)), "lk/I2 lk/I1 lk/WithInit");
  EXPECT_EQ(names(itableOf(both)), "lk/I1 lk/I2");  // I1 once
  // Comparing the pointers shows that the table is shared and not merely equal.
  EXPECT_EQ(itableOf(sub), itableOf(impl));          // no interfaces of its own
  const ImethodEntry *i1 = entryFor(impl, "lk/I1");
  ASSERT_NE(i1, nullptr);
  // The offsets are indexed by the method's number in the interface, where a is 0 and b is 1, and
  // hold the slot in the implementing class.
  EXPECT_EQ(i1->offsets[0], static_cast<int32>(slotOf(impl, "a")));
  EXPECT_EQ(i1->offsets[1], static_cast<int32>(slotOf(impl, "b")));
  // Sharing the table works only because Sub's b() takes over Impl's slot: the same offset finds
  // Sub's method in Sub's table.
  EXPECT_EQ(tableOf(sub)->methods[i1->offsets[1]], lt::MethodNamed(sub, "b"));
  // The interface's static initialiser gets 0.
  const ImethodEntry *init = entryFor(impl, "lk/WithInit");
  ClassHandle *withInit = lt::System("lk/WithInit");
  // The position m is the same in the interface's method list and in the offsets, so both are
  // walked together.
  for (uint16 m = 0; m < unhand_class(withInit)->methods_count; ++m) {
    const MethodBlock &mb = unhand_class(withInit)->methods[m];
    // A static initialiser is not called through an object, so it gets 0, the slot that is empty
    // in the method tables checked above.
    const int32 expected = std::strcmp(mb.fb.name, "<clinit>") == 0 ? 0 : static_cast<int32>(slotOf(impl, mb.fb.name));
    EXPECT_EQ(init->offsets[m], expected) << mb.fb.name;
  }
  // A method the class does not implement gets -1.
  ClassHandle *lacking = lt::System("jk/Lacking");
  ASSERT_NE(lacking, nullptr);
  const ImethodEntry *partial = entryFor(lacking, "lk/I1");
  EXPECT_EQ(partial->offsets[0], static_cast<int32>(slotOf(lacking, "a")));
  // The value -1 differs from the 0 of a static initialiser. It marks a method that a caller could
  // ask for but the class lacks, and the class itself is still linked.
  EXPECT_EQ(partial->offsets[1], -1);
}

TEST_F(LinkTest, ASubclassImplementsWhatItsAbstractSuperclassLeftOut) {
  // ecj declares b() in the abstract class, so the slot of the shared
  // table holds the subclass's b().
  ClassHandle *partial = lt::System("lk/Partial"), *full = lt::System("lk/Full");
  ASSERT_NE(partial, nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(itableOf(full), itableOf(partial));
  const ImethodEntry *i1 = entryFor(full, "lk/I1");
  ASSERT_NE(i1, nullptr);
  // A slot above 0 is neither the empty slot nor -1, so it can be used as an index below.
  ASSERT_GT(i1->offsets[1], 0);
  // Full overrides b() in the slot Partial's table already had, while a() still comes from Partial
  // through the same shared entry.
  EXPECT_EQ(tableOf(full)->methods[i1->offsets[1]], lt::MethodNamed(full, "b"));
  EXPECT_EQ(tableOf(full)->methods[i1->offsets[0]], lt::MethodNamed(partial, "a"));
}

// A class block for the access tables, never entered in the class table.
ClassHandle *made(const char *name, HObject *loader = nullptr, uint16 access = 0, ClassHandle *super = nullptr) {
  // Only the fields that the package and access checks use are filled in. The class is not linked,
  // so it must not be handed to code that needs its tables.
  ClassHandle *cb = AllocClassBlock();
  ClassBlock *c = unhand_class(cb);
  // The pointer is stored without copying the text, so the name must live as long as the class
  // block. The callers pass string literals.
  c->name = const_cast<char *>(name);
  c->loader = loader;
  c->access = access;
  c->superclass = super;
  return cb;
}

// The part of the name that is compared must match in length as well: "a/b" is the beginning of
// "a/bc" and still another package. An array of objects counts as its element, so "[La/b/X;" is in
// "a/b".
TEST_F(LinkTest, PackagesCompareByLoaderAndTheNameBeforeTheLastSlash) {
  HObject *other = lt::Loader(2);
  struct Case {
    const char *a, *b;
    HObject *loaderB;
    bool same;
  } cases[] = {
      {"a/b/X", "a/b/Y", nullptr, true},
      {"a/b/X", "a/c/Y", nullptr, false},
      {"a/b/X", "a/bc/Y", nullptr, false},
      {"X", "Y", nullptr, true},
      {"X", "a/b/Y", nullptr, false},
      {"a/b/X", "a/b/Y", other, false},
      {"[La/b/X;", "a/b/Y", nullptr, true},
      {"[[La/b/X;", "[La/c/Y;", nullptr, false},
      {"[LX;", "Y", nullptr, true},
      {"[I", "X", nullptr, false},  // a primitive array is in no package
      {"[I", "[J", nullptr, false},
      {"[I", "a/b/X", nullptr, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IsSamePackage(made(c.a), made(c.b, c.loaderB)) != 0, c.same) << c.a << " " << c.b;
    // The answer must not depend on which class comes first, so each pair is asked both ways
    // round.
    EXPECT_EQ(IsSamePackage(made(c.b, c.loaderB), made(c.a)) != 0, c.same) << c.b << " " << c.a;
  }
}

// Base and Peer are in package p and Sub, Stranger and System in q. Only Base and Sub are public,
// Sub extends Base, and System has no loader.
TEST_F(LinkTest, AccessChecksOfClassesAndMembers) {
  HObject *loader = lt::Loader(1);
  ClassHandle *base = made("p/Base", loader, ACC_PUBLIC);
  ClassHandle *sub = made("q/Sub", loader, ACC_PUBLIC, base);
  ClassHandle *peer = made("p/Peer", loader);
  ClassHandle *stranger = made("q/Stranger", loader);
  ClassHandle *system = made("q/System");
  // Without a current class the request comes from no Java class, and nothing is refused.
  EXPECT_TRUE(VerifyClassAccess(nullptr, peer, PR_FALSE));
  EXPECT_TRUE(VerifyClassAccess(peer, peer, PR_FALSE));
  EXPECT_TRUE(VerifyClassAccess(stranger, base, PR_FALSE));   // public
  EXPECT_TRUE(VerifyClassAccess(base, peer, PR_FALSE));       // same package
  EXPECT_FALSE(VerifyClassAccess(stranger, peer, PR_FALSE));
  EXPECT_FALSE(VerifyClassAccess(system, peer, PR_FALSE));
  EXPECT_TRUE(VerifyClassAccess(system, peer, PR_TRUE));      // no loader, flag set
  // The flag helps only a class without a loader. Stranger has one and is refused in spite of the
  // flag.
  EXPECT_FALSE(VerifyClassAccess(stranger, peer, PR_TRUE));
  // Each row asks for a member of Base with the given access bits, where 0 means package-private.
  // The current class and the flag decide the answer.
  struct Case {
    ClassHandle *current;
    int32 access;
    bool16 flag;
    bool allowed;
  } cases[] = {
      {nullptr, ACC_PRIVATE, PR_FALSE, true},
      {base, ACC_PRIVATE, PR_FALSE, true},         // its own class
      {stranger, ACC_PUBLIC, PR_FALSE, true},
      {system, ACC_PRIVATE, PR_TRUE, true},        // no loader, flag set
      {system, ACC_PRIVATE, PR_FALSE, false},
      {sub, ACC_PROTECTED, PR_FALSE, true},        // a subclass
      {stranger, ACC_PROTECTED, PR_FALSE, false},
      {peer, ACC_PROTECTED, PR_FALSE, true},       // same package
      {peer, ACC_PRIVATE, PR_FALSE, false},
      {peer, 0, PR_FALSE, true},
      {stranger, 0, PR_FALSE, false},
      {sub, 0, PR_FALSE, false},                   // package-private across packages
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case &c = cases[i];
    // The rows have no names, so the index identifies the one that failed.
    EXPECT_EQ(VerifyFieldAccess(c.current, base, c.access, c.flag) != 0, c.allowed) << "case " << i;
  }
}

// The classes of loader 1 that reach into lk/Holder: one of its package,
// one of another.
void LoadReachers(ClassHandle **intruder, ClassHandle **stranger) {
  *intruder = lt::OfLoader("lk/Intruder", true);
  *stranger = lt::OfLoader("jk/Stranger", true);
  // A failed ASSERT leaves only this helper. The tests therefore wrap the call in
  // ASSERT_NO_FATAL_FAILURE, which stops them before they use a null class.
  ASSERT_NE(*intruder, nullptr);
  ASSERT_NE(*stranger, nullptr);
}

// Two forms of message occur: a refused access gives class, member and signature, as in
// "lk.Holder.secret I", and a member that does not exist gives a sentence ending in "not found".
// An empty error means that the entry resolves.
TEST_F(LinkTest, PoolEntriesResolveOrRaiseTheirExactError) {
  ClassHandle *intruder = nullptr, *stranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadReachers(&intruder, &stranger));
  struct Case {
    ClassHandle *from;
    int tag;
    const char *member, *error, *message;
  } cases[] = {
      {intruder, CONSTANT_Fieldref, "secret", "java/lang/IllegalAccessError", "lk.Holder.secret I"},
      {intruder, CONSTANT_Fieldref, "missing", "java/lang/NoSuchFieldError", "lk.Holder: field missing I not found"},
      {intruder, CONSTANT_Fieldref, "shared", "", ""},
      {intruder, CONSTANT_Fieldref, "open", "", ""},  // found in Bare's superclass
      {intruder, CONSTANT_Methodref, "nothing", "java/lang/NoSuchMethodError",
       "lk.Holder: method nothing ()V not found"},
      {intruder, CONSTANT_Methodref, "hush", "java/lang/IllegalAccessError", "lk.Holder.hush ()V"},
      {intruder, CONSTANT_Methodref, "<init>", "java/lang/NoSuchMethodError",
       "lk.Bare: method <init> ()V not found"},  // constructors are not inherited
      {stranger, CONSTANT_Fieldref, "shared", "java/lang/IllegalAccessError", "lk.Holder.shared I"},
      {stranger, CONSTANT_Fieldref, "inherited", "java/lang/IllegalAccessError", "lk.Holder.inherited I"},
  };
  // Taken before the loop, because resolving the entry changes its tag and replaces its contents
  // with a pointer.
  const uint32 open = lt::PoolIndexOf(intruder, CONSTANT_Fieldref, "open");
  for (const Case &c : cases) {
    lt::Clear();
    const uint32 index = lt::PoolIndexOf(c.from, c.tag, c.member);
    // Index 0 means that the class has no such entry, and the row would then test nothing.
    ASSERT_NE(index, 0u) << c.member;
    const bool ok = ResolveConstantOfClass(c.from, index, lt::Env(), CONSTANT_KIND(c.tag));
    EXPECT_EQ(ok, *c.error == '\0') << c.member;
    EXPECT_EQ(lt::PendingClass(), c.error) << c.member;
    EXPECT_EQ(lt::PendingMessage(), c.message) << c.member;
    const uint8 tag = ConstantPoolTags(unhand_class(c.from)->constantpool)[index];
    // A failed entry keeps its unresolved tag, so it cannot be mistaken for one that holds a
    // usable pointer.
    EXPECT_EQ((tag & CONSTANT_POOL_ENTRY_RESOLVED) != 0, ok) << c.member;
  }
  lt::Clear();
  // A resolved field entry points at the field of the class declaring it.
  ClassHandle *holder = FindLoadedClass("lk/Holder", lt::Loader(1));
  // The entry names lk/Bare, but the pointer goes to the field block of lk/Holder, where the field
  // is declared.
  EXPECT_EQ(unhand_class(intruder)->constantpool[open].p, lt::FieldNamed(holder, "open"));
}

// The same class, lk/Hidden, resolves for Intruder in its own package and is refused to Stranger.
// A class that cannot be found becomes a NoClassDefFoundError here, while a plain lookup only
// returns null.
TEST_F(LinkTest, ClassEntriesCheckAccessAndRunTheInitialiser) {
  ClassHandle *intruder = nullptr, *stranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadReachers(&intruder, &stranger));
  struct Case {
    ClassHandle *from;
    const char *name, *error;
  } cases[] = {
      {intruder, "lk/Hidden", ""},
      {stranger, "lk/Hidden", "java/lang/IllegalAccessError"},
      {intruder, "lk/Absent", "java/lang/NoClassDefFoundError"},
  };
  for (const Case &c : cases) {
    lt::Clear();
    const uint32 index = lt::ClassEntryOf(c.from, c.name);
    ASSERT_NE(index, 0u) << c.name;
    EXPECT_EQ(ResolveConstantOfClass(c.from, index, lt::Env(), CONSTANT_KIND(CONSTANT_Class)) != 0, *c.error == '\0');
    EXPECT_EQ(lt::PendingClass(), c.error) << c.name;
    if (*c.error != '\0') {
      // The message is the class name as the pool has it, with slashes, unlike the dotted names in
      // messages about members.
      EXPECT_EQ(lt::PendingMessage(), c.name);
    }
  }
  lt::Clear();
  // The class of a resolved entry is resolved fully: its initialiser ran.
  const uint32 hidden = lt::ClassEntryOf(intruder, "lk/Hidden");
  // The resolved entry holds the class handle itself in place of the index of a name.
  ClassHandle *cb = unhand_class(intruder)->constantpool[hidden].clazz;
  EXPECT_EQ(unhand_class(cb)->loader, lt::Loader(1));
  bool initialised = false;
  // The comparison is made before the |=, so one matching record anywhere in the list is enough.
  for (const std::string &s : lt::Initialised()) initialised |= s == "lk/Hidden verified";
  EXPECT_TRUE(initialised);
}

TEST_F(LinkTest, StringConstantsAndInternShareOneStringPerText) {
  ClassHandle *texts = lt::System("lk/Texts"), *texts2 = lt::System("lk/Texts2");
  ASSERT_NE(texts, nullptr);
  ASSERT_NE(texts2, nullptr);
  // Gives the index of an unresolved String entry with this text. Such an entry holds the index of
  // its UTF-8 entry, hence the two steps. The result 0 means not found, since entry 0 is skipped.
  auto stringEntry = [](ClassHandle *cb, const char *text) -> uint32 {
    ClassBlock *c = unhand_class(cb);
    for (uint32 i = 1; i < c->constantpool_count; ++i) {
      const uint8 tag = ConstantPoolTags(c->constantpool)[i];  // unresolved ones only
      if (tag == CONSTANT_String && std::strcmp(c->constantpool[c->constantpool[i].u].utf8, text) == 0) return i;
    }
    return 0;
  };
  // Both indexes are found first, because a resolved entry has another tag and the search would
  // pass over it.
  const uint32 a = stringEntry(texts, "shared text"), b = stringEntry(texts2, "shared text");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_TRUE(ResolveConstantOfClass(texts, a, lt::Env(), CONSTANT_KIND(CONSTANT_String)));
  // One entry is resolved through the general resolver and the other through the one for strings
  // only. Both must use the same intern table for the pointers to be equal.
  ASSERT_TRUE(ResolveStringConstant(unhand_class(texts2), b, lt::Env()));
  auto *s = static_cast<Hjava_lang_String *>(unhand_class(texts)->constantpool[a].p);
  EXPECT_EQ(unhand_class(texts2)->constantpool[b].p, s);
  char buffer[64];
  EXPECT_STREQ(javaString2UTF(s, buffer, sizeof buffer), "shared text");
  // Interning an equal String gives the constant; a new text is its own.
  EXPECT_EQ(java_lang_String_intern(makeJavaStringUTF("shared text")), s);
  Hjava_lang_String *fresh = makeJavaStringUTF("interned first here");
  // The first object interned for a text is the one kept, so a second String with this text gives
  // fresh again.
  EXPECT_EQ(java_lang_String_intern(fresh), fresh);
  EXPECT_EQ(java_lang_String_intern(makeJavaStringUTF("interned first here")), fresh);
  // Characters beyond ASCII survive the UTF-8 key.
  const uint32 own = stringEntry(texts, "only in Texts \xc3\xa9\xe4\xb8\xad");
  ASSERT_NE(own, 0u);
  ASSERT_TRUE(ResolveConstantOfClass(texts, own, lt::Env(), CONSTANT_KIND(CONSTANT_String)));
  auto *o = static_cast<Hjava_lang_String *>(unhand_class(texts)->constantpool[own].p);
  // The text has 14 ASCII characters and two others, which take 2 and 3 bytes in UTF-8. The length
  // is therefore 16 characters, not 19 bytes.
  EXPECT_EQ(javaStringLength(o), 16);
  // An entry that is not a String is refused by the parser's resolver.
  EXPECT_FALSE(ResolveStringConstant(unhand_class(texts), lt::ClassEntryOf(texts, "lk/Texts"), lt::Env()));
}

// Each class has a method the verifier refuses: a class it sees fails
// with VerifyError and the verifier's block; one it does not see links.
TEST_F(LinkTest, VerificationModeDecidesWhichClassesTheVerifierSees) {
  // In these rows mode 0 verifies neither kind of class, mode 1 verifies a loader's class, and
  // mode 2 also verifies a system class. Each row needs a class of its own, because a class is
  // resolved only once.
  struct Case {
    int32 mode;
    bool ofLoader, verified;
    const char *name;
  } cases[] = {
      // The default mode (1) trusts only the class library's own archive,
      // which this fixture's lib.zip is not (see JavaLoading in host/).
      {0, false, false, "lk/Unchecked"}, {1, true, true, "lk/Vetted"},
      {2, false, true, "lk/Checked"},    {0, true, false, "lk/Unvetted"},
  };
  for (const Case &c : cases) {
    lt::Clear();
    // The mode is a global setting, so it is changed for this one lookup and put back to 1 before
    // anything else is loaded.
    verifyMode = c.mode;
    ClassHandle *cb = c.ofLoader ? ClassLoaderFindClass(lt::Env(), lt::Loader(2), c.name, PR_TRUE)
                                 : FindClassFromClass(lt::Env(), c.name, PR_TRUE, nullptr);
    verifyMode = 1;
    const std::string block = std::string("# Verifier error ") + c.name + ".bad()I: Expecting to find float on stack\n";
    // The whole output is compared, so a class the verifier does not see must print nothing at
    // all.
    EXPECT_EQ(lt::TakeConsole(), c.verified ? block : "") << c.name;
    // Each class has a refused method, so being seen by the verifier and failing to load are the
    // same thing here.
    EXPECT_EQ(cb == nullptr, c.verified) << c.name;
    EXPECT_EQ(lt::PendingClass(), c.verified ? "java/lang/VerifyError" : "") << c.name;
    if (cb != nullptr) {
      // The flag is set even on a class the verifier did not see, so it means that this stage is
      // over, not that the code was checked.
      EXPECT_NE(unhand_class(cb)->flags & CCF_Verified, 0) << c.name;
    }
  }
  // A class the verifier refuses is a VerifyError naming the class.
  lt::Clear();
  // The mode is back at 1, under which a class of a loader is verified.
  EXPECT_EQ(ClassLoaderFindClass(lt::Env(), lt::Loader(2), "lk/Refused", PR_TRUE), nullptr);
  EXPECT_EQ(lt::PendingClass(), "java/lang/VerifyError");
  EXPECT_EQ(lt::PendingMessage(), "lk/Refused");
}

// The texts run from "many 0" to "many 99999", which are all different, so none may be answered
// with the String of another.
TEST_F(LinkTest, AHundredThousandInternedStringsStayDistinctAndFound) {
  constexpr int kCount = 100000;
  std::vector<Hjava_lang_String *> first;
  first.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    const std::string text = "many " + std::to_string(i);
    Hjava_lang_String *s = makeJavaStringUTF(text.c_str());
    // A text not seen before must give back the very object passed in. ASSERT stops at the first
    // failure, which avoids up to 100,000 messages, and prints any pending exception.
    ASSERT_EQ(java_lang_String_intern(s), s) << i << " " << lt::PendingClass();
    first.push_back(s);
  }
  // Steps of 997 sample the whole range with 101 lookups, the last at 99,700. Each makes a new
  // String and must get the object stored in the first pass, however much the table has grown
  // since.
  for (int i = 0; i < kCount; i += 997) {
    const std::string text = "many " + std::to_string(i);
    EXPECT_EQ(java_lang_String_intern(makeJavaStringUTF(text.c_str())), first[i]) << i;
  }
}

}  // namespace
