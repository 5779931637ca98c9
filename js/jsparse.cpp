/*
 * jsparse.cpp: statements, expressions, declarations, function
 * definitions, compile-time name binding and constant folding.
 */
#include "jsparse.h"

#include <math.h>
#include <string.h>

#include "jscntxt.h"
#include "jsfun.h"
#include "jsinterp.h"
#include "jsnum.h"
#include "jsobj.h"
#include "jsopcode.h"
#include "jsscope.h"
#include "jssrcnote.h"
#include "jsstr.h"

/* Signatures shared by the recursive descent. */
typedef JSParseNode *JSParser(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc);

// The expression rules call one another from loosest to tightest binding: Expr (comma),
// AssignExpr, CondExpr, OrExpr and so on down to UnaryExpr, MemberExpr and PrimaryExpr. Each
// answers a tree, or null on failure, and callers hand a null straight up. A rule leaves the first
// token it doesn't take for its caller to read again.
static JSParser Statements, Statement, Expr, AssignExpr, CondExpr, OrExpr, AndExpr,
    BitOrExpr, BitXorExpr, BitAndExpr, EqExpr, RelExpr, ShiftExpr, AddExpr, MulExpr,
    UnaryExpr, Variables;
// With allowCalls false an opening parenthesis ends the expression instead of starting a call. The
// operand of new is parsed that way, so in new a.b(c) the constructor is a.b and (c) is left for
// its argument list.
static JSParseNode *MemberExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                               JSBool allowCalls);
static JSParseNode *PrimaryExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc);
static JSParseNode *FunctionDef(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                                JSBool lambda);

/* Reads that may begin an operand see "/" as a regular expression. */
static JSTokenType GetOperandToken(JSContext *cx, JSTokenStream *ts)
{
    // The flag is cleared, not restored, so outside these operand reads "/" scans as division: in
    // x = /a/ the slash follows an operator and opens a literal, in x / a it follows an operand
    // and divides. Reading an operand with plain js_GetToken would scan a leading literal wrongly.
    ts->flags |= TSF_REGEXP;
    JSTokenType tt = js_GetToken(cx, ts);
    ts->flags &= ~TSF_REGEXP;
    return tt;
}

// The peeked token is handed out again by the next read, already scanned. The peek therefore
// decides how "/" is understood, and a peek where an operand may start must use this form even
// though the later read sets the flag too.
static JSTokenType PeekOperandToken(JSContext *cx, JSTokenStream *ts)
{
    ts->flags |= TSF_REGEXP;
    JSTokenType tt = js_PeekToken(cx, ts);
    ts->flags &= ~TSF_REGEXP;
    return tt;
}

// On a mismatch the token stays for the next read. This form belongs where that next token may
// open an operand, as the first argument does in f(/a/) when the test for ")" fails.
static JSBool MatchOperandToken(JSContext *cx, JSTokenStream *ts, JSTokenType tt)
{
    ts->flags |= TSF_REGEXP;
    JSBool matched = js_MatchToken(cx, ts, tt);
    ts->flags &= ~TSF_REGEXP;
    return matched;
}

/*
 * The C stack a parse may take.  Every recursive rule checks that it has
 * room before it nests, so that deeply nested text is a compile error, not
 * a stack overflow.  The budget is measured from the outermost rule of the
 * parse running on this thread (compiles nest when a case label runs code
 * that compiles), and is smaller on a runtime thread (js_StackLimit).
 */
#define PARSE_STACK_BYTES (1024u * 1024u)

// Zero means that no parse is running on this thread. It is the address below which the stack may
// not grow, shared by the nested rules and by compiles started from inside a parse.
static thread_local prword parse_stack_limit;

// A rule makes one of these as its first act and gives up when it converts to false. The object
// must live as long as the rule, since the outermost one owns the thread's limit and clears it on
// the way out.
class StackCheck {
public:
    // Whether this is the outermost check is settled before the limit is set below; tested
    // afterwards, it would be false for each check and the limit would outlast the parse.
    StackCheck(JSContext *cx, JSTokenStream *ts) : outermost_(!parse_stack_limit)
    {
        // The address of the current frame stands for the stack depth. The stack grows downwards,
        // so deeper nesting gives a smaller address and there is room while it stays above the
        // limit.
        prword here = (prword)__builtin_frame_address(0);
        if (outermost_)
            parse_stack_limit = js_StackLimit(here, PARSE_STACK_BYTES);
        ok_ = here > parse_stack_limit;
        if (!ok_)
            js_ReportCompileError(cx, ts, "too much recursion");
    }
    ~StackCheck()
    {
        // Inner checks leave the limit alone, so the budget stays measured from the outermost
        // rule. Once that rule returns, the next parse on this thread measures afresh from its own
        // depth.
        if (outermost_)
            parse_stack_limit = 0;
    }
    explicit operator bool() const { return ok_; }

private:
    JSBool outermost_;
    JSBool ok_;
};

/* Gets a token of kind tt, else reports msg (unless the scanner already
 * reported) and fails. */
static JSBool MustMatch(JSContext *cx, JSTokenStream *ts, JSTokenType tt, const char *msg)
{
    // The token is consumed whether or not it matches. On success it is still the current token,
    // and callers read its atom or position from ts->token straight after the call.
    JSTokenType got = js_GetToken(cx, ts);
    if (got == tt)
        return JS_TRUE;
    if (got != TokError)
        js_ReportCompileError(cx, ts, msg);
    return JS_FALSE;
}

/* Nodes. */

static JSParseNode *NewParseNode(JSContext *cx, JSTokenStream *ts, JSParseNodeArity arity)
{
    // Nodes come from the context's temporary arena and are not freed one by one here. A tree is
    // usable until that arena space is released.
    JSParseNode *pn = (JSParseNode *)PR_ARENA_ALLOCATE(&cx->tempPool, sizeof(JSParseNode));
    if (!pn)
        return NULL;
    memset(pn, 0, sizeof *pn);
    // Type and position are copied from the current token, so the order of calls matters: make the
    // node while its keyword or operator is current, before reading on, or else set the type by
    // hand afterwards as several rules do.
    pn->type = ts->token.type;
    pn->pos = ts->token.pos;
    pn->arity = arity;
    // An empty list's tail points at its own head field, so Append needs no case for the first
    // element. Because of that self-pointer a list node must not be copied by value. A name node
    // starts at slot -1, meaning that it is looked up by atom; argument and variable slots count
    // from 0.
    if (arity == PnList)
        pn->pn_tail = &pn->pn_head;
    else if (arity == PnName)
        pn->pn_slot = -1;
    return pn;
}

static JSParseNode *NewBinary(JSContext *cx, JSTokenType tt, JSOp op, JSParseNode *left,
                              JSParseNode *right)
{
    // A null operand means that its parse failed, and it is passed on as a null result. Callers
    // can thus nest the parse of the right operand in the argument list without testing it first.
    if (!left || !right)
        return NULL;
    JSParseNode *pn = (JSParseNode *)PR_ARENA_ALLOCATE(&cx->tempPool, sizeof(JSParseNode));
    if (!pn)
        return NULL;
    memset(pn, 0, sizeof *pn);
    pn->type = tt;
    // The node spans from the start of the left operand to the end of the right one; the current
    // token, already past the operator, plays no part.
    pn->pos.begin = left->pos.begin;
    pn->pos.end = right->pos.end;
    pn->op = (uint16)op;
    pn->arity = PnBinary;
    pn->pn_left = left;
    pn->pn_right = right;
    return pn;
}

// Links pn through its own next field, so a node can be in one list at a time, and its next must
// be null when it is added because the list is walked until a null.
static void Append(JSParseNode *list, JSParseNode *pn)
{
    *list->pn_tail = pn;
    list->pn_tail = &pn->next;
    list->pn_count++;
}

// Parentheses are kept in the tree as TokRp nodes around their expression. Rules that care about
// the form of an operand, such as assignment, increment and delete, look through them here, so (x)
// = 1 and ((x))++ are accepted.
static JSParseNode *StripParens(JSParseNode *pn)
{
    while (pn->type == TokRp)
        pn = pn->pn_kid;
    return pn;
}

/* Statement records. */

void js_PushStatement(JSTreeContext *tc, JSStmtInfo *stmt, JSStmtType type, int32 top)
{
    // The record belongs to the caller, usually as a local variable, and is only linked in here.
    // It must be popped before it goes out of scope. The label is cleared, so a labelled statement
    // has to set its label after this call.
    stmt->type = (uint16)type;
    stmt->top = stmt->update = stmt->breaks = stmt->continues = top;
    stmt->label = NULL;
    stmt->down = tc->topStmt;
    tc->topStmt = stmt;
}

// Unlinks the innermost record whatever it is, so pushes and pops must nest strictly.
void js_PopStatement(JSTreeContext *tc)
{
    tc->topStmt = tc->topStmt->down;
}

// Looks through all enclosing statements of this tree context, not just the innermost. A with
// object may hold any name at run time, so a name below one can't be tied to a slot. FunctionDef
// starts a fresh context, and statements around a function are not seen from its body.
static JSBool WithIsOpen(JSTreeContext *tc)
{
    for (JSStmtInfo *stmt = tc->topStmt; stmt; stmt = stmt->down) {
        if (stmt->type == STMT_WITH)
            return JS_TRUE;
    }
    return JS_FALSE;
}

/* The frame compile-time binding looks at: when no frame runs code on
 * scope, a zeroed one whose scope chain it is. */
/* Marks a compile as under way on cx for the places of its reports. */
class CompilePlace {
public:
    // The record sits inside this object and cx->compiling points at it until the destructor puts
    // the previous one back. Nested compiles therefore form a stack and must end in reverse order.
    CompilePlace(JSContext *cx, JSTokenStream *ts) : cx_(cx)
    {
        place_.ts = ts;
        place_.fp = cx->fp;
        place_.down = cx->compiling;
        cx->compiling = &place_;
    }
    ~CompilePlace() { cx_->compiling = place_.down; }

private:
    JSContext *cx_;
    JSCompiling place_;
};

// BindName and js_FindVariableScope start from the running frame, so a compile needs cx->fp to
// have the wanted scope chain. The pushed frame lives inside this object, which must therefore
// stay where it is until it is destroyed.
class ScopeFrame {
public:
    ScopeFrame(JSContext *cx, JSObject *scope) : cx_(cx), pushed_(JS_FALSE)
    {
        js_ExposeCallObjects(cx, scope);
        // A frame that already has this scope chain is used as it stands. Otherwise a zeroed one
        // goes on top, linked to the old frame so that the destructor can restore it, also when
        // cx->fp was null.
        if (!cx->fp || cx->fp->scopeChain != scope) {
            memset(&frame_, 0, sizeof frame_);
            frame_.scopeChain = scope;
            frame_.down = cx->fp;
            cx->fp = &frame_;
            pushed_ = JS_TRUE;
        }
    }
    ~ScopeFrame()
    {
        if (pushed_)
            cx_->fp = frame_.down;
    }

private:
    JSContext *cx_;
    JSBool pushed_;
    JSStackFrame frame_;
};

