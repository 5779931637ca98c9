// The format checker: constant-pool tags and indexes, names, signatures,
// the interface, superclass and final rules, and the Java letter tables.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "jvcheck.h"
#include "jvclass.h"
#include "jvhooks_fixture.h"

namespace {

using jvt::Fixture;

// Runs VerifyClass on classes parsed from fixtures and compares both its answer and the exact text
// it prints, then tries the name and letter predicates directly. A Checker test gets its class
// from parsed, may alter the ClassBlock by hand, and passes it to verify. CCF_Verified links
// repeated checks of one class: a pass sets it, and while it is set the class is not examined
// again, so a test that wants a second real check clears it first. The final test runs the table
// generator and compares its output with the committed source.
class Checker : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
  // An ASSERT macro needs a function that returns void, so a failed parse is only recorded here
  // and the handle is returned all the same. It is null unless Parse has set it.
  ClassHandle *parsed(const std::string &fixture) {
    ClassHandle *h = nullptr;
    EXPECT_EQ(jvt::Parse(Fixture(fixture), &h), "") << fixture;
    return h;
  }
  // VerifyClass's answer and what it printed.
  std::pair<bool, std::string> verify(ClassHandle *h) {
    // Drops text that parsing or an earlier check left on the console, so that what is taken after
    // VerifyClass is its own output.
    jvt::TakeConsole();
    bool ok = VerifyClass(h);
    return {ok, jvt::TakeConsole()};
  }
};

// Builds the format checker's report, with the message on a line of its own below the class name.
// Reports of the bytecode verifier are one line with method and signature, so the tests spell
// those out instead.
std::string block(const char *cls, const std::string &message) {
  return std::string("# Verifier error ") + cls + ":\n" + message + "\n";
}

struct CheckCase {
  const char *fixture;
  std::string report; /* "" when the class passes */
};

// A class can print more than one block: two_bad_members expects the method's fault first and the
// field's after it, each under its own heading.
TEST_F(Checker, ParsedClassesPassOrReportTheirFirstFault) {
  const CheckCase cases[] = {
      {"Statics", ""},
      {"Counter", ""},
      {"Shape", ""},
      {"odd/good_names", ""},
      {"odd/long_in_last_slot", block("Odd", "Improper constant pool long/double #LAST")},
      {"odd/class_names_integer", block("Odd", "Bad index in constant pool #LAST")},
      {"odd/fieldref_owner_not_class", block("Odd", "Bad index in constant pool #LAST")},
      {"odd/name_and_type_not_utf8", block("Odd", "Bad index in constant pool.")},
      {"odd/pool_class_name_illegal", block("Odd", "Illegal Class name \"a//b\"")},
      {"odd/fieldref_name_illegal", block("Odd", "Illegal Field name \"2x\"")},
      {"odd/methodref_signature_illegal", block("Odd", "Method \"run\" has illegal signature \"(V)V\"")},
      {"odd/init_returns_int", block("Odd", "Method \"<init>\" has illegal signature \"(I)I\"")},
      {"odd/field_named_2x", block("Odd", "Illegal Field name \"2x\"")},
      {"odd/field_name_with_slash", block("Odd", "Illegal Field name \"a/b\"")},
      {"odd/field_of_void", block("Odd", "Field \"v\" has illegal signature \"V\"")},
      {"odd/method_named_angle", block("Odd", "Illegal Method name \"<run>\"")},
      {"odd/two_bad_members",
       block("Odd", "Method \"m\" has illegal signature \"(I)\"") + block("Odd", "Illegal Field name \"9\"")},
      {"odd/interface_bad_super", block("Odd", "Interface Odd has bad superclass")},
      {"odd/interface_static_method", block("Odd", "Illegal static method helper in interface Odd")},
      {"odd/no_superclass", block("Odd", "Class Odd does not have superclass")},
      // What passes the format checks goes on to the bytecode verifier.
      // (the disassembler's fixture switches on an empty stack)
      {"Switches", "# Verifier error Switches.limits(I)I: Unable to pop operand off an empty stack\n"},
      {"Flow", ""},
      {"odd/far_jumps", ""},
      {"odd/most_arguments", ""},
      {"odd/short_code_form", ""},
      {"odd/big_class", "# Verifier error Odd.long_run()V: Code of a method longer than 65535 bytes\n"},
  };
  for (const CheckCase &c : cases) {
    ClassHandle *h = parsed(c.fixture);
    // The handle is dereferenced below, so a null one has to end the test here.
    ASSERT_NE(h, nullptr);
    // The odd entry of the pool cases is the pool's last.
    std::string report = c.report;
    size_t at = report.find("LAST");
    // The count includes slot 0, so the highest index is one less: with a count of 20, "#LAST"
    // becomes "#19". Reports without the word stay as they are.
    if (at != std::string::npos) report.replace(at, 4, std::to_string(unhand_class(h)->constantpool_count - 1));
    auto [ok, printed] = verify(h);
    // An empty report means that the class should pass, so the one string gives the expected
    // answer, text and flag.
    EXPECT_EQ(ok, report.empty()) << c.fixture;
    EXPECT_EQ(printed, report) << c.fixture;
    EXPECT_EQ((unhand_class(h)->flags & CCF_Verified) != 0, ok) << c.fixture;
  }
}

