/*
 * asm_fixture.cpp: the test assembler.
 */
#include "jsasm.h"

#include <string.h>

#include "jscntxt.h"
#include "jsscript.h"
#include "jssrcnote.h"

// Builds a script by hand: the emitters append bytecode to code_, while atoms, source notes and
// the line number gather in the code generator cg_, and Finish turns both into a JSScript. Jumps
// may name a label before Bind places it; their operands hold 0 until then, so labels are bound
// before Finish. From construction to Finish, or to the destructor if Finish never ran, the
// assembler holds a gcKeepAtoms count and a mark in the context's tempPool.
JSAsm::JSAsm(JSContext *cx, uint16 firstLine, const char *filename, JSPrincipals *principals)
    : cx_(cx)
{
    memset(&cg_, 0, sizeof cg_);
    cg_.filename = filename;
    cg_.firstLine = cg_.currentLine = firstLine;
    cg_.principals = principals;
    tempMark_ = PR_ARENA_MARK(&cx->tempPool);
    cx->runtime->gcKeepAtoms++;
    EXPECT_TRUE(js_AllocTryNotes(cx, &cg_));
    Sync();
}

JSAsm::~JSAsm()
{
    // Finish has already given back the atom count and the pool mark; doing it again would
    // unbalance gcKeepAtoms.
    if (!finished_) {
        cx_->runtime->gcKeepAtoms--;
        PR_ARENA_RELEASE(&cx_->tempPool, (char *)tempMark_);
    }
}

/* Points the generator at the bytes emitted so far. */
void JSAsm::Sync()
{
    // Reserving room first gives the generator a real buffer even before any byte is emitted.
    if (code_.empty())
        code_.reserve(256);
    // Growing code_ can move its storage, so these pointers go stale and are taken afresh before
    // each note and in Finish.
    cg_.base = code_.data();
    cg_.next = cg_.base + code_.size();
    cg_.limit = cg_.base + code_.capacity();
}

void JSAsm::Use(Label &label, uint32 insn)
{
    // Offsets count from the instruction's opcode, not from this operand: a label at 10 used by an
    // instruction at 25 gives -15, stored as 0xFFF1.
    uint32 at = Offset();
    if (label.offset >= 0) {
        Emit16((uint32)(label.offset - (int32)insn));
    } else {
        label.uses.push_back({at, insn});
        Emit16(0);
    }
}

JSAsm &JSAsm::Op(JSOp op)
{
    EXPECT_TRUE(js_OpcodeInfoTable[op].length == 1 || op == JSOP_IMPORTELEM)
        << js_OpcodeInfoTable[op].name;
    Emit((jsbytecode)op);
    if (op == JSOP_IMPORTELEM)
        Emit16(0);
    return *this;
}

JSAsm &JSAsm::U16(JSOp op, uint16 operand)
{
    EXPECT_EQ(js_OpcodeInfoTable[op].length, 3) << js_OpcodeInfoTable[op].name;
    Emit((jsbytecode)op);
    Emit16(operand);
    return *this;
}

uint16 JSAsm::AtomIndex(jsval key)
{
    JSAtom *atom = js_AtomizeAnyValue(cx_, key, 0);
    EXPECT_NE(atom, nullptr);
    JSAtomListEntry *ale = js_AtomListIndex(cx_, atom, &cg_.atomList);
    EXPECT_NE(ale, nullptr);
    return (uint16)ale->index;
}

JSAsm &JSAsm::Atom(JSOp op, jsval key)
{
    return U16(op, AtomIndex(key));
}

JSAsm &JSAsm::Name(JSOp op, const char *name)
{
    JSAtom *atom = js_Atomize(cx_, name, (uint16)strlen(name), 0);
    EXPECT_NE(atom, nullptr);
    return Atom(op, ATOM_KEY(atom));
}

JSAsm &JSAsm::Number(jsdouble d)
{
    JSAtom *atom = js_AtomizeDoubleKey(cx_, d, 0);
    EXPECT_NE(atom, nullptr);
    return Atom(JSOP_NUMBER, ATOM_KEY(atom));
}

