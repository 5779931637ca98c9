// The inlining analysis over ecj-compiled bodies (it/Inline) after they
// ran once, the decision and the site rewrite, and the call profiler: its
// probe rule, overflow, report format and what a real run records.

#include "interp_fixture.h"

#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "beanvm16/jvconsole.h"
#include "interp/jvinline.h"
#include "interp/jvinterp.h"
#include "jvopcode.h"
#include "interp/jvprofile.h"
#include "beanvm16/jvsys.h"
#include "win16/dosfile.h"

namespace it {
namespace {

constexpr const char *kInline = "it/Inline";

// Packs three code bytes with the first in the low bits, the order of an inlining word: word(1, 2,
// 3) is 0x030201.
uint32 word(uint8 b0, uint8 b1, uint8 b2) { return uint32{b0} | (uint32{b1} << 8) | (uint32{b2} << 16); }

// Turns a field's byte offset into the word slot held by the one-byte quick forms: offset 8 is
// slot 2. The field looked up must lie at slot 255 or below to survive the cast.
uint8 fieldSlot(ClassHandle *cb, const char *name) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->fields_count; ++i) {
    if (std::strcmp(c->fields[i].name, name) == 0) return static_cast<uint8>(c->fields[i].u.offset / 4);
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// Runs warm before each test so that the bodies to be analysed already hold their quick opcodes.
// Code rewritten by one test stays rewritten for the next in the same process.
class InlineTest : public InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    // Cleared before warm runs, because the switch decides which quick form a field access is
    // rewritten to.
    jv_InliningSwitch = 0;
    cb_ = Class(kInline);
    ASSERT_TRUE(Call(kInline, "warm", "()I").returned);
  }
  MethodBlock *M(const char *name, const char *signature) { return Method(cb_, name, signature); }

  ClassHandle *cb_ = nullptr;
};

TEST_F(InlineTest, BodiesAnalysedAfterOneRun) {
  // A field's quick form is taken over as the callee's code holds it (its
  // last byte is not read).
  auto fieldForm = [this](const char *name, const char *signature) {
    const std::vector<uint8> code = Code(M(name, signature));
    // A getter has its field opcode at offset 1, after one load; the setter loads a value as well,
    // so its opcode is at offset 2.
    const size_t at = code[1] >= opc_getfield_quick && code[1] <= opc_putfield2_quick ? 1 : 2;
    return word(code[at], code[at + 1], code[at + 2]);
  };
  const std::vector<uint8> text = Code(M("text", "()Ljava/lang/String;"));
  ASSERT_EQ(text[0], opc_ldc_quick);
  // An expected word is the three bytes that would replace a call site. The arguments the body
  // doesn't use must be dropped within them: atDropFour has six argument words, iaload takes the
  // lowest two, and two pop2 remove the other four. atDropFive would need a third pop and so a
  // fourth byte, and is refused. For invokeignored_quick the second byte is the number of words
  // dropped: 3 for (IJ)V.
  struct Case {
    const char *name, *signature;
    uint32 expected;
  } cases[] = {
      {"getX", "()I", fieldForm("getX", "()I")},
      {"getWide", "()J", fieldForm("getWide", "()J")},
      {"setX", "(I)V", fieldForm("setX", "(I)V")},
      {"otherX", "(Lit/Inline;)I", JV_INLINE_NEVER},
      // An empty instance method keeps the receiver's null test.
      {"nothing", "()V", word(opc_invokeignored_quick, 1, 1)},
      {"self", "()Lit/Inline;", JV_INLINE_NEVER},
      {"five", "()I", word(opc_nop, opc_nonnull_quick, opc_iconst_5)},
      {"empty", "(IJ)V", word(opc_invokeignored_quick, 3, 0)},
      {"id", "(I)I", word(opc_invokeignored_quick, 0, 0)},
      {"firstOf", "(JI)J", word(opc_invokeignored_quick, 1, 0)},
      {"second", "(II)I", JV_INLINE_NEVER},
      {"constant", "()I", word(opc_nop, opc_nop, opc_iconst_5)},
      {"at", "([II)I", word(opc_nop, opc_nop, opc_iaload)},
      {"atDropOne", "([III)I", word(opc_pop, opc_nop, opc_iaload)},
      {"atDropFour", "([IIJJ)I", word(opc_pop2, opc_pop2, opc_iaload)},
      {"atDropFive", "([IIJJI)I", JV_INLINE_NEVER},
      {"text", "()Ljava/lang/String;", word(opc_nop, text[0], text[1]) | JV_INLINE_OWN_CLASS},
      {"branch", "(I)I", JV_INLINE_NEVER},
      {"store", "(I)I", JV_INLINE_NEVER},
      {"twoCalls", "(I)I", JV_INLINE_NEVER},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(AnalyseMethodForInlining(M(c.name, c.signature)), c.expected) << c.name << c.signature;
  }
}