// Each case parses the fixture afresh, because the test overwrites a tag in the class it gets.
TEST_F(Checker, TagsTheParserNeverLeavesAreReported) {
  struct Case {
    uint8 tag;
    // A printf format; its %d takes the index of the altered entry.
    const char *message;
  } cases[] = {
      {CONSTANT_Utf8, "Improperly unresolved constant pool #%d"},
      {CONSTANT_Long, "Improperly unresolved constant pool #%d"},
      {CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED, "Improperly resolved constant pool #%d"},
      {CONSTANT_NameAndType | CONSTANT_POOL_ENTRY_RESOLVED, "Improperly resolved constant pool #%d"},
      {2, "Illegal constant pool type at #%d"},
      {0x80, "Illegal constant pool type at #%d"},
  };
  for (const Case &c : cases) {
    ClassHandle *h = parsed("odd/spare_entry");
    ClassBlock *cb = unhand_class(h);
    uint32 last = cb->constantpool_count - 1u;
    // Replaces the whole tag byte, including the resolved bit. A plain CONSTANT_Utf8 is therefore
    // an unresolved entry, while CONSTANT_Methodref with the bit added is one that should not be
    // resolved yet.
    ConstantPoolTags(cb->constantpool)[last] = c.tag;
    char message[80];
    snprintf(message, sizeof message, c.message, last);
    auto [ok, printed] = verify(h);
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed, block("Odd", message)) << int(c.tag);
  }
}

// The order matters: a refusal must leave the flag clear, so that the patched class is examined in
// full and passes, and only then may damage go unnoticed.
TEST_F(Checker, VerifiedClassesAreNotCheckedAgain) {
  ClassHandle *h = parsed("odd/int_as_float");
  auto [refused, report] = verify(h);
  EXPECT_FALSE(refused);  // the bytecode verifier said no
  EXPECT_EQ(report, "# Verifier error Odd.get()I: Expecting to find float on stack\n");
  EXPECT_EQ(unhand_class(h)->flags & CCF_Verified, 0);
  unhand_class(h)->methods[0].code[1] = 0xAC;  // ireturn
  EXPECT_TRUE(verify(h).first);
  // Tag 2 is refused in the test above as an illegal pool type, so a pass here shows that the pool
  // was not read again.
  ConstantPoolTags(unhand_class(h)->constantpool)[1] = 2;  // no longer looked at
  EXPECT_TRUE(verify(h).first);
}

// Three parsed classes linked by hand: Top <- Middle <- Bottom, each with
// its methods in table slots 1 and 2.
TEST_F(Checker, FinalClassesAndMethodsStayFinal) {
  ClassHandle *top = parsed("odd/good_names"), *middle = parsed("Statics"), *bottom = parsed("Counter");
  ClassBlock *t = unhand_class(top), *m = unhand_class(middle), *b = unhand_class(bottom);
  m->superclass = top;
  b->superclass = middle;
  // Slots 1 and 2 are used below, so the table needs size 3 to include index 2.
  b->methodtable_size = 3;
  // Puts each method of the three classes at offset 0 first, so that the offsets assigned below
  // are the only nonzero ones.
  for (ClassBlock *cb : {t, m, b})
    for (uint16 i = 0; i < cb->methods_count; ++i) cb->methods[i].fb.u.offset = 0;
  MethodBlock *get = &t->methods[2];
  // The test picks methods by index, so the names are checked in case a rebuilt fixture lists them
  // in another order.
  ASSERT_STREQ(get->fb.name, "get");
  get->fb.u.offset = 2;
  get->fb.access |= ACC_FINAL;
  ASSERT_STREQ(b->methods[1].fb.name, "area");
  ASSERT_STREQ(b->methods[2].fb.name, "peek");
  b->methods[1].fb.u.offset = 1;  // final here but not above
  b->access &= ~ACC_FINAL;
  auto [passes, quiet] = verify(bottom);
  EXPECT_TRUE(passes) << quiet;
  // The pass just before set the flag; left in place, it would make the next call succeed without
  // looking at the new slot.
  b->flags &= ~CCF_Verified;
  // The two methods have different names and still clash, because the shared table slot is what
  // counts as overriding. The message names the method of the lower class.
  b->methods[2].fb.u.offset = 2;  // peek now overrides get
  auto [overrides, said] = verify(bottom);
  EXPECT_FALSE(overrides);
  EXPECT_EQ(said, block("Counter", "Class Counter overrides final method peek.(JJ)J"));
  // Takes peek out of get's slot, which leaves the final superclass as the only fault to report.
  b->methods[2].fb.u.offset = 0;
  m->access |= ACC_FINAL;
  b->flags &= ~CCF_Verified;
  auto [subclass, told] = verify(bottom);
  EXPECT_FALSE(subclass);
  EXPECT_EQ(told, block("Counter", "Class Counter is subclass of final class Statics"));
}

