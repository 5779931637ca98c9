/*
 * jsemit.cpp: the code generator: parse trees to bytecode with source
 * notes, stack depths, jump chains, switch tables and line notes.
 */
#include "jsemit.h"

#include <string.h>

#include <basert16/prhost.h>

#include "jscntxt.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsopcode.h"
#include "jsparse.h"
#include "jsscript.h"
#include "jssrcnote.h"

// Walks a parse tree recursively and appends stack-machine instructions to a growing byte buffer,
// with source notes written just ahead of the instructions they describe. js_EmitTree picks an
// emitter by node type; that emitter calls back for its children and then adds its own
// instruction, so operands are on the stack first. Appended bytes pass through EmitCheck, which
// may move the buffer, and UpdateDepth, which models the run-time stack; positions are therefore
// kept as offsets. Forward jumps are emitted with a placeholder and patched later, while breaks
// and continues wait in chains on the statement records. A generator is initialised, filled,
// turned into a script and then reset.
#define CG_CHUNK 256   /* the bytecode buffer grows by this many bytes */

// The marks are taken before anything is allocated from the two pools, so js_ResetCodeGenerator
// can hand back whatever came later. When the buffer cannot be had nothing else is held, and a
// caller may return without a reset, as EmitFunction does.
JSBool js_InitCodeGenerator(JSContext *cx, JSCodeGenerator *cg, const char *filename,
                            uintn lineno, JSPrincipals *principals)
{
    memset(cg, 0, sizeof *cg);
    cg->codeMark = PR_ARENA_MARK(&cx->codePool);
    cg->tempMark = PR_ARENA_MARK(&cx->tempPool);
    cg->base = (jsbytecode *)js_malloc(cx, CG_CHUNK);
    if (!cg->base)
        return JS_FALSE;
    cg->next = cg->base;
    cg->limit = cg->base + CG_CHUNK;
    cg->filename = filename;
    // Starting currentLine at the first line means that code on that line gets no line note.
    cg->firstLine = cg->currentLine = lineno;
    cg->principals = principals;
    return JS_TRUE;
}

/*
 * The bytecode buffer (on the C heap, so that code may pass 64 KB) is
 * freed with the pools' space, and made again at the next instruction.
 */
void js_ResetCodeGenerator(JSContext *cx, JSCodeGenerator *cg)
{
    if (cg->base)
        rt_free(cg->base);
    if (cg->notes)
        rt_free(cg->notes);
    // Releasing to a mark drops everything allocated from the pool since then, whoever asked for
    // it. Generators that share a context therefore have to nest: an inner one is reset before the
    // outer one allocates again.
    PR_ARENA_RELEASE(&cx->codePool, (char *)cg->codeMark);
    PR_ARENA_RELEASE(&cx->tempPool, (char *)cg->tempMark);
    // A null base is a valid state: EmitCheck treats it as a buffer of length 0. The file name,
    // principals, first line and pool marks are kept, so the generator can be filled again without
    // a new js_InitCodeGenerator.
    cg->base = cg->limit = cg->next = NULL;
    js_ClearAtomList(&cg->atomList);
    cg->stackDepth = cg->maxStackDepth = 0;
    cg->currentLine = cg->firstLine;
    // This also clears the try count and the statement stack, so a caller that needs a try count
    // has to set it again.
    memset(&cg->treeContext, 0, sizeof cg->treeContext);
    cg->tryBase = cg->tryNext = cg->tryLimit = NULL;
    cg->notes = NULL;
    cg->noteCount = cg->noteLimit = 0;
    cg->lastNoteOffset = 0;
}

/* "%s too large" with the innermost open statement's name. */
static JS_COLD void ReportTooLarge(JSContext *cx, JSCodeGenerator *cg)
{
    JSStmtInfo *stmt = cg->treeContext.topStmt;
    JS_ReportError(cx, "%s too large", stmt ? js_StatementNames[stmt->type] : "script");
}

/* Room for delta more bytes. */
static JSBool EmitCheck(JSContext *cx, JSCodeGenerator *cg, uint32 delta)
{
    // The test is strict, so a request that would fill the buffer to its last byte already makes
    // it grow.
    if (cg->base && (uint32)(cg->limit - cg->next) > delta)
        return JS_TRUE;
    uint32 length = cg->base ? (uint32)(cg->limit - cg->base) : 0;
    // The write position is saved as an offset because the old pointers mean nothing once the
    // block has moved.
    uint32 offset = cg->base ? CG_OFFSET(cg) : 0;
    uint32 incr = length > CG_CHUNK ? length : CG_CHUNK;  /* doubling */
    // With length 256, offset 200 and delta 400, incr starts at 256; 512 - 200 = 312 is too
    // little, so it becomes 512, and 768 - 200 = 568 is enough.
    while (length + incr - offset <= delta)
        incr += CG_CHUNK;
    void *p = js_realloc(cx, cg->base, length + incr);
    if (!p)
        return JS_FALSE;
    // The pointers change only after the allocation has succeeded, so a failure leaves a
    // consistent generator to reset. From here on, a pointer into the code taken before the call
    // is stale, which is why callers go through CG_CODE after their last emission.
    cg->base = (jsbytecode *)p;
    cg->limit = cg->base + length + incr;
    cg->next = cg->base + offset;
    return JS_TRUE;
}

/* Applies the stack effect of the instruction at offset.  Falling below 0
 * fails the compile; so does a depth the 16-bit field cannot hold. */
static JSBool UpdateDepth(JSContext *cx, JSCodeGenerator *cg, int32 offset)
{
    jsbytecode *pc = CG_CODE(cg, offset);
    const JSOpcodeInfo *cs = &js_OpcodeInfoTable[*pc];
    // A negative use count marks an instruction whose operand says how many arguments it takes,
    // besides the callee and its `this`. For f(a, b) the operand is 2 and 4 values are popped. The
    // operand is read from the buffer, so it must be written before this runs.
    int32 nuses = cs->uses < 0 ? 2 + GET_ARGC(pc) : cs->uses;
    int32 depth = (int32)cg->stackDepth - nuses;
    if (depth < 0) {
        JS_ReportError(cx, "internal error compiling %s: stack underflow at pc %d",
                       cg->filename ? cg->filename : "stdin", (int)offset);
        return JS_FALSE;
    }
    // Uses are taken off before definitions are added, so the recorded maximum is the depth after
    // an instruction, not a sum of both.
    depth += cs->defs;
    if (depth > 32767) {
        ReportTooLarge(cx, cg);
        return JS_FALSE;
    }
    cg->stackDepth = (uint16)depth;
    if (cg->stackDepth > cg->maxStackDepth)
        cg->maxStackDepth = cg->stackDepth;
    return JS_TRUE;
}

/* Appends n bytes; answers the offset of the first or -1. */
static int32 EmitBytes(JSContext *cx, JSCodeGenerator *cg, const jsbytecode *bytes, uint32 n)
{
    if (!EmitCheck(cx, cg, n))
        return -1;
    // The offset is taken after EmitCheck but would survive a move anyway. A failure in
    // UpdateDepth answers -1 although the bytes are already in the buffer, so -1 means that the
    // generation has to be given up, not that it can be retried.
    int32 offset = (int32)CG_OFFSET(cg);
    memcpy(cg->next, bytes, n);
    cg->next += n;
    return UpdateDepth(cx, cg, offset) ? offset : -1;
}

int32 js_Emit1(JSContext *cx, JSCodeGenerator *cg, JSOp op)
{
    jsbytecode b[1] = {(jsbytecode)op};
    return EmitBytes(cx, cg, b, 1);
}

int32 js_Emit2(JSContext *cx, JSCodeGenerator *cg, JSOp op, jsbytecode op1)
{
    jsbytecode b[2] = {(jsbytecode)op, op1};
    return EmitBytes(cx, cg, b, 2);
}

int32 js_Emit3(JSContext *cx, JSCodeGenerator *cg, JSOp op, jsbytecode op1, jsbytecode op2)
{
    jsbytecode b[3] = {(jsbytecode)op, op1, op2};
    return EmitBytes(cx, cg, b, 3);
}

