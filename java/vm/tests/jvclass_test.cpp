// The class-file parser: every message, the Code forms, static values,
// loaders, and the class blocks of arrays and primitive types.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "jvclass.h"
#include "jvsig.h"
#include "thread/jvcompiler.h"
#include "jvhooks_fixture.h"

namespace {

using jvt::Fixture;
using jvt::Parse;

// Gives class-file images to Parse and checks either the message it returns, "" on success, or the
// ClassBlock it fills in. Parsing alone does not make a class known by name; AddBinClass does, and
// the tests of duplicate names depend on that order. The host hooks and compilerHooks are global,
// so the tests that set a race name, the verbose preference or a compiler hook put them back at
// the end. The tests after the Parser ones call the argument counter and the makers of array and
// primitive blocks directly.
class Parser : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
};

// Compares names only, so of several overloads the first in file order is returned. The result is
// null when no name matches, and most callers dereference it at once.
MethodBlock *methodNamed(ClassBlock *cb, const char *name) {
  for (uint16 i = 0; i < cb->methods_count; ++i)
    if (strcmp(cb->methods[i].fb.name, name) == 0) return &cb->methods[i];
  return nullptr;
}

// Returns the first field of that name, or null; most callers use the result without a check, so
// the name must exist in the fixture.
FieldBlock *fieldNamed(ClassBlock *cb, const char *name) {
  for (uint16 i = 0; i < cb->fields_count; ++i)
    if (strcmp(cb->fields[i].name, name) == 0) return &cb->fields[i];
  return nullptr;
}

// The fixture is named without its "odd/" directory, which the loop adds.
struct MessageCase {
  const char *fixture;
  const char *message;
};