TEST_F(InlineTest, PoolIndexFieldFormsUnderTheSwitch) {
  jv_InliningSwitch = 1;
  // The switch has to be on during this run, since a site is rewritten when it is first executed
  // and keeps that form.
  ASSERT_TRUE(Call(kInline, "warmSwitched", "()I").returned);
  MethodBlock *getter = M("getYSwitched", "()I");
  const std::vector<uint8> code = Code(getter);
  ASSERT_EQ(code[1], opc_getfield_quick_w);
  // The operand is an index into the callee's constant pool, which means nothing in another class;
  // hence the own-class mark.
  const uint32 pooled = word(code[1], code[2], code[3]) | JV_INLINE_OWN_CLASS;
  EXPECT_EQ(AnalyseMethodForInlining(getter), pooled | JV_INLINE_SWITCHED);
  jv_InliningSwitch = 0;
  // The same code now gives the slot form: the pool index is resolved to the field's slot and the
  // third byte is 0.
  EXPECT_EQ(AnalyseMethodForInlining(getter), word(opc_getfield_quick, fieldSlot(cb_, "y"), 0));

  // A word made under the switch is made again once the switch is clear.
  getter->inlining = pooled | JV_INLINE_SWITCHED;
  uint8 site[3] = {opc_invokenonvirtual_quick, 0, 0};
  uint8 out[3];
  // The getter stands in as its own caller, so the own-class rule cannot be what decides here.
  ASSERT_TRUE(InlineDecision(site, getter, getter, out));
  EXPECT_EQ(word(out[0], out[1], out[2]), word(opc_getfield_quick, fieldSlot(cb_, "y"), 0));
}

TEST_F(InlineTest, DecisionsAndTheirRules) {
  MethodBlock *caller = M("warm", "()I");
  uint8 out[3];
  uint8 virtualSite[3] = {opc_invokevirtual_quick, 0, 1};
  uint8 staticSite[3] = {opc_invokestatic_quick, 0, 0};

  MethodBlock *notFinal = M("notFinal", "()I");
  // Zero marks a method as not yet analysed, so what the word holds afterwards shows whether the
  // decision went as far as the analysis.
  notFinal->inlining = 0;
  EXPECT_FALSE(InlineDecision(virtualSite, caller, notFinal, out));
  EXPECT_EQ(notFinal->inlining, 0u) << "a virtual site of an overridable method is refused before analysis";

  MethodBlock *getX = M("getX", "()I");
  getX->inlining = 0;
  EXPECT_TRUE(InlineDecision(virtualSite, caller, getX, out));
  EXPECT_EQ(out[0], opc_getfield_quick);

  // These are tried at a static site, where overriding plays no part, so the refusal comes from
  // the analysis, which stores its verdict in the method.
  for (const char *name : {"locked", "guarded"}) {
    MethodBlock *mb = M(name, "(I)I");
    mb->inlining = 0;
    EXPECT_FALSE(InlineDecision(staticSite, caller, mb, out)) << name;
    EXPECT_EQ(mb->inlining, uint32{JV_INLINE_NEVER}) << name;
  }

  // Reading the callee's pool, the replacement serves only its own class.
  MethodBlock *text = M("text", "()Ljava/lang/String;");
  text->inlining = 0;
  EXPECT_TRUE(InlineDecision(staticSite, caller, text, out));
  // The constructor of Object serves as a caller from another class. The same callee was accepted
  // just above for warm, so the caller's class alone makes the difference.
  MethodBlock *stranger = Method(Class("java/lang/Object"), "<init>", "()V");
  EXPECT_FALSE(InlineDecision(staticSite, stranger, text, out));
}

TEST_F(InlineTest, ASiteIsRewrittenOnlyWhileItHoldsTheGivenOpcode) {
  MethodBlock *caller = M("warm", "()I");
  MethodBlock *getX = M("getX", "()I");
  uint8 site[3] = {opc_invokevirtual_quick, 9, 1};
  // The site holds invokevirtual_quick and not the opcode given, so its three bytes must stay
  // untouched.
  InlineCheck(opc_ireturn, site, caller, getX);
  EXPECT_EQ(word(site[0], site[1], site[2]), word(opc_invokevirtual_quick, 9, 1));
  InlineCheck(opc_invokevirtual_quick, site, caller, getX);
  const std::vector<uint8> body = Code(getX);
  // The body's bytes 1 to 3, its field access after the load of the receiver, now stand in the
  // site.
  EXPECT_EQ(word(site[0], site[1], site[2]), word(body[1], body[2], body[3]));
}