/* Automatic semicolons: a statement that ends on the scanner's current
 * line must be followed there by a token that can end it. */
static JSBool CheckStatementEnd(JSContext *cx, JSTokenStream *ts, JSParseNode *pn,
                                JSTokenType first)
{
    // A statement whose end is not on the scanner's current line has been ended by a newline
    // already, and needs no semicolon.
    if (pn->pos.end.lineno != ts->lineno)
        return JS_TRUE;
    JSTokenType tt = js_PeekTokenSameLine(cx, ts);
    switch (tt) {
    case TokError:
        return JS_FALSE;
    case TokEof:
    case TokEol:
    case TokSemi:
    case TokRc:
        return JS_TRUE;
    default:
        break;
    }
    // Before version 1.2 a function may share its line with what comes before or after it:
    // function f() {} x = 1 passes there and is an error from 1.2 on. The parameter first tells
    // that the statement itself began with function.
    if ((tt == TokFunction || first == TokFunction) && cx->version < JSVERSION_1_2)
        return JS_TRUE;
    js_ReportCompileError(cx, ts, "missing ; before statement");
    return JS_FALSE;
}

/* Newlines are not tokens inside a statement list or a switch body. */
class NewlinesOff {
public:
    // Remembers whether newlines were tokens, so that the destructor sets the flag again only if
    // it was set before. Nested lists inside an interactive line thus leave it off until the
    // outermost one ends.
    explicit NewlinesOff(JSTokenStream *ts) : ts_(ts), was_(ts->flags & TSF_NEWLINES)
    {
        if (was_) {
            ts->flags &= ~TSF_NEWLINES;
            // A newline may have been read and pushed back before the flag went off. Marking the
            // pushback slot TokEof empties it; otherwise that newline would turn up as a token
            // within the list.
            if (ts->pushback.type == TokEol)
                ts->pushback.type = TokEof;
        }
    }
    ~NewlinesOff() { ts_->flags |= was_; }

private:
    JSTokenStream *ts_;
    uint16 was_;
};

/* Name binding. */

static JSBool IsFunctionObject(JSObject *obj)
{
    return obj && OBJ_GET_CLASS(obj) == &js_FunctionClass;
}

/* Binds a name node (or an increment operand) to an argument or variable
 * slot when a function body is being compiled and no with statement is
 * open: names elsewhere are looked up by atom when they run. */
static JSBool BindName(JSContext *cx, JSTreeContext *tc, JSParseNode *pn)
{
    // While a body is parsed, FunctionBody has made the function object itself the scope chain,
    // and this is how a function body is recognised. In other code the name keeps JSOP_NAME.
    JSObject *obj = cx->fp ? cx->fp->scopeChain : NULL;
    if (!IsFunctionObject(obj) || WithIsOpen(tc))
        return JS_TRUE;
    JSObject *pobj;
    JSProperty *prop;
    if (!js_LookupProperty(cx, obj, ATOM_TO_JSID(pn->pn_atom), &pobj, &prop))
        return JS_FALSE;
    if (prop) {
        JSScopeProperty *sprop = (JSScopeProperty *)prop;
        // The lookup also searches the prototype chain, so the property must be the function
        // object's own. The getter tells an argument from a variable, and the property's id field
        // holds the slot number as an integer value.
        if (pobj == obj && sprop->getter == js_GetArgumentProperty) {
            pn->op = JSOP_GETARG;
            pn->pn_slot = JSVAL_TO_INT(sprop->id);
        } else if (pobj == obj && sprop->getter == js_GetVariableProperty) {
            pn->op = JSOP_GETVAR;
            pn->pn_slot = JSVAL_TO_INT(sprop->id);
        }
        // A lookup that finds a property must be matched by a drop on the object it was found on,
        // and only after the last use of sprop.
        OBJ_DROP_PROPERTY(cx, pobj, prop);
    }
    return JS_TRUE;
}

/* Function definitions. */

/* Parses a statement list as the body of fun, with fun's object as the
 * scope of compile-time binding. */
static JSParseNode *FunctionBody(JSContext *cx, JSTokenStream *ts, JSFunction *fun,
                                 JSTreeContext *tc)
{
    // The frame has to be in place before the first statement is parsed, since names are bound and
    // variables declared through cx->fp while parsing goes on.
    ScopeFrame frame(cx, fun->object);
    uint32 oldflags = tc->flags;
    // Lets ReturnStatement accept return. The old flags come back afterwards, on failure as well,
    // because tc belongs to the caller.
    tc->flags |= TCF_IN_FUNCTION;
    JSParseNode *pn = Statements(cx, ts, tc);
    tc->flags = oldflags;
    return pn;
}

/*
 * Defines a parameter on the function object.  When an earlier parameter
 * has the same name, it stays on the object keyed by its own index (its id
 * field then holds the name), and the name is defined anew: the later
 * parameter hides the earlier.
 */
static JSBool DefineParameter(JSContext *cx, JSFunction *fun, JSAtom *atom)
{
    JSObject *funobj = fun->object;
    jsid id = ATOM_TO_JSID(atom);
    JSObject *pobj;
    JSProperty *prop;
    if (!js_LookupProperty(cx, funobj, id, &pobj, &prop))
        return JS_FALSE;
    if (prop) {
        JSScopeProperty *sprop = (JSScopeProperty *)prop;
        JSBool ok = JS_TRUE;
        if (pobj == funobj && sprop->getter == js_GetArgumentProperty) {
            // For f(a, b, a) the first a is filed under index 0, then removed under its name, and
            // its id field is set to the name. The definition below gives the name a new property
            // with index 2, so BindName resolves a to slot 2. Adding before removing keeps the
            // property in the scope under one key or the other throughout.
            JSScope *scope = OBJ_SCOPE(funobj);
            ok = scope->ops->add(cx, scope, (jsid)sprop->id, sprop) != NULL &&
                 scope->ops->remove(cx, scope, id);
            if (ok)
                sprop->id = ATOM_KEY(atom);
        }
        // The looked-up property is dropped on both outcomes, which is why a failure above is held
        // in ok instead of returning at once.
        OBJ_DROP_PROPERTY(cx, pobj, prop);
        if (!ok)
            return JS_FALSE;
    }
    // The limit is tested before the definition: 255 parameters are accepted with indexes 0 to
    // 254, and the next one is refused.
    if (fun->nargs == 255) {
        JS_ReportError(cx, "too many formal parameters");
        return JS_FALSE;
    }
    if (!js_DefineProperty(cx, funobj, id, JSVAL_VOID, js_GetArgumentProperty,
                           js_SetArgumentProperty, JSPROP_ENUMERATE | JSPROP_PERMANENT, &prop))
        return JS_FALSE;
    ((JSScopeProperty *)prop)->id = INT_TO_JSVAL(fun->nargs);
    // The count is raised only after the definition succeeded and took the old count as its index,
    // so indexes run from 0 without gaps, duplicates included.
    fun->nargs++;
    OBJ_DROP_PROPERTY(cx, funobj, prop);
    return JS_TRUE;
}

static JSBool FormalParameters(JSContext *cx, JSTokenStream *ts, JSFunction *fun)
{
    if (!MustMatch(cx, ts, TokLp, "missing ( before formal parameters"))
        return JS_FALSE;
    // An empty list is taken here. In the loop a name must follow each comma, so f(a,) is an
    // error.
    if (js_MatchToken(cx, ts, TokRp))
        return JS_TRUE;
    do {
        if (!MustMatch(cx, ts, TokName, "missing formal parameter"))
            return JS_FALSE;
        if (!DefineParameter(cx, fun, ts->token.u.s.atom))
            return JS_FALSE;
    } while (js_MatchToken(cx, ts, TokComma));
    return MustMatch(cx, ts, TokRp, "missing ) after formal parameters");
}

static JSParseNode *FunctionDef(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                                JSBool lambda)
{
    // Made while the function keyword is still current, which gives the node its type.
    JSParseNode *pn = NewParseNode(cx, ts, PnFunc);
    if (!pn)
        return NULL;
    JSAtom *funAtom = js_MatchToken(cx, ts, TokName) ? ts->token.u.s.atom : NULL;

    JSFunction *enclosing;
    // Answers the object that declarations go to and, through enclosing, the function being
    // compiled around this one, if there is one.
    JSObject *parent = js_FindVariableScope(cx, &enclosing);
    if (!parent)
        return NULL;
    JSObject *scope = cx->fp->scopeChain;
    js_ExposeCallObjects(cx, scope);
    JSBool withOpen = WithIsOpen(tc);
    // A function is defined as a property at compile time when it has a name and stands directly
    // in the variable scope with no with statement open. This also holds for a named function used
    // as an expression. Otherwise just the function object is made, with the current scope as its
    // parent.
    JSBool bound = funAtom && parent == scope && !withOpen;
    JSFunction *fun = bound ? js_DefineFunctionProperty(cx, parent, funAtom, NULL, 0,
                                                        JSPROP_ENUMERATE)
                            : js_NewFunction(cx, NULL, NULL, 0, 0, scope, funAtom);
    if (!fun)
        return NULL;

    /* The function object lives in the atom table (kept while the compile
     * holds atoms) until its script's atom map holds it. */
    JSTreeContext funtc = {0, 0, NULL};
    JSParseNode *body = NULL;
    if (js_AtomizeObjectKey(cx, fun->object, 0) && FormalParameters(cx, ts, fun) &&
        MustMatch(cx, ts, TokLc, "missing { before function body")) {
        // The node's position starts at the opening brace, not at the function keyword. That brace
        // also is the current token when FunctionBody makes its statement list, which thereby gets
        // type TokLc.
        pn->pos.begin = ts->token.pos.begin;
        body = FunctionBody(cx, ts, fun, &funtc);
        if (body && !MustMatch(cx, ts, TokRc, "missing } after function body"))
            body = NULL;
    }
    // A function whose parameters or body failed to parse must not stay behind under its name, so
    // the property defined above is deleted again.
    if (!body) {
        if (bound) {
            jsval junk;
            OBJ_DELETE_PROPERTY(cx, parent, ATOM_TO_JSID(funAtom), &junk);
        }
        return NULL;
    }
    pn->pos.end = ts->token.pos.end;
    pn->pn_fun = fun;
    pn->pn_body = body;
    pn->pn_tryCount = funtc.tryCount;
    // A function inside another one, under a with, or off the variable scope needs its scope at
    // run time, so it becomes a closure. At top level an expression yields the ready-made object,
    // and a declaration needs no instruction to bind it because its property exists already.
    if (enclosing || parent != scope || withOpen)
        pn->op = JSOP_CLOSURE;
    else
        pn->op = lambda ? JSOP_OBJECT : JSOP_NOP;
    return pn;
}