// Messages are compared in full, odd wording included. Different faults can share one: a wrong
// size for the source file attribute is reported as a wrong VALUE size.
TEST_F(Parser, EveryFaultHasItsMessage) {
  const MessageCase cases[] = {
      {"bad_magic", "Bad magic number"},
      {"major_46", "Bad major version number"},
      {"bad_superclass_name", "Bad superclass name"},
      {"bad_interface_name", "Bad interface name"},
      {"value_attribute_size", "Wrong size for VALUE attribute"},
      {"source_file_size", "Wrong size for VALUE attribute"},
      {"too_many_arguments", "Too many arguments"},
      {"truncated_in_pool", "Truncated class file"},
      {"truncated_in_method", "Truncated class file"},
      {"this_class_not_class", "Illegal constant pool index"},
      {"field_name_out_of_pool", "Illegal constant pool index"},
      {"pool_size_zero", "Illegal constant pool size"},
      {"class_index_zero", "Illegal index in constant pool"},
      {"string_index_past_pool", "Illegal index in constant pool"},
      {"pool_type_2", "Illegal constant pool type"},
      {"code_longer_than_attribute", "Code segment was wrong length"},
      {"code_length_huge", "Code segment was wrong length"},
      {"line_numbers_wrong_length", "Line number table was wrong length?"},
      {"exception_not_class", "Illegal constant pool index for Exception"},
      {"exceptions_wrong_length", "Exceptions attribute has wrong length"},
      {"initial_value_index_zero", "Bad initial value"},
      {"initial_value_past_pool", "Bad initial value"},
      {"initial_value_wrong_tag", "Bad index into constant pool"},
      {"string_value_not_utf8", "Unable to resolve string"},
      {"object_initial_value", "Cannot set initial value for object"},
      {"array_initial_value", "Unable to set initial value"},
  };
  for (const MessageCase &c : cases)
    EXPECT_EQ(Parse(Fixture(std::string("odd/") + c.fixture)), c.message) << c.fixture;
  // A file cut anywhere is reported, never read past its end.
  std::vector<uint8> whole = Fixture("Statics");
  // Stops one short of the full size, since the whole file parses. A file of 500 bytes would be
  // tried at lengths 0 to 499.
  for (size_t n = 0; n < whole.size(); ++n) {
    // Each cut gets a vector of its own, so the bytes that were cut off don't lie behind the part
    // being parsed.
    std::vector<uint8> part(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_EQ(Parse(part), "Truncated class file") << n << " bytes";
  }
}

// The host's allocator refuses every block of 30,000 bytes or more.
void *refuseLarge(uint16 size) { return size >= 30000 ? nullptr : malloc(size); }
void *reallocate(void *block, uint16 size) { return realloc(block, size); }
// Neither this function nor reallocate refuses a size, so only requests through allocate can fail
// in the test below.
void *allocateZeroed(uint16 count, uint16 size) { return calloc(count, size); }

// The two fixtures expect messages that differ in their first letter, "out of memory" and "Out of
// memory", so the comparison also tells the two failures apart.
TEST_F(Parser, RunningOutOfMemoryIsReported) {
  // In this style the child process starts the test program anew and runs this test up to the
  // death statement, instead of going on from a fork of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *fixture, *message;
    // Whether a java/lang/OutOfMemoryError must be left as the last error, besides the returned
    // message.
    bool raised;
  } cases[] = {
      {"odd/long_utf8", "out of memory", true},
      {"odd/long_clinit", "Out of memory", true},
  };
  for (const Case &c : cases) {
    std::vector<uint8> bytes = Fixture(c.fixture);
    // Parses with the ordinary allocator first, to show that the fixture is well formed and that
    // the failure in the child comes from the refused block.
    EXPECT_EQ(Parse(bytes), "") << c.fixture;
    // PR_MDInit replaces the host services for the whole process, so this happens in a child that
    // then exits. The services are static because their address is handed over. The child reports
    // through its exit code, 0 when both message and error are as expected.
    EXPECT_EXIT(
        {
          static PRHostServices host{};
          host.allocate = refuseLarge;
          host.reallocate = reallocate;
          host.allocateZeroed = allocateZeroed;
          host.release = free;
          PR_MDInit(&host);
          std::string message = Parse(bytes);
          bool raised = jvt::LastError().className == "java/lang/OutOfMemoryError";
          _exit(message == c.message && raised == c.raised ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.fixture;
  }
}

// The steps build on each other: each AddBinClass changes what the following Parse calls find
// under that name.
TEST_F(Parser, NamesAreCheckedAgainstTheRequestAndTheTable) {
  // The last argument is the name that was asked for; the file itself says Statics.
  EXPECT_EQ(Parse(Fixture("Statics"), nullptr, nullptr, "Other"), "Wrong class name inside class file");
  // Only the addresses of these two matter here, as two distinct loaders.
  HObject loader, other;
  EXPECT_EQ(Parse(Fixture("odd/bad_name"), nullptr, &loader), "Bad name");
  EXPECT_EQ(Parse(Fixture("odd/bad_name")), "");  // system classes are trusted

  ClassHandle *system = nullptr;
  ASSERT_EQ(Parse(Fixture("Shape"), &system), "");
  // Enters the class in the table. Without this step the next two calls would find nothing under
  // the name Shape.
  AddBinClass(unhand_class(system));
  EXPECT_EQ(Parse(Fixture("Shape")), "Class already loaded");
  // A class without a loader also blocks its name for a class that has one.
  EXPECT_EQ(Parse(Fixture("Shape"), nullptr, &loader), "Class already loaded");

  // Two loaders may each define a class of a new name, once.
  for (HObject *l : {&loader, &other}) {
    ClassHandle *cb = nullptr;
    // The second round succeeds although the first has already entered a Counter, because that one
    // belongs to the other loader.
    ASSERT_EQ(Parse(Fixture("Counter"), &cb, l), "");
    AddBinClass(unhand_class(cb));
  }
  EXPECT_EQ(Parse(Fixture("Counter"), nullptr, &loader), "Class already loaded");
  // The reverse also holds: a name defined only by loaders is refused to a class without one.
  EXPECT_EQ(Parse(Fixture("Counter")), "Class already loaded");

  // One defined by another thread between the two searches.
  jvt::Hooks().raceName = "Statics";
  EXPECT_EQ(Parse(Fixture("Statics"), nullptr, &loader), "Duplicate name");
  // The hook would otherwise still apply to later parses of Statics.
  jvt::Hooks().raceName.clear();
}

TEST_F(Parser, ClassRecordsHoldWhatTheFileSays) {
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("Counter"), &h), "");
  ClassBlock *cb = unhand_class(h);
  EXPECT_EQ(cb->major_version, 45);
  EXPECT_EQ(cb->minor_version, 3);
  EXPECT_STREQ(cb->name, "Counter");
  EXPECT_STREQ(cb->super_name, "java/lang/Object");
  EXPECT_EQ(cb->access, ACC_PUBLIC | ACC_FINAL | 0x0020);
  ASSERT_EQ(cb->implements_count, 1);
  // The implements array holds constant-pool indexes, which have to be turned into names through
  // the pool.
  EXPECT_STREQ(ConstantPoolClassName(cb->constantpool, cb->implements[0]), "Shape");
  // The class's own entry is resolved to the class.
  bool self = false;
  // The flag is set anew at each resolved class entry, so the last such entry decides. Indexes
  // start at 1 because slot 0 is not an entry of the class file.
  for (uint32 i = 1; i < cb->constantpool_count; ++i)
    if (ConstantPoolTags(cb->constantpool)[i] == (CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED))
      self = cb->constantpool[i].clazz == h && strcmp(ConstantPoolClassName(cb->constantpool, i), "Counter") == 0;
  EXPECT_TRUE(self);
  ASSERT_EQ(cb->methods_count, 4);
  MethodBlock *peek = methodNamed(cb, "peek");
  EXPECT_EQ(peek->fb.access, ACC_PUBLIC | ACC_NATIVE);
  // The signature is (JJ)J: two longs of two words each, plus one word for the receiver, make 5.
  EXPECT_EQ(peek->args_size, 5);
  // A native method has no bytecode, so the pointer stays null.
  EXPECT_EQ(peek->code, nullptr);
  MethodBlock *bump = methodNamed(cb, "bump");
  EXPECT_EQ(bump->args_size, 3);
  EXPECT_EQ(bump->maxstack, 5);
  EXPECT_EQ(bump->nlocals, 3);
  EXPECT_EQ(bump->code_length, 11u);
  EXPECT_EQ(bump->fb.clazz, h);
  // A method without line numbers has a null table and a length of 0, and the two must agree.
  EXPECT_EQ(bump->line_number_table, nullptr);
  EXPECT_EQ(bump->line_number_table_length, 0u);
  EXPECT_EQ(cb->fields_count, 1);
  EXPECT_EQ(cb->flags & CCF_HasStatics, 0);

  ClassHandle *s = nullptr;
  ASSERT_EQ(Parse(Fixture("Statics"), &s), "");
  ClassBlock *sb = unhand_class(s);
  EXPECT_STREQ(sb->source_name, "Statics.java");
  MethodBlock *guarded = methodNamed(sb, "guarded");
  ASSERT_EQ(guarded->exception_table_length, 1u);
  const CatchFrame &f = guarded->exception_table[0];
  EXPECT_EQ(f.start_pc, 0u);
  // The end is exclusive: the range 0 to 1 covers only the instruction at 0, and the handler at 2
  // lies outside it.
  EXPECT_EQ(f.end_pc, 1u);
  EXPECT_EQ(f.handler_pc, 2u);
  EXPECT_STREQ(ConstantPoolClassName(sb->constantpool, f.catchType), "java/lang/Throwable");
  // The method takes no arguments and counts no receiver, unlike peek above.
  EXPECT_EQ(guarded->args_size, 0);
}

// A class counts as signed only if it has an archive, a member name and a verdict of 0. The digest
// doesn't depend on the verdict: the refused case still keeps 0x5151, while the cases lacking an
// archive or a member name end with 0.
TEST_F(Parser, ArchivedClassesAreSignedWhenTheHostAccepts) {
  std::vector<uint8> bytes = Fixture("Shape");
  int zig = 0;
  struct Case {
    void *zig;
    const char *member;
    int32 verdict;
    uint32 digest;
    bool signedClass;
  } cases[] = {
      {&zig, "Shape.class", 0, 0x5151, true},
      {&zig, "Shape.class", -1, 0x5151, false},
      {&zig, nullptr, 0, 0, false},
      {nullptr, "Shape.class", 0, 0, false},
  };
  for (const Case &c : cases) {
    // Set again for each case, so that a digest of 0 comes from the parser's choice and not from
    // the hook's value.
    jvt::Hooks().digest = 0x5151;
    jvt::Hooks().signatureVerdict = c.verdict;
    ClassHandle *h = AllocClassBlock();
    jvt::Keep(h);
    const char *message = nullptr;
    ASSERT_TRUE(jvt::ParseInto(h, bytes.data(), bytes.size(), nullptr, nullptr, &message, c.zig, c.member));
    EXPECT_EQ(unhand_class(h)->zig, c.signedClass ? &zig : nullptr);
    EXPECT_EQ(unhand_class(h)->digest, c.digest);
  }
}

// A compiler that reads its own method attribute, and hears of released
// class memory and initialiser code.
struct CompilerSeen {
  // Method name and attribute text joined by a colon, as in "fast:abc".
  std::string attribute;
  // Numbers of calls. The hooks are lambdas without captures, so what they see has to be kept in a
  // global.
  int classMemory = 0, classRelease = 0;
} g_compiler;

// Goes through parsing, release of the initialiser code and release of the class memory in that
// order, since each later step takes away something the earlier one needs.
TEST_F(Parser, CompilerHooksSeeTheirAttributeAndReleases) {
  compilerHooks.attributeName = "CompiledCode";
  compilerHooks.readAttribute = [](CICcontext *context, MethodBlock *mb, uint32 length) {
    // The bytes read bring no terminator; the zero fill ends the string. "abc" uses 3 of the 8
    // bytes, and 7 is the most that would leave a terminator.
    char text[8] = {};
    getNbytes(context, length, text);
    g_compiler.attribute = std::string(mb->fb.name) + ":" + text;
  };
  compilerHooks.classMemory = [](ClassPool *) { ++g_compiler.classMemory; };
  compilerHooks.classRelease = [](ClassBlock *) { ++g_compiler.classRelease; };
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("odd/compiled_attribute"), &h), "");
  EXPECT_EQ(g_compiler.attribute, "fast:abc");
  // Emptied so that a hook wrongly called for the next class can't be mistaken for the earlier
  // result.
  g_compiler.attribute.clear();
  HObject loader;
  ASSERT_EQ(Parse(Fixture("odd/compiled_attribute"), nullptr, &loader), "");
  EXPECT_EQ(g_compiler.attribute, "");  // only system classes are compiled ahead
  FreeClinitCode(unhand_class(h));
  EXPECT_EQ(g_compiler.classRelease, 1);
  // Only puts the pool on a waiting list; the hook is not heard from until the pool is really
  // freed.
  QueueClassPoolForRelease(unhand_class(h)->classpool);
  AllocClassBlock();  // frees the pools that wait first
  EXPECT_EQ(g_compiler.classMemory, 1);
  FreeClassArenas();
  // The count stays at 1: a pool that has already been released is not announced a second time.
  EXPECT_EQ(g_compiler.classMemory, 1);
  // The pool behind this block is gone, so its pointers are wiped before anything can follow them.
  memset(unhand_class(h), 0, sizeof(ClassBlock));
  // The slots are global, and the lambdas would otherwise go on counting during later tests.
  compilerHooks = CompilerHookSlots{};
}