JSAsm &JSAsm::String(const char *text)
{
    return Name(JSOP_STRING, text);
}

JSAsm &JSAsm::Jump(JSOp op, Label &target)
{
    EXPECT_EQ(js_OpcodeInfoTable[op].format & OPFMT_KINDMASK, (uint32)OPFMT_JUMP);
    uint32 insn = Offset();
    Emit((jsbytecode)op);
    Use(target, insn);
    return *this;
}

JSAsm &JSAsm::Bind(Label &label)
{
    // Fills in the forward uses, high byte first: a jump at 3 to a label at 300 has offset 297,
    // stored as 0x01 then 0x29.
    label.offset = (int32)Offset();
    for (auto [at, insn] : label.uses) {
        uint32 off = (uint32)(label.offset - (int32)insn);
        code_[at] = (jsbytecode)(off >> 8);
        code_[at + 1] = (jsbytecode)off;
    }
    label.uses.clear();
    return *this;
}

JSAsm &JSAsm::TableSwitch(Label &dflt, int16 low, int16 high, std::vector<Label *> cases)
{
    uint32 insn = Offset();
    Emit(JSOP_TABLESWITCH);
    Use(dflt, insn);
    Emit16((uint16)low);
    Emit16((uint16)high);
    for (Label *label : cases) {
        // A null entry is a value without a case of its own and gets offset 0.
        if (label)
            Use(*label, insn);
        else
            Emit16(0);
    }
    return *this;
}

JSAsm &JSAsm::LookupSwitch(Label &dflt, std::vector<std::pair<jsval, Label *>> cases)
{
    uint32 insn = Offset();
    Emit(JSOP_LOOKUPSWITCH);
    Use(dflt, insn);
    Emit16((uint16)cases.size());
    for (auto [key, label] : cases) {
        Emit16(AtomIndex(key));
        Use(*label, insn);
    }
    return *this;
}

JSAsm &JSAsm::Note(JSSrcNoteType type)
{
    Sync();
    EXPECT_GE(js_NewSrcNote(cx_, &cg_, type), 0);
    return *this;
}

JSAsm &JSAsm::Note(JSSrcNoteType type, int32 operand)
{
    Sync();
    EXPECT_GE(js_NewSrcNote2(cx_, &cg_, type, operand), 0);
    return *this;
}

JSAsm &JSAsm::SetLine(uint16 line)
{
    Sync();
    EXPECT_GE(js_NewSrcNote2(cx_, &cg_, SRC_SETLINE, line), 0);
    // Keeps the generator's line in step with the note: SetLine(10) followed by NewLine leaves it
    // at 11.
    cg_.currentLine = line;
    return *this;
}

JSAsm &JSAsm::NewLine()
{
    Sync();
    EXPECT_GE(js_NewSrcNote(cx_, &cg_, SRC_NEWLINE), 0);
    cg_.currentLine++;
    return *this;
}

// Walks the code in address order without following jumps, so it estimates the depth; a test that
// needs an exact one passes it to Finish.
int JSAsm::ComputeDepth() const
{
    int depth = 0, max = 0;
    for (uint32 off = 0; off < code_.size();) {
        const jsbytecode *pc = &code_[off];
        const JSOpcodeInfo *cs = &js_OpcodeInfoTable[*pc];
        // A negative use count marks a variable one: with 3 arguments the instruction pops 5.
        int uses = cs->uses >= 0 ? cs->uses : GET_ARGC(pc) + 2;
        depth += cs->defs - uses;
        if (depth > max)
            max = depth;
        off += js_InstructionLength((JSOp)*pc, pc);
    }
    return max + 2;
}

JSScript *JSAsm::Finish(int depth)
{
    Sync();
    // A negative depth asks for the computed one; 0 is taken as given.
    cg_.maxStackDepth = (uint16)(depth >= 0 ? depth : ComputeDepth());
    JSScript *script = js_NewScriptFromCG(cx_, &cg_, nullptr);
    finished_ = true;
    cx_->runtime->gcKeepAtoms--;
    PR_ARENA_RELEASE(&cx_->tempPool, (char *)tempMark_);
    return script;
}