// A lone trailing slash is accepted, but a leading or doubled one is not. "[V" fails in both
// modes, since there are no arrays of void, and "[I;" fails for the extra character after a
// complete type.
TEST(Names, ClassNamesAndFieldTypes) {
  struct Case {
    const char *name;
    // Expected answers without and with array types allowed, that is for PR_FALSE and PR_TRUE:
    // "[[I" is refused by the first and accepted by the second.
    bool plain, withArrays;
  } cases[] = {
      {"java/lang/Object", true, true},   {"a/b", true, true},         {"a//b", false, false},
      {"a/", true, true},                 {"/a", false, false},        {"", false, false},
      {"2x", false, false},               {"x2$_", true, true},        {"caf\xC3\xA9", true, true},
      {"[Ljava/lang/String;", false, true}, {"[[I", false, true},      {"[V", false, false},
      {"[Ljava/lang/String", false, false}, {"[I;", false, false},     {"a;b", false, false},
      {"\xE4\xB8\x80", true, true},       {"\xD7\x90x", true, true},   {"x\xC2\xB7", false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IsLegalClassName(c.name, PR_FALSE) != 0, c.plain) << c.name;
    EXPECT_EQ(IsLegalClassName(c.name, PR_TRUE) != 0, c.withArrays) << c.name;
  }
}

// Letter and digit are separate answers, so '0' is a digit and not a letter. Neighbouring values
// pin the ends of ranges: 0x9FA5 is a letter and 0x9FA6 is not, 0x0BE7 is a digit and 0x0BE6 is
// not. The sum in the last case is 0x0341, which is neither.
TEST(Names, LettersAndDigitsOfUnicode21) {
  struct Case {
    unicode c;
    bool letter, digit;
  } cases[] = {
      {'A', true, false},    {'z', true, false},    {'_', true, false},    {'$', true, false},
      {'0', false, true},    {'9', false, true},    {0x00C0, true, false}, {0x00FF, true, false},
      {0x00D7, false, false}, {0x00F7, false, false}, {0x0660, false, true}, {0x0BE6, false, false},
      {0x0BE7, false, true}, {0xFF19, false, true}, {0x3041, true, false}, {0x3000, false, false},
      {0x4E00, true, false}, {0x9FA5, true, false}, {0x9FA6, false, false}, {0xF900, true, false},
      {0xFA2D, true, false}, {0xFA2E, false, false}, {0xAC00, false, false}, {0x0E01, true, false},
      {0x1E00, true, false}, {0xFB00, true, false},  {0xFF21, true, false}, {0x20AC, false, false},
      {0x0700, false, false}, {0x01F6, false, false}, {0x0041 + 0x0300, false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(isJavaLetter(c.c) != 0, c.letter) << std::hex << c.c;
    EXPECT_EQ(isJavaDigit(c.c) != 0, c.digit) << std::hex << c.c;
  }
}

// Returns an empty string for a file that can't be opened, with no error, so a caller has to check
// for that itself.
std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/* The committed tables are what the generator makes from the installed
 * character database (tools/setup installs it). */
TEST(Names, LetterTablesRegenerateFromTheCharacterDatabase) {
  std::string src = CV_SOURCE_DIR;
  // The process id keeps test runs that go on at the same time from writing to one file.
  std::string out = testing::TempDir() + "jvlettab_" + std::to_string(getpid()) + ".cpp";
  std::string cmd = "python3 " + src + "/java/vm/gen/jvletgen.py /usr/share/unicode " + out;
  ASSERT_EQ(system(cmd.c_str()), 0) << "needs python3 and the unicode-data package";
  std::string committed = slurp(src + "/java/vm/jvlettab.cpp");
  // Two unreadable files would both read as "" and compare equal, so the committed one must be
  // shown to have content.
  ASSERT_FALSE(committed.empty());
  // Compares inside EXPECT_TRUE because EXPECT_EQ would print both whole tables on a mismatch.
  EXPECT_TRUE(committed == slurp(out)) << "run java/vm/gen/jvletgen.py";
  remove(out.c_str());
}

}  // namespace