// Reserves an instruction whose operands are filled in later, as EmitSwitch does. The operand
// bytes are zeroed, so a jump slot that nobody fills reads as 0.
int32 js_EmitN(JSContext *cx, JSCodeGenerator *cg, JSOp op, uint32 extra)
{
    if (!EmitCheck(cx, cg, extra + 1))
        return -1;
    int32 offset = (int32)CG_OFFSET(cg);
    *cg->next = (jsbytecode)op;
    memset(cg->next + 1, 0, extra);
    cg->next += extra + 1;
    return UpdateDepth(cx, cg, offset) ? offset : -1;
}

/* An instruction with one 16-bit operand. */
static JSBool Emit16(JSContext *cx, JSCodeGenerator *cg, JSOp op, uint32 operand)
{
    if (operand > 0xFFFF) {
        ReportTooLarge(cx, cg);
        return JS_FALSE;
    }
    // The high byte goes first: operand 300 is stored as 0x01, 0x2C.
    return js_Emit3(cx, cg, op, (jsbytecode)(operand >> 8), (jsbytecode)operand) >= 0;
}

/* An opcode without operand, padded to its table length. */
static JSBool EmitBare(JSContext *cx, JSCodeGenerator *cg, JSOp op)
{
    // Lets an element access share its path with a property access that has no atom: where the
    // opcode's format has a two-byte operand, zeros stand in for it and the instruction keeps its
    // full length.
    return js_OpcodeInfoTable[op].length == 3 ? js_Emit3(cx, cg, op, 0, 0) >= 0
                                              : js_Emit1(cx, cg, op) >= 0;
}

static JSBool IndexAtom(JSContext *cx, JSCodeGenerator *cg, JSAtom *atom, uint32 *indexp)
{
    JSAtomListEntry *ale = js_AtomListIndex(cx, atom, &cg->atomList);
    if (!ale)
        return JS_FALSE;
    // An index has to fit the two-byte operand of the instructions, notes and switch pairs that
    // carry it, so a script can refer to at most 65536 different atoms. The result is stored only
    // on success.
    if (ale->index > 0xFFFF) {
        ReportTooLarge(cx, cg);
        return JS_FALSE;
    }
    *indexp = ale->index;
    return JS_TRUE;
}

static JSBool EmitAtomOp(JSContext *cx, JSCodeGenerator *cg, JSOp op, JSAtom *atom)
{
    uint32 index;
    return IndexAtom(cx, cg, atom, &index) && Emit16(cx, cg, op, index);
}

/* Jumps. */

static JSBool SetJumpOffset(JSContext *cx, JSCodeGenerator *cg, jsbytecode *pc, int32 off)
{
    // Offsets count from the jump's own opcode and are stored in a signed 16-bit operand. This is
    // the one check that keeps a distance from wrapping, for plain jumps, for chain links and for
    // switch tables alike.
    if (off < -32768 || off > 32767) {
        ReportTooLarge(cx, cg);
        return JS_FALSE;
    }
    SET_JUMP_OFFSET(pc, off);
    return JS_TRUE;
}

// Forward jumps pass 0 and are patched later. For a backward jump the caller computes target minus
// CG_OFFSET, which is right because the argument is evaluated before the instruction is appended,
// when the current offset is the jump's own.
static int32 EmitJump(JSContext *cx, JSCodeGenerator *cg, JSOp op, int32 off)
{
    int32 jmp = js_Emit3(cx, cg, op, 0, 0);
    // The operand is written through a fresh CG_CODE, since the emission just before may have
    // moved the buffer.
    if (jmp < 0 || !SetJumpOffset(cx, cg, CG_CODE(cg, jmp), off))
        return -1;
    return jmp;
}

/* Points the jump at offset jmp to the current offset. */
static JSBool PatchJump(JSContext *cx, JSCodeGenerator *cg, int32 jmp)
{
    return SetJumpOffset(cx, cg, CG_CODE(cg, jmp), (int32)CG_OFFSET(cg) - jmp);
}

/*
 * A chain of pending break or continue jumps: the statement record holds
 * the offset of the last jump (-1 while the chain is empty) and each jump's
 * operand the distance back to the jump before it, 0 for the first.  The 0
 * ends the chain, so a jump at the statement's own first byte is patched
 * like any other.
 */
static JSBool BackPatch(JSContext *cx, JSCodeGenerator *cg, int32 last, int32 target)
{
    // Jumps at 10, 25 and 40 hold the links 0, 15 and 15. With target 60 the walk starts at 40 and
    // writes 20, steps to 25 and writes 35, steps to 10 and writes 50, and the link 0 stops it.
    while (last >= 0) {
        jsbytecode *pc = CG_CODE(cg, last);
        // The link has to be read first, because the real distance overwrites it in the same two
        // bytes.
        int32 link = GET_JUMP_OFFSET(pc);
        if (!SetJumpOffset(cx, cg, pc, target - last))
            return JS_FALSE;
        last = link ? last - link : -1;
    }
    return JS_TRUE;
}

// The record is a local variable of the calling emitter, linked into the tree context, so it must
// be popped before that emitter returns successfully. The chains start at -1 because 0 is a valid
// code offset.
static void PushStatementCG(JSCodeGenerator *cg, JSStmtInfo *stmt, JSStmtType type, int32 top)
{
    js_PushStatement(&cg->treeContext, stmt, type, top);
    stmt->breaks = stmt->continues = -1;
}

// Pending breaks are pointed at the current offset, so this has to be called at the exact place
// where a break should land. Pending continues go to stmt->update, which SetLoopUpdate must have
// set by then; for a statement without continues the value is not used.
JSBool js_PopStatementCG(JSContext *cx, JSCodeGenerator *cg)
{
    JSStmtInfo *stmt = cg->treeContext.topStmt;
    if (!BackPatch(cx, cg, stmt->breaks, (int32)CG_OFFSET(cg)) ||
        !BackPatch(cx, cg, stmt->continues, stmt->update))
        return JS_FALSE;
    js_PopStatement(&cg->treeContext);
    return JS_TRUE;
}

/* The continue target of a loop, shared by the labels directly around it. */
static void SetLoopUpdate(JSStmtInfo *loop, int32 offset)
{
    // A labelled continue is chained on the label's record, not on the loop's, so the label needs
    // the target too. In "a: b: while (...)" both a and b get it. The walk stops at the first
    // statement that is not a label.
    loop->update = offset;
    for (JSStmtInfo *stmt = loop->down; stmt && stmt->type == STMT_LABEL; stmt = stmt->down)
        stmt->update = offset;
}

/*
 * A break or continue: leaves every with statement and for-in loop
 * between the innermost statement and `through` (exclusive), then a goto
 * linked into the chain at *lastp.  The depth is raised before each
 * leaving instruction so that it stays the jump target's.
 */
static JSBool EmitGoto(JSContext *cx, JSCodeGenerator *cg, JSStmtInfo *through, int32 *lastp,
                       JSSrcNoteType labelNote, uint32 labelIndex)
{
    // The statement `through` itself is not left here: a for-in loop keeps its two stack values
    // when it is continued, and a break from it lands on the pop that EmitForIn places after the
    // loop.
    for (JSStmtInfo *stmt = cg->treeContext.topStmt; stmt != through; stmt = stmt->down) {
        if (stmt->type == STMT_WITH) {
            if (js_NewSrcNote(cx, cg, SRC_HIDDEN) < 0)
                return JS_FALSE;
            // The code after the jump still belongs to the body of the with, so the model must not
            // lose a value here. At depth 3 it is raised to 4 and the leaving instruction brings
            // it back to 3.
            cg->stackDepth++;
            if (js_Emit1(cx, cg, JSOP_LEAVEWITH) < 0)
                return JS_FALSE;
        } else if (stmt->type == STMT_FOR_IN_LOOP) {
            if (js_NewSrcNote(cx, cg, SRC_HIDDEN) < 0)
                return JS_FALSE;
            cg->stackDepth += 2;
            if (js_Emit1(cx, cg, JSOP_POP2) < 0)
                return JS_FALSE;
        }
    }
    if (labelNote != SRC_NULL && js_NewSrcNote2(cx, cg, labelNote, (int32)labelIndex) < 0)
        return JS_FALSE;
    // Taken after the leaving instructions, so that it is the offset of the goto itself. With the
    // previous jump at 25 and this one at 40 the link is 15; the first jump of a chain gets 0.
    int32 off = (int32)CG_OFFSET(cg);
    int32 link = *lastp < 0 ? 0 : off - *lastp;
    if (EmitJump(cx, cg, JSOP_GOTO, link) < 0)
        return JS_FALSE;
    *lastp = off;
    return JS_TRUE;
}