/* Statements. */

static JSParseNode *Statements(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnList);
    if (!pn)
        return NULL;
    NewlinesOff off(ts);
    JSTokenType tt;
    // The list ends at a closing brace, at the end of the text or at an error; the token kinds up
    // to TokEof cover the last two. The brace is left for the caller, which knows whether one is
    // due. The peek is in operand mode because a statement may begin with a regular expression.
    while ((tt = PeekOperandToken(cx, ts)) > TokEof && tt != TokRc) {
        JSParseNode *pn2 = Statement(cx, ts, tc);
        if (!pn2)
            return NULL;
        Append(pn, pn2);
    }
    if (tt == TokError)
        return NULL;
    pn->pos.end = ts->token.pos.end;
    return pn;
}

/* ( expression ), with the assignment-for-equality repair of versions 1.0
 * to 1.2. */
static JSParseNode *Condition(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    // The current token afterwards is the closing parenthesis, and callers go straight on to the
    // statement or, for do loops, to the end.
    if (!MustMatch(cx, ts, TokLp, "missing ( before condition"))
        return NULL;
    JSParseNode *pn = Expr(cx, ts, tc);
    if (!pn || !MustMatch(cx, ts, TokRp, "missing ) after condition"))
        return NULL;
    JSVersion v = cx->version;
    // Only a plain = directly in the condition is changed: += carries an opcode of its own, and if
    // ((a = b)) has a TokRp node on top, so both stay assignments.
    if (v != JSVERSION_DEFAULT && v < JSVERSION_1_3 && pn->type == TokAssign &&
        pn->op == JSOP_NOP) {
        // The report doesn't end the parse: the tree is turned into an equality test and compiled.
        js_ReportCompileError(cx, ts, "test for equality (==) mistyped as assignment (=)?\n"
                                      "Assuming equality test");
        pn->type = TokEqop;
        pn->op = cx->jsop_eq;
        // AssignExpr has already given the left side a storing opcode. As an operand of the test
        // it must be read instead, so each store form goes back to its fetch form; a bound
        // argument or variable keeps its slot.
        JSParseNode *left = pn->pn_left;
        switch (left->op) {
        case JSOP_SETPROP: left->op = JSOP_GETPROP; break;
        case JSOP_SETELEM: left->op = JSOP_GETELEM; break;
        case JSOP_SETARG: left->op = JSOP_GETARG; break;
        case JSOP_SETVAR: left->op = JSOP_GETVAR; break;
        case JSOP_SETNAME2: left->op = JSOP_NAME; break;
        default: break;
        }
    }
    return pn;
}

static JSParseNode *SwitchStatement(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnBinary);
    if (!pn || !MustMatch(cx, ts, TokLp, "missing ( before switch expression"))
        return NULL;
    JSParseNode *discriminant = Expr(cx, ts, tc);
    if (!discriminant || !MustMatch(cx, ts, TokRp, "missing ) after switch expression") ||
        !MustMatch(cx, ts, TokLc, "missing { before switch body"))
        return NULL;
    JSParseNode *cases = NewParseNode(cx, ts, PnList);
    if (!cases)
        return NULL;
    JSStmtInfo stmtInfo;
    // Pushed once the discriminant is parsed, so that break in the body finds the switch. Popped
    // only after the closing brace.
    js_PushStatement(tc, &stmtInfo, STMT_SWITCH, -1);
    NewlinesOff off(ts);
    JSBool seenDefault = JS_FALSE;
    JSTokenType tt;
    while ((tt = js_GetToken(cx, ts)) != TokRc) {
        switch (tt) {
        case TokDefault:
            if (seenDefault) {
                js_ReportCompileError(cx, ts, "more than one switch default");
                return NULL;
            }
            seenDefault = JS_TRUE;
            [[fallthrough]];
        // A default label is a case node whose left side stays null, and that is how it differs
        // from a case with an expression.
        case TokCase: {
            JSParseNode *pn3 = NewParseNode(cx, ts, PnBinary);
            if (!pn3)
                return NULL;
            if (tt == TokCase) {
                pn3->pn_left = Expr(cx, ts, tc);
                if (!pn3->pn_left)
                    return NULL;
            }
            Append(cases, pn3);
            // At most 65535 labels are accepted, default counted. The count is taken after the
            // append, so the label that would make 65536 is refused; the pair count of a lookup
            // switch is a 16-bit operand.
            if (cases->pn_count == 65536) {
                js_ReportCompileError(cx, ts, "too many switch cases");
                return NULL;
            }
            if (!MustMatch(cx, ts, TokColon, "missing : after case label"))
                return NULL;
            JSParseNode *body = NewParseNode(cx, ts, PnList);
            if (!body)
                return NULL;
            body->type = TokLc;
            // The statements of a label run up to the next label or the closing brace, whichever
            // comes first. For case 1: case 2: f(); the first body is an empty list. The ending
            // token is only peeked at, and the outer loop reads it.
            while ((tt = PeekOperandToken(cx, ts)) != TokRc && tt != TokCase &&
                   tt != TokDefault) {
                if (tt == TokError)
                    return NULL;
                JSParseNode *pn4 = Statement(cx, ts, tc);
                if (!pn4)
                    return NULL;
                Append(body, pn4);
            }
            body->pos.end = ts->token.pos.end;
            pn3->pn_right = body;
            pn3->pos.end = body->pos.end;
            break;
        }
        case TokError:
            return NULL;
        default:
            js_ReportCompileError(cx, ts, "invalid switch statement");
            return NULL;
        }
    }
    js_PopStatement(tc);
    pn->pos.end = cases->pos.end = ts->token.pos.end;
    pn->pn_left = discriminant;
    pn->pn_right = cases;
    return pn;
}

static JSParseNode *ForStatement(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnBinary);
    if (!pn)
        return NULL;
    JSStmtInfo stmtInfo;
    // The loop is open before its header is parsed. It is marked as a plain for loop until the in
    // keyword shows otherwise.
    js_PushStatement(tc, &stmtInfo, STMT_FOR_LOOP, -1);
    if (!MustMatch(cx, ts, TokLp, "missing ( after for"))
        return NULL;

    JSParseNode *init = NULL;
    JSTokenType tt = PeekOperandToken(cx, ts);
    if (tt == TokError)
        return NULL;
    if (tt == TokVar) {
        js_GetToken(cx, ts);
        init = Variables(cx, ts, tc);
    } else if (tt != TokSemi) {
        init = Expr(cx, ts, tc);
    }
    // A null init is right only when the header began with a semicolon; after any other token it
    // means that the initialiser failed to parse.
    if (tt != TokSemi && !init)
        return NULL;

    JSParseNode *head;
    // No expression level here takes in as an operator, so for (x in o) parses x alone as the
    // initialiser and in is still the next token.
    if (init && js_MatchToken(cx, ts, TokIn)) {
        stmtInfo.type = STMT_FOR_IN_LOOP;
        if (init->type == TokVar) {
            // Exactly one variable can be declared: for (var a in o) passes and for (var a, b in
            // o) does not.
            if (init->pn_count != 1) {
                js_ReportCompileError(cx, ts, "invalid for/in variables");
                return NULL;
            }
            init->op = JSOP_POP;
        } else if (init->type != TokName && init->type != TokDot && init->type != TokLb) {
            js_ReportCompileError(cx, ts, "invalid for/in left-hand side");
            return NULL;
        }
        JSParseNode *object = Expr(cx, ts, tc);
        // A for/in header is a TokIn node of target and object. NewBinary passes on a failed
        // object parse, so object needs no test of its own.
        head = NewBinary(cx, TokIn, JSOP_NOP, init, object);
        if (!head)
            return NULL;
    } else {
        // An omitted clause leaves its kid null: for (;;) gives a header with three null kids. The
        // peeks are in operand mode because a clause may open with a regular expression.
        JSParseNode *cond = NULL, *update = NULL;
        if (!MustMatch(cx, ts, TokSemi, "missing ; after for-loop initializer"))
            return NULL;
        if ((tt = PeekOperandToken(cx, ts)) != TokSemi) {
            if (tt == TokError || !(cond = Expr(cx, ts, tc)))
                return NULL;
        }
        if (!MustMatch(cx, ts, TokSemi, "missing ; after for-loop condition"))
            return NULL;
        if ((tt = PeekOperandToken(cx, ts)) != TokRp) {
            if (tt == TokError || !(update = Expr(cx, ts, tc)))
                return NULL;
        }
        head = NewParseNode(cx, ts, PnTernary);
        if (!head)
            return NULL;
        // The type tells the three-part header from the TokIn header of a for/in loop, as both are
        // the left side of the same kind of node.
        head->type = TokReserved;
        head->pn_kid1 = init;
        head->pn_kid2 = cond;
        head->pn_kid3 = update;
    }
    if (!MustMatch(cx, ts, TokRp, "missing ) after for-loop control"))
        return NULL;
    JSParseNode *body = Statement(cx, ts, tc);
    if (!body)
        return NULL;
    js_PopStatement(tc);
    pn->pos.end = body->pos.end;
    pn->pn_left = head;
    pn->pn_right = body;
    return pn;
}

static JSParseNode *BreakOrContinue(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                                    JSTokenType tt)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnNullary);
    if (!pn)
        return NULL;
    // A label must be on the same line. In break, newline, foo the name starts the next statement.
    JSTokenType next = js_PeekTokenSameLine(cx, ts);
    if (next == TokError)
        return NULL;
    JSAtom *label = NULL;
    if (next == TokName) {
        js_GetToken(cx, ts);
        label = ts->token.u.s.atom;
        pn->pos.end = ts->token.pos.end;
    }
    pn->pn_atom = label;

    // With a label, the walk goes outwards and inner ends as the outermost non-label statement
    // inside that label. For a: while (1) { continue a; } it passes the block and ends with inner
    // at the while, so continue is valid. For a: { while (1) continue a; } inner ends at the block
    // and continue is refused.
    JSStmtInfo *stmt = tc->topStmt, *inner = NULL;
    if (label) {
        for (; stmt; stmt = stmt->down) {
            if (stmt->type == STMT_LABEL) {
                if (stmt->label == label)
                    break;
            } else {
                inner = stmt;
            }
        }
        if (!stmt) {
            js_ReportCompileError(cx, ts, "label not found");
            return NULL;
        }
        if (tt == TokContinue && (!inner || !STMT_IS_LOOP(inner))) {
            js_ReportCompileError(cx, ts, "invalid continue");
            return NULL;
        }
    } else {
        // Without a label, break stops at the nearest loop or switch, while continue passes over a
        // switch to reach a loop. Running out of statements is an error.
        while (stmt && !STMT_IS_LOOP(stmt) && (tt == TokContinue || stmt->type != STMT_SWITCH))
            stmt = stmt->down;
        if (!stmt) {
            js_ReportCompileError(cx, ts, tt == TokBreak ? "invalid break" : "invalid continue");
            return NULL;
        }
    }
    return CheckStatementEnd(cx, ts, pn, tt) ? pn : NULL;
}