// The size fields before the code have to be read in the right width, or all that follows shifts.
// The values 3, 2 and 3 together with the right last byte show that they were.
TEST_F(Parser, CodeFormFollowsTheMinorVersion) {
  for (const char *name : {"odd/version_45_0", "odd/version_45_65535"}) EXPECT_EQ(Parse(Fixture(name)), "") << name;
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("odd/short_code_form"), &h), "");
  MethodBlock *run = methodNamed(unhand_class(h), "run");
  EXPECT_EQ(run->maxstack, 3);
  EXPECT_EQ(run->nlocals, 2);
  EXPECT_EQ(run->code_length, 3u);
  // 0xB1 is the return instruction, here the last of the three bytes.
  EXPECT_EQ(run->code[2], 0xB1);
  EXPECT_EQ(Parse(Fixture("odd/most_arguments")), "");
}

// The method add(I)V needs two locals, one for the receiver and one for the int, but its file
// gives one. The count is raised to 2 in both cases; the preference decides only whether a warning
// is printed.
TEST_F(Parser, LocalsBelowTheArgumentsAreRaised) {
  struct Case {
    bool pref;
    const char *warning;
  } cases[] = {
      {false, ""},
      {true,
       "# Warning: Correcting bad class file: Statics.class\n"
       "#\tMethod add(I)V reports 2 arguments, but only 1 local.\n"},
  };
  for (const Case &c : cases) {
    jvt::Hooks().verbosePref = c.pref;
    ClassHandle *h = nullptr;
    ASSERT_EQ(Parse(Fixture("Statics"), &h), "");
    EXPECT_EQ(methodNamed(unhand_class(h), "add")->nlocals, 2);
    EXPECT_EQ(jvt::TakeConsole(), c.warning);
  }
  jvt::Hooks().verbosePref = false;
}