static JSBool EmitBreakOrContinue(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    // The walks below have no test for the end of the statement stack. They rely on the tree
    // holding a break or continue only inside a statement that it can apply to, and a label only
    // where it encloses the jump.
    JSStmtInfo *stmt = cg->treeContext.topStmt, *loop = NULL;
    JSAtom *label = pn->pn_atom;
    uint32 index = 0;
    if (label && !IndexAtom(cx, cg, label, &index))
        return JS_FALSE;
    if (pn->type == TokBreak) {
        if (label) {
            while (stmt->type != STMT_LABEL || stmt->label != label)
                stmt = stmt->down;
        } else {
            // An unlabelled break stops at the nearest loop or switch; a labelled one may end any
            // labelled statement, so it searches for the label alone.
            while (!STMT_IS_LOOP(stmt) && stmt->type != STMT_SWITCH)
                stmt = stmt->down;
        }
        return EmitGoto(cx, cg, stmt, &stmt->breaks, label ? SRC_BREAK2LABEL : SRC_NULL, index);
    }
    if (label) {
        // When the search ends, loop is the outermost statement inside the label that is not
        // itself a label, which is the loop being continued. Everything nested in it is left by
        // EmitGoto, but not the loop. The jump joins the label's chain and is patched when the
        // label is popped.
        for (; stmt->type != STMT_LABEL || stmt->label != label; stmt = stmt->down) {
            if (stmt->type != STMT_LABEL)
                loop = stmt;
        }
        return EmitGoto(cx, cg, loop, &stmt->continues, SRC_CONT2LABEL, index);
    }
    // A switch is passed over, so a continue inside one applies to the loop around it.
    while (!STMT_IS_LOOP(stmt))
        stmt = stmt->down;
    if (js_NewSrcNote(cx, cg, SRC_CONTINUE) < 0)
        return JS_FALSE;
    return EmitGoto(cx, cg, stmt, &stmt->continues, SRC_NULL, 0);
}

/* Line notes: newline notes for a step of one line (three from line 128
 * on, where a setline operand takes three bytes), else a setline. */
static JSBool UpdateLineNumber(JSContext *cx, JSCodeGenerator *cg, uintn line)
{
    uintn current = cg->currentLine;
    if (line == current)
        return JS_TRUE;
    cg->currentLine = line;
    uintn cheap = line <= 127 ? 2 : 4;
    // The first test keeps the unsigned difference from wrapping when the line goes backwards.
    // That happens, for example, when a for loop's update expression is emitted after its body;
    // such a step gets a setline.
    if (line > current && line - current < cheap) {
        for (uintn i = current; i < line; i++) {
            if (js_NewSrcNote(cx, cg, SRC_NEWLINE) < 0)
                return JS_FALSE;
        }
        return JS_TRUE;
    }
    return js_NewSrcNote2(cx, cg, SRC_SETLINE, (int32)line) >= 0;
}

/* Numbers: the short forms for small integers, else an atom. */
static JSBool EmitNumberOp(JSContext *cx, JSCodeGenerator *cg, jsdouble dval)
{
    jsint ival;
    JSAtom *atom;
    // Whole numbers from 2 to 65535 go into the operand itself, and 0 and 1 have opcodes of their
    // own. Everything else becomes an atom: -5 or 70000 under an integer key, 0.5 under a double
    // key.
    if (js_DoubleIsInt(dval, &ival)) {
        if (ival == 0)
            return js_Emit1(cx, cg, JSOP_ZERO) >= 0;
        if (ival == 1)
            return js_Emit1(cx, cg, JSOP_ONE) >= 0;
        if (ival >= 2 && ival <= 65535)
            return Emit16(cx, cg, JSOP_UINT16, (uint32)ival);
    }
    if (js_DoubleIsInt(dval, &ival) && INT_FITS_IN_JSVAL(ival))
        atom = js_AtomizeIntKey(cx, ival, 0);
    else
        atom = js_AtomizeDoubleKey(cx, dval, 0);
    return atom && EmitAtomOp(cx, cg, JSOP_NUMBER, atom);
}

/* A note with one operand: the distance from `start` to here. */
static JSBool EmitDistanceNote(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type,
                               int32 start)
{
    // Has to be called directly before the instruction that the note describes. With the base
    // expression starting at 12 and that instruction about to be written at 20, the note holds 8.
    return js_NewSrcNote2(cx, cg, type, (int32)CG_OFFSET(cg) - start) >= 0;
}

/* A name, by slot or by atom. */
static JSBool EmitNameOp(JSContext *cx, JSCodeGenerator *cg, JSOp op, JSParseNode *pn)
{
    // A slot of 0 or more names an argument or variable of the frame, and a negative slot means a
    // lookup by atom. The op is passed on unchanged, so it must already be of the matching kind.
    if (pn->pn_slot >= 0)
        return Emit16(cx, cg, op, (uint32)pn->pn_slot);
    return EmitAtomOp(cx, cg, op, pn->pn_atom);
}

// Compound assignment to a slot has to read the variable first, but the tree carries just the
// store opcode; this gives the matching load. Other opcodes come back as they are.
static JSOp LoadOfStore(JSOp op)
{
    return op == JSOP_SETARG ? JSOP_GETARG : op == JSOP_SETVAR ? JSOP_GETVAR : op;
}

// The body is compiled by a generator of its own, nested in the outer one, and ends up as
// fun->script. The outer code receives just a reference to the function object.
static JSBool EmitFunction(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSFunction *fun = pn->pn_fun;
    JSCodeGenerator funcg;
    if (!js_InitCodeGenerator(cx, &funcg, cg->filename, pn->pos.begin.lineno, cg->principals))
        return JS_FALSE;
    // Must stand between the two calls: initialising zeroes the tree context, and
    // js_EmitFunctionBody allocates the try notes before anything else.
    funcg.treeContext.tryCount = pn->pn_tryCount;
    JSBool ok = js_FoldConstants(cx, pn->pn_body) &&
                js_EmitFunctionBody(cx, &funcg, pn->pn_body, fun);
    // Runs on failure as well, and before the outer generator indexes the function's atom, so that
    // nothing belonging to the outer one lies above the pool marks being released.
    js_ResetCodeGenerator(cx, &funcg);
    if (!ok)
        return JS_FALSE;
    JSAtom *atom = js_AtomizeObjectKey(cx, fun->object, 0);
    uint32 index;
    if (!atom || !IndexAtom(cx, cg, atom, &index))
        return JS_FALSE;
    // A node with an opcode emits it with the function's index. With JSOP_NOP the function is only
    // recorded: the note holds the index and the no-operation gives the note an instruction to sit
    // on.
    if (pn->op != JSOP_NOP)
        return Emit16(cx, cg, (JSOp)pn->op, index);
    return js_NewSrcNote2(cx, cg, SRC_FUNCDEF, (int32)index) >= 0 &&
           js_Emit1(cx, cg, JSOP_NOP) >= 0;
}

static JSBool EmitIf(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSStmtInfo stmtInfo;
    if (!js_EmitTree(cx, cg, pn->pn_kid1))
        return JS_FALSE;
    // The note is remembered by index, because notes added for the branches may move the array
    // before the kind is rewritten below.
    int32 noteIndex = js_NewSrcNote(cx, cg, SRC_IF);
    int32 beq = EmitJump(cx, cg, JSOP_IFEQ, 0);
    if (noteIndex < 0 || beq < 0)
        return JS_FALSE;
    PushStatementCG(cg, &stmtInfo, STMT_IF, (int32)CG_OFFSET(cg));
    if (!js_EmitTree(cx, cg, pn->pn_kid2))
        return JS_FALSE;
    if (pn->pn_kid3) {
        /* The note's kind is its byte's top five bits; its delta stays. */
        jssrcnote *sn = &cg->notes[noteIndex];
        *sn = (jssrcnote)((SRC_IF_ELSE << SN_DELTA_BITS) | (*sn & SN_DELTA_MASK));
        stmtInfo.type = STMT_ELSE;
        int32 jmp = EmitJump(cx, cg, JSOP_GOTO, 0);
        // The false jump is patched only after the goto is in place, so a false condition lands on
        // the else branch and not on the goto that ends the then branch. The goto is patched once
        // the else branch is complete.
        if (jmp < 0 || !PatchJump(cx, cg, beq) || !js_EmitTree(cx, cg, pn->pn_kid3) ||
            !PatchJump(cx, cg, jmp))
            return JS_FALSE;
    } else if (!PatchJump(cx, cg, beq)) {
        return JS_FALSE;
    }
    return js_PopStatementCG(cx, cg);
}