static JSParseNode *ReturnStatement(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    if (!(tc->flags & TCF_IN_FUNCTION)) {
        js_ReportCompileError(cx, ts, "invalid return");
        return NULL;
    }
    JSParseNode *pn = NewParseNode(cx, ts, PnUnary);
    if (!pn)
        return NULL;
    // The peek must be in operand mode because the token may begin the returned expression, as in
    // return /a/; scanned as division it would be kept that way for Expr.
    ts->flags |= TSF_REGEXP;
    JSTokenType tt = js_PeekTokenSameLine(cx, ts);
    ts->flags &= ~TSF_REGEXP;
    switch (tt) {
    case TokError:
        return NULL;
    case TokEof:
    case TokEol:
    case TokSemi:
    case TokRc:
        // A bare return has a null kid. The ending token was only peeked at and is left for
        // Statement, which takes a semicolon if one follows.
        return pn;
    default:
        break;
    }
    JSParseNode *kid = Expr(cx, ts, tc);
    if (!kid)
        return NULL;
    pn->pn_kid = kid;
    pn->pos.end = kid->pos.end;
    return CheckStatementEnd(cx, ts, pn, TokReturn) ? pn : NULL;
}

static JSParseNode *ExportStatement(JSContext *cx, JSTokenStream *ts)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnList);
    if (!pn)
        return NULL;
    JSTokenType tt = js_GetToken(cx, ts);
    if (tt == TokStar) {
        // export * is a list with a single TokStar node without a name; the other form is a list
        // of name nodes. The star can't be mixed with names.
        JSParseNode *star = NewParseNode(cx, ts, PnNullary);
        if (!star)
            return NULL;
        Append(pn, star);
    } else {
        for (;;) {
            if (tt != TokName) {
                if (tt != TokError)
                    js_ReportCompileError(cx, ts, "missing name in export statement");
                return NULL;
            }
            JSParseNode *name = NewParseNode(cx, ts, PnName);
            if (!name)
                return NULL;
            name->op = JSOP_NAME;
            name->pn_atom = ts->token.u.s.atom;
            Append(pn, name);
            if (!js_MatchToken(cx, ts, TokComma))
                break;
            tt = js_GetToken(cx, ts);
        }
    }
    pn->pos.end = ts->token.pos.end;
    return CheckStatementEnd(cx, ts, pn, TokExport) ? pn : NULL;
}

/* name, then .name, .* or [expression] parts, ending in a property, an
 * element or a star. */
static JSParseNode *ImportPath(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    if (!MustMatch(cx, ts, TokName, "missing name in import statement"))
        return NULL;
    JSParseNode *pn = NewParseNode(cx, ts, PnName);
    if (!pn)
        return NULL;
    pn->op = JSOP_NAME;
    pn->pn_atom = ts->token.u.s.atom;
    // A star may come only last. In a.*.b the star sets afterStar, and the next part then sets
    // partAfterStar, which is tested after the loop.
    JSBool afterStar = JS_FALSE, partAfterStar = JS_FALSE;
    for (;;) {
        JSTokenType tt = GetOperandToken(cx, ts);
        JSParseNode *pn2;
        if (tt == TokDot) {
            // The node is made while the dot is current, so a.b and a.* both have type TokDot and
            // are told apart by the opcode.
            pn2 = NewParseNode(cx, ts, PnName);
            if (!pn2)
                return NULL;
            tt = js_GetToken(cx, ts);
            if (tt == TokStar) {
                pn2->op = JSOP_IMPORTALL;
            } else if (tt == TokName) {
                pn2->op = JSOP_GETPROP;
                pn2->pn_atom = ts->token.u.s.atom;
            } else {
                if (tt != TokError)
                    js_ReportCompileError(cx, ts, "missing name after . operator");
                return NULL;
            }
            pn2->pn_expr = pn;
        } else if (tt == TokLb) {
            pn2 = NewParseNode(cx, ts, PnBinary);
            if (!pn2)
                return NULL;
            JSParseNode *index = Expr(cx, ts, tc);
            if (!index || !MustMatch(cx, ts, TokRb, "missing ] in index expression"))
                return NULL;
            // a["b"] becomes the same node as a.b. Arity, opcode and slot are set by hand since
            // the node was made for a binary form. The index isn't folded yet at this point, so
            // a["b" + "c"] stays an element access.
            if (index->type == TokString) {
                pn2->type = TokDot;
                pn2->arity = PnName;
                pn2->op = JSOP_GETPROP;
                pn2->pn_atom = index->pn_atom;
                pn2->pn_expr = pn;
                pn2->pn_slot = -1;
            } else {
                pn2->op = JSOP_GETELEM;
                pn2->pn_left = pn;
                pn2->pn_right = index;
            }
        } else {
            if (tt == TokError)
                return NULL;
            js_UngetToken(ts);
            break;
        }
        pn2->pos.begin = pn->pos.begin;
        pn2->pos.end = ts->token.pos.end;
        partAfterStar |= afterStar;
        afterStar = pn2->op == JSOP_IMPORTALL;
        pn = pn2;
    }
    // Only the last part is imported and the ones before it are fetched: in a.b.c the inner a.b
    // keeps JSOP_GETPROP and the outer part becomes JSOP_IMPORTPROP. A lone name has no part to
    // import and fails the test below.
    if (pn->op == JSOP_GETPROP)
        pn->op = JSOP_IMPORTPROP;
    else if (pn->op == JSOP_GETELEM)
        pn->op = JSOP_IMPORTELEM;
    if (partAfterStar || (pn->op != JSOP_IMPORTPROP && pn->op != JSOP_IMPORTELEM &&
                          pn->op != JSOP_IMPORTALL)) {
        js_ReportCompileError(cx, ts, "invalid import expression");
        return NULL;
    }
    return pn;
}

static JSParseNode *ImportStatement(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnList);
    if (!pn)
        return NULL;
    do {
        JSParseNode *path = ImportPath(cx, ts, tc);
        if (!path)
            return NULL;
        Append(pn, path);
    } while (js_MatchToken(cx, ts, TokComma));
    pn->pos.end = ts->token.pos.end;
    return CheckStatementEnd(cx, ts, pn, TokImport) ? pn : NULL;
}

/* An expression statement, or a labelled statement when a colon follows a
 * name. */
static JSParseNode *ExpressionOrLabel(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                                      JSTokenType first)
{
    // Statement has read the first token to choose a rule, so it goes back for Expr to read again.
    js_UngetToken(ts);
    JSParseNode *pn2 = Expr(cx, ts, tc);
    if (!pn2)
        return NULL;
    if (js_PeekToken(cx, ts) == TokColon) {
        // A parenthesised name is a TokRp node and so can't be a label.
        if (pn2->type != TokName) {
            js_ReportCompileError(cx, ts, "invalid label");
            return NULL;
        }
        JSAtom *label = pn2->pn_atom;
        // Only enclosing labels clash: a: a: x; is refused, but two statements one after the other
        // may use the same label, since the first record has been popped by then.
        for (JSStmtInfo *stmt = tc->topStmt; stmt; stmt = stmt->down) {
            if (stmt->type == STMT_LABEL && stmt->label == label) {
                js_ReportCompileError(cx, ts, "duplicate label");
                return NULL;
            }
        }
        js_GetToken(cx, ts);
        JSStmtInfo stmtInfo;
        js_PushStatement(tc, &stmtInfo, STMT_LABEL, -1);
        // Set after the push, which clears the field, and before the body is parsed, so that break
        // and continue inside it can find the label.
        stmtInfo.label = label;
        JSParseNode *pn = Statement(cx, ts, tc);
        if (!pn)
            return NULL;
        js_PopStatement(tc);
        // The name node itself becomes the labelled statement: it keeps the label in pn_atom and
        // takes the statement as pn_expr.
        pn2->type = TokColon;
        pn2->pn_expr = pn;
        pn2->pos.end = pn->pos.end;
        return pn2;
    }
    if (!CheckStatementEnd(cx, ts, pn2, first))
        return NULL;
    JSParseNode *pn = NewParseNode(cx, ts, PnUnary);
    if (!pn)
        return NULL;
    pn->type = TokSemi;
    pn->pos = pn2->pos;
    pn->pn_kid = pn2;
    return pn;
}

