// The opcode list and the disassembler: every length against a table made
// here from the instruction formats, the interpreter's families, stack
// words, the disassembly of jasmin and ecj code (switch padding at each
// alignment, wide, far goto_w and jsr_w), every method of the class
// library, and code that cannot be decoded.
#include <gtest/gtest.h>

#include <dirent.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "jvopcode.h"
#include "jvhooks_fixture.h"

namespace {

// The disassembler returns its text in memory the caller must release with rt_free, so it is
// copied into a std::string first. A null result becomes "(null)", because a std::string must not
// be built from a null pointer.
std::string disassemble(const uint8 *code, uint32 length) {
  char *text = jv_Disassemble(code, length);
  std::string out = text ? text : "(null)";
  rt_free(text);
  return out;
}

std::string disassemble(const std::vector<uint8> &code) {
  return disassemble(code.data(), static_cast<uint32>(code.size()));
}

std::string disassemble(const MethodBlock *mb) { return disassemble(mb->code, mb->code_length); }

// Matches by name alone and returns the first hit, so of several overloads only the first in the
// class can be reached. The result points into the class block's own method array.
MethodBlock *methodNamed(ClassBlock *cb, const char *name) {
  for (uint16 i = 0; i < cb->methods_count; ++i)
    if (strcmp(cb->methods[i].fb.name, name) == 0) return &cb->methods[i];
  return nullptr;
}

// Base of the tests that need parsed classes: load() turns a fixture name into a class block, and
// method() turns one of its methods into text to compare.
class Disassembler : public testing::Test {
 protected:
  void SetUp() override {
    jvt::StartVM();
    jvt::ResetHooks();
  }
  // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
  // failed parse is reported here and may give null, which method() accepts.
  ClassBlock *load(const std::string &fixture) {
    ClassHandle *h = nullptr;
    std::string message = jvt::Parse(jvt::Fixture(fixture), &h);
    EXPECT_EQ(message, "") << fixture;
    return h ? unhand_class(h) : nullptr;
  }
  // A null class or a missing method records a failure and yields an empty text, so the calling
  // test goes on instead of crashing.
  std::string method(ClassBlock *cb, const char *name) {
    MethodBlock *mb = cb ? methodNamed(cb, name) : nullptr;
    EXPECT_NE(mb, nullptr) << name;
    return mb ? disassemble(mb) : "";
  }
};

// Lengths by the instruction formats, written out here without the table:
// the opcodes with operands, by operand bytes; every other one is 1.
TEST(OpcodeTable, LengthsMatchTheInstructionFormats) {
  int16 expected[256];
  // -1 marks the codes from 230 up as undefined.
  for (int op = 0; op < 256; ++op) expected[op] = op < 230 ? 1 : -1;
  const std::vector<int> oneByte = {16, 18, 21, 22, 23, 24, 25, 54, 55, 56, 57, 58, 169, 188, 203};
  // Mostly constant pool indexes and 16-bit branch displacements; iinc (132) is here too, with one
  // byte of index and one of increment.
  std::vector<int> twoBytes = {17, 19, 20, 132, 178, 179, 180, 181, 182, 183, 184, 187, 189,
                               192, 193, 198, 199};
  for (int op = 153; op <= 168; ++op) twoBytes.push_back(op);  // ifeq ... jsr
  // Of the quick codes, 218 (invokeinterface_quick) has four operand bytes and 223
  // (multianewarray_quick) has three; 203 and 229 lie outside this range with one and none.
  for (int op = 204; op <= 228; ++op)
    if (op != 218 && op != 223) twoBytes.push_back(op);
  const std::vector<int> threeBytes = {197, 223};
  const std::vector<int> fourBytes = {185, 200, 201, 218};
  // The opcode byte itself counts, so each length is the operand bytes plus one.
  for (int op : oneByte) expected[op] = 2;
  for (int op : twoBytes) expected[op] = 3;
  for (int op : threeBytes) expected[op] = 4;
  for (int op : fourBytes) expected[op] = 5;
  // 99 is a marker and not a size. Code that walks instructions has to ask jv_InstructionLength,
  // which looks at the operands.
  expected[170] = expected[171] = 99;  // the switches: their operands decide
  expected[186] = expected[196] = 0;   // unused, and wide
  for (int op = 0; op < 256; ++op) {
    // Length and name are each held twice, in an array of their own and in jv_OpcodeInfo, so a
    // change to one copy has to be made in the other.
    EXPECT_EQ(jv_OpcodeLength[op], expected[op]) << op << " " << jv_OpcodeName[op];
    EXPECT_EQ(jv_OpcodeInfo[op].length, expected[op]) << op;
    EXPECT_STREQ(jv_OpcodeInfo[op].name, jv_OpcodeName[op]) << op;
  }
}

TEST(OpcodeTable, NamesOfTheOddAndTheQuickCodes) {
  // The position in this list is the code minus 203, so the order matters: an entry put in the
  // middle would shift all the names after it.
  const char *const quick[] = {
      "ldc_quick", "ldc_w_quick", "ldc2_w_quick", "getfield_quick", "putfield_quick",
      "getfield2_quick", "putfield2_quick", "getstatic_quick", "putstatic_quick",
      "getstatic2_quick", "putstatic2_quick", "invokevirtual_quick", "invokenonvirtual_quick",
      "invokesuper_quick", "invokestatic_quick", "invokeinterface_quick",
      "invokevirtualobject_quick", "invokeignored_quick", "new_quick", "anewarray_quick",
      "multianewarray_quick", "checkcast_quick", "instanceof_quick", "invokevirtual_quick_w",
      "getfield_quick_w", "putfield_quick_w", "nonnull_quick"};
  for (int i = 0; i < 27; ++i) EXPECT_STREQ(jv_OpcodeName[203 + i], quick[i]) << 203 + i;
  const struct {
    int op;
    const char *name;
  } cases[] = {{0, "nop"},           {18, "ldc"},        {132, "iinc"},
               {170, "tableswitch"}, {185, "invokeinterface"}, {186, "xxxunusedxxx"},
               {196, "wide"},        {201, "jsr_w"},     {202, "breakpoint"},
               {230, "??"},          {255, "??"}};
  for (const auto &c : cases) EXPECT_STREQ(jv_OpcodeName[c.op], c.name) << c.op;
  EXPECT_EQ(opc_nonnull_quick, 229);
  // The limit is one above the last defined code, nonnull_quick.
  EXPECT_EQ(JV_OPCODE_LIMIT, 230);
}

// The interpreter's families by the code ranges that define them.
TEST(OpcodeTable, FamiliesByCodeRanges) {
  // Codes that no call below covers stay undefined, which is what the test expects of 186 and of
  // 230 to 255.
  std::vector<int> expected(256, JVFAM_UNDEFINED);
  // Both ends of the range are included, and a later write replaces an earlier one.
  auto set = [&](int from, int to, JvFamily f) {
    for (int op = from; op <= to; ++op) expected[op] = f;
  };
  set(0, 0, JVFAM_NOP);
  set(1, 17, JVFAM_CONSTANT);
  set(18, 20, JVFAM_SLOW);
  set(21, 45, JVFAM_LOCALS);
  set(46, 53, JVFAM_ARRAYLOAD);
  set(54, 78, JVFAM_LOCALS);
  set(79, 86, JVFAM_ARRAYSTORE);
  set(87, 95, JVFAM_STACK);
  for (int op = 96; op <= 131; ++op) {
    int kind = (op - 96) % 4;  // int, long, float, double by turns
    expected[op] = kind == 0 ? JVFAM_INTMATH : kind == 1 ? JVFAM_LONGMATH : JVFAM_FLOATMATH;
  }
  for (int op = 116; op <= 119; ++op)
    expected[op] = op == 116 ? JVFAM_INTMATH : op == 117 ? JVFAM_LONGMATH : JVFAM_FLOATMATH;
  // Shifts and bit operations exist for int and long only, so they alternate by twos. This has to
  // run after the loop over 96 to 131, whose rhythm of four is wrong here: it gives 122 the float
  // family, and this loop corrects it to int.
  for (int op = 120; op <= 131; ++op) expected[op] = op % 2 == 0 ? JVFAM_INTMATH : JVFAM_LONGMATH;
  set(132, 132, JVFAM_LOCALS);
  set(133, 147, JVFAM_CONVERSION);
  set(148, 148, JVFAM_LONGMATH);
  set(149, 152, JVFAM_FLOATMATH);
  set(153, 167, JVFAM_BRANCH);
  set(168, 169, JVFAM_SUBROUTINE);
  set(170, 171, JVFAM_SWITCH);
  set(172, 177, JVFAM_RETURN);
  set(178, 185, JVFAM_SLOW);
  set(187, 187, JVFAM_SLOW);
  set(188, 188, JVFAM_NEWARRAY);
  set(189, 189, JVFAM_SLOW);
  set(190, 190, JVFAM_ARRAYLENGTH);
  set(191, 191, JVFAM_ATHROW);
  set(192, 193, JVFAM_SLOW);
  set(194, 195, JVFAM_MONITOR);
  set(196, 196, JVFAM_WIDE);
  set(197, 197, JVFAM_SLOW);
  set(198, 200, JVFAM_BRANCH);
  set(201, 201, JVFAM_SUBROUTINE);
  set(202, 202, JVFAM_NOP);
  set(203, 229, JVFAM_QUICK);
  for (int op = 0; op < 256; ++op) EXPECT_EQ(jv_OpcodeInfo[op].family, expected[op]) << op;
}

TEST(OpcodeTable, StackWords) {
  // Marks a count that the opcode alone cannot tell, such as the one or two words of a field whose
  // type is found through the constant pool.
  const int D = JV_STACK_DEPENDS;
  // Longs and doubles count as two words. lastore therefore pops 4 (array, index, two of value)
  // and lshl pops 3 (two of value, one of count). A duplication pops all the words it touches and
  // pushes them back with the copies, so dup_x2 is 3 and 4.
  const struct {
    int op, pops, pushes;
  } cases[] = {
      {opc_aconst_null, 0, 1},   {opc_ldc2_w, 0, 2},        {opc_lload_3, 0, 2},
      {opc_laload, 2, 2},        {opc_lastore, 4, 0},       {opc_aastore, 3, 0},
      {opc_pop2, 2, 0},          {opc_dup_x2, 3, 4},        {opc_dup2_x1, 3, 5},
      {opc_dup2_x2, 4, 6},       {opc_lshl, 3, 2},          {opc_lcmp, 4, 1},
      {opc_dcmpg, 4, 1},         {opc_i2d, 1, 2},           {opc_d2f, 2, 1},
      {opc_jsr, 0, 1},           {opc_jsr_w, 0, 1},         {opc_tableswitch, 1, 0},
      {opc_lreturn, 2, 0},       {opc_getstatic, 0, D},     {opc_getfield, 1, D},
      {opc_putfield, D, 0},      {opc_invokestatic, D, D},  {opc_invokeinterface, D, D},
      {opc_multianewarray, D, 1}, {opc_wide, D, D},         {opc_athrow, 1, 0},
      {opc_getfield2_quick, 1, 2}, {opc_putfield2_quick, 3, 0}, {opc_putstatic2_quick, 2, 0},
      {opc_invokeignored_quick, D, 0}, {opc_getfield_quick_w, 1, D}, {opc_nonnull_quick, 1, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(jv_OpcodeInfo[c.op].pops, c.pops) << jv_OpcodeName[c.op];
    EXPECT_EQ(jv_OpcodeInfo[c.op].pushes, c.pushes) << jv_OpcodeName[c.op];
  }
  // The verifier's letters of the shuffles and the array instructions.
  EXPECT_STREQ(jv_OpcodeInfo[opc_dup2_x2].vpop, "4+32+1");
  // The digits number the words from the top of the stack down: of 4 3 2 1, the top pair 2 1 is
  // put in again below the other four. The six digits agree with the push count of 6 above.
  EXPECT_STREQ(jv_OpcodeInfo[opc_dup2_x2].vpush, "214321");
  EXPECT_STREQ(jv_OpcodeInfo[opc_castore].vpop, "[C]II");
  EXPECT_STREQ(jv_OpcodeInfo[opc_arraylength].vpop, "[?]");
  EXPECT_STREQ(jv_OpcodeInfo[opc_athrow].vpop, "O");
}

// tableswitch and lookupswitch after 0 to 3 nops: their operands start at
// the next multiple of 4 after the opcode, so the padding is 2, 1, 0, 3.
TEST_F(Disassembler, SwitchPaddingAtEveryAlignment) {
  ClassBlock *cb = load("Switches");
  // firstCase is the offset just after the switch. With 0 to 2 nops the opcode is at 1, 2 or 3 and
  // the operands start at 4; with 3 nops it is at 4 and they start at 8. Both switches have 24
  // bytes of operands, 12 + 3 * 4 for the table and 8 + 2 * 8 for the lookup, so one value, 4 + 24
  // = 28 or 8 + 24 = 32, serves both.
  const struct {
    int nops, firstCase;
  } alignments[] = {{0, 28}, {1, 28}, {2, 28}, {3, 32}};
  for (const auto &a : alignments) {
    std::ostringstream nops, table, lookup;
    // The nops follow iload_0 at offset 0, so they are numbered from 1. The fixed four spaces are
    // right only while offsets have one digit.
    for (int i = 1; i <= a.nops; ++i) nops << "    " << i << ": nop\n";
    int at = a.nops + 1, c = a.firstCase;
    // Offsets are right-aligned in five columns, as the disassembler prints them.
    auto line = [](int offset, const char *text) {
      char buffer[64];
      snprintf(buffer, sizeof buffer, "%5d: %s\n", offset, text);
      return std::string(buffer);
    };
    // Each case body is a constant and an ireturn of one byte each, so the targets lie two bytes
    // apart.
    table << "    0: iload_0\n" << nops.str() << "    " << at << ": tableswitch low -1 high 1 default "
          << c + 6 << "\n        -1: " << c << "\n        0: " << c + 2 << "\n        1: " << c + 4
          << "\n"
          << line(c, "iconst_m1") << line(c + 1, "ireturn") << line(c + 2, "iconst_0")
          << line(c + 3, "ireturn") << line(c + 4, "iconst_1") << line(c + 5, "ireturn")
          << line(c + 6, "iconst_2") << line(c + 7, "ireturn");
    // The two keys are the int limits, so they must be read and printed as signed 32-bit values.
    lookup << "    0: iload_0\n" << nops.str() << "    " << at << ": lookupswitch pairs 2 default "
           << c + 4 << "\n        -2147483648: " << c << "\n        2147483647: " << c + 2 << "\n"
           << line(c, "iconst_1") << line(c + 1, "ireturn") << line(c + 2, "iconst_2")
           << line(c + 3, "ireturn") << line(c + 4, "iconst_3") << line(c + 5, "ireturn");
    // The fixture names its methods by the number of nops: table0 to table3 and lookup0 to
    // lookup3.
    std::string k = std::to_string(a.nops);
    EXPECT_EQ(method(cb, ("table" + k).c_str()), table.str());
    EXPECT_EQ(method(cb, ("lookup" + k).c_str()), lookup.str());
  }
}

TEST_F(Disassembler, ExtremeBoundsWideFormsAndBackwardGotoW) {
  ClassBlock *cb = load("Switches");
  // The upper bound is the largest int, so a signed 32-bit key counted past it would overflow
  // before a loop could end. The lookupswitch without pairs still has its default and its count:
  // its operands run from 32 to 40, where the next instruction starts.
  EXPECT_EQ(method(cb, "limits"),
            "    0: iload_0\n"
            "    1: tableswitch low 2147483646 high 2147483647 default 28\n"
            "        2147483646: 24\n"
            "        2147483647: 26\n"
            "   24: iconst_1\n"
            "   25: ireturn\n"
            "   26: iconst_2\n"
            "   27: ireturn\n"
            "   28: lookupswitch pairs 0 default 40\n"
            "   40: iconst_3\n"
            "   41: ireturn\n");
  // A wide instruction takes four bytes and wide iinc six, as the step from 10 to 16 shows, with a
  // signed 16-bit increment. Branch lines print the absolute target: the goto_w at 29 holds a
  // displacement of -29 and is shown as 0.
  EXPECT_EQ(method(cb, "wide"),
            "    0: lload_0\n"
            "    1: wide lstore 298\n"
            "    5: iconst_0\n"
            "    6: wide istore 300\n"
            "   10: wide iinc 300 -1000\n"
            "   16: iinc 2 5\n"
            "   19: wide iload 300\n"
            "   23: ifeq 34\n"
            "   26: jsr 54\n"
            "   29: goto_w 0\n"
            "   34: aconst_null\n"
            "   35: wide astore 256\n"
            "   39: wide aload 256\n"
            "   43: pop\n"
            "   44: wide lload 298\n"
            "   48: pop2\n"
            "   49: wide iload 300\n"
            "   53: ireturn\n"
            "   54: wide astore 300\n"
            "   58: wide ret 300\n");
}

// Displacements of 40,000 bytes each way: their low 16 bits alone would
// read as -25,536.
TEST_F(Disassembler, FarGotoWAndJsrWUseAll32Bits) {
  ClassBlock *cb = load("odd/far_jumps");
  std::string jsr = method(cb, "far_jsr");
  // Only the two ends are compared, since the text has some 40,000 lines; the message is cut to 64
  // characters for the same reason.
  EXPECT_TRUE(jsr.starts_with("    0: jsr_w 40000\n    5: return\n    6: nop\n")) << jsr.substr(0, 64);
  // Offsets of five digits fill their column, so no spaces come before them.
  EXPECT_TRUE(jsr.ends_with("39999: nop\n40000: astore_1\n40001: ret 1\n"));
  std::string back = method(cb, "far_back");
  EXPECT_TRUE(back.starts_with("    0: goto_w 40000\n    5: return\n    6: nop\n")) << back.substr(0, 64);
  EXPECT_TRUE(back.ends_with("39999: nop\n40000: goto_w 5\n"));
}

// ecj's code at target 1.1: switches, try/finally through jsr and ret.
TEST_F(Disassembler, EcjCompiledControlFlow) {
  ClassBlock *cb = load("Flow");
  // The operands take 4 to 28, being 12 bytes plus three targets of 4. Each body is a bipush of
  // two bytes and an ireturn, so the targets are 3 apart.
  EXPECT_EQ(method(cb, "dense"),
            "    0: iload_0\n"
            "    1: tableswitch low 1 high 3 default 37\n"
            "        1: 28\n"
            "        2: 31\n"
            "        3: 34\n"
            "   28: bipush 10\n"
            "   30: ireturn\n"
            "   31: bipush 20\n"
            "   33: ireturn\n"
            "   34: bipush 30\n"
            "   36: ireturn\n"
            "   37: iconst_m1\n"
            "   38: ireturn\n");
  // Three pairs of 8 bytes after the 8 bytes of default and count put the first body at 4 + 32 =
  // 36.
  EXPECT_EQ(method(cb, "sparse"),
            "    0: iload_0\n"
            "    1: lookupswitch pairs 3 default 42\n"
            "        -100000: 36\n"
            "        7: 38\n"
            "        100000: 40\n"
            "   36: iconst_1\n"
            "   37: ireturn\n"
            "   38: iconst_2\n"
            "   39: ireturn\n"
            "   40: iconst_3\n"
            "   41: ireturn\n"
            "   42: iconst_0\n"
            "   43: ireturn\n");
  // The finally body at 14 is one copy called from two places: the exception path at 9, which then
  // rethrows, and the normal path at 20. It keeps its return address in local 2 and goes back
  // through ret 2.
  EXPECT_EQ(method(cb, "guarded"),
            "    0: iconst_0\n"
            "    1: istore_1\n"
            "    2: aload_0\n"
            "    3: arraylength\n"
            "    4: istore_1\n"
            "    5: goto 20\n"
            "    8: astore_3\n"
            "    9: jsr 14\n"
            "   12: aload_3\n"
            "   13: athrow\n"
            "   14: astore_2\n"
            "   15: iinc 1 1\n"
            "   18: ret 2\n"
            "   20: jsr 14\n"
            "   23: iload_1\n"
            "   24: ireturn\n");
  std::string total = method(cb, "total");
  // Only fragments are looked for, each at its exact offset; the whole text goes into the message
  // when one is absent.
  for (const char *line : {"    7: monitorenter\n", "   30: lcmp\n   31: iflt 14\n",
                           "   36: monitorexit\n   37: goto 44\n", "   46: lreturn\n"})
    EXPECT_NE(total.find(line), std::string::npos) << line << total;
}

// Every method of the class library decodes to its last byte, and every
// branch and switch target is the start of an instruction.
TEST_F(Disassembler, EveryMethodOfTheClassLibrary) {
  DIR *dir = opendir(CV_JAVA_LIB_DIR "/java/lang");
  ASSERT_NE(dir, nullptr) << "the class library was not built";
  int methods = 0;
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    // ".class" has six characters, so a shorter name cannot qualify. The size test has to come
    // first, because size() - 6 is unsigned and would wrap for entries such as "." and "..".
    if (name.size() < 7 || name.substr(name.size() - 6) != ".class") continue;
    std::string cls = "java/lang/" + name.substr(0, name.size() - 6);
    ClassHandle *h = nullptr;
    ASSERT_EQ(jvt::Parse(jvt::LibraryClass(cls), &h, nullptr, cls.c_str()), "") << cls;
    ClassBlock *cb = unhand_class(h);
    for (uint16 m = 0; m < cb->methods_count; ++m) {
      MethodBlock *mb = &cb->methods[m];
      // Methods without code, such as native and abstract ones, have nothing to decode.
      if (mb->code_length == 0) continue;
      std::string where = cls + "." + mb->fb.name + mb->fb.signature;
      // Filled completely before any target is checked, because a forward branch names an
      // instruction that the walk has not yet reached.
      std::set<long> starts;
      uint32 at = 0;
      while (at < mb->code_length) {
        starts.insert(at);
        int32 n = jv_InstructionLength(mb->code, mb->code_length, at);
        // Must stop the test: a length of 0 would keep the loop in place for ever, and -1 cast to
        // unsigned would move it backwards.
        ASSERT_GT(n, 0) << where << " at " << at;
        at += static_cast<uint32>(n);
      }
      EXPECT_EQ(at, mb->code_length) << where;
      // Targets are the last number of a branch line and the number after
      // the colon of a case line.
      std::istringstream lines(disassemble(mb));
      std::string line;
      size_t count = 0;
      while (std::getline(lines, line)) {
        size_t colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << where << ": " << line;
        // These words appear only in the lines that report a fault.
        ASSERT_EQ(line.find("cut by"), std::string::npos) << where << ": " << line;
        ASSERT_EQ(line.find("undefined"), std::string::npos) << where << ": " << line;
        std::string head = line.substr(0, colon), rest = line.substr(colon + 2);
        // Eight spaces mark a case of a switch. An instruction line starts with at most four,
        // since its offset is aligned in five columns.
        if (line.starts_with("        ")) {
          // The key before the colon is skipped; the number after it is the target.
          EXPECT_EQ(starts.count(std::stol(rest)), 1u) << where << ": " << line;
          continue;
        }
        ++count;
        EXPECT_EQ(starts.count(std::stol(head)), 1u) << where << ": " << line;
        std::string op = rest.substr(0, rest.find(' '));
        // The text carries the mnemonic only, so the code is found again by name. The assertion on
        // 256 keeps an unknown name from indexing past the end of jv_OpcodeInfo.
        int code = 0;
        while (code < 256 && op != jv_OpcodeName[code]) ++code;
        ASSERT_LT(code, 256) << where << ": " << line;
        uint8 form = jv_OpcodeInfo[code].form;
        // In these four forms the line ends with a target; for the switches that last number is
        // the default.
        if (form == JVOPF_BRANCH16 || form == JVOPF_BRANCH32 || form == JVOPF_TABLESWITCH ||
            form == JVOPF_LOOKUPSWITCH) {
          std::string target = rest.substr(rest.rfind(' ') + 1);
          EXPECT_EQ(starts.count(std::stol(target)), 1u) << where << ": " << line;
        }
      }
      // Together with the check of each offset, equal counts show that no instruction is missing
      // from the text.
      EXPECT_EQ(count, starts.size()) << where;
      ++methods;
    }
  }
  closedir(dir);
  // Keeps the test from passing on a directory that holds few or no classes.
  EXPECT_GT(methods, 20);
}

TEST(InstructionDecoding, QuickFormsAndBreakpoint) {
  // Quick operands are read in different ways: invokevirtual_quick has a slot byte and an argument
  // count byte, while invokesuper_quick joins its two bytes into one slot, 0x012C = 300. newarray
  // prints a type's name where it knows the code, as for 10, and the bare number otherwise, as for
  // 3.
  const std::vector<uint8> code = {
      0xCA,                    // breakpoint
      0xCB, 7,                 // ldc_quick
      0xCE, 3, 0,              // getfield_quick slot 3
      0xD6, 5, 2,              // invokevirtual_quick slot 5 args 2
      0xD8, 0x01, 0x2C,        // invokesuper_quick slot 300
      0xDA, 0, 9, 2, 17,       // invokeinterface_quick #9 args 2 cache 17
      0xDC, 2, 1,              // invokeignored_quick args 2 nonnull 1
      0xDF, 0, 4, 3,           // multianewarray_quick #4 3
      0xE3, 0x01, 0x02,        // getfield_quick_w #258
      0xBC, 10,                // newarray int
      0xBC, 3,                 // newarray of no type
      0xE5};                   // nonnull_quick
  EXPECT_EQ(disassemble(code),
            "    0: breakpoint\n"
            "    1: ldc_quick #7\n"
            "    3: getfield_quick slot 3\n"
            "    6: invokevirtual_quick slot 5 args 2\n"
            "    9: invokesuper_quick slot 300\n"
            "   12: invokeinterface_quick #9 2 17\n"
            "   17: invokeignored_quick args 2 nonnull 1\n"
            "   20: multianewarray_quick #4 3\n"
            "   24: getfield_quick_w #258\n"
            "   27: newarray int\n"
            "   29: newarray 3\n"
            "   31: nonnull_quick\n");
}

// Code that cannot be decoded: each case ends the text with its reason,
// and its length is -1.  Nothing is read past the end (the address checker
// watches the copies made to exact sizes here).
TEST(InstructionDecoding, UndefinedAndTruncatedCodeIsRejected) {
  // The text is the whole output, including good instructions before the fault. The fifth byte of
  // the wide iinc is present but it needs six. In the last case the operands start at 4 and the
  // single pair would need bytes 12 to 20, of which 16 exist. A count of 0x7FFFFFFF pairs times 8
  // does not fit in 32 bits, so the size has to be worked out in a wider type or compared without
  // multiplying.
  const struct {
    std::vector<uint8> code;
    const char *text;
  } cases[] = {
      {{0x00, 186}, "    0: nop\n    1: undefined opcode 186\n"},
      {{230}, "    0: undefined opcode 230\n"},
      {{255}, "    0: undefined opcode 255\n"},
      {{0xC4, 0x60, 0, 0}, "    0: wide before iadd: undefined opcode\n"},
      {{0xC4, 0xC4, 0, 0}, "    0: wide before wide: undefined opcode\n"},
      {{0xC4}, "    0: wide cut by the end of the code\n"},
      {{0xC4, 0x84, 0, 1, 0}, "    0: wide cut by the end of the code\n"},
      {{0xC4, 0x15, 0}, "    0: wide cut by the end of the code\n"},
      {{0x10}, "    0: bipush cut by the end of the code\n"},
      {{0x00, 0xB9, 0, 1, 1}, "    0: nop\n    1: invokeinterface cut by the end of the code\n"},
      {{0xC8, 0, 0, 0}, "    0: goto_w cut by the end of the code\n"},
      {{0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "    0: tableswitch cut by the end of the code\n"},
      // Bounds at the int limits: 2^32 entries, never a wrapped small count.
      {{0xAA, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
       "    0: tableswitch cut by the end of the code\n"},
      {{0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 4},
       "    0: tableswitch high below low\n"},
      {{0xAB, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
       "    0: lookupswitch pair count below 0\n"},
      {{0xAB, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF},
       "    0: lookupswitch cut by the end of the code\n"},
      {{0x00, 0x00, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
       "    0: nop\n    1: nop\n    2: lookupswitch cut by the end of the code\n"},
  };
  for (const auto &c : cases) {
    uint8 *exact = static_cast<uint8 *>(rt_malloc(c.code.size()));
    memcpy(exact, c.code.data(), c.code.size());
    uint32 size = static_cast<uint32>(c.code.size());
    char *text = jv_Disassemble(exact, size);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    rt_free(text);
    // Steps over the good instructions to the one at fault. For the bytes 0x00, 186 the first step
    // is 1 long, so the length is asked again at offset 1.
    uint32 last = 0;
    for (uint32 at = 0; at < size;) {
      last = at;
      int32 n = jv_InstructionLength(exact, size, at);
      if (n < 0) break;
      at += static_cast<uint32>(n);
    }
    EXPECT_EQ(jv_InstructionLength(exact, size, last), -1) << c.text;
    rt_free(exact);
  }
  const uint8 one[] = {0x00};
  // An offset equal to the code length is already outside and gives -1, not 0.
  EXPECT_EQ(jv_InstructionLength(one, 1, 1), -1);
  EXPECT_EQ(jv_InstructionLength(one, 1, 0), 1);
}

// A valid switch of each kind and a wide iinc measure their whole size.
TEST(InstructionDecoding, VariableLengths) {
  // The size includes the padding, which depends on the offset and not on the instruction alone. A
  // tableswitch with one entry is 1 + 3 + 12 + 4 = 20 at offset 0 and 1 + 2 + 12 + 4 = 19 at
  // offset 1. The lookupswitch at 3 needs no padding: 1 + 8 + 8 = 17.
  const struct {
    std::vector<uint8> code;
    uint32 at;
    int32 length;
  } cases[] = {
      {{0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 0, 20},
      {{0x00, 0xAA, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9},
       1, 19},
      {{0x00, 0x00, 0x00, 0xAB, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 9}, 3, 17},
      {{0xC4, 0x84, 0, 1, 0xFF, 0xFF}, 0, 6},
      {{0xC4, 0xA9, 0, 1}, 0, 4},
  };
  for (const auto &c : cases)
    EXPECT_EQ(jv_InstructionLength(c.code.data(), static_cast<uint32>(c.code.size()), c.at),
              c.length)
        << c.at;
}

// Code no compiler wrote: random bytes, rich in switches and wide, each
// buffer allocated to its exact size.  The text's instruction lines stand
// exactly where the lengths step, and a fault line ends it exactly where a
// length is -1.
TEST(InstructionDecoding, RandomCodeDecodesConsistently) {
  // The fixed start makes each run produce the same bytes, so the round number in a failure
  // message is enough to find the case again.
  uint32 seed = 12345;
  // A linear congruential generator that relies on unsigned wrap-around. The result, 0 to 32767,
  // comes from the upper bits, since the low bits of such a generator repeat after short periods.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const uint8 favourites[] = {opc_tableswitch, opc_lookupswitch, opc_wide, opc_iinc, opc_ret,
                              opc_goto_w, 0, 0xFF};
  for (int round = 0; round < 3000; ++round) {
    uint32 size = 1 + next() % 48;
    uint8 *code = static_cast<uint8 *>(rt_malloc(size));
    for (uint32 i = 0; i < size; ++i) {
      // One draw decides everything: about a third of the bytes come from the favourites, picked
      // by r / 3 % 8, and the others are bits 4 to 11 of r.
      uint32 r = next();
      code[i] = r % 3 == 0 ? favourites[r / 3 % 8] : static_cast<uint8>(r >> 4);
    }
    std::string expectedOffsets;
    uint32 at = 0;
    bool fault = false;
    while (at < size) {
      // Noted before the length is known, because the disassembler prints a line for the faulty
      // instruction too.
      expectedOffsets += std::to_string(at) + " ";
      int32 n = jv_InstructionLength(code, size, at);
      if (n <= 0) {
        fault = true;
        break;
      }
      // A length that reaches past the buffer must be reported as -1, never returned.
      ASSERT_LE(at + static_cast<uint32>(n), size);
      at += static_cast<uint32>(n);
    }
    std::istringstream lines(disassemble(code, size));
    std::string line, offsets, last;
    while (std::getline(lines, line)) {
      if (line.starts_with("        ")) continue;  // a case of a switch
      offsets += std::to_string(std::stol(line.substr(0, 5))) + " ";
      last = line;
    }
    EXPECT_EQ(offsets, expectedOffsets) << round;
    // A fault can only be in the last line, as decoding stops there. "below" covers both the
    // reversed table bounds and the negative pair count.
    bool faultLine = last.find("undefined opcode") != std::string::npos ||
                     last.find("cut by the end") != std::string::npos ||
                     last.find("below") != std::string::npos;
    EXPECT_EQ(faultLine, fault) << round << ": " << last;
    rt_free(code);
  }
}

}  // namespace
