// The opcode table and the disassembler.
#include "jsasm.h"

#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "jsscript.h"

namespace {

TEST(OpcodeTable, LengthsAgreeWithOperandKinds)
{
    ASSERT_EQ((int)JSOP_LIMIT, 113);
    for (int op = 0; op < JSOP_LIMIT; op++) {
        const JSOpcodeInfo &cs = js_OpcodeInfoTable[op];
        uint32 kind = cs.format & OPFMT_KINDMASK;
        SCOPED_TRACE(cs.name);
        switch (kind) {
        case OPFMT_NONE:
            // JSOP_IMPORTELEM has the no-operand kind but is three bytes long, so code that steps
            // by length must not derive it from the kind.
            EXPECT_EQ(cs.length, op == JSOP_IMPORTELEM ? 3 : 1);
            break;
        case OPFMT_TABLESWITCH:
        case OPFMT_LOOKUPSWITCH:
            // A length of -1 means that the size depends on the instruction's own bytes;
            // js_InstructionLength works it out.
            EXPECT_EQ(cs.length, -1);
            break;
        default:
            EXPECT_LE(kind, (uint32)OPFMT_VARSLOT);
            EXPECT_EQ(cs.length, 3);
        }
        // A negative uses count means that the opcode alone does not fix how many values are
        // popped: call and new also pop their arguments.
        EXPECT_EQ(cs.uses < 0, op == JSOP_CALL || op == JSOP_NEW);
        EXPECT_LE(cs.precedence, 12);
        EXPECT_GE(cs.defs, 0);
    }
}

TEST(OpcodeTable, NamesAreUniqueButForTheStrictEqualities)
{
    std::set<std::string> names;
    for (int op = 0; op < JSOP_LIMIT; op++) {
        // The strict opcodes share the names "eq" and "ne" with the loose ones, so inserting them
        // would fail the uniqueness check.
        if (op == JSOP_NEW_EQ || op == JSOP_NEW_NE)
            continue;
        EXPECT_TRUE(names.insert(js_OpcodeInfoTable[op].name).second) << op;
    }
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_NEW_EQ].name, "eq");
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_NEW_NE].name, "ne");
    EXPECT_EQ(js_OpcodeInfoTable[JSOP_NEW_EQ].token, nullptr);
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_EQ].token, "==");
}

TEST(OpcodeTable, FormatWordsAndTokens)
{
    // The words as the instruction set lists them in hexadecimal.
    const struct {
        JSOp op;
        uint32 format;
    } words[] = {
        {JSOP_GOTO, 0x1},         {JSOP_NAME, 0x12},       {JSOP_SETNAME, 0x52},
        {JSOP_SETPROP, 0x62},     {JSOP_SETELEM, 0x70},    {JSOP_DELELEM, 0xB0},
        {JSOP_INCNAME, 0x212},    {JSOP_DECPROP, 0x122},   {JSOP_NAMEINC, 0x612},
        {JSOP_ELEMDEC, 0x530},    {JSOP_GETARG, 0x16},     {JSOP_SETVAR, 0x57},
        {JSOP_VARINC, 0x617},     {JSOP_ARGDEC, 0x516},    {JSOP_FORNAME2, 0x1052},
        {JSOP_FORELEM2, 0x1070},  {JSOP_IMPORTPROP, 0x822}, {JSOP_IMPORTELEM, 0x830},
        {JSOP_TABLESWITCH, 0x4},  {JSOP_LOOKUPSWITCH, 0x5}, {JSOP_CALL, 0x3},
    };
    // Whole words are compared, so one changed flag bit fails. The words are built from bits:
    // incname's 0x212 plus 0x400 gives nameinc's 0x612.
    for (auto w : words)
        EXPECT_EQ(js_OpcodeInfoTable[w.op].format, w.format) << js_OpcodeInfoTable[w.op].name;

    // One token, told apart by precedence.
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_ADD].token, "+");
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_POS].token, "+");
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_SUB].token, "-");
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_NEG].token, "-");
    EXPECT_EQ(js_OpcodeInfoTable[JSOP_ADD].precedence, 8);
    EXPECT_EQ(js_OpcodeInfoTable[JSOP_POS].precedence, 10);
    EXPECT_STREQ(js_OpcodeInfoTable[JSOP_IN].token, "in");
    EXPECT_EQ(js_OpcodeInfoTable[JSOP_IN].precedence, 6);
}