static JSParseNode *Statement(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    // Statements nest through blocks, loops and labels without passing through an expression rule,
    // so they need a stack check of their own.
    StackCheck check(cx, ts);
    if (!check)
        return NULL;
    JSTokenType tt = GetOperandToken(cx, ts);
    JSParseNode *pn, *pn1, *pn2;
    JSStmtInfo stmtInfo;
    switch (tt) {
    case TokError:
        return NULL;

    case TokEol:
    case TokSemi:
        // An empty statement is a TokSemi node with a null kid. Its semicolon is already consumed,
        // so it returns directly; going to the shared end would take a second one.
        pn = NewParseNode(cx, ts, PnUnary);
        if (pn)
            pn->type = TokSemi;
        return pn;

    case TokLc:
        // A block returns its statement list itself, with no node around it. Its statement record
        // serves the label search in BreakOrContinue.
        js_PushStatement(tc, &stmtInfo, STMT_BLOCK, -1);
        pn = Statements(cx, ts, tc);
        if (!pn || !MustMatch(cx, ts, TokRc, "missing } in compound statement"))
            return NULL;
        js_PopStatement(tc);
        return pn;

    case TokIf:
        pn = NewParseNode(cx, ts, PnTernary);
        if (!pn || !(pn1 = Condition(cx, ts, tc)))
            return NULL;
        js_PushStatement(tc, &stmtInfo, STMT_IF, -1);
        if (!(pn2 = Statement(cx, ts, tc)))
            return NULL;
        pn->pn_kid1 = pn1;
        pn->pn_kid2 = pn2;
        pn->pos.end = pn2->pos.end;
        // The mismatch case matters here: when no else follows, the token belongs to the next
        // statement and may open a regular expression. An else is taken by the innermost if still
        // being parsed.
        if (MatchOperandToken(cx, ts, TokElse)) {
            stmtInfo.type = STMT_ELSE;
            if (!(pn->pn_kid3 = Statement(cx, ts, tc)))
                return NULL;
            pn->pos.end = pn->pn_kid3->pos.end;
        }
        js_PopStatement(tc);
        return pn;

    case TokSwitch:
        return SwitchStatement(cx, ts, tc);

    case TokWhile:
        pn = NewParseNode(cx, ts, PnBinary);
        if (!pn)
            return NULL;
        js_PushStatement(tc, &stmtInfo, STMT_WHILE_LOOP, -1);
        if (!(pn1 = Condition(cx, ts, tc)) || !(pn2 = Statement(cx, ts, tc)))
            return NULL;
        js_PopStatement(tc);
        pn->pn_left = pn1;
        pn->pn_right = pn2;
        pn->pos.end = pn2->pos.end;
        return pn;

    case TokDo:
        pn = NewParseNode(cx, ts, PnBinary);
        if (!pn)
            return NULL;
        js_PushStatement(tc, &stmtInfo, STMT_DO_LOOP, -1);
        if (!(pn1 = Statement(cx, ts, tc)) ||
            !MustMatch(cx, ts, TokWhile, "missing while after do-loop body") ||
            !(pn2 = Condition(cx, ts, tc)))
            return NULL;
        js_PopStatement(tc);
        pn->pn_left = pn1;
        pn->pn_right = pn2;
        pn->pos.end = pn2->pos.end;
        // Unlike while, a do loop ends with its condition, so it goes on to the shared end, which
        // takes an optional semicolon.
        break;

    case TokFor:
        return ForStatement(cx, ts, tc);

    case TokBreak:
    case TokContinue:
        if (!(pn = BreakOrContinue(cx, ts, tc, tt)))
            return NULL;
        break;

    case TokVar:
        if (!(pn = Variables(cx, ts, tc)))
            return NULL;
        pn->op = JSOP_POP;
        if (!CheckStatementEnd(cx, ts, pn, TokVar))
            return NULL;
        break;

    case TokWith:
        pn = NewParseNode(cx, ts, PnBinary);
        if (!pn || !MustMatch(cx, ts, TokLp, "missing ( before with-statement object") ||
            !(pn1 = Expr(cx, ts, tc)) ||
            !MustMatch(cx, ts, TokRp, "missing ) after with-statement object"))
            return NULL;
        // Pushed after the object expression, whose names are still bound to slots, and before the
        // body, where WithIsOpen makes them looked up by atom.
        js_PushStatement(tc, &stmtInfo, STMT_WITH, -1);
        if (!(pn2 = Statement(cx, ts, tc)))
            return NULL;
        js_PopStatement(tc);
        pn->pn_left = pn1;
        pn->pn_right = pn2;
        pn->pos.end = pn2->pos.end;
        return pn;

    case TokReturn:
        if (!(pn = ReturnStatement(cx, ts, tc)))
            return NULL;
        break;

    case TokExport:
        if (!(pn = ExportStatement(cx, ts)))
            return NULL;
        break;

    case TokImport:
        if (!(pn = ImportStatement(cx, ts, tc)))
            return NULL;
        break;

    default:
        // The function keyword has no case of its own, so a function inside a body or a block is
        // parsed as an expression by PrimaryExpr; only js_Parse treats it as a declaration.
        if (!(pn = ExpressionOrLabel(cx, ts, tc, tt)))
            return NULL;
        // The statement under the label has already taken its own semicolon, and a further one is
        // an empty statement.
        if (pn->type == TokColon)
            return pn;
        break;
    }
    /* The statements that end with ";" take one if it is there. */
    MatchOperandToken(cx, ts, TokSemi);
    return pn;
}

JSBool js_Parse(JSContext *cx, JSObject *obj, JSTokenStream *ts, JSCodeGenerator *cg)
{
    // Comes before any parsing, as FunctionDef reads cx->fp->scopeChain without a test for a null
    // frame.
    ScopeFrame frame(cx, obj);
    CompilePlace place(cx, ts);
    JSTreeContext *tc = &cg->treeContext;
    JSTokenType stop = TokEof;
    // On interactive input a newline ends the unit, so one call compiles up to the end of a line.
    // Statement lists inside braces turn newline tokens off, and a block or function body can thus
    // span several lines.
    if (ts->flags & TSF_INTERACTIVE) {
        ts->flags |= TSF_NEWLINES;
        stop = TokEol;
    }
    JSBool ok = JS_TRUE;
    for (;;) {
        JSTokenType tt = GetOperandToken(cx, ts);
        if (tt == stop || tt == TokEof)
            break;
        if (tt == TokError) {
            ok = JS_FALSE;
            break;
        }
        JSParseNode *pn;
        // A function at the top level is a declaration: the token is already consumed and
        // FunctionDef starts from it, whereas other statements get their first token back.
        if (tt == TokFunction) {
            pn = FunctionDef(cx, ts, tc, JS_FALSE);
            if (pn && pn->pos.end.lineno == ts->lineno && !CheckStatementEnd(cx, ts, pn, tt))
                pn = NULL;
        } else {
            js_UngetToken(ts);
            pn = Statement(cx, ts, tc);
            if (pn && !js_FoldConstants(cx, pn))
                pn = NULL;
        }
        // Each statement is emitted before the next one is parsed, so code for earlier statements
        // may already be in cg when a later one fails.
        if (!pn || !js_AllocTryNotes(cx, cg) || !js_EmitTree(cx, cg, pn)) {
            ok = JS_FALSE;
            break;
        }
    }
    // Empties the pushback slot after a failure, so that the next reader of the stream doesn't
    // start with a token left over from the broken statement.
    if (!ok)
        ts->pushback.type = TokEof;
    return ok;
}

JSBool js_CompileFunctionBody(JSContext *cx, JSTokenStream *ts, JSFunction *fun)
{
    CompilePlace place(cx, ts);
    JSCodeGenerator funcg;
    if (!js_InitCodeGenerator(cx, &funcg, ts->filename, ts->lineno, ts->principals))
        return JS_FALSE;
    /* The trees hold atoms that only the new script will mark. */
    cx->runtime->gcKeepAtoms++;
    // There is no opening brace to read here, so the token type is set by hand: the statement list
    // takes its type from the current token and comes out the same as a body parsed by
    // FunctionDef.
    ts->token.type = TokLc;
    JSParseNode *pn = FunctionBody(cx, ts, fun, &funcg.treeContext);
    JSBool ok;
    if (pn) {
        // Folding rewrites the tree in place and so has to run before the code is emitted from it.
        ok = js_FoldConstants(cx, pn) && js_EmitFunctionBody(cx, &funcg, pn, fun);
    } else {
        ts->pushback.type = TokEof;
        ok = JS_FALSE;
    }
    // Reached on success and failure alike. The one early return comes before the keep count is
    // raised, so raise and lower stay paired.
    js_ResetCodeGenerator(cx, &funcg);
    cx->runtime->gcKeepAtoms--;
    return ok;
}

/* Declarations. */

static JSParseNode *Variables(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnList);
    if (!pn)
        return NULL;
    JSFunction *fun;
    JSObject *obj = js_FindVariableScope(cx, &fun);
    if (!obj)
        return NULL;
    // Variables become function slots only when there is a function and its own object is the
    // variable scope. In other cases they are properties with the scope class's getter and setter.
    JSBool inFunction = fun && IsFunctionObject(obj);
    JSClass *clasp = OBJ_GET_CLASS(obj);
    JSPropertyOp getter = inFunction ? js_GetVariableProperty : clasp->getProperty;
    JSPropertyOp setter = inFunction ? js_SetVariableProperty : clasp->setProperty;
    // Under an open with the variable is still declared on the function, but the name node keeps
    // its by-name opcode, as the with object may have a property of that name at run time.
    JSBool bindSlots = inFunction && !WithIsOpen(tc);
    JSParseNode *last = NULL;

    do {
        JSTokenType tt = js_GetToken(cx, ts);
        if (tt != TokName) {
            if (tt != TokError)
                js_ReportCompileError(cx, ts, "missing variable name");
            return NULL;
        }
        JSParseNode *pn2 = NewParseNode(cx, ts, PnName);
        if (!pn2)
            return NULL;
        last = pn2;
        JSAtom *atom = ts->token.u.s.atom;
        pn2->op = JSOP_NAME;
        pn2->pn_atom = atom;
        Append(pn, pn2);

        jsid id = ATOM_TO_JSID(atom);
        JSObject *pobj;
        JSProperty *prop;
        if (!OBJ_LOOKUP_PROPERTY(cx, obj, id, &pobj, &prop))
            return NULL;
        JSScopeProperty *sprop;
        if (prop && pobj == obj && OBJ_IS_NATIVE(pobj)) {
            sprop = (JSScopeProperty *)prop;
            // For function f(a) { var a; } the parameter stays as it is and the declaration refers
            // to it. A repeated var keeps its slot. Any other own property of the function object
            // becomes a variable with a new slot.
            if (sprop->getter != js_GetArgumentProperty) {
                if (!inFunction)
                    sprop->id = ATOM_KEY(atom);
                else if (sprop->getter != js_GetVariableProperty)
                    sprop->id = INT_TO_JSVAL(fun->nvars++);
                js_ScopePropertyChanging(sprop);
                sprop->getter = getter;
                sprop->setter = setter;
                sprop->attrs = (uint8)((sprop->attrs | JSPROP_ENUMERATE | JSPROP_PERMANENT) &
                                       ~JSPROP_READONLY);
            }
        } else {
            // A property found on another object, such as a prototype, doesn't count as declared.
            // It is dropped, and the variable is defined on the scope object itself.
            if (prop)
                OBJ_DROP_PROPERTY(cx, pobj, prop);
            // Up to 65535 variables are accepted by this branch, so the slots it gives run from 0
            // to 65534 and fit the 16-bit operand of the variable opcodes.
            if (inFunction && fun->nvars == 65535) {
                JS_ReportError(cx, "too many local variables");
                return NULL;
            }
            pobj = obj;
            if (!OBJ_DEFINE_PROPERTY(cx, obj, id, JSVAL_VOID, getter, setter,
                                     JSPROP_ENUMERATE | JSPROP_PERMANENT, &prop))
                return NULL;
            sprop = (JSScopeProperty *)prop;
            if (inFunction)
                sprop->id = INT_TO_JSVAL(fun->nvars++);
        }

        // From here on the property is held across the parse of the initialiser. Failures go
        // through ok, so that the drop below is reached on each path.
        JSBool ok = JS_TRUE;
        if (js_MatchToken(cx, ts, TokAssign)) {
            // The compound assignments share the token kind TokAssign and differ by their opcode,
            // so var x += 1 is caught here.
            if (ts->token.u.s.op != JSOP_NOP) {
                js_ReportCompileError(cx, ts, "invalid variable initialization");
                ok = JS_FALSE;
            } else if (!(pn2->pn_expr = AssignExpr(cx, ts, tc))) {
                ok = JS_FALSE;
            } else {
                // The by-name store is the default for an initialised variable. When slots may be
                // bound, the block below replaces it with a store to the argument or variable
                // slot.
                pn2->op = JSOP_SETNAME2;
                pn2->pos.end = pn2->pn_expr->pos.end;
            }
        }
        if (ok && bindSlots) {
            if (sprop->getter == js_GetArgumentProperty) {
                pn2->op = pn2->pn_expr ? JSOP_SETARG : JSOP_GETARG;
                pn2->pn_slot = JSVAL_TO_INT(sprop->id);
            } else if (sprop->getter == js_GetVariableProperty) {
                pn2->op = pn2->pn_expr ? JSOP_SETVAR : JSOP_GETVAR;
                pn2->pn_slot = JSVAL_TO_INT(sprop->id);
            }
        }
        OBJ_DROP_PROPERTY(cx, pobj, prop);
        if (!ok)
            return NULL;
    } while (js_MatchToken(cx, ts, TokComma));
    pn->pos.end = last->pos.end;
    return pn;
}

