/*
 * jsasm.h: a small assembler over the opcode table, for tests that run or
 * inspect bytecode without the compiler.
 *
 * JSAsm emits instructions into a code generator record, interns atom
 * operands into its atom list, writes line notes through the source-note
 * writer and makes the script with js_NewScriptFromCG, so the script is
 * built the way the compiler builds one.  Jumps and switch cases name
 * labels; Bind fixes a label to the current offset and patches the jumps
 * that reach it.  Every atom stays alive until Finish (the collector keeps
 * atoms while the assembler holds them).
 */
#ifndef JS_TESTS_JSASM_H
#define JS_TESTS_JSASM_H

#include <memory>
#include <utility>
#include <vector>

#include "jsemit.h"
#include "jsopcode.h"
#include "jssrcnote.h"
#include "jstest.h"

class JSAsm {
public:
    struct Label {
        int32 offset = -1;
        std::vector<std::pair<uint32, uint32>> uses;  /* (operand place, instruction) */
    };

    explicit JSAsm(JSContext *cx, uint16 firstLine = 1, const char *filename = nullptr,
                   JSPrincipals *principals = nullptr);
    ~JSAsm();

    /* An instruction without operands (importelem gets its two zero bytes). */
    JSAsm &Op(JSOp op);
    /* An instruction with a 16-bit operand: count, slot, number or index. */
    JSAsm &U16(JSOp op, uint16 operand);
    /* An instruction whose atom operand is the atom of key. */
    JSAsm &Atom(JSOp op, jsval key);
    JSAsm &Name(JSOp op, const char *name);
    JSAsm &Number(jsdouble d);
    JSAsm &String(const char *text);
    JSAsm &Jump(JSOp op, Label &target);
    JSAsm &Bind(Label &label);
    /* Case labels from low to high; a null label leaves the offset 0. */
    JSAsm &TableSwitch(Label &dflt, int16 low, int16 high, std::vector<Label *> cases);
    JSAsm &LookupSwitch(Label &dflt, std::vector<std::pair<jsval, Label *>> cases);
    /* A source note on the next instruction, with an operand or none. */
    JSAsm &Note(JSSrcNoteType type);
    JSAsm &Note(JSSrcNoteType type, int32 operand);
    /* Line notes at the current offset. */
    JSAsm &SetLine(uint16 line);
    JSAsm &NewLine();

    uint32 Offset() const { return (uint32)code_.size(); }
    /* The index an atom operand of key gets. */
    uint16 AtomIndex(jsval key);
    JSCodeGenerator &Generator() { return cg_; }

    /* The script; depth -1 computes it from the table's stack effects
     * (with room to spare for paths the linear count misses). */
    JSScript *Finish(int depth = -1);

private:
    void Emit(jsbytecode b) { code_.push_back(b); }
    void Emit16(uint32 v)
    {
        Emit((jsbytecode)(v >> 8));
        Emit((jsbytecode)v);
    }
    void Use(Label &label, uint32 insn);
    void Sync();
    int ComputeDepth() const;

    JSContext *cx_;
    JSCodeGenerator cg_;
    std::vector<jsbytecode> code_;
    void *tempMark_;
    bool finished_ = false;
};

#endif