TEST_F(InlineTest, AnInterpretedRunAnalysesCalleesButReplacesNoSite) {
  const std::vector<uint8> code = Code(M("useGetter", "(Lit/Inline;)I"));
  // Five bytes are a one-byte load, the three-byte call and a one-byte return; the size fixes
  // where the call opcode is looked for.
  ASSERT_EQ(code.size(), 5u);
  EXPECT_EQ(code[1], opc_invokevirtual_quick);
  const std::vector<uint8> body = Code(M("getX", "()I"));
  EXPECT_EQ(body[1], opc_getfield_quick);
  EXPECT_EQ(M("getX", "()I")->inlining, word(body[1], body[2], body[3]));
}

// An empty constructor's call site (and that of a constructor that only
// calls an empty one) stops calling it after its first call, whose bytecode
// frame returned: it becomes the dropping of the receiver.  A constructor
// that stores a field is still called.
TEST_F(InlineTest, EmptyConstructorsAreCalledOnlyOnce) {
  ClassHandle *empties = Class("it/Empties");
  const struct {
    const char *method;
    const char *signature;
    uint8 site;
  } cases[] = {
      {"object", "()Ljava/lang/Object;", opc_invokeignored_quick},
      {"empties", "()Ljava/lang/Object;", opc_invokeignored_quick},
      {"child", "()Ljava/lang/Object;", opc_invokeignored_quick},
      {"full", "()I", opc_invokenonvirtual_quick},
  };
  for (const auto &c : cases) {
    // The first run makes the call and may rewrite the site; the second goes through whatever the
    // first left there.
    for (int run = 0; run < 2; ++run) ASSERT_TRUE(Call("it/Empties", c.method, c.signature).returned) << c.method;
    const std::vector<uint8> code = Code(Method(empties, c.method, c.signature));
    // Starting past the three bytes of new keeps its operands from being taken for one of the two
    // opcodes sought.
    size_t at = 3;  // after the new
    while (at < code.size() && code[at] != opc_invokeignored_quick && code[at] != opc_invokenonvirtual_quick) ++at;
    ASSERT_LT(at, code.size()) << c.method;
    EXPECT_EQ(code[at], c.site) << c.method;
  }
  EXPECT_EQ(Call("it/Empties", "full", "()I").low, 3u) << "the field is still stored";
}

// The profiler.

std::string g_console;
// Gathers console output in g_console, whatever the stream; one piece of text is cut to 511
// characters.
int32 captureConsole(FILE *, const char *format, va_list args) {
  char text[512];
  vsnprintf(text, sizeof text, format, args);
  g_console += text;
  return 0;
}

// An address used purely as a key in the profile table. Nothing is stored there, so such pairs
// must be cleared before a report, which prints the methods' names.
MethodBlock *fake(uint32 address) { return reinterpret_cast<MethodBlock *>(address); }

using Profile = InlineTest;

TEST_F(Profile, PairsProbeDownwardFromTheirSlotAndWrap) {
  ASSERT_TRUE(ProfileReset());
  // (caller ^ callee) >> 2 is a multiple of 10,001 for both: slot 0.
  ProfileRecordCall(nullptr, fake(10001 * 4), 3);
  // Slot 0 is already taken by another pair, and one step down from it wraps round to the last
  // slot.
  ProfileRecordCall(nullptr, fake(20002 * 4), 4);
  ProfileRecordCall(nullptr, fake(10001 * 4), 5);
  EXPECT_EQ(profileTable[0].callee, fake(10001 * 4));
  EXPECT_EQ(profileTable[0].count, 2u);
  // Two calls of the first pair took 3 and 5, and the times add up.
  EXPECT_EQ(profileTable[0].time, 8u);
  EXPECT_EQ(profileTable[PROFILE_SLOTS - 1].callee, fake(20002 * 4));
  EXPECT_EQ(profileEntryCount, 2);
  ASSERT_TRUE(ProfileReset());
  EXPECT_EQ(profileTable[0].callee, nullptr);
  EXPECT_EQ(profileEntryCount, 0);
}

// Ends the child process without its exit handlers and hands on the code that the death test
// compares.
void exitAtOnce(int32 code) { _exit(code); }

TEST_F(Profile, TheTenThousandAndFirstPairEndsTheRun) {
  ASSERT_TRUE(ProfileReset());
  // Callees four bytes apart give distinct keys 1, 2, 3 and so on, filling the table to its limit
  // without an overflow.
  for (uint32 i = 1; i <= PROFILE_MAX_ENTRIES; ++i) ProfileRecordCall(nullptr, fake(i * 4), 1);
  ProfileRecordCall(nullptr, fake(4), 1);  // a known pair still counts
  EXPECT_EQ(profileEntryCount, PROFILE_MAX_ENTRIES);
  // The statement runs in a child process, so neither the exit hook nor the overflow affects the
  // tests that follow.
  EXPECT_EXIT(
      {
        sysSetExitHook(exitAtOnce);
        ProfileRecordCall(nullptr, fake((PROFILE_MAX_ENTRIES + 1) * 4), 1);
      },
      ::testing::ExitedWithCode(1), "profile table overflow");
}