/* Expressions. */

static JSParseNode *Expr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = AssignExpr(cx, ts, tc);
    // A list node is made only when a comma follows, so a single expression comes back as itself.
    // For a, b, c the list is flat with three elements.
    if (pn && js_MatchToken(cx, ts, TokComma)) {
        JSParseNode *list = NewParseNode(cx, ts, PnList);
        if (!list)
            return NULL;
        list->pos.begin = pn->pos.begin;
        Append(list, pn);
        do {
            pn = AssignExpr(cx, ts, tc);
            if (!pn)
                return NULL;
            Append(list, pn);
        } while (js_MatchToken(cx, ts, TokComma));
        list->pos.end = pn->pos.end;
        pn = list;
    }
    return pn;
}

static JSParseNode *AssignExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    StackCheck check(cx, ts);
    if (!check)
        return NULL;
    JSParseNode *pn = CondExpr(cx, ts, tc);
    if (!pn || !js_MatchToken(cx, ts, TokAssign))
        return pn;
    // Taken before the right side is parsed, which overwrites the current token. Plain = gives
    // JSOP_NOP; a compound assignment gives the opcode of its operation.
    JSOp op = (JSOp)ts->token.u.s.op;
    JSParseNode *target = StripParens(pn);
    switch (target->type) {
    case TokName:
        // The target was parsed as a fetch and is now turned into a store. BindName gave a slot of
        // 0 or more to arguments and variables, and its opcode tells which; -1 means a store by
        // name.
        if (target->pn_slot >= 0)
            target->op = target->op == JSOP_GETARG ? JSOP_SETARG : JSOP_SETVAR;
        else
            target->op = JSOP_SETNAME2;
        break;
    case TokDot:
        target->op = JSOP_SETPROP;
        break;
    case TokLb:
        target->op = JSOP_SETELEM;
        break;
    default:
        js_ReportCompileError(cx, ts, "invalid assignment left-hand side");
        return NULL;
    }
    // The recursion makes assignment group to the right: a = b = c is a = (b = c). The node starts
    // at the stripped target, so parentheses around it lie outside its position.
    return NewBinary(cx, TokAssign, op, target, AssignExpr(cx, ts, tc));
}

static JSParseNode *CondExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = OrExpr(cx, ts, tc);
    if (!pn || !js_MatchToken(cx, ts, TokHook))
        return pn;
    JSParseNode *hook = NewParseNode(cx, ts, PnTernary);
    if (!hook)
        return NULL;
    hook->pn_kid1 = pn;
    // Both branches are parsed at assignment level, so a ? b = 1 : c = 2 is accepted, and a ? b :
    // c ? d : e groups as a ? b : (c ? d : e).
    if (!(hook->pn_kid2 = AssignExpr(cx, ts, tc)) ||
        !MustMatch(cx, ts, TokColon, "missing : in conditional expression") ||
        !(hook->pn_kid3 = AssignExpr(cx, ts, tc)))
        return NULL;
    hook->pos.begin = pn->pos.begin;
    hook->pos.end = hook->pn_kid3->pos.end;
    return hook;
}

/* A right-associative level (|| and &&): an operand, then the operator tt
 * and the rest of the level, parsed by the level itself.  The recursion is
 * checked against the stack. */
static JSParseNode *RightAssoc(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                               JSTokenType tt, JSOp op, JSParser *operand, JSParser *level)
{
    StackCheck check(cx, ts);
    if (!check)
        return NULL;
    // a || b || c becomes a || (b || c): after the operator the level calls itself for all the
    // rest, so a long chain costs stack depth, unlike the loop in LeftAssoc.
    JSParseNode *pn = operand(cx, ts, tc);
    if (pn && js_MatchToken(cx, ts, tt))
        pn = NewBinary(cx, tt, op, pn, level(cx, ts, tc));
    return pn;
}

static JSParseNode *OrExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return RightAssoc(cx, ts, tc, TokOr, JSOP_OR, AndExpr, OrExpr);
}

static JSParseNode *AndExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return RightAssoc(cx, ts, tc, TokAnd, JSOP_AND, BitOrExpr, AndExpr);
}

/* The binary opcode of an operator token.  + and - carry their unary
 * opcodes and the bitwise operators none (the scanner gives them only
 * their compound-assignment forms); the others carry their own. */
static JSOp BinaryOp(JSTokenStream *ts, JSTokenType tt)
{
    switch (tt) {
    case TokPlus:
        return JSOP_ADD;
    case TokMinus:
        return JSOP_SUB;
    case TokBitor:
        return JSOP_BITOR;
    case TokBitxor:
        return JSOP_BITXOR;
    case TokBitand:
        return JSOP_BITAND;
    default:
        return (JSOp)ts->token.u.s.op;
    }
}

/* A left-associative level: operands joined by operators of kind tt or
 * tt2 (the same kind twice for a level of one). */
static JSParseNode *LeftAssoc(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                              JSTokenType tt, JSTokenType tt2, JSParser *operand)
{
    JSParseNode *pn = operand(cx, ts, tc);
    JSTokenType t;
    // Each round makes the tree so far the left operand, so 7 - 2 - 1 becomes (7 - 2) - 1.
    // Operators are read in plain mode, where "/" is division.
    while (pn && ((t = js_GetToken(cx, ts)) == tt || t == tt2)) {
        // The opcode must be read before the right operand is parsed, because that parse replaces
        // the current token.
        JSOp op = BinaryOp(ts, t);
        pn = NewBinary(cx, t, op, pn, operand(cx, ts, tc));
    }
    // The loop ended on a token that isn't of this level, and it goes back for a looser level.
    // After a failed operand there is nothing to put back.
    if (pn)
        js_UngetToken(ts);
    return pn;
}

static JSParseNode *BitOrExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokBitor, TokBitor, BitXorExpr);
}

static JSParseNode *BitXorExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokBitxor, TokBitxor, BitAndExpr);
}

static JSParseNode *BitAndExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokBitand, TokBitand, EqExpr);
}

static JSParseNode *EqExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokEqop, TokEqop, RelExpr);
}

static JSParseNode *RelExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokRelop, TokRelop, ShiftExpr);
}

static JSParseNode *ShiftExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokShop, TokShop, AddExpr);
}

static JSParseNode *AddExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    return LeftAssoc(cx, ts, tc, TokPlus, TokMinus, MulExpr);
}

static JSParseNode *MulExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    // Multiplication has the token kind TokStar, which also stands for the star of import and
    // export; the rest of the level comes as TokDivop, with the opcode saying which operation is
    // meant.
    return LeftAssoc(cx, ts, tc, TokStar, TokDivop, UnaryExpr);
}

/* Makes pn an increment or decrement of kid: checks the operand and
 * chooses the opcode by its form and the operator's position. */
static JSBool SetIncOpKid(JSContext *cx, JSTokenStream *ts, JSParseNode *pn, JSParseNode *kid,
                          JSTokenType tt, JSBool prefix)
{
    /* By operand form (argument, variable, name, property, element), then
     * ++ prefix, ++ postfix, -- prefix, -- postfix. */
    static const JSOp ops[5][4] = {
        {JSOP_INCARG, JSOP_ARGINC, JSOP_DECARG, JSOP_ARGDEC},
        {JSOP_INCVAR, JSOP_VARINC, JSOP_DECVAR, JSOP_VARDEC},
        {JSOP_INCNAME, JSOP_NAMEINC, JSOP_DECNAME, JSOP_NAMEDEC},
        {JSOP_INCPROP, JSOP_PROPINC, JSOP_DECPROP, JSOP_PROPDEC},
        {JSOP_INCELEM, JSOP_ELEMINC, JSOP_DECELEM, JSOP_ELEMDEC},
    };
    kid = StripParens(kid);
    intn form;
    switch (kid->type) {
    case TokName:
        // The opcode set by BindName tells a bound argument or variable from a name looked up at
        // run time.
        form = kid->op == JSOP_GETARG ? 0 : kid->op == JSOP_GETVAR ? 1 : 2;
        break;
    case TokDot:
        form = 3;
        break;
    case TokLb:
        form = 4;
        break;
    default:
        js_ReportCompileError(cx, ts, "invalid %s operand",
                              tt == TokInc ? "increment" : "decrement");
        return JS_FALSE;
    }
    // The column is 0 or 1 for ++ and 2 or 3 for --, the odd ones being postfix. For x-- on a
    // variable, form is 1 and the column 2 + 1 = 3, which gives JSOP_VARDEC.
    pn->op = (uint16)ops[form][(tt == TokDec ? 2 : 0) + (prefix ? 0 : 1)];
    pn->pn_kid = kid;
    // Arguments and variables carry their slot on the increment node itself; the other forms have
    // -1 there and are worked out from the kid.
    pn->pn_num = form < 2 ? kid->pn_slot : -1;
    return JS_TRUE;
}