static JSBool EmitWhile(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSStmtInfo stmtInfo;
    int32 top = (int32)CG_OFFSET(cg);
    PushStatementCG(cg, &stmtInfo, STMT_WHILE_LOOP, top);
    // A continue in a while loop goes back to the condition, whose offset is known before the body
    // is emitted.
    SetLoopUpdate(&stmtInfo, top);
    if (!js_EmitTree(cx, cg, pn->pn_left) || js_NewSrcNote(cx, cg, SRC_WHILE) < 0)
        return JS_FALSE;
    int32 beq = EmitJump(cx, cg, JSOP_IFEQ, 0);
    // With the condition at 10 and the closing goto at 40 the operand is -30. The exit jump is
    // patched after that goto, to the same place where breaks land.
    if (beq < 0 || !js_EmitTree(cx, cg, pn->pn_right) ||
        EmitJump(cx, cg, JSOP_GOTO, top - (int32)CG_OFFSET(cg)) < 0 ||
        !PatchJump(cx, cg, beq))
        return JS_FALSE;
    return js_PopStatementCG(cx, cg);
}

static JSBool EmitDo(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSStmtInfo stmtInfo;
    // At this point the loop has no instruction yet to carry the opening note, so a no-operation
    // is emitted for it. The top is taken after it, so repeated passes do not run it again.
    if (js_NewSrcNote(cx, cg, SRC_WHILE) < 0 || js_Emit1(cx, cg, JSOP_NOP) < 0)
        return JS_FALSE;
    int32 top = (int32)CG_OFFSET(cg);
    PushStatementCG(cg, &stmtInfo, STMT_DO_LOOP, top);
    if (!js_EmitTree(cx, cg, pn->pn_left))
        return JS_FALSE;
    // The condition's offset is not known until the body has been emitted. Continues in the body
    // wait in their chains until the pop at the end, so setting the target here is early enough.
    SetLoopUpdate(&stmtInfo, (int32)CG_OFFSET(cg));
    if (!js_EmitTree(cx, cg, pn->pn_right) || js_NewSrcNote(cx, cg, SRC_WHILE) < 0 ||
        EmitJump(cx, cg, JSOP_IFNE, top - (int32)CG_OFFSET(cg)) < 0)
        return JS_FALSE;
    return js_PopStatementCG(cx, cg);
}

static JSBool EmitForLoop(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *head = pn->pn_left;
    JSStmtInfo stmtInfo;
    // The note needs an instruction in any case: a pop that discards the value of the initialiser,
    // or a no-operation when there is none.
    JSOp before = JSOP_NOP;
    if (head->pn_kid1) {
        if (!js_EmitTree(cx, cg, head->pn_kid1))
            return JS_FALSE;
        before = JSOP_POP;
    }
    // The three operands are distances from top to the end of the condition, the end of the body
    // and the backward jump. With top at 20, a condition ending at 26, a body ending at 50 and the
    // jump at 58 they are 6, 30 and 38. Without a condition the first operand is not set here.
    int32 noteIndex = js_NewSrcNote(cx, cg, SRC_FOR);
    if (noteIndex < 0 || js_Emit1(cx, cg, before) < 0)
        return JS_FALSE;
    int32 top = (int32)CG_OFFSET(cg);
    PushStatementCG(cg, &stmtInfo, STMT_FOR_LOOP, top);
    int32 beq = -1;
    if (head->pn_kid2) {
        if (!js_EmitTree(cx, cg, head->pn_kid2) ||
            !js_SetSrcNoteOffset(cx, cg, (uint32)noteIndex, 0, (int32)CG_OFFSET(cg) - top) ||
            (beq = EmitJump(cx, cg, JSOP_IFEQ, 0)) < 0)
            return JS_FALSE;
    }
    if (!js_EmitTree(cx, cg, pn->pn_right) ||
        !js_SetSrcNoteOffset(cx, cg, (uint32)noteIndex, 1, (int32)CG_OFFSET(cg) - top))
        return JS_FALSE;
    // A continue runs the update expression, or goes straight to the backward jump when there is
    // none.
    SetLoopUpdate(&stmtInfo, (int32)CG_OFFSET(cg));
    if (head->pn_kid3) {
        if (!js_EmitTree(cx, cg, head->pn_kid3) || js_Emit1(cx, cg, JSOP_POP) < 0)
            return JS_FALSE;
    }
    /* The backward jump belongs to the loop's last line. */
    uintn lastLine = pn->pos.end.lineno;
    if (lastLine != cg->currentLine) {
        if (js_NewSrcNote2(cx, cg, SRC_SETLINE, (int32)lastLine) < 0)
            return JS_FALSE;
        cg->currentLine = lastLine;
    }
    if (!js_SetSrcNoteOffset(cx, cg, (uint32)noteIndex, 2, (int32)CG_OFFSET(cg) - top) ||
        EmitJump(cx, cg, JSOP_GOTO, top - (int32)CG_OFFSET(cg)) < 0)
        return JS_FALSE;
    // Without a condition there is no exit jump to patch, and the loop's own code ends only
    // through jumps out of its body.
    if (beq >= 0 && !PatchJump(cx, cg, beq))
        return JS_FALSE;
    return js_PopStatementCG(cx, cg);
}

static JSBool EmitForIn(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *target = pn->pn_left->pn_left, *object = pn->pn_left->pn_right;
    JSStmtInfo stmtInfo;
    // The top is not known yet, because the initialiser and the object are evaluated first,
    // outside the repeated part; it is filled in below.
    PushStatementCG(cg, &stmtInfo, STMT_FOR_IN_LOOP, -1);
    // Covers a declaration with an initial value, as in "for (var i = 0 in o)", which is stored
    // once before the loop starts.
    if (target->type == TokVar && target->pn_head->pn_expr &&
        !js_EmitTree(cx, cg, target))
        return JS_FALSE;
    // These two stack values stay in place for the whole loop. They are removed by the pop after
    // it, or by EmitGoto when a jump leaves the loop from inside.
    if (js_Emit1(cx, cg, JSOP_PUSH) < 0 || !js_EmitTree(cx, cg, object) ||
        js_Emit1(cx, cg, JSOP_TOOBJECT) < 0)
        return JS_FALSE;
    int32 top = (int32)CG_OFFSET(cg);
    stmtInfo.top = top;
    SetLoopUpdate(&stmtInfo, top);

    JSBool ok;
    int32 start = top;
    switch (target->type) {
    case TokVar:
        ok = js_NewSrcNote(cx, cg, SRC_VAR) >= 0 &&
             EmitAtomOp(cx, cg, JSOP_FORNAME2, target->pn_head->pn_atom);
        break;
    case TokName:
        ok = EmitAtomOp(cx, cg, JSOP_FORNAME2, target->pn_atom);
        break;
    case TokDot:
        // A property or element target is evaluated again on each pass, since its code lies after
        // top; the loop instruction then uses the object, and the index where there is one, left
        // on the stack.
        ok = js_EmitTree(cx, cg, target->pn_expr) &&
             EmitDistanceNote(cx, cg, SRC_PCBASE, start) &&
             EmitAtomOp(cx, cg, JSOP_FORPROP2, target->pn_atom);
        break;
    default:
        ok = js_EmitTree(cx, cg, target->pn_left) && js_EmitTree(cx, cg, target->pn_right) &&
             EmitDistanceNote(cx, cg, SRC_PCBASE, start) &&
             js_Emit1(cx, cg, JSOP_FORELEM2) >= 0;
        break;
    }
    int32 beq;
    if (!ok || (beq = EmitJump(cx, cg, JSOP_IFEQ, 0)) < 0 || !js_EmitTree(cx, cg, pn->pn_right) ||
        EmitJump(cx, cg, JSOP_GOTO, top - (int32)CG_OFFSET(cg)) < 0 ||
        !PatchJump(cx, cg, beq) || !js_PopStatementCG(cx, cg))
        return JS_FALSE;
    // Emitted after the statement is popped, so breaks and the normal exit both arrive here with
    // the two loop values still on the stack.
    return js_Emit1(cx, cg, JSOP_POP2) >= 0;
}

/* Any parameter or local variable read or written by a tree.  Case labels
 * run as scripts of their own, where no frame holds such slots. */