// Constants of the small types are stored as 32-bit values after narrowing. For a byte, 200 would
// become 200 - 256 = -56, while a char is unsigned, so 0xFFFF stays 65535. A float is kept as its
// bit pattern: 0x3FC00000 is 1.5.
TEST_F(Parser, StaticConstantsAreNarrowedToTheirType) {
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("odd/constant_values"), &h), "");
  ClassBlock *cb = unhand_class(h);
  EXPECT_TRUE(cb->flags & CCF_HasStatics);
  struct Case {
    const char *name;
    int32 value;
  } ints[] = {{"s", -2}, {"z", 1}, {"b", -56}, {"c", 0xFFFF}, {"i", -7}, {"f", 0x3FC00000}, {"zf", 0}};
  for (const Case &c : ints) {
    FieldBlock *fb = fieldNamed(cb, c.name);
    EXPECT_EQ(fb->u.value, c.value) << c.name;
    // Names of two letters that start with z are the fields expected to have no known value. For
    // "z" the second half of the test is true, so a constant is expected; for "zf" both halves are
    // false.
    EXPECT_EQ((fb->access & ACC_VALKNOWN) != 0, c.name[0] != 'z' || c.name[1] == '\0') << c.name;
  }
  int64 j;
  // A long or double has 8 bytes of its own, reached through the address instead of the 32-bit
  // value. Copying them avoids any assumption about alignment.
  memcpy(&j, fieldNamed(cb, "j")->u.address, 8);
  EXPECT_EQ(j, 0x123456789ABCDEF0);
  double d, zd;
  memcpy(&d, fieldNamed(cb, "d")->u.address, 8);
  EXPECT_EQ(d, 3.141592653589793);
  // Such a field has its storage even without a known value, and it reads as zero.
  memcpy(&zd, fieldNamed(cb, "zd")->u.address, 8);
  EXPECT_EQ(zd, 0.0);
  memcpy(&j, fieldNamed(cb, "zj")->u.address, 8);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(fieldNamed(cb, "zo")->u.value, 0);
  // For a string constant the field refers directly to the String object, already built from the
  // pool's text.
  auto *t = static_cast<Hjava_lang_String *>(fieldNamed(cb, "t")->u.address);
  EXPECT_EQ(jvt::Chars(t), u"caf\u00E9");
  // An instance field's ConstantValue is skipped, whatever its length.
  EXPECT_EQ(fieldNamed(cb, "instance")->access & ACC_VALKNOWN, 0);

  ClassHandle *s = nullptr;
  ASSERT_EQ(Parse(Fixture("Statics"), &s), "");
  EXPECT_EQ(fieldNamed(unhand_class(s), "SMALL")->u.value, -2);
  EXPECT_EQ(fieldNamed(unhand_class(s), "FLAG")->u.value, 1);
}