static JSParseNode *UnaryExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    StackCheck check(cx, ts);
    if (!check)
        return NULL;
    JSTokenType tt = GetOperandToken(cx, ts);
    JSParseNode *pn = NULL, *kid;
    switch (tt) {
    case TokPlus:
    case TokMinus:
    case TokUnaryop:
        pn = NewParseNode(cx, ts, PnUnary);
        if (!pn)
            return NULL;
        // Plus and minus come with their own token kinds, and the change of type keeps them apart
        // from the binary operators, which use the same kinds. The opcode is read before the
        // operand overwrites the token.
        pn->type = TokUnaryop;
        pn->op = ts->token.u.s.op;
        if (!(kid = UnaryExpr(cx, ts, tc)))
            return NULL;
        pn->pn_kid = kid;
        pn->pos.end = kid->pos.end;
        return pn;

    case TokInc:
    case TokDec:
        pn = NewParseNode(cx, ts, PnUnary);
        // The operand is a member expression, not another unary one, so ++-x is a syntax error. A
        // call parses but is refused by SetIncOpKid.
        if (!pn || !(kid = MemberExpr(cx, ts, tc, JS_TRUE)) ||
            !SetIncOpKid(cx, ts, pn, kid, tt, JS_TRUE))
            return NULL;
        pn->pos.end = kid->pos.end;
        return pn;

    case TokDelete:
        pn = NewParseNode(cx, ts, PnUnary);
        if (!pn || !(kid = UnaryExpr(cx, ts, tc)))
            return NULL;
        // The end is taken before the parentheses are stripped, so that delete (a.b) extends to
        // the closing one.
        pn->pos.end = kid->pos.end;
        kid = StripParens(kid);
        if (kid->type != TokName && kid->type != TokDot && kid->type != TokLb) {
            js_ReportCompileError(cx, ts, "invalid %s operand", "delete");
            return NULL;
        }
        pn->pn_kid = kid;
        return pn;

    case TokError:
        return NULL;

    default:
        break;
    }
    js_UngetToken(ts);
    kid = MemberExpr(cx, ts, tc, JS_TRUE);
    // A postfix operator must be on the line where its operand ends: in a, newline, ++b the ++
    // belongs to b.
    if (!kid || kid->pos.end.lineno != ts->lineno)
        return kid;
    tt = js_PeekTokenSameLine(cx, ts);
    if (tt != TokInc && tt != TokDec)
        return kid;
    js_GetToken(cx, ts);
    pn = NewParseNode(cx, ts, PnUnary);
    if (!pn || !SetIncOpKid(cx, ts, pn, kid, tt, JS_FALSE))
        return NULL;
    pn->pos.begin = kid->pos.begin;
    return pn;
}

/* ( arguments ) after the opening parenthesis, appended to list. */
static JSBool ArgumentList(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                           JSParseNode *list, const char *tooMany)
{
    // The empty list is settled first; after a comma an argument is required, so f(a,) is an
    // error.
    if (MatchOperandToken(cx, ts, TokRp))
        return JS_TRUE;
    do {
        JSParseNode *arg = AssignExpr(cx, ts, tc);
        if (!arg)
            return JS_FALSE;
        Append(list, arg);
        // The list already holds the callee or constructor as its first element, so 65536 nodes
        // mean 65535 arguments, the most that a 16-bit argument count can hold.
        if (list->pn_count > 65536) {
            JS_ReportError(cx, "%s", tooMany);
            return JS_FALSE;
        }
    } while (js_MatchToken(cx, ts, TokComma));
    return MustMatch(cx, ts, TokRp, "missing ) after argument list");
}

static JSParseNode *MemberExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc,
                               JSBool allowCalls)
{
    StackCheck check(cx, ts);
    if (!check)
        return NULL;
    JSParseNode *pn;
    JSTokenType tt = GetOperandToken(cx, ts);
    if (tt == TokNew) {
        pn = NewParseNode(cx, ts, PnList);
        if (!pn)
            return NULL;
        // The inner call stops before an opening parenthesis, which is then taken as the argument
        // list of this new. The parentheses are optional: new X gives a list with the constructor
        // alone.
        JSParseNode *ctor = MemberExpr(cx, ts, tc, JS_FALSE);
        if (!ctor)
            return NULL;
        Append(pn, ctor);
        pn->pos.end = ctor->pos.end;
        if (js_MatchToken(cx, ts, TokLp)) {
            if (!ArgumentList(cx, ts, tc, pn, "too many constructor arguments"))
                return NULL;
            pn->pos.end = ts->token.pos.end;
        }
    } else {
        if (tt == TokError)
            return NULL;
        js_UngetToken(ts);
        pn = PrimaryExpr(cx, ts, tc);
        if (!pn)
            return NULL;
    }

    // Each round wraps the expression so far, so a.b[c](d) is a call on an element of a property.
    // The loop also runs after new, which makes new X().y a property of the new object.
    for (;;) {
        JSParseNode *pn2;
        tt = js_GetToken(cx, ts);
        if (tt == TokDot) {
            pn2 = NewParseNode(cx, ts, PnName);
            if (!pn2 || !MustMatch(cx, ts, TokName, "missing name after . operator"))
                return NULL;
            pn2->op = JSOP_GETPROP;
            pn2->pn_expr = pn;
            pn2->pn_atom = ts->token.u.s.atom;
        } else if (tt == TokLb) {
            pn2 = NewParseNode(cx, ts, PnBinary);
            if (!pn2)
                return NULL;
            JSParseNode *index = Expr(cx, ts, tc);
            if (!index || !MustMatch(cx, ts, TokRb, "missing ] in index expression"))
                return NULL;
            // x["y"] is rewritten as x.y by hand, slot included. Only a bare string literal is
            // caught; the index of x["a" + "b"] is folded later and remains an element access.
            if (index->type == TokString) {
                pn2->type = TokDot;
                pn2->arity = PnName;
                pn2->op = JSOP_GETPROP;
                pn2->pn_expr = pn;
                pn2->pn_atom = index->pn_atom;
                pn2->pn_slot = -1;
            } else {
                pn2->op = JSOP_GETELEM;
                pn2->pn_left = pn;
                pn2->pn_right = index;
            }
        } else if (tt == TokLp && allowCalls) {
            pn2 = NewParseNode(cx, ts, PnList);
            if (!pn2)
                return NULL;
            pn2->op = JSOP_CALL;
            Append(pn2, pn);
            if (!ArgumentList(cx, ts, tc, pn2, "too many function arguments"))
                return NULL;
        } else {
            if (tt == TokError)
                return NULL;
            // The token that ends the chain was read in plain mode, as it follows an operand: a
            // "/" here is a division for MulExpr.
            js_UngetToken(ts);
            return pn;
        }
        pn2->pos.begin = pn->pos.begin;
        pn2->pos.end = ts->token.pos.end;
        pn = pn2;
    }
}

static JSParseNode *ArrayInitialiser(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnList);
    if (!pn)
        return NULL;
    // The initialiser is marked by its closing bracket, which keeps it apart from TokLb, the type
    // of an element access. PrimaryExpr relies on this for sharp definitions.
    pn->type = TokRb;
    if (!MatchOperandToken(cx, ts, TokRb)) {
        for (uint32 index = 0; index < 65536; index++) {
            JSTokenType tt = PeekOperandToken(cx, ts);
            if (tt == TokRb) {
                // Reached after a trailing comma: [1,] has one element and pn_extra set to 1.
                pn->pn_extra = 1;
                break;
            }
            JSParseNode *elem;
            // A comma where an element is due marks a hole, which gets a node of its own: [1,,2]
            // has three nodes. The comma is only peeked at here, and the match below consumes it
            // as the separator.
            if (tt == TokComma) {
                elem = NewParseNode(cx, ts, PnNullary);
            } else {
                if (tt == TokError)
                    return NULL;
                elem = AssignExpr(cx, ts, tc);
            }
            if (!elem)
                return NULL;
            Append(pn, elem);
            if (!js_MatchToken(cx, ts, TokComma))
                break;
        }
        if (!MustMatch(cx, ts, TokRb, "missing ] after element list"))
            return NULL;
    }
    pn->pos.end = ts->token.pos.end;
    return pn;
}

static JSParseNode *ObjectInitialiser(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    JSParseNode *pn = NewParseNode(cx, ts, PnList);
    if (!pn)
        return NULL;
    // Marked by its closing brace, since TokLc is the type of a statement list.
    pn->type = TokRc;
    if (!js_MatchToken(cx, ts, TokRc)) {
        do {
            JSTokenType tt = js_GetToken(cx, ts);
            // A closing brace here follows a comma, so {a: 1,} is accepted. It is consumed
            // already, hence the jump past the match for the brace.
            if (tt == TokRc)
                goto done;
            JSParseNode *id;
            switch (tt) {
            case TokNumber:
                id = NewParseNode(cx, ts, PnNullary);
                if (id)
                    id->pn_dval = ts->token.u.dval;
                break;
            case TokName:
            case TokString:
                // Names and strings both become plain atoms, so {a: 1} and {"a": 1} give the same
                // key. The name is not bound to a slot, because it is a key and not a reference.
                id = NewParseNode(cx, ts, PnNullary);
                if (id)
                    id->pn_atom = ts->token.u.s.atom;
                break;
            case TokError:
                return NULL;
            default:
                js_ReportCompileError(cx, ts, "invalid property id");
                return NULL;
            }
            if (!id || !MustMatch(cx, ts, TokColon, "missing : after property id"))
                return NULL;
            JSParseNode *pair = NewBinary(cx, TokColon, JSOP_INITPROP, id,
                                          AssignExpr(cx, ts, tc));
            if (!pair)
                return NULL;
            Append(pn, pair);
        } while (js_MatchToken(cx, ts, TokComma));
        if (!MustMatch(cx, ts, TokRc, "missing } after property list"))
            return NULL;
    }
done:
    pn->pos.end = ts->token.pos.end;
    return pn;
}