static JSBool UsesFrameSlots(JSParseNode *pn)
{
    if (!pn)
        return JS_FALSE;
    switch (pn->arity) {
    case PnList:
        for (JSParseNode *pn2 = pn->pn_head; pn2; pn2 = pn2->next) {
            if (UsesFrameSlots(pn2))
                return JS_TRUE;
        }
        return JS_FALSE;
    case PnName:
        return pn->pn_slot >= 0 || UsesFrameSlots(pn->pn_expr);
    case PnUnary:
        return (pn->type == TokInc || pn->type == TokDec) ? pn->pn_num >= 0
                                                           : UsesFrameSlots(pn->pn_kid);
    case PnBinary:
        return UsesFrameSlots(pn->pn_left) || UsesFrameSlots(pn->pn_right);
    case PnTernary:
        return UsesFrameSlots(pn->pn_kid1) || UsesFrameSlots(pn->pn_kid2) ||
               UsesFrameSlots(pn->pn_kid3);
    default:
        return JS_FALSE;
    }
}

/* Runs a case label as a script of its own and checks its value.  The
 * value's atom keeps it alive until the switch table is written. */
static JSBool EvaluateCaseLabel(JSContext *cx, JSCodeGenerator *cg, JSCodeGenerator *casecg,
                                JSBool *initialized, JSParseNode *pn)
{
    uintn line = pn->pos.begin.lineno;
    const char *filename = cg->filename ? cg->filename : "stdin";
    // Checked on the tree, before any code is generated or run for the label.
    if (UsesFrameSlots(pn->pn_left)) {
        JS_ReportError(cx, "%s, line %u: invalid case expression", filename, (unsigned)line);
        return JS_FALSE;
    }
    // The generator for labels is made at the first label and reused for the others; a switch
    // without case labels does not make one.
    if (!*initialized) {
        if (!js_InitCodeGenerator(cx, casecg, cg->filename, line, cg->principals))
            return JS_FALSE;
        *initialized = JS_TRUE;
    } else {
        js_ResetCodeGenerator(cx, casecg);
        // The reset puts the current line back to that of the earlier label, so both fields have
        // to be set after it.
        casecg->firstLine = casecg->currentLine = line;
    }
    // The pop-and-keep instruction makes the label's value the result of the script, which
    // js_Execute then stores in pn_val.
    if (!js_EmitTree(cx, casecg, pn->pn_left) || js_Emit1(cx, casecg, JSOP_POPV) < 0)
        return JS_FALSE;
    JSScript *script = js_NewScriptFromCG(cx, casecg, NULL);
    if (!script)
        return JS_FALSE;
    JSStackFrame *fp = cx->fp;
    if (!js_FrameScopeChain(cx, fp) && fp->scopeChain) {
        js_DestroyScript(cx, script);
        return JS_FALSE;
    }
    js_ExposeCallObjects(cx, fp->scopeChain);
    // The label runs now, once, while the program is being compiled, in the scope of the frame
    // that is current on the context. What the running switch compares against is the value found
    // here.
    JSBool ok = js_Execute(cx, fp->scopeChain, script, NULL, fp, 0, &pn->pn_val);
    js_DestroyScript(cx, script);
    if (!ok)
        return JS_FALSE;
    jsval v = pn->pn_val;
    // Null, undefined and objects are refused as case values.
    if (!(JSVAL_IS_INT(v) || JSVAL_IS_DOUBLE(v) || JSVAL_IS_STRING(v) || JSVAL_IS_BOOLEAN(v))) {
        JS_ReportError(cx, "%s, line %u: invalid case expression", filename, (unsigned)line);
        return JS_FALSE;
    }
    // An integer is held in the jsval itself and needs nothing to keep it alive.
    return JSVAL_IS_INT(v) || js_AtomizeAnyValue(cx, v, 0) != NULL;
}

/* Writes a jump operand at p (inside the switch instruction at `off`) to
 * the absolute offset target. */
static JSBool SetSwitchOffset(JSContext *cx, JSCodeGenerator *cg, jsbytecode *p, int32 off,
                              int32 target)
{
    /* SET_JUMP_OFFSET writes the two bytes after its pointer. */
    return SetJumpOffset(cx, cg, p - 1, target - off);
}

static JSBool EmitSwitch(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    // The cases are gone through several times: to evaluate the labels and choose the instruction,
    // to emit the bodies, and to fill the table. The instruction is reserved at its full size
    // before the bodies, because their offsets are known only afterwards.
    JSParseNode *cases = pn->pn_right, *pn3;
    JSStmtInfo stmtInfo;
    if (!js_EmitTree(cx, cg, pn->pn_left))
        return JS_FALSE;
    int32 top = (int32)CG_OFFSET(cg);
    PushStatementCG(cg, &stmtInfo, STMT_SWITCH, top);

    JSCodeGenerator casecg;
    JSBool initialized = JS_FALSE, ok = JS_TRUE;
    JSOp switchOp = JSOP_TABLESWITCH;
    uint32 caseCount = 0;
    jsint low = 0, high = 0;
    for (pn3 = cases->pn_head; pn3 && ok; pn3 = pn3->next) {
        if (pn3->type == TokDefault)
            continue;
        ok = EvaluateCaseLabel(cx, cg, &casecg, &initialized, pn3);
        // Once a label has ruled out the direct table, the remaining labels are still evaluated
        // but the range no longer matters.
        if (!ok || switchOp != JSOP_TABLESWITCH)
            continue;
        jsval v = pn3->pn_val;
        jsint i = JSVAL_IS_INT(v) ? JSVAL_TO_INT(v) : 0;
        // The bounds of a direct table are stored as signed 16-bit operands, so a label outside
        // that range, or one that is not an integer, forces the lookup form.
        if (!JSVAL_IS_INT(v) || i < -32768 || i > 32767) {
            switchOp = JSOP_LOOKUPSWITCH;
            continue;
        }
        if (caseCount == 0 || i < low)
            low = i;
        if (caseCount == 0 || i > high)
            high = i;
        caseCount++;
    }
    // Has to come before the rest of the switch is emitted: the reset releases the pools back to
    // the first label, and the jump table below is taken from one of them.
    if (initialized)
        js_ResetCodeGenerator(cx, &casecg);
    if (!ok)
        return JS_FALSE;
    // The count stopped at the label that forced the lookup form, so it is taken again over all
    // labels.
    if (switchOp == JSOP_LOOKUPSWITCH) {
        caseCount = 0;
        for (pn3 = cases->pn_head; pn3; pn3 = pn3->next)
            caseCount += pn3->type != TokDefault;
    }

    uint32 tableLength = 0;
    if (switchOp == JSOP_TABLESWITCH) {
        // An empty switch gets a one-entry table for the range 0 to 0. A switch with nothing but a
        // default has no range and becomes a lookup without pairs.
        if (cases->pn_count == 0) {
            tableLength = 1;
        } else {
            tableLength = caseCount ? (uint32)(high - low + 1) : 0;
            // A table may have at most two entries for each case. Labels 1, 2 and 4 need 4 entries
            // against a limit of 6 and use the table; 1, 3 and 10 need 10 and use the lookup. The
            // full 16-bit range needs 65536 entries and is refused too.
            if (caseCount == 0 || tableLength >= 65536 || tableLength > 2 * caseCount)
                switchOp = JSOP_LOOKUPSWITCH;
        }
    }

    int32 noteIndex = js_NewSrcNote2(cx, cg, SRC_SWITCH, 0);
    if (noteIndex < 0)
        return JS_FALSE;
    // The table form holds the default offset, low and high, then one offset for each entry, two
    // bytes apiece: 14 bytes for labels 1, 2 and 4. The lookup form holds the default offset and
    // the count, then four bytes for each pair: 16 bytes for three cases.
    uint32 operandBytes = switchOp == JSOP_TABLESWITCH ? (tableLength + 3) * 2
                                                       : (caseCount + 1) * 4;
    int32 off = js_EmitN(cx, cg, switchOp, operandBytes);
    if (off < 0)
        return JS_FALSE;

    int32 defaultOffset = -1;
    for (pn3 = cases->pn_head; pn3; pn3 = pn3->next) {
        // Bodies are emitted in source order with no jump between them, so a body without a break
        // runs on into the next one.
        pn3->offset = (int32)CG_OFFSET(cg);
        if (pn3->type == TokDefault)
            defaultOffset = pn3->offset;
        if (!js_EmitTree(cx, cg, pn3->pn_right))
            return JS_FALSE;
    }
    int32 end = (int32)CG_OFFSET(cg);
    // Without a default, a value that matches no case goes past the last body.
    if (defaultOffset < 0)
        defaultOffset = end;
    if (!js_SetSrcNoteOffset(cx, cg, (uint32)noteIndex, 0, end - top))
        return JS_FALSE;

    // The pointer is taken only now, because the bodies may have moved the buffer. No instruction
    // is emitted while it is in use.
    jsbytecode *pc = CG_CODE(cg, off) + 1;
    if (!SetSwitchOffset(cx, cg, pc, off, defaultOffset))
        return JS_FALSE;
    pc += 2;
    if (switchOp == JSOP_TABLESWITCH) {
        // The macro writes the two bytes after its pointer, hence the -1. A negative bound is
        // stored in two's complement: -1 becomes 0xFFFF.
        SET_UINT16(pc - 1, (uint16)(int16)low);
        SET_UINT16(pc + 1, (uint16)(int16)high);
        pc += 4;
        int32 *table = (int32 *)PR_ARENA_ALLOCATE(&cx->tempPool, tableLength * sizeof(int32));
        if (!table) {
            JS_ReportOutOfMemory(cx);
            return JS_FALSE;
        }
        memset(table, 0, tableLength * sizeof(int32));
        for (pn3 = cases->pn_head; pn3; pn3 = pn3->next) {
            // The table is indexed by distance from low: with low 1, the body of "case 4" goes to
            // entry 3.
            if (pn3->type != TokDefault)
                table[JSVAL_TO_INT(pn3->pn_val) - low] = pn3->offset;
        }
        for (uint32 i = 0; i < tableLength; i++, pc += 2) {
            // Zero marks a value in the range without a case. It cannot be a real body, since the
            // switch instruction itself comes before all bodies. The operand of such an entry
            // keeps the zero that js_EmitN wrote.
            if (table[i] && !SetSwitchOffset(cx, cg, pc, off, table[i]))
                return JS_FALSE;
        }
    } else {
        SET_UINT16(pc - 1, (uint16)caseCount);
        pc += 2;
        for (pn3 = cases->pn_head; pn3; pn3 = pn3->next) {
            if (pn3->type == TokDefault)
                continue;
            // Integers are made into atoms only here, as the lookup form compares through atom
            // indices while the direct table needs none.
            JSAtom *atom = js_AtomizeAnyValue(cx, pn3->pn_val, 0);
            uint32 index;
            if (!atom || !IndexAtom(cx, cg, atom, &index))
                return JS_FALSE;
            // Each pair is the atom index in the first two bytes and the body's offset, relative
            // to the switch instruction, in the next two.
            SET_UINT16(pc - 1, (uint16)index);
            if (!SetSwitchOffset(cx, cg, pc + 2, off, pn3->offset))
                return JS_FALSE;
            pc += 4;
        }
    }
    return js_PopStatementCG(cx, cg);
}

