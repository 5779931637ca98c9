/*
 * Tests how classes enter the table of loaded classes, straight from bytes or through the class
 * path, and which principals and signatures they receive on the way. Each test builds its
 * directories and archives on disk first, then runs its checks inside vt::RunVm, where Start must
 * come before other VM calls. The host's callbacks are replaced by small functions that record
 * their calls in globals or answer from them. The fixture resets those globals before each test
 * and removes the callbacks afterwards, so no test sees another's state.
 */
#include "sys/jvbinclass.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prhost.h"
#include "jvalloc.h"
#include "beanvm16/jvexec.h"
#include "sys/jvpath.h"
#include "jvpool.h"
#include "sys_hooks_fixture.h"
#include "vm_fixture.h"

namespace {

// One call of the system principal callback. Whole sequences of these are compared, which checks
// the order of the calls as well as their contents.
struct Principal {
  std::string className, context;
  int32 mode;
  bool operator==(const Principal &o) const {
    return className == o.className && context == o.context && mode == o.mode;
  }
};
// GoogleTest finds this by its name and uses it to print readable values when a comparison fails.
void PrintTo(const Principal &p, std::ostream *out) {
  *out << "{" << p.className << ", \"" << p.context << "\", " << p.mode << "}";
}
std::vector<Principal> g_principals;
void recordPrincipal(ClassHandle *cb, const char *context, int32 mode) {
  // A null context is recorded as an empty string, so the expected lists write "" where the loader
  // passed none.
  g_principals.push_back({unhand_class(cb)->name, context != nullptr ? context : "", mode});
}

bool g_simulate = false;
// Answers true for this one preference only, and only while g_simulate is set; other names asked
// for get false.
bool16 simulatePref(const char *name) {
  return g_simulate && std::strcmp(name, "signed.applets.simulate_signatures_on_system_classes") == 0;
}

int g_zigsMade = 0;
// Returns the archive pointer itself as the zig, so a test can tell from a class's zig which
// archive it came from. The sleep holds the making open long enough for a second thread to ask for
// the same zig.
void *slowZig(zip_t *zip) {
  ++g_zigsMade;
  PR_Sleep(int64{200} * 1000);  // the other thread comes meanwhile
  return zip;
}
int32 g_verdict = 0;
int32 verdict(void *, const char *, uint32) { return g_verdict; }
// Depends on the length alone, so the expected digest can be worked out from the size of the class
// file.
uint32 digestOf(const uint8 *, uint32 length) { return length * 7; }

// A file that cannot be opened gives an empty string, not an error.
std::string libraryClass(const char *name) {
  std::ifstream in(std::string(CV_JAVA_LIB_DIR) + "/" + name + ".class", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A class file of exactly `size` bytes (two long Utf8 constants pad it).
std::string paddedClass(const std::string &name, size_t size) {
  // `size` must be at least the fixed part, and each half of the padding must fit the 16-bit
  // length of a Utf8 constant. This is why there are two: 70000 bytes need more padding than the
  // 65535 one constant can hold.
  std::string b;
  auto u1 = [&](unsigned v) { b += static_cast<char>(v); };
  auto u2 = [&](unsigned v) { u1(v >> 8); u1(v & 0xFF); };
  auto utf8 = [&](const std::string &s) { u1(1); u2(static_cast<unsigned>(s.size())); b += s; };
  u1(0xCA); u1(0xFE); u1(0xBA); u1(0xBE);
  // The pool count is one more than the six constants: name, class, superclass name, superclass
  // and two pads, numbered from 1. The class constants below refer to their names by these
  // numbers, 1 and 3.
  u2(3); u2(45); u2(7);
  utf8(name); u1(7); u2(1);
  utf8("java/lang/Object"); u1(7); u2(3);
  // Adds what is still to come besides the padding: tag and length of two Utf8 constants, 3 bytes
  // each, and seven 16-bit fields. For "big/Big" that is 45 + 3 + 3 + 14 = 65, so 70000 bytes need
  // 69935 of padding, split into 34967 and 34968.
  const size_t fixed = b.size() + 3 + 3 + 14;
  const size_t pad = size - fixed;
  utf8(std::string(pad / 2, 'p'));
  utf8(std::string(pad - pad / 2, 'q'));
  // Access flags, then this class (2) and its superclass (4) as pool numbers, then zero
  // interfaces, fields, methods and attributes.
  u2(0x21); u2(2); u2(4); u2(0); u2(0); u2(0); u2(0);
  return b;
}

class BinClass : public vt::VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    g_principals.clear();
    g_simulate = false;
    g_zigsMade = 0;
    g_verdict = 0;
  }
  // The class path, callbacks and system zig are global to the process, so leaving one set would
  // change the outcome of later tests.
  void TearDown() override {
    FreeClassPathEntries();
    setCLASSPATH(nullptr);
    setSystemPrincipalCallback(nullptr);
    setJavaRuntimeGetBoolPrefCallback(nullptr);
    setInitializeZigCallback(nullptr, nullptr);
    setVerifySignatureCallback(nullptr);
    setCalcSignatureCallback(nullptr);
    SetSystemZig(nullptr);
    VmTest::TearDown();
  }
  // To be called inside RunVm. The locks and the ExecEnv are set up only if they do not exist yet.
  // A null class path leaves the setting alone, for tests that add or define classes directly.
  static void Start(const char *classPath) {
    st::StartHeap();
    if (binClassLock == nullptr) {
      ASSERT_TRUE(InitializeVMLocks());
    }
    // Static, so it stays valid after this function returns.
    static ExecEnv primordial;
    if (EE() == nullptr) InitializeExecEnv(&primordial, nullptr);
    if (classPath != nullptr) {
      setCLASSPATH(rt_strdup(classPath));
    }
  }
  // Writes `members` ({name, bytes}) into the archive with zipfile.
  void Archive(const std::string &archive, const std::vector<std::pair<std::string, std::string>> &members) {
    for (size_t i = 0; i < members.size(); ++i) WriteFile("m" + std::to_string(i), members[i].second);
    std::string script = "import zipfile\nz = zipfile.ZipFile('" + archive + "', 'w', zipfile.ZIP_DEFLATED)\n";
    for (size_t i = 0; i < members.size(); ++i)
      script += "z.write('m" + std::to_string(i) + "', '" + members[i].first + "')\n";
    script += "z.close()\n";
    WriteFile("mk.py", script);
    ASSERT_EQ(Shell("python3 mk.py"), 0);
  }
  // Stores the name pointer without copying it. A null loader makes a system class.
  static ClassHandle *NewClass(const char *name, HObject *loader = nullptr) {
    ClassHandle *h = AllocClassBlock();
    unhand_class(h)->name = const_cast<char *>(name);
    unhand_class(h)->loader = loader;
    return h;
  }
};

TEST_F(BinClass, SystemClassesReplaceTheirNamesakesLoaderClassesAppend) {
  vt::RunVm([&] {
    Start(nullptr);
    // Only its address matters: it marks l1 and l2 as classes of one and the same loader.
    static JHandle loader;
    ClassHandle *a = NewClass("p/A"), *b = NewClass("p/B"), *a2 = NewClass("p/A");
    ClassHandle *l1 = NewClass("p/A", &loader), *l2 = NewClass("p/A", &loader);
    // Five additions fill four slots. The second system class p/A takes over slot 0 from the
    // first, while the two loader classes of that name are both appended, even though they share a
    // loader.
    for (ClassHandle *c : {a, b, a2, l1, l2}) AddBinClass(unhand_class(c));
    ASSERT_EQ(nbinclasses, 4);
    EXPECT_EQ(binclasses[0], a2);
    EXPECT_EQ(binclasses[1], b);
    EXPECT_EQ(binclasses[2], l1);
    EXPECT_EQ(binclasses[3], l2);
    EXPECT_EQ(binclassHashes[0], stringHash("p/A"));
    EXPECT_EQ(binclassHashes[1], stringHash("p/B"));
    // The first allocation has room for 50 entries, far more than the four used here.
    EXPECT_EQ(sizebinclasses, 50);
    MakeClassSticky(b);
    EXPECT_NE(unhand_class(b)->flags & CCF_Sticky, 0);
  });
}

TEST_F(BinClass, AFailedGrowthLeavesAConsistentTable) {
  vt::RunVm([&] {
    st::HostHeap &heap = st::InstallHostHeap();
    Start(nullptr);
    std::vector<std::string> names;
    // These strings must stay in place until the end, since the class blocks point into them and
    // the final loop compares the names.
    for (int i = 0; i < 51; ++i) names.push_back("p/C" + std::to_string(i));
    // Fills the table exactly, so that the next addition has to grow it.
    for (int i = 0; i < 50; ++i) AddBinClass(unhand_class(NewClass(names[i].c_str())));
    ASSERT_EQ(sizebinclasses, 50);
    // The class array can't grow; then only the hash array can't.
    for (const std::vector<bool> &fails : {std::vector<bool>{true, false}, std::vector<bool>{false, true}}) {
      // Each flag decides one coming reallocation, in order. In the second round the first
      // reallocation succeeds, yet the recorded capacity has to stay at 50 because the hash array
      // did not grow with it.
      heap.failReallocs = fails;
      st::ClearRaised();
      AddBinClass(unhand_class(NewClass(names[50].c_str())));
      EXPECT_EQ(st::LastRaised().className, "java/lang/OutOfMemoryError");
      EXPECT_EQ(nbinclasses, 50);
      EXPECT_EQ(sizebinclasses, 50);
    }
    heap.failReallocs.clear();
    st::ClearRaised();
    // The same name that was refused twice goes in once memory is available, which shows that the
    // failures left nothing behind that blocks growth.
    ClassHandle *last = NewClass(names[50].c_str());
    AddBinClass(unhand_class(last));
    EXPECT_FALSE(st::LastRaised().pending);
    ASSERT_EQ(nbinclasses, 51);
    EXPECT_EQ(sizebinclasses, 100);
    EXPECT_EQ(binclasses[50], last);
    // Both arrays must have kept their old contents through the move and still agree slot by slot.
    for (int i = 0; i < 51; ++i) {
      EXPECT_STREQ(unhand_class(binclasses[i])->name, names[i].c_str());
      EXPECT_EQ(binclassHashes[i], stringHash(names[i].c_str()));
    }
    // Brings the count to 51 + 50 = 101, one past the capacity of 100, so the table doubles again.
    for (int i = 0; i < 50; ++i) AddBinClass(unhand_class(NewClass(("p/D" + std::to_string(i)).c_str())));
    EXPECT_EQ(sizebinclasses, 200);
  });
}

// Integer lies both in the directory and in the archive, while Object is only in the archive. The
// recorded contexts therefore show which source supplied each class.
TEST_F(BinClass, DirectoriesComeBeforeArchivesInClassPathOrder) {
  const std::string integer = libraryClass("java/lang/Integer");
  const std::string object = libraryClass("java/lang/Object");
  ASSERT_FALSE(integer.empty()) << "the class library was not built";
  MakeDir("classes/java/lang");
  // On disk the extension is the three-letter .cla, while the path given to the principal callback
  // below ends in .class.
  WriteFile("classes/java/lang/Integer.cla", integer);
  // Starts with the right magic number, so the file is found and opened but fails in the parser.
  WriteFile("classes/java/lang/Broken.cla", "\xca\xfe\xba\xbe truncated");
  // The entry ".", a backslash, the name and ".class" make 256 characters:
  // no room for the zero.
  const std::string longName = "p/" + std::string(246, 'n');
  Archive("lib.zip", {{"java/lang/Integer.class", integer},
                      {"java/lang/Object.class", object},
                      {longName + ".class", integer}});
  vt::RunVm([&] {
    Start(".;classes;lib.zip");
    setSystemPrincipalCallback(recordPrincipal);
    ClassHandle *i = LoadClassFromClassPath("java/lang/Integer");
    ClassHandle *o = LoadClassFromClassPath("java/lang/Object");
    ASSERT_NE(i, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(unhand_class(i)->name, "java/lang/Integer");
    // Each load makes two calls: one without context when the class is defined, then one naming
    // its source. A directory source is written with backslashes behind the entry's name, an
    // archive source as the plain member name.
    EXPECT_EQ(g_principals, (std::vector<Principal>{
                                {"java/lang/Integer", "", PRINCIPAL_DEFINED},
                                {"java/lang/Integer", "classes\\java\\lang\\Integer.class", PRINCIPAL_CLASS_PATH},
                                {"java/lang/Object", "", PRINCIPAL_DEFINED},
                                {"java/lang/Object", "java/lang/Object.class", PRINCIPAL_CLASS_PATH}}));
    // A file that does not parse counts as absent.
    EXPECT_EQ(LoadClassFromClassPath("java/lang/Broken"), nullptr);
    EXPECT_EQ(LoadClassFromClassPath("java/lang/Missing"), nullptr);
    // A path too long for the directory's buffer ends the whole search.
    EXPECT_EQ(LoadClassFromClassPath(longName.c_str()), nullptr);
    // The archive does contain the long name, so the null above comes from the search stopping
    // early and not from a missing member.
    EXPECT_NE(FindClassArchive(longName.c_str()), nullptr);
    // Array names and names that start with a backslash are refused, although the classes they
    // refer to can be loaded.
    EXPECT_EQ(LoadClassFromClassPath("[Ljava/lang/Object;"), nullptr);
    EXPECT_EQ(LoadClassFromClassPath("\\java\\lang\\Integer"), nullptr);
    // Integer was loaded from the directory, yet this call looks at archives only and so returns
    // the archive for both names.
    EXPECT_EQ(FindClassArchive("java/lang/Integer"), FindClassArchive("java/lang/Object"));
    EXPECT_EQ(FindClassArchive("[I"), nullptr);
    EXPECT_EQ(FindClassArchive("java/lang/Missing"), nullptr);
    // Without hooks: no digest, no zig.
    EXPECT_EQ(unhand_class(o)->digest, 0u);
    EXPECT_EQ(unhand_class(o)->zig, nullptr);
    // Only Integer and Object count; the failed loads, the broken file among them, left no entry
    // in the table.
    EXPECT_EQ(nbinclasses, 2);
  });
}

// 70000 is above 65535, so a length kept in 16 bits anywhere on the way would cut the file short.
// Directory and archive are tried separately because each reads the bytes in its own way.
TEST_F(BinClass, AClassFileOfSeventyThousandBytesLoadsLikeASmallOne) {
  const std::string big = paddedClass("big/Big", 70000);
  ASSERT_EQ(big.size(), 70000u);
  MakeDir("dir/big");
  WriteFile("dir/big/Big.cla", big);
  Archive("big.zip", {{"big/Arch.class", paddedClass("big/Arch", 70000)}});
  vt::RunVm([&] {
    Start("dir;big.zip");
    ClassHandle *fromDir = LoadClassFromClassPath("big/Big");
    ClassHandle *fromZip = LoadClassFromClassPath("big/Arch");
    ASSERT_NE(fromDir, nullptr);
    ASSERT_NE(fromZip, nullptr);
    EXPECT_STREQ(unhand_class(fromDir)->name, "big/Big");
    EXPECT_STREQ(unhand_class(fromZip)->name, "big/Arch");
  });
}

// Goes through three stages in one VM: no signature at all, a class with an accepted signature,
// and one whose signature is refused but whose archive counts as a system archive. The order
// matters, since each stage builds on the classes and the system zig left by the one before.
TEST_F(BinClass, SignedArchivesAndSimulatedSystemSignatures) {
  const std::string object = libraryClass("java/lang/Object");
  const std::string integer = libraryClass("java/lang/Integer");
  Archive("signed.zip", {{"java/lang/Object.class", object}});
  Archive("basis40.jar", {{"java/lang/Integer.class", integer}});
  vt::RunVm([&] {
    Start("signed.zip;basis40.jar");
    setSystemPrincipalCallback(recordPrincipal);
    setInitializeZigCallback(slowZig, nullptr);
    setCalcSignatureCallback(digestOf);
    setVerifySignatureCallback(verdict);
    setJavaRuntimeGetBoolPrefCallback(simulatePref);
    // Nothing signed yet, no simulation: refused.
    setSystemPrincipalForAlreadyLoadedClasses();
    EXPECT_EQ(st::LastRaised().className, "java/lang/SecurityException");
    EXPECT_EQ(st::LastRaised().message, "system classes were not signed");
    st::ClearRaised();

    ClassHandle *o = LoadClassFromClassPath("java/lang/Object");
    ASSERT_NE(o, nullptr);
    // Entry 0 is signed.zip, the first on the class path. slowZig returns its argument, so the zig
    // expected below is this same pointer.
    zip_t *signedZip = GetClassPathEntries()[0]->zip;
    EXPECT_EQ(unhand_class(o)->zig, signedZip);
    EXPECT_EQ(unhand_class(o)->digest, object.size() * 7);
    // No test code sets the system zig; loading java/lang/Object from an archive with an accepted
    // signature did.
    EXPECT_EQ(GetSystemZig(), signedZip);  // Object's zig signs the system
    // The host refuses the signature: unsigned, from a system archive.
    g_verdict = -1;
    g_simulate = true;
    ClassHandle *i = LoadClassFromClassPath("java/lang/Integer");
    ASSERT_NE(i, nullptr);
    // The zig was made for the archive, as the count of 2 below confirms, but the refused
    // signature keeps it from being attached to the class.
    EXPECT_EQ(unhand_class(i)->zig, nullptr);
    EXPECT_EQ(g_zigsMade, 2);  // one per archive
    ASSERT_EQ(g_principals.size(), 4u);
    // Entries 0 and 2 are the calls made when the classes were defined; 1 and 3 carry the source
    // and the outcome of the signature check.
    EXPECT_EQ(g_principals[1], (Principal{"java/lang/Object", "java/lang/Object.class", PRINCIPAL_SIGNED_ARCHIVE}));
    EXPECT_EQ(g_principals[3], (Principal{"java/lang/Integer", "java/lang/Integer.class", PRINCIPAL_TRUSTED_SYSTEM}));
    g_principals.clear();
    // The same call that raised SecurityException at the start now succeeds and marks both classes
    // as trusted, Object included. They are visited with Integer first, although Object was loaded
    // before it.
    setSystemPrincipalForAlreadyLoadedClasses();
    EXPECT_FALSE(st::LastRaised().pending);
    EXPECT_EQ(g_principals, (std::vector<Principal>{{"java/lang/Integer", "", PRINCIPAL_TRUSTED_SYSTEM},
                                                    {"java/lang/Object", "", PRINCIPAL_TRUSTED_SYSTEM}}));
  });
}

TEST_F(BinClass, TwoThreadsNeedingOneArchiveMakeItsZigOnce) {
  // The contents are not class files, which is enough here: FindClassArchive is asked only where
  // the members are, and nothing gets parsed.
  Archive("lib.zip", {{"p/A.class", "a"}, {"p/B.class", "b"}});
  vt::RunVm([&] {
    Start("lib.zip");
    setInitializeZigCallback(slowZig, nullptr);
    // Seen by both threads: outside the copied stack region.
    static zip_t *seen[2];
    vt::Spawn("first", 10, [] { seen[0] = FindClassArchive("p/A"); });
    vt::Spawn("second", 10, [] { seen[1] = FindClassArchive("p/B"); });
    // Lets both threads finish before the results are read; slowZig's sleep makes their requests
    // overlap.
    vt::Settle(2000);
    EXPECT_EQ(g_zigsMade, 1);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    // slowZig returned the archive, so the entry's zig equals what both threads received.
    EXPECT_EQ(GetClassPathEntries()[0]->zig, seen[0]);
    EXPECT_EQ(GetClassPathEntries()[0]->zigState, ZIG_MADE);
  });
}

// A failed lookup must not be remembered, since the class may become available later.
TEST_F(BinClass, TheFieldClassIsLookedUpUntilFoundThenKept) {
  vt::RunVm([&] {
    Start(nullptr);
    st::Calls &calls = st::HookCalls();
    EXPECT_EQ(GetReflectFieldClass(), nullptr);
    calls.knownClasses = {"java/lang/reflect/Field"};
    ClassHandle *field = GetReflectFieldClass();
    EXPECT_NE(field, nullptr);
    EXPECT_EQ(GetReflectFieldClass(), field);
    // Three calls but only two lookups: the miss and the first success. The third call was
    // answered from the kept class.
    EXPECT_EQ(calls.findClass, std::vector<std::string>(2, "java/lang/reflect/Field"));
  });
}

TEST_F(BinClass, DefineClassFromBytesReportsTheParsersReason) {
  const std::string integer = libraryClass("java/lang/Integer");
  vt::RunVm([&] {
    Start(nullptr);
    setSystemPrincipalCallback(recordPrincipal);
    const char *message = nullptr;
    const auto *bytes = reinterpret_cast<const uint8 *>(integer.data());
    ClassHandle *cb = AllocClassBlock();
    // Half of the file is a valid start that breaks off, so the parser has to notice the end of
    // the bytes and give a reason.
    EXPECT_EQ(DefineClassFromBytes(bytes, bytes + integer.size() / 2, cb, nullptr, nullptr, &message,
                                   nullptr, nullptr),
              0);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(std::string(message), "");
    EXPECT_EQ(nbinclasses, 0);
    // A new class block is used, since the failed attempt may have left the first one partly
    // filled.
    ClassHandle *good = AllocClassBlock();
    EXPECT_EQ(DefineClassFromBytes(bytes, bytes + integer.size(), good, nullptr, "java/lang/Integer",
                                   &message, nullptr, nullptr),
              1);
    EXPECT_EQ(nbinclasses, 1);
    // Only the successful definition was reported. There is no class path source here, so the
    // second call seen with class path loads is absent.
    EXPECT_EQ(g_principals, (std::vector<Principal>{{"java/lang/Integer", "", PRINCIPAL_DEFINED}}));
  });
}

}  // namespace