// A long takes two slots, and here the second would lie past the end of the pool. Parse accepts
// the class and must not write there; VerifyClass is what reports the entry.
TEST_F(Parser, LongInTheLastSlotStaysInsideThePool) {
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("odd/long_in_last_slot"), &h), "");
  ClassBlock *cb = unhand_class(h);
  uint32 last = cb->constantpool_count - 1u;
  EXPECT_EQ(ConstantPoolTags(cb->constantpool)[last], CONSTANT_Long | CONSTANT_POOL_ENTRY_RESOLVED);
}

TEST_F(Parser, InitialiserCodeIsItsOwnBlock) {
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("odd/clinit_code"), &h), "");
  ClassBlock *cb = unhand_class(h);
  MethodBlock *clinit = methodNamed(cb, "<clinit>");
  ASSERT_NE(clinit->code, nullptr);
  EXPECT_EQ(clinit->code[0], 0xB1);
  // Both the pointer and the length are cleared, so nothing that goes by the length will read the
  // released code.
  FreeClinitCode(cb);
  EXPECT_EQ(clinit->code, nullptr);
  EXPECT_EQ(clinit->code_length, 0u);
}

TEST_F(Parser, ClassesOfRealSizes) {
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(Fixture("odd/big_class"), &h), "");
  ClassBlock *cb = unhand_class(h);
  // 65535 is the longest name possible, because a Utf8 entry has a 16-bit length.
  EXPECT_EQ(strlen(cb->fields[0].name), 65535u);
  MethodBlock *run = methodNamed(cb, "long_run");
  // This length doesn't fit in 16 bits, so storing it in a narrower field would show here. The
  // parser takes such a method, and the bytecode verifier refuses it later.
  ASSERT_EQ(run->code_length, 100000u);
  EXPECT_EQ(run->code[0], 0);
  EXPECT_EQ(run->code[99999], 0xB1);
  ASSERT_EQ(Parse(Fixture("odd/huge_pool"), &h), "");
  // The handle now refers to the second class, so the block pointer must be fetched again.
  cb = unhand_class(h);
  ASSERT_GT(cb->constantpool_count, 65000);
  int32 seen = 0;
  // The integer entries hold 0, 1, 2 and so on in pool order. The counter is both the next
  // expected value and the total, so an entry that is lost, repeated or moved breaks the sequence.
  for (uint32 i = 1; i < cb->constantpool_count; ++i)
    if (ConstantPoolTags(cb->constantpool)[i] == (CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED)) {
      EXPECT_EQ(cb->constantpool[i].i, seen++);
    }
  EXPECT_EQ(seen, 65000);
}

