/*
 * jsparse.h: the parser, which turns tokens into trees of parse nodes.
 *
 * A recursive-descent parser over the token stream (jsscan.h).  js_Parse
 * works one top-level statement at a time: it parses the statement, folds
 * its constants and hands the tree to the code generator (jsemit.h)
 * before it reads the next one.  Nodes come from the context's "temp"
 * pool and are never freed one by one: the caller releases the pool to
 * the mark it took before compiling.  Declarations and parameters are
 * defined on the variables object and on function objects while parsing,
 * and names inside function bodies are bound to argument and variable
 * slots then.  The first syntax error ends the parse.
 */
#ifndef ECMAVM16_JSPARSE_H
#define ECMAVM16_JSPARSE_H

#include "jsemit.h"
#include "jsscan.h"

/* Which body form a node has. */
enum JSParseNodeArity : int16 {
    PnFunc = -3,     /* function definition */
    PnList = -2,     /* list of nodes */
    PnName = -1,     /* name, property access, declared variable */
    PnNullary = 0,   /* leaf */
    PnUnary = 1,
    PnBinary = 2,
    PnTernary = 3
};

struct JSParseNode {
    JSTokenType type;   /* node kind: the kind of the token that made it */
    JSTokenPos pos;     /* source span */
    uint16 op;          /* opcode (JSOp) chosen by the parser, or 0 */
    int32 offset;       /* bytecode offset where the node's code begins */
    int16 arity;        /* JSParseNodeArity */
    union {
        struct {                    /* PnFunc */
            JSFunction *fun;
            JSParseNode *body;
            uint32 tryCount;
        } func;
        struct {                    /* PnList */
            JSParseNode *head;
            JSParseNode **tail;     /* the last node's next field, or &head */
            uint32 count;
            uint16 extra;           /* 1: an array initialiser ends with a comma */
        } list;
        struct {                    /* PnName, and PnNullary atoms */
            JSAtom *atom;
            JSParseNode *expr;      /* initialiser, or the object accessed */
            int32 slot;             /* argument or variable number, or -1 */
        } name;
        struct {                    /* PnUnary, and sharp uses */
            JSParseNode *kid;
            int32 num;              /* sharp number, or the slot of ++/-- */
        } unary;
        struct {                    /* PnBinary */
            JSParseNode *left;
            JSParseNode *right;
            jsval val;              /* case label value, set by the generator */
        } binary;
        struct {                    /* PnTernary */
            JSParseNode *kid1;
            JSParseNode *kid2;
            JSParseNode *kid3;
        } ternary;
        jsdouble dval;              /* numbers */
    } u;
    JSParseNode *next;  /* next node of the enclosing list */
};

#define pn_fun u.func.fun
#define pn_body u.func.body
#define pn_tryCount u.func.tryCount
#define pn_head u.list.head
#define pn_tail u.list.tail
#define pn_count u.list.count
#define pn_extra u.list.extra
#define pn_atom u.name.atom
#define pn_expr u.name.expr
#define pn_slot u.name.slot
#define pn_kid u.unary.kid
#define pn_num u.unary.num
#define pn_left u.binary.left
#define pn_right u.binary.right
#define pn_val u.binary.val
#define pn_kid1 u.ternary.kid1
#define pn_kid2 u.ternary.kid2
#define pn_kid3 u.ternary.kid3
#define pn_dval u.dval

/* Parses and emits every top-level statement of ts into cg; obj is the
 * scope of the script. */
JS_FRIEND_API(JSBool) js_Parse(JSContext *cx, JSObject *obj, JSTokenStream *ts,
                               JSCodeGenerator *cg);

/* Parses a function body given as text (without its braces), folds and
 * emits it and gives fun the new script.  Text after an unmatched closing
 * brace is not read. */
JS_FRIEND_API(JSBool) js_CompileFunctionBody(JSContext *cx, JSTokenStream *ts,
                                             JSFunction *fun);

JS_FRIEND_API(void) js_PushStatement(JSTreeContext *tc, JSStmtInfo *stmt, JSStmtType type,
                                     int32 top);
JS_FRIEND_API(void) js_PopStatement(JSTreeContext *tc);

/* Folds the constant subexpressions of a tree in place; false only when
 * memory or a conversion fails. */
JS_FRIEND_API(JSBool) js_FoldConstants(JSContext *cx, JSParseNode *pn);

#endif