/* The comma notes of a list: every item but the last is followed by a
 * SRC_COMMA note and a pop, and the note gets the distance from that pop
 * to the end of the next item. */
typedef struct CommaList {
    int32 note;         /* the note waiting for the next item's end, or -1 */
    int32 popOffset;    /* the offset of the pop after the previous item */
} CommaList;

/* Called after each item; more tells whether another follows. */
static JSBool EmitCommaAfterItem(JSContext *cx, JSCodeGenerator *cg, CommaList *list,
                                 JSBool more)
{
    // In "a, b" with the pop after a at offset 12 and the code of b ending at 18, the note waiting
    // for b receives 6.
    if (list->note >= 0 && !js_SetSrcNoteOffset(cx, cg, (uint32)list->note, 0,
                                                 (int32)CG_OFFSET(cg) - list->popOffset))
        return JS_FALSE;
    if (more) {
        // The note has to come before the pop that it describes. After the last item neither is
        // written, so its value stays on the stack.
        list->note = js_NewSrcNote2(cx, cg, SRC_COMMA, 0);
        list->popOffset = js_Emit1(cx, cg, JSOP_POP);
        if (list->note < 0 || list->popOffset < 0)
            return JS_FALSE;
    }
    return JS_TRUE;
}

/* var declarations: each name stored (or read) by slot or atom, a comma
 * note and a pop between them, the list's op after the last. */
static JSBool EmitVariables(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    CommaList commas = {-1, 0};
    for (JSParseNode *pn2 = pn->pn_head; pn2; pn2 = pn2->next) {
        if (pn2->pn_expr) {
            // A store by atom needs the object holding the name beneath the value, so it is pushed
            // before the initialiser is evaluated. A slot store needs no object.
            if (pn2->op == JSOP_SETNAME2 && !EmitAtomOp(cx, cg, JSOP_BINDNAME, pn2->pn_atom))
                return JS_FALSE;
            if (!js_EmitTree(cx, cg, pn2->pn_expr))
                return JS_FALSE;
        }
        // One note serves the whole list. It goes on the instruction for the first name, after
        // that name's initialiser.
        if (pn2 == pn->pn_head && js_NewSrcNote(cx, cg, SRC_VAR) < 0)
            return JS_FALSE;
        if (!EmitNameOp(cx, cg, (JSOp)pn2->op, pn2) ||
            !EmitCommaAfterItem(cx, cg, &commas, pn2->next != NULL))
            return JS_FALSE;
    }
    // With JSOP_NOP nothing follows the last name, and what it left on the stack is for whoever
    // emitted the list, such as EmitForLoop with its pop.
    return pn->op == JSOP_NOP || js_Emit1(cx, cg, (JSOp)pn->op) >= 0;
}