TEST(OpcodeTable, SwitchLengthsFollowTheirOperands)
{
    // default, low, high, cases.
    const jsbytecode empty[] = {JSOP_TABLESWITCH, 0, 7, 0, 5, 0, 4};
    EXPECT_EQ(js_InstructionLength(JSOP_TABLESWITCH, empty), 7u);
    // 0xFF 0xFF is a signed low of -1, so -1 to 1 makes three cases: 7 + 3 * 2 = 13.
    const jsbytecode three[] = {JSOP_TABLESWITCH, 0, 13, 0xFF, 0xFF, 0, 1, 0, 5, 0, 0, 0, 9};
    EXPECT_EQ(js_InstructionLength(JSOP_TABLESWITCH, three), 13u);
    // default, pair count, pairs.
    const jsbytecode pairs[] = {JSOP_LOOKUPSWITCH, 0, 13, 0, 2, 0, 0, 0, 5, 0, 1, 0, 9};
    EXPECT_EQ(js_InstructionLength(JSOP_LOOKUPSWITCH, pairs), 13u);
    const jsbytecode call[] = {JSOP_CALL, 0x12, 0x34};
    EXPECT_EQ(js_InstructionLength(JSOP_CALL, call), 3u);
}

class Disassembly : public JSTest {
protected:
    std::string Text(JSScript *script, JSBool lines)
    {
        char *buf = nullptr;
        size_t size = 0;
        // The stream fills buf and size reliably only once flushed or closed, so fclose comes
        // before the copy. The buffer then belongs to the caller and is freed here.
        FILE *fp = open_memstream(&buf, &size);
        EXPECT_TRUE(js_Disassemble(cx, script, lines, fp));
        fclose(fp);
        std::string text(buf, size);
        free(buf);
        return text;
    }
};

TEST_F(Disassembly, EveryOperandKindFromTheTable)
{
    JSAsm a(cx, 3);
    JSAsm::Label l1, l2, out;
    // The labels are used before they are bound, so their offsets are filled in later. The null
    // case for value 2 prints as "default".
    a.Name(JSOP_NAME, "x")
        .String("a\"b\n")
        .Atom(JSOP_NUMBER, INT_TO_JSVAL(7))
        .Op(JSOP_ADD)
        .U16(JSOP_GETARG, 2)
        .U16(JSOP_CALL, 1)
        .SetLine(5)
        .Jump(JSOP_IFEQ, out)
        .TableSwitch(out, 1, 3, {&l1, nullptr, &l2})
        .Bind(l1)
        .LookupSwitch(out, {{INT_TO_JSVAL(4), &l2}, {Str("k"), &out}})
        .Bind(l2)
        .Op(JSOP_POPV)
        .Bind(out)
        .Op(JSOP_IMPORTELEM);
    JSScript *script = a.Finish();
    ASSERT_NE(script, nullptr);
    // Jumps count from the start of their own instruction: 16 + 30 = 46. The tableswitch takes 7 +
    // 3 * 2 = 13 bytes, so l1 falls at 19 + 13 = 32.
    EXPECT_EQ(Text(script, JS_FALSE),
              "00000:  name \"x\"\n"
              "00003:  string \"a\\\"b\\n\"\n"
              "00006:  number 7\n"
              "00009:  add\n"
              "00010:  getarg 2\n"
              "00013:  call 1\n"
              "00016:  ifeq 46 (+30)\n"
              "00019:  tableswitch default 46 low 1 high 3\n"
              "\t1: 32\n"
              "\t2: default\n"
              "\t3: 45\n"
              "00032:  lookupswitch default 46 count 2\n"
              "\t4: 45\n"
              "\t\"k\": 46\n"
              "00045:  popv\n"
              "00046:  importelem\n");
    std::string lines = Text(script, JS_TRUE);
    EXPECT_NE(lines.find("00013:   3  call 1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("00016:   5  ifeq 46 (+30)\n"), std::string::npos) << lines;
    js_DestroyScript(cx, script);
}

}  // namespace