std::string dumped() {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  ProfileDump(stream);
  // The stream must be closed before text and size are read, as they are settled by the flush; the
  // buffer is then ours to free.
  fclose(stream);
  std::string result(text, size);
  free(text);
  return result;
}

// The text must not be longer than width, since the subtraction is unsigned.
std::string padded(const std::string &s, size_t width) { return std::string(width - s.size(), ' ') + s; }

TEST_F(Profile, TheReportListsTheHighestCountFirst) {
  ASSERT_TRUE(ProfileReset());
  MethodBlock *warm = M("warm", "()I");
  MethodBlock *getX = M("getX", "()I");
  // A copy of the method block, so the compiled flag that puts a C in the report is not set on the
  // real method. The table keeps its address, so it must outlive the dump.
  MethodBlock id = *M("id", "(I)I");
  id.fb.access |= ACC_MACHINE_COMPILED;
  ProfileRecordCall(warm, getX, 2);
  ProfileRecordCall(warm, getX, 3);
  ProfileRecordCall(warm, getX, 4);
  ProfileRecordCall(nullptr, &id, 7);
  ProfileRecordCall(warm, PROFILE_COLLECTOR, 11);
  ProfileRecordCall(warm, PROFILE_COLLECTOR, 1);
  const std::string header = "   count   " + padded("callee", 35) + " " + padded("caller", 35) + " " + padded("time", 10) + "\n";
  const std::string expected =
      header +
      "       3   " + padded("it/Inline.getX()I", 35) + " " + padded("it/Inline.warm()I", 35) + "          9\n" +
      "       2   " + padded("java/lang/System.gc()V ", 35) + " " + padded("it/Inline.warm()I", 35) + "         12\n" +
      "       1 C " + padded("it/Inline.id(I)I", 35) + " " + padded("<unknown caller>", 35) + "          7\n";
  EXPECT_EQ(dumped(), expected);
  // The report leaves the table as it was: the pairs are still found.
  ProfileRecordCall(warm, getX, 1);
  EXPECT_EQ(profileEntryCount, 3);
}

TEST_F(Profile, ARunWithProfilingOnCountsEveryKindOfCall) {
  ASSERT_TRUE(ProfileReset());
  callProfiling = 1;
  const bool returned = Call(kInline, "warm", "()I").returned;
  // Switched off before the result is asserted, so a failed run does not leave profiling on for
  // later tests.
  callProfiling = 0;
  ASSERT_TRUE(returned);
  // Scans the whole table rather than probing for the pair, so the check doesn't lean on the hash
  // rule tested above; an absent pair counts as 0.
  auto countOf = [](MethodBlock *caller, MethodBlock *callee) {
    for (int32 i = 0; i < PROFILE_SLOTS; ++i) {
      if (profileTable[i].caller == caller && profileTable[i].callee == callee) return profileTable[i].count;
    }
    return 0u;
  };
  EXPECT_EQ(countOf(M("useGetter", "(Lit/Inline;)I"), M("getX", "()I")), 3u);
  EXPECT_EQ(countOf(M("twoCalls", "(I)I"), M("id", "(I)I")), 2u);
  MethodBlock *length = Method(Class("java/lang/String"), "length", "()I");
  EXPECT_EQ(countOf(M("warm", "()I"), length), 1u);
}

TEST_F(Profile, TheReportIsWrittenToItsFileOrSaysWhyNot) {
  ASSERT_TRUE(ProfileReset());
  ProfileRecordCall(nullptr, M("id", "(I)I"), 1);
  ConsoleOutputHook previous = SetConsoleOutputHook(captureConsole);
  g_console.clear();
  const char *saved = profileFileName;
  profileFileName = "C:\\inline.prf";
  ProfileWrite();
  FILE *file = dos_fopen("C:\\inline.prf", "r");
  ASSERT_NE(file, nullptr);
  char line[128] = "";
  ASSERT_NE(fgets(line, sizeof line, file), nullptr);
  fclose(file);
  dos_unlink("C:\\inline.prf");
  EXPECT_EQ(std::string(line).substr(0, 8), "   count");
  profileFileName = "C:\\no such folder\\inline.prf";
  ProfileWrite();
  profileFileName = saved;
  SetConsoleOutputHook(previous);
  // The exact comparison also shows that the first write, which succeeded, printed nothing.
  EXPECT_EQ(g_console, "Can't write to C:\\no such folder\\inline.prf\n");
}

}  // namespace
}  // namespace it