TEST_F(Parser, EveryLibraryClassParses) {
  DIR *dir = opendir(CV_JAVA_LIB_DIR "/java/lang");
  ASSERT_NE(dir, nullptr) << "the class library was not built";
  int parsed = 0;
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    // The length test comes first so that the subtraction can't wrap for short entries such as "."
    // and "..". A bare ".class" has 6 characters and is skipped too.
    if (name.size() < 7 || name.substr(name.size() - 6) != ".class") continue;
    // Cuts off the 6 characters of the suffix: "String.class" gives "java/lang/String".
    std::string cls = "java/lang/" + name.substr(0, name.size() - 6);
    std::vector<uint8> bytes = jvt::LibraryClass(cls);
    // The file stores the minor version in bytes 4 and 5 and the major in 6 and 7, high byte
    // first.
    EXPECT_EQ(bytes[4] << 8 | bytes[5], 3) << cls;  // 45.3 from ecj
    EXPECT_EQ(bytes[6] << 8 | bytes[7], 45) << cls;
    ClassHandle *h = nullptr;
    EXPECT_EQ(Parse(bytes, &h, nullptr, cls.c_str()), "") << cls;
    ++parsed;
  }
  closedir(dir);
  // An empty directory would pass the loop without checking a thing, so a least number of classes
  // is required.
  EXPECT_GE(parsed, 3);
  // String's fields are value, offset and count, in that order.
  ClassHandle *h = nullptr;
  ASSERT_EQ(Parse(jvt::LibraryClass("java/lang/String"), &h), "");
  ClassBlock *cb = unhand_class(h);
  ASSERT_GE(cb->fields_count, 3);
  const char *names[] = {"value", "offset", "count"}, *sigs[] = {"[C", "I", "I"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(cb->fields[i].name, names[i]);
    EXPECT_STREQ(cb->fields[i].signature, sigs[i]);
  }
  EXPECT_NE(methodNamed(cb, "<init>"), nullptr);
}

