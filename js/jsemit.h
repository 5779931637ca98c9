/*
 * jsemit.h: the code generator's record, with the tree context and the
 * statement records it shares with the parser.
 *
 * A generator owns a bytecode buffer and a source-note buffer on the C
 * heap (either may pass 64 KB) and its try-note space in the "temp" pool;
 * reset frees the buffers and gives the pools back to the marks taken at
 * initialisation.  The source-note writer (jssrcnote.h)
 * and js_NewScriptFromCG (jsscript.h) read these fields; the parser and
 * the code generator own the rest.
 */
#ifndef ECMAVM16_JSEMIT_H
#define ECMAVM16_JSEMIT_H

#include "jsatom.h"
#include "jsopcode.h"
#include "jsprvtd.h"

typedef uint8 jssrcnote;
typedef struct JSTryNote JSTryNote;

/* Statement kinds; the names are those of "%s too large". */
typedef enum JSStmtType {
    STMT_BLOCK,
    STMT_LABEL,
    STMT_IF,
    STMT_ELSE,
    STMT_SWITCH,
    STMT_WITH,
    STMT_TRY,
    STMT_CATCH,
    STMT_FINALLY,
    STMT_DO_LOOP,
    STMT_FOR_LOOP,
    STMT_FOR_IN_LOOP,
    STMT_WHILE_LOOP,
    STMT_LIMIT
} JSStmtType;

inline constexpr const char *js_StatementNames[STMT_LIMIT] = {
    "block",         "label statement", "if statement",     "else statement", "switch statement",
    "with statement", "try statement",   "catch block",      "finally statement", "do loop",
    "for loop",      "for/in loop",     "while loop",
};

#define STMT_IS_LOOP(stmt) ((stmt)->type >= STMT_DO_LOOP)

/* One open statement, on the C stack of the parser or the generator. */
typedef struct JSStmtInfo JSStmtInfo;
struct JSStmtInfo {
    uint16 type;            /* JSStmtType */
    int32 top;              /* offset of the statement's start */
    int32 update;           /* offset continue jumps go to */
    int32 breaks;           /* offset of the last break jump of the chain */
    int32 continues;        /* offset of the last continue jump of the chain */
    JSAtom *label;          /* the label of a label statement */
    JSStmtInfo *down;       /* the enclosing statement */
};

#define TCF_IN_FUNCTION 0x01  /* a function body is being parsed */

typedef struct JSTreeContext {
    uint32 flags;
    uint32 tryCount;        /* always 0 here: sizes the try-note space */
    JSStmtInfo *topStmt;    /* innermost open statement, or null */
} JSTreeContext;

typedef struct JSCodeGenerator {
    void *codeMark;         /* "code" pool mark at initialisation */
    void *tempMark;         /* "temp" pool mark at initialisation */
    jsbytecode *base;       /* bytecode buffer (C heap), null after a reset */
    jsbytecode *limit;
    jsbytecode *next;       /* where the next byte goes */
    JSAtomList atomList;    /* literals and names with their map indexes */
    uint16 stackDepth;      /* values on the stack after the last instruction */
    uint16 maxStackDepth;   /* becomes the script's depth */
    jssrcnote *notes;       /* source notes (C heap, so that they may pass
                               64 KB), null until the first */
    uint32 noteCount;       /* note bytes written */
    uint32 noteLimit;       /* note bytes the buffer holds */
    uint32 lastNoteOffset;  /* bytecode offset of the last note */
    const char *filename;   /* may be null */
    uint16 firstLine;
    uint16 currentLine;     /* line of the last line note */
    JSPrincipals *principals;
    JSTreeContext treeContext;
    JSTryNote *tryBase;     /* try-note space in the "temp" pool */
    JSTryNote *tryNext;
    JSTryNote *tryLimit;
} JSCodeGenerator;

#define CG_OFFSET(cg) ((uint32)((cg)->next - (cg)->base))
#define CG_CODE(cg, offset) ((cg)->base + (offset))

/* The code generator (jsemit.cpp). */

typedef struct JSParseNode JSParseNode;

/* An empty generator with a 256-byte code buffer; the pool marks taken
 * here are where js_ResetCodeGenerator releases to. */
JS_FRIEND_API(JSBool) js_InitCodeGenerator(JSContext *cx, JSCodeGenerator *cg,
                                           const char *filename, uintn lineno,
                                           JSPrincipals *principals);
JS_FRIEND_API(void) js_ResetCodeGenerator(JSContext *cx, JSCodeGenerator *cg);

/* Appends an instruction; the offset of its opcode, or -1 after a report. */
JS_FRIEND_API(int32) js_Emit1(JSContext *cx, JSCodeGenerator *cg, JSOp op);
JS_FRIEND_API(int32) js_Emit2(JSContext *cx, JSCodeGenerator *cg, JSOp op, jsbytecode op1);
JS_FRIEND_API(int32) js_Emit3(JSContext *cx, JSCodeGenerator *cg, JSOp op, jsbytecode op1,
                              jsbytecode op2);
/* An opcode and `extra` operand bytes, zeroed (the switches). */
JS_FRIEND_API(int32) js_EmitN(JSContext *cx, JSCodeGenerator *cg, JSOp op, uint32 extra);

JS_FRIEND_API(JSBool) js_EmitTree(JSContext *cx, JSCodeGenerator *cg, JSParseNode *pn);
/* Emits a function body and makes it fun's script. */
JS_FRIEND_API(JSBool) js_EmitFunctionBody(JSContext *cx, JSCodeGenerator *cg, JSParseNode *body,
                                          JSFunction *fun);
/* Patches the top statement's break and continue chains and pops it. */
JS_FRIEND_API(JSBool) js_PopStatementCG(JSContext *cx, JSCodeGenerator *cg);

#endif