static JSBool EmitComma(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    CommaList commas = {-1, 0};
    for (JSParseNode *pn2 = pn->pn_head; pn2; pn2 = pn2->next) {
        if (!js_EmitTree(cx, cg, pn2) || !EmitCommaAfterItem(cx, cg, &commas, pn2->next != NULL))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool EmitAssignment(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *target = pn->pn_left;
    JSOp op = (JSOp)pn->op;
    // js_EmitTree stored the current offset in this node just before the call, so it is where the
    // code of the target begins.
    int32 start = pn->offset;
    // Pushes what the final store needs beneath the value: the holding object for a name without a
    // slot, the object of a property, or object and index of an element. This happens before the
    // right side, which keeps evaluation left to right.
    switch (target->type) {
    case TokName:
        if (target->pn_slot < 0 && !EmitAtomOp(cx, cg, JSOP_BINDNAME, target->pn_atom))
            return JS_FALSE;
        break;
    case TokDot:
        if (!js_EmitTree(cx, cg, target->pn_expr))
            return JS_FALSE;
        break;
    default:
        if (!js_EmitTree(cx, cg, target->pn_left) || !js_EmitTree(cx, cg, target->pn_right))
            return JS_FALSE;
        break;
    }
    // A compound assignment copies the reference to read the old value, so its parts are evaluated
    // once. "a.b += 1" becomes: a, dup, get b, 1, add, set b. A slot variable has no reference to
    // copy and is just loaded.
    if (op != JSOP_NOP) {
        JSBool ok;
        switch (target->type) {
        case TokName:
            ok = target->pn_slot >= 0
                     ? EmitNameOp(cx, cg, LoadOfStore((JSOp)target->op), target)
                     : js_Emit1(cx, cg, JSOP_DUP) >= 0 &&
                           EmitAtomOp(cx, cg, JSOP_GETPROP, target->pn_atom);
            break;
        case TokDot:
            ok = js_Emit1(cx, cg, JSOP_DUP) >= 0 &&
                 EmitAtomOp(cx, cg, JSOP_GETPROP, target->pn_atom);
            break;
        default:
            ok = js_Emit1(cx, cg, JSOP_DUP2) >= 0 && js_Emit1(cx, cg, JSOP_GETELEM) >= 0;
            break;
        }
        if (!ok)
            return JS_FALSE;
    }
    if (!js_EmitTree(cx, cg, pn->pn_right))
        return JS_FALSE;
    if (op != JSOP_NOP &&
        (js_NewSrcNote(cx, cg, SRC_ASSIGNOP) < 0 || js_Emit1(cx, cg, op) < 0))
        return JS_FALSE;
    switch (target->type) {
    case TokName:
        return EmitNameOp(cx, cg, (JSOp)target->op, target);
    case TokDot:
        return EmitDistanceNote(cx, cg, SRC_PCBASE, start) &&
               EmitAtomOp(cx, cg, JSOP_SETPROP, target->pn_atom);
    default:
        return EmitDistanceNote(cx, cg, SRC_PCBASE, start) &&
               js_Emit1(cx, cg, JSOP_SETELEM) >= 0;
    }
}

/* The object of a property or element, with its index; then the pcbase
 * note pointing back at the object's code. */
static JSBool EmitBase(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    int32 start = (int32)CG_OFFSET(cg);
    JSBool ok = pn->type == TokDot
                    ? js_EmitTree(cx, cg, pn->pn_expr)
                    : js_EmitTree(cx, cg, pn->pn_left) && js_EmitTree(cx, cg, pn->pn_right);
    return ok && EmitDistanceNote(cx, cg, SRC_PCBASE, start);
}

/* op on a property (with its atom, when it has one) or an element. */
static JSBool EmitPropOp(JSContext *cx, JSCodeGenerator *cg, JSOp op, JSParseNode *pn)
{
    if (!EmitBase(cx, cg, pn))
        return JS_FALSE;
    if (pn->type == TokDot && pn->pn_atom)
        return EmitAtomOp(cx, cg, op, pn->pn_atom);
    return EmitBare(cx, cg, op);
}

static JSBool EmitIncDec(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *kid = pn->pn_kid;
    JSOp op = (JSOp)pn->op;
    // For a name the slot is kept in the operator's own node, in pn_num, with a negative number
    // meaning a lookup by atom.
    if (kid->type == TokName)
        return pn->pn_num >= 0 ? Emit16(cx, cg, op, (uint32)pn->pn_num)
                               : EmitAtomOp(cx, cg, op, kid->pn_atom);
    return EmitPropOp(cx, cg, op, kid);
}

static JSBool EmitDelete(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *kid = pn->pn_kid;
    switch (kid->type) {
    case TokName:
        return EmitAtomOp(cx, cg, JSOP_DELNAME, kid->pn_atom);
    case TokDot:
        return EmitPropOp(cx, cg, JSOP_DELPROP, kid);
    // Anything that is not a name or a property is taken as an element with an object and an
    // index, so the operand must have that shape.
    default:
        return EmitPropOp(cx, cg, JSOP_DELELEM, kid);
    }
}

/* Whether a callee names a reference (a name, a property or an element,
 * parenthesised or not), whose base object the interpreter's object
 * register holds once the callee is evaluated.  Any other callee leaves the
 * register holding whatever the last access put there. */
static JSBool CalleeIsReference(JSParseNode *callee)
{
    while (callee->type == TokRp)
        callee = callee->pn_kid;
    return callee->type == TokName || callee->type == TokDot || callee->type == TokLb;
}

/* The callee and its `this`: pushobj passes the base object of a reference;
 * every other callee gets null, which the call replaces by the global. */
static JSBool EmitCall(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *callee = pn->pn_head;
    JSOp thisOp = CalleeIsReference(callee) ? JSOP_PUSHOBJ : JSOP_NULL;
    // The `this` instruction has to follow the callee at once, because evaluating the arguments
    // would change the object register it reads.
    if (!js_EmitTree(cx, cg, callee) || js_Emit1(cx, cg, thisOp) < 0)
        return JS_FALSE;
    for (JSParseNode *arg = callee->next; arg; arg = arg->next) {
        if (!js_EmitTree(cx, cg, arg))
            return JS_FALSE;
    }
    // The list counts the callee as well: f(a, b) has a count of 3 and the operand is 2.
    return Emit16(cx, cg, pn->type == TokNew ? JSOP_NEW : JSOP_CALL, pn->pn_count - 1);
}

/* new Array or new Object, then the sharp definition heading the list: one
 * without a kid (a first element "#n=(...)" defines its own value). */
static JSBool EmitInitialiserHead(JSContext *cx, JSCodeGenerator *cg, JSAtom *ctorAtom,
                                  JSParseNode **pnp)
{
    // The constructor is found by its name when the code runs, so a script that rebinds the name
    // affects its initialisers.
    if (!EmitAtomOp(cx, cg, JSOP_NAME, ctorAtom) || js_Emit1(cx, cg, JSOP_PUSHOBJ) < 0 ||
        js_Emit1(cx, cg, JSOP_NEWINIT) < 0)
        return JS_FALSE;
    JSParseNode *pn = *pnp;
    if (pn && pn->type == TokDefsharp && !pn->pn_kid) {
        // Defined before any element is evaluated, so that an element can refer back to the object
        // being built, as in "#1=[#1#]". The list pointer is moved on, so the caller's loop sees
        // just real elements.
        if (!Emit16(cx, cg, JSOP_DEFSHARP, (uint32)pn->pn_num))
            return JS_FALSE;
        *pnp = pn->next;
    }
    return JS_TRUE;
}

static JSBool EmitArrayInit(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *elem = pn->pn_head;
    if (!EmitInitialiserHead(cx, cg, cx->runtime->atomState.ArrayAtom, &elem))
        return JS_FALSE;
    for (uint32 index = 0; elem; elem = elem->next, index++) {
        // Indices share the short number forms; an index above 65535 is refused by Emit16 as too
        // large.
        JSBool ok = index == 0   ? js_Emit1(cx, cg, JSOP_ZERO) >= 0
                    : index == 1 ? js_Emit1(cx, cg, JSOP_ONE) >= 0
                                 : Emit16(cx, cg, JSOP_UINT16, index);
        if (!ok)
            return JS_FALSE;
        // A comma node stands for an omitted element. It still takes an index, and a pushed value
        // in place of an expression.
        ok = elem->type == TokComma ? js_Emit1(cx, cg, JSOP_PUSH) >= 0
                                    : js_EmitTree(cx, cg, elem);
        if (!ok || js_Emit1(cx, cg, JSOP_INITELEM) < 0)
            return JS_FALSE;
    }
    if (pn->pn_extra && js_NewSrcNote2(cx, cg, SRC_COMMA, 0) < 0)
        return JS_FALSE;
    return js_Emit1(cx, cg, JSOP_ENDINIT) >= 0;
}

static JSBool EmitObjectInit(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSParseNode *pair = pn->pn_head;
    if (!EmitInitialiserHead(cx, cg, cx->runtime->atomState.ObjectAtom, &pair))
        return JS_FALSE;
    for (; pair; pair = pair->next) {
        JSParseNode *id = pair->pn_left;
        if (id->type == TokNumber) {
            // A numeric name is pushed as an index before the value, and the note distinguishes
            // this store from that of an array element. Other names are an operand of the store,
            // so they are not evaluated as variables.
            if (!EmitNumberOp(cx, cg, id->pn_dval) || !js_EmitTree(cx, cg, pair->pn_right) ||
                js_NewSrcNote2(cx, cg, SRC_LABEL, 0) < 0 ||
                js_Emit1(cx, cg, JSOP_INITELEM) < 0)
                return JS_FALSE;
        } else if (!js_EmitTree(cx, cg, pair->pn_right) ||
                   !EmitAtomOp(cx, cg, JSOP_INITPROP, id->pn_atom)) {
            return JS_FALSE;
        }
    }
    return js_Emit1(cx, cg, JSOP_ENDINIT) >= 0;
}

static JSBool EmitLabel(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSStmtInfo stmtInfo;
    uint32 index;
    JSBool brace = pn->pn_expr->type == TokLc;
    if (!IndexAtom(cx, cg, pn->pn_atom, &index) ||
        js_NewSrcNote2(cx, cg, brace ? SRC_LABELBRACE : SRC_LABEL, (int32)index) < 0 ||
        js_Emit1(cx, cg, JSOP_NOP) < 0)
        return JS_FALSE;
    // The label stays on the statement stack while its body is emitted, so jumps can find it and
    // SetLoopUpdate can reach it from the loop.
    PushStatementCG(cg, &stmtInfo, STMT_LABEL, (int32)CG_OFFSET(cg));
    stmtInfo.label = pn->pn_atom;
    // The label is popped before the closing no-operation is written, so a break to a braced label
    // lands on that instruction.
    if (!js_EmitTree(cx, cg, pn->pn_expr) || !js_PopStatementCG(cx, cg))
        return JS_FALSE;
    return !brace ||
           (js_NewSrcNote(cx, cg, SRC_ENDBRACE) >= 0 && js_Emit1(cx, cg, JSOP_NOP) >= 0);
}

static JSBool EmitList(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    for (JSParseNode *pn2 = pn->pn_head; pn2; pn2 = pn2->next) {
        if (!js_EmitTree(cx, cg, pn2))
            return JS_FALSE;
    }
    return JS_TRUE;
}

static JSBool EmitBlock(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSStmtInfo stmtInfo;
    PushStatementCG(cg, &stmtInfo, STMT_BLOCK, (int32)CG_OFFSET(cg));
    return EmitList(cx, cg, pn) && js_PopStatementCG(cx, cg);
}

static JSBool EmitWith(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    JSStmtInfo stmtInfo;
    if (!js_EmitTree(cx, cg, pn->pn_left))
        return JS_FALSE;
    // The object is evaluated before the record is pushed, so it lies outside the with. Inside the
    // body the record makes EmitGoto leave the scope before jumping out.
    PushStatementCG(cg, &stmtInfo, STMT_WITH, (int32)CG_OFFSET(cg));
    return js_Emit1(cx, cg, JSOP_ENTERWITH) >= 0 && js_EmitTree(cx, cg, pn->pn_right) &&
           js_Emit1(cx, cg, JSOP_LEAVEWITH) >= 0 && js_PopStatementCG(cx, cg);
}

static JSBool EmitConditional(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    if (!js_EmitTree(cx, cg, pn->pn_kid1) || js_NewSrcNote(cx, cg, SRC_COND) < 0)
        return JS_FALSE;
    int32 beq = EmitJump(cx, cg, JSOP_IFEQ, 0);
    if (beq < 0 || !js_EmitTree(cx, cg, pn->pn_kid2))
        return JS_FALSE;
    // From depth 2 the first value raises the model to 3. It goes back to 2 below, so the other
    // value also ends at 3, which is the depth on both paths.
    int32 jmp = EmitJump(cx, cg, JSOP_GOTO, 0);
    if (jmp < 0 || !PatchJump(cx, cg, beq))
        return JS_FALSE;
    /* The else value replaces the then value: only one of them is pushed. */
    cg->stackDepth--;
    return js_EmitTree(cx, cg, pn->pn_kid3) && PatchJump(cx, cg, jmp);
}

static JSBool EmitExport(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    if (pn->pn_head->type == TokStar)
        return js_Emit1(cx, cg, JSOP_EXPORTALL) >= 0;
    for (JSParseNode *pn2 = pn->pn_head; pn2; pn2 = pn2->next) {
        if (!EmitAtomOp(cx, cg, JSOP_EXPORTNAME, pn2->pn_atom))
            return JS_FALSE;
    }
    return JS_TRUE;
}

JSBool js_EmitTree(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn)
{
    // The line note is written before any code of the node, so it belongs to the node's first
    // instruction.
    if (!UpdateLineNumber(cx, cg, pn->pos.begin.lineno))
        return JS_FALSE;
    // EmitAssignment reads this back as the start of its target. For case nodes EmitSwitch fills
    // the same field itself.
    pn->offset = (int32)CG_OFFSET(cg);
    switch (pn->type) {
    case TokFunction:
        return EmitFunction(cx, cg, pn);
    case TokIf:
        return EmitIf(cx, cg, pn);
    case TokSwitch:
        return EmitSwitch(cx, cg, pn);
    case TokWhile:
        return EmitWhile(cx, cg, pn);
    case TokDo:
        return EmitDo(cx, cg, pn);
    case TokFor:
        return pn->pn_left->type == TokIn ? EmitForIn(cx, cg, pn) : EmitForLoop(cx, cg, pn);
    case TokBreak:
    case TokContinue:
        return EmitBreakOrContinue(cx, cg, pn);
    case TokColon:
        return EmitLabel(cx, cg, pn);
    case TokVar:
        return EmitVariables(cx, cg, pn);
    case TokComma:
        return EmitComma(cx, cg, pn);
    case TokAssign:
        return EmitAssignment(cx, cg, pn);
    case TokHook:
        return EmitConditional(cx, cg, pn);
    case TokOr:
    case TokAnd: {
        if (!js_EmitTree(cx, cg, pn->pn_left))
            return JS_FALSE;
        // When the left side decides the result, the jump goes past the right side, which is then
        // not evaluated.
        int32 jmp = EmitJump(cx, cg, (JSOp)pn->op, 0);
        return jmp >= 0 && js_EmitTree(cx, cg, pn->pn_right) && PatchJump(cx, cg, jmp);
    }
    case TokBitor:
    case TokBitxor:
    case TokBitand:
    case TokEqop:
    case TokRelop:
    case TokShop:
    case TokPlus:
    case TokMinus:
    case TokStar:
    case TokDivop:
        return js_EmitTree(cx, cg, pn->pn_left) && js_EmitTree(cx, cg, pn->pn_right) &&
               js_Emit1(cx, cg, (JSOp)pn->op) >= 0;
    case TokUnaryop:
        return js_EmitTree(cx, cg, pn->pn_kid) && js_Emit1(cx, cg, (JSOp)pn->op) >= 0;
    case TokInc:
    case TokDec:
        return EmitIncDec(cx, cg, pn);
    case TokDot:
    case TokLb:
        return EmitPropOp(cx, cg, (JSOp)pn->op, pn);
    case TokLp:
    case TokNew:
        return EmitCall(cx, cg, pn);
    case TokDelete:
        return EmitDelete(cx, cg, pn);
    case TokRb:
        return EmitArrayInit(cx, cg, pn);
    case TokRc:
        return EmitObjectInit(cx, cg, pn);
    case TokDefsharp:
        // This form has a value of its own, which is emitted first. One without a kid is handled
        // by EmitInitialiserHead and must not arrive here.
        return js_EmitTree(cx, cg, pn->pn_kid) &&
               Emit16(cx, cg, JSOP_DEFSHARP, (uint32)pn->pn_num);
    case TokUsesharp:
        return Emit16(cx, cg, JSOP_USESHARP, (uint32)pn->pn_num);
    case TokRp:
        // Parentheses compute nothing; the no-operation exists to carry the note that records
        // them.
        return js_EmitTree(cx, cg, pn->pn_kid) && js_NewSrcNote(cx, cg, SRC_PAREN) >= 0 &&
               js_Emit1(cx, cg, JSOP_NOP) >= 0;
    case TokSemi:
        return !pn->pn_kid ||
               (js_EmitTree(cx, cg, pn->pn_kid) && js_Emit1(cx, cg, JSOP_POPV) >= 0);
    case TokLc:
        return EmitBlock(cx, cg, pn);
    case TokReturn:
        // A return without an expression still needs a value on the stack, so one is pushed for
        // it.
        return (pn->pn_kid ? js_EmitTree(cx, cg, pn->pn_kid) : js_Emit1(cx, cg, JSOP_PUSH) >= 0) &&
               js_Emit1(cx, cg, JSOP_RETURN) >= 0;
    case TokWith:
        return EmitWith(cx, cg, pn);
    case TokExport:
        return EmitExport(cx, cg, pn);
    case TokImport:
        return EmitList(cx, cg, pn);
    case TokName:
        return EmitNameOp(cx, cg, (JSOp)pn->op, pn);
    case TokString:
    case TokObject:
        return EmitAtomOp(cx, cg, (JSOp)pn->op, pn->pn_atom);
    case TokNumber:
        return EmitNumberOp(cx, cg, pn->pn_dval);
    case TokPrimary:
        return js_Emit1(cx, cg, (JSOp)pn->op) >= 0;
    default:
        // A node type without a case above emits no code and counts as success, so a new type
        // needs its own case or it vanishes silently from the script.
        return JS_TRUE;
    }
}

JSBool js_EmitFunctionBody(JSContext *cx, JSCodeGenerator *cg, JSParseNode *body,
                           JSFunction *fun)
{
    // The try notes are allocated first, from the count that the caller put into the tree context.
    // The generator remains the caller's to reset, whether or not this succeeds.
    if (!js_AllocTryNotes(cx, cg) || !js_EmitTree(cx, cg, body))
        return JS_FALSE;
    JSScript *script = js_NewScriptFromCG(cx, cg, fun);
    if (!script)
        return JS_FALSE;
    // Set only once the script is complete, so a failed compile leaves the function's script field
    // as it was.
    fun->script = script;
    return JS_TRUE;
}