// Counts words, not arguments: a long or double takes two, while an array or object reference
// takes one whatever its element type, so "([J[[D)V" gives 2. A malformed signature gives 256, one
// more than the largest valid answer. The receiver isn't included, as "()V" gives 0.
TEST(ArgumentWords, CountsEachKindAndRejectsMalformedSignatures) {
  struct Case {
    const char *signature;
    int32 words;
  } cases[] = {
      {"()V", 0},          {"(BCFISZ)V", 6},   {"(JD)V", 4},       {"(Ljava/lang/String;I)V", 2},
      {"([J[[D)V", 2},     {"(Q)V", 256},      {"(Ljava/lang/String)V", 256}, {"([)V", 256},
      {"(II", 256},        {"I)V", 256},
  };
  for (const Case &c : cases) EXPECT_EQ(SignatureArgWords(c.signature), c.words) << c.signature;
  // 128 longs need 256 words, just over the limit, although there are far fewer than 255
  // arguments.
  std::string wide = "(" + std::string(128, 'J') + ")V";
  EXPECT_EQ(SignatureArgWords(wide.c_str()), 256);
  // 255 ints reach the limit exactly and are still counted.
  std::string most = "(" + std::string(255, 'I') + ")V";
  EXPECT_EQ(SignatureArgWords(most.c_str()), 255);
}

// The long block made first serves again as the element class of the arrays further down, so
// changes to it affect what comes later.
TEST(SyntheticClasses, ArrayAndPrimitiveBlocks) {
  jvt::StartVM();
  ClassHandle *prim = MakePrimitiveClassBlock("long", 'J', T_LONG, 8, 8);
  ASSERT_NE(prim, nullptr);
  ClassBlock *p = unhand_class(prim);
  EXPECT_STREQ(p->name, "long");
  EXPECT_EQ(p->major_version, 45);
  EXPECT_EQ(p->minor_version, 3);
  EXPECT_STREQ(p->super_name, "java/lang/Object");
  EXPECT_EQ(p->access, 0x0411);
  EXPECT_EQ(p->flags, CCF_IsPrimitive | CCF_Sticky);
  EXPECT_EQ(p->typesig, 'J');
  EXPECT_EQ(p->typecode, T_LONG);
  EXPECT_EQ(p->slotsize, 8);
  EXPECT_EQ(p->elementsize, 8);
  // Making the block also enters it under its name, with no separate AddBinClass.
  EXPECT_EQ(LockedPreviouslyLoadedAnywhere("long"), prim);

  HObject loader;
  ClassHandle *ints = MakeArrayClassBlock("[[I", T_INT, 2, nullptr, &loader);
  ClassBlock *a = unhand_class(ints);
  EXPECT_EQ(a->access, 0x0411);
  EXPECT_EQ(a->loader, &loader);
  // Slot 0 and three entries: the number of dimensions, the type code of the element and the
  // element class.
  EXPECT_EQ(a->constantpool_count, 4);
  EXPECT_EQ(a->constantpool[1].i, 2);
  EXPECT_EQ(a->constantpool[2].i, T_INT);
  // With a primitive element type there is no class to refer to, so the third entry is tagged as
  // an integer.
  EXPECT_EQ(ConstantPoolTags(a->constantpool)[3], CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED);

  ClassHandle *strings = MakeArrayClassBlock("[Ljava/lang/String;", T_CLASS, 1, prim, nullptr);
  ClassBlock *s = unhand_class(strings);
  EXPECT_EQ(s->access, 0x0411);  // the element class is public
  EXPECT_EQ(s->constantpool[3].clazz, prim);
  // The name comes from the class handle that was passed in and not from the array's own name, so
  // it is "long" here.
  EXPECT_STREQ(ConstantPoolClassName(s->constantpool, 3), "long");
  p->access &= ~ACC_PUBLIC;
  // The array takes its public bit from the element class: 0x0411 without ACC_PUBLIC, which is 1,
  // leaves 0x0410.
  EXPECT_EQ(unhand_class(MakeArrayClassBlock("[Lx;", T_CLASS, 1, prim, nullptr))->access, 0x0410);
}

}  // namespace