static JSParseNode *PrimaryExpr(JSContext *cx, JSTokenStream *ts, JSTreeContext *tc)
{
    StackCheck check(cx, ts);
    if (!check)
        return NULL;
    JSParseNode *pn, *defsharp = NULL;
    JSTokenType tt = GetOperandToken(cx, ts);
    // A definition such as #1= stands before the value it numbers. A second one in a row is
    // refused, so a value has at most one number.
    while (tt == TokDefsharp) {
        if (defsharp) {
            js_ReportCompileError(cx, ts, "invalid sharp variable definition");
            return NULL;
        }
        defsharp = NewParseNode(cx, ts, PnUnary);
        if (!defsharp)
            return NULL;
        defsharp->pn_num = (int32)ts->token.u.dval;
        tt = GetOperandToken(cx, ts);
    }

    switch (tt) {
    case TokLb:
        pn = ArrayInitialiser(cx, ts, tc);
        break;
    case TokLc:
        pn = ObjectInitialiser(cx, ts, tc);
        break;
    case TokLp:
        // The parentheses stay in the tree as a TokRp node. Condition, the for/in header and the
        // label check tell x from (x) by it.
        pn = NewParseNode(cx, ts, PnUnary);
        if (!pn || !(pn->pn_kid = Expr(cx, ts, tc)) ||
            !MustMatch(cx, ts, TokRp, "missing ) in parenthetical"))
            return NULL;
        pn->type = TokRp;
        pn->pos.end = ts->token.pos.end;
        break;
    case TokName:
        pn = NewParseNode(cx, ts, PnName);
        if (!pn)
            return NULL;
        pn->op = JSOP_NAME;
        pn->pn_atom = ts->token.u.s.atom;
        // Binding happens here, as each name is met, so only parameters and variables declared
        // earlier in the text get a slot; a name used before its var stays a lookup by atom.
        if (!BindName(cx, tc, pn))
            return NULL;
        break;
    case TokString:
    case TokObject:
        pn = NewParseNode(cx, ts, PnNullary);
        if (!pn)
            return NULL;
        pn->op = ts->token.u.s.op;
        pn->pn_atom = ts->token.u.s.atom;
        break;
    case TokNumber:
        pn = NewParseNode(cx, ts, PnNullary);
        if (!pn)
            return NULL;
        pn->op = JSOP_NUMBER;
        pn->pn_dval = ts->token.u.dval;
        break;
    case TokPrimary:
        pn = NewParseNode(cx, ts, PnNullary);
        if (!pn)
            return NULL;
        pn->op = ts->token.u.s.op;
        break;
    case TokUsesharp:
        pn = NewParseNode(cx, ts, PnNullary);
        if (!pn)
            return NULL;
        pn->pn_num = (int32)ts->token.u.dval;
        break;
    case TokFunction:
        pn = FunctionDef(cx, ts, tc, JS_TRUE);
        break;
    case TokReserved:
        js_ReportCompileError(cx, ts, "%s is a reserved identifier",
                              JS_GetStringBytes(ATOM_TO_STRING(ts->token.u.s.atom)));
        return NULL;
    case TokError:
        return NULL;
    default:
        js_ReportCompileError(cx, ts, "syntax error");
        return NULL;
    }
    if (!pn || !defsharp)
        return pn;

    // An initialiser takes the definition as the first element of its own list, so the number is
    // in place ahead of the members, which may refer back to it. The other accepted forms become
    // the kid of the definition. Numbers, strings and the like can't have one.
    switch (pn->type) {
    case TokRb:
    case TokRc:
        /* The definition heads the initialiser's list. */
        defsharp->next = pn->pn_head;
        // With an empty list the tail still points at the head field, so it must move to the new
        // first node. Otherwise a later append would overwrite the definition.
        if (!pn->pn_head)
            pn->pn_tail = &defsharp->next;
        pn->pn_head = defsharp;
        pn->pn_count++;
        // The definition now counts as an element, so pn_count is one more than the number of
        // members: #1=[5] has a count of 2.
        pn->pos.begin = defsharp->pos.begin;
        return pn;
    case TokName:
    case TokObject:
    case TokFunction:
    case TokRp:
        defsharp->pn_kid = pn;
        defsharp->pos.end = pn->pos.end;
        return defsharp;
    default:
        js_ReportCompileError(cx, ts, "invalid sharp variable definition");
        return NULL;
    }
}

/* Constant folding. */

static JSBool FoldChildren(JSContext *cx, JSParseNode *pn)
{
    // The arity decides which fields of the node are links. Optional kids may be null, as with a
    // bare return, an omitted for clause or a name without an initialiser, and are passed over.
    switch (pn->arity) {
    case PnFunc:
        return js_FoldConstants(cx, pn->pn_body);
    case PnList:
        for (JSParseNode *pn2 = pn->pn_head; pn2; pn2 = pn2->next) {
            if (!js_FoldConstants(cx, pn2))
                return JS_FALSE;
        }
        return JS_TRUE;
    case PnName:
        return !pn->pn_expr || js_FoldConstants(cx, pn->pn_expr);
    case PnUnary:
        return !pn->pn_kid || js_FoldConstants(cx, pn->pn_kid);
    case PnBinary:
        return (!pn->pn_left || js_FoldConstants(cx, pn->pn_left)) &&
               (!pn->pn_right || js_FoldConstants(cx, pn->pn_right));
    case PnTernary:
        return (!pn->pn_kid1 || js_FoldConstants(cx, pn->pn_kid1)) &&
               (!pn->pn_kid2 || js_FoldConstants(cx, pn->pn_kid2)) &&
               (!pn->pn_kid3 || js_FoldConstants(cx, pn->pn_kid3));
    default:
        return JS_TRUE;
    }
}

// The node is changed in place, so the parent's link to it and its own next link stay valid. The
// value must be computed beforehand from the operands, which the node no longer leads to.
static void MakeNumberLeaf(JSParseNode *pn, jsdouble d)
{
    pn->type = TokNumber;
    pn->op = JSOP_NUMBER;
    pn->arity = PnNullary;
    pn->pn_dval = d;
}

static JSBool FoldStrings(JSContext *cx, JSParseNode *pn)
{
    JSString *str1 = ATOM_TO_STRING(pn->pn_left->pn_atom);
    JSString *str2 = ATOM_TO_STRING(pn->pn_right->pn_atom);
    // The sum is taken as size_t and checked before the length is narrowed to 16 bits for the
    // atom.
    size_t length = (size_t)str1->length + str2->length;
    if (length > JSSTRING_MAX) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    // The joined text is needed only until it is atomized. The release gives back everything
    // allocated since the mark, so no node may be made in between.
    char *mark = PR_ARENA_MARK(&cx->tempPool);
    jschar *chars =
        (jschar *)PR_ARENA_ALLOCATE(&cx->tempPool, (length + 1) * sizeof(jschar));
    if (!chars) {
        JS_ReportOutOfMemory(cx);
        return JS_FALSE;
    }
    memcpy(chars, str1->chars, str1->length * sizeof(jschar));
    memcpy(chars + str1->length, str2->chars, str2->length * sizeof(jschar));
    chars[length] = 0;
    JSAtom *atom = js_AtomizeChars(cx, chars, (uint16)length, 0);
    PR_ARENA_RELEASE(&cx->tempPool, mark);
    if (!atom)
        return JS_FALSE;
    pn->type = TokString;
    pn->op = JSOP_STRING;
    pn->arity = PnNullary;
    pn->pn_atom = atom;
    return JS_TRUE;
}

static JSBool FoldBinaryNumbers(JSContext *cx, JSParseNode *pn)
{
    jsdouble d1 = pn->pn_left->pn_dval, d2 = pn->pn_right->pn_dval, d;
    int32 i, j;
    uint32 u;
    switch (pn->op) {
    case JSOP_LSH:
    case JSOP_RSH:
        if (!js_DoubleToECMAInt32(cx, d1, &i) || !js_DoubleToECMAInt32(cx, d2, &j))
            return JS_FALSE;
        // Only the low five bits of the count are used, so 1 << 33 shifts by 1 and gives 2. The
        // left shift is done unsigned and converted back, which avoids shifting a negative signed
        // value.
        j &= 31;
        d = pn->op == JSOP_LSH ? (jsdouble)(int32)((uint32)i << j) : (jsdouble)(i >> j);
        break;
    case JSOP_URSH:
        // The left operand is taken as unsigned, so -1 >>> 28 is 0xFFFFFFFF >> 28 = 15, whereas -1
        // >> 28 stays -1.
        if (!js_DoubleToECMAUint32(cx, d1, &u) || !js_DoubleToECMAInt32(cx, d2, &j))
            return JS_FALSE;
        d = (jsdouble)(u >> (j & 31));
        break;
    case JSOP_ADD: d = d1 + d2; break;
    case JSOP_SUB: d = d1 - d2; break;
    case JSOP_MUL: d = d1 * d2; break;
    case JSOP_DIV:
        // Division by zero is worked out without dividing: 0 / 0 is NaN, and otherwise the signs
        // decide, including that of a negative zero, so 1 / -0 is minus infinity.
        if (d2 == 0 || JSDOUBLE_IS_NaN(d2)) {
            if (JSDOUBLE_IS_NaN(d2) || d1 == 0 || JSDOUBLE_IS_NaN(d1))
                d = js_NaN;
            else
                d = __builtin_signbit(d1) != __builtin_signbit(d2) ? -HUGE_VAL : HUGE_VAL;
        } else {
            d = d1 / d2;
        }
        break;
    case JSOP_MOD:
        // A zero divisor gives NaN. A finite number modulo an infinity is the number itself, so 5
        // % Infinity is 5; the remainder takes the sign of the dividend, as fmod gives it.
        if (d2 == 0 || JSDOUBLE_IS_NaN(d2))
            d = js_NaN;
        else if (isfinite(d1) && isinf(d2))
            d = d1;
        else
            d = fmod(d1, d2);
        break;
    default:
        // An opcode without a rule leaves the node as it is, to be computed at run time; that is
        // not a failure.
        return JS_TRUE;
    }
    MakeNumberLeaf(pn, d);
    return JS_TRUE;
}

static JSBool FoldUnaryNumber(JSContext *cx, JSParseNode *pn)
{
    jsdouble d = pn->pn_kid->pn_dval;
    int32 i;
    switch (pn->op) {
    // Unary plus on a number leaves the value alone, but the operator node still collapses into a
    // number leaf.
    case JSOP_POS:
        break;
    case JSOP_NEG:
        d = -d;
        break;
    case JSOP_BITNOT:
        if (!js_DoubleToECMAInt32(cx, d, &i))
            return JS_FALSE;
        d = (jsdouble)~i;
        break;
    case JSOP_NOT:
        // Negation gives a boolean, not a number: zero and NaN become true, any other number
        // false.
        pn->type = TokPrimary;
        pn->op = (d == 0 || JSDOUBLE_IS_NaN(d)) ? JSOP_TRUE : JSOP_FALSE;
        pn->arity = PnNullary;
        return JS_TRUE;
    default:
        return JS_TRUE;
    }
    MakeNumberLeaf(pn, d);
    return JS_TRUE;
}

JSBool js_FoldConstants(JSContext *cx, JSParseNode *pn)
{
    // Children go first, so constants collapse from the leaves up: in 1 + 2 + x the left part
    // becomes 3, and in "a" + "b" + "c" the whole becomes one string. Since x + 1 + 2 groups as (x
    // + 1) + 2, nothing in it folds.
    if (!FoldChildren(cx, pn))
        return JS_FALSE;
    switch (pn->type) {
    case TokPlus:
    case TokMinus:
    case TokStar:
    case TokDivop:
    case TokShop:
        // The star of an export list has type TokStar but no operands, so the arity is tested
        // before the kids are looked at.
        if (pn->arity != PnBinary)
            return JS_TRUE;
        if (pn->type == TokPlus && pn->pn_left->type == TokString &&
            pn->pn_right->type == TokString)
            return FoldStrings(cx, pn);
        // Both operands must be number leaves themselves; parentheses are not looked through. In
        // (1 + 2) * 3 the inner sum becomes 3, but the product stays, as its left operand is a
        // TokRp node. A string with a number isn't folded either.
        if (pn->pn_left->type == TokNumber && pn->pn_right->type == TokNumber)
            return FoldBinaryNumbers(cx, pn);
        return JS_TRUE;
    case TokUnaryop:
        if (pn->pn_kid->type == TokNumber)
            return FoldUnaryNumber(cx, pn);
        return JS_TRUE;
    default:
        return JS_TRUE;
    }
}
