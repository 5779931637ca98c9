// Names, properties, elements, arguments and variables, calls and
// construction, with scopes and closures in the interpreter; the property
// cache it reads.
#include "jsexec.h"

#include "jscntxt.h"
#include "jsobj.h"
#include "jspcache.h"
#include "jsscope.h"

namespace {

class Names : public ExecTest {
protected:
    jsval Get(JSObject *obj, const char *name)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, obj, name, &v));
        return v;
    }
    void Set(JSObject *obj, const char *name, jsval v)
    {
        EXPECT_TRUE(JS_SetProperty(cx, obj, name, &v));
    }
};

TEST_F(Names, NamesAlongTheScopeChain)
{
    Set(global, "x", INT_TO_JSVAL(4));
    JSAsm a(cx);
    a.Name(JSOP_NAME, "x").Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "4");

    JSAsm undeclared(cx);
    undeclared.Name(JSOP_NAME, "nowhere").Op(JSOP_POPV);
    EXPECT_EQ(RunText(undeclared.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "nowhere is not defined");

    // typeof lets an undeclared name through, also past nops.
    JSAsm t(cx);
    t.Name(JSOP_NAME, "nowhere").Op(JSOP_NOP).Op(JSOP_TYPEOF).Op(JSOP_POPV);
    EXPECT_EQ(RunText(t.Finish()), "undefined");

    JSAsm inc(cx);
    inc.Name(JSOP_INCNAME, "nowhere").Op(JSOP_POPV);
    EXPECT_EQ(RunText(inc.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "nowhere is not defined");
}

TEST_F(Names, AssigningAnUndeclaredNameMakesAGlobalVariable)
{
    JSAsm a(cx);
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(8)).Name(JSOP_SETNAME, "fresh").Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "8");
    EXPECT_EQ(Get(global, "fresh"), INT_TO_JSVAL(8));
    uintn attrs;
    JSBool found;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, global, "fresh", &attrs, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(attrs, (uintn)JSPROP_ENUMERATE);

    // bindname finds the holder first; setname2 assigns through it.
    JSAsm b(cx);
    b.Name(JSOP_BINDNAME, "fresh").Op(JSOP_DUP).Op(JSOP_POP).String("s");
    b.Name(JSOP_SETNAME2, "fresh").Op(JSOP_POPV);
    EXPECT_EQ(RunText(b.Finish()), "s");
    EXPECT_EQ(js_test_text(cx, Get(global, "fresh")), "s");

    JSAsm d(cx);
    d.Name(JSOP_DELNAME, "fresh").Op(JSOP_POPV);
    EXPECT_EQ(RunText(d.Finish()), "true");
    EXPECT_TRUE(JSVAL_IS_VOID(Get(global, "fresh")));
    JSAsm d2(cx);
    d2.Name(JSOP_DELNAME, "fresh").Op(JSOP_POPV);  // gone: still true
    EXPECT_EQ(RunText(d2.Finish()), "true");
}

TEST_F(Names, PropertiesAndElements)
{
    JSObject *o = NewObject();
    Set(o, "p", INT_TO_JSVAL(1));
    ASSERT_TRUE(JS_DefineElement(cx, o, 1, Str("one"), nullptr, nullptr, JSPROP_ENUMERATE));
    Set(o, "undefined", Str("u"));
    jsval ov = OBJECT_TO_JSVAL(o);
    const struct {
        jsval id;
        std::string expected;
    } reads[] = {
        {INT_TO_JSVAL(1), "one"}, {Str("1"), "one"}, {JSVAL_VOID, "u"}, {Str("p"), "1"},
        {Str("missing"), "undefined"},
    };
    for (const auto &r : reads) {
        JSAsm a(cx);
        Push(a, ov);
        Push(a, r.id);
        a.Op(JSOP_GETELEM).Op(JSOP_POPV);
        EXPECT_EQ(RunText(a.Finish()), r.expected) << js_test_text(cx, r.id);
    }

    JSAsm w(cx);
    Push(w, ov);
    w.Atom(JSOP_NUMBER, INT_TO_JSVAL(5)).Name(JSOP_SETPROP, "q").Op(JSOP_POP);
    Push(w, ov);
    w.String("k").Atom(JSOP_NUMBER, INT_TO_JSVAL(6)).Op(JSOP_SETELEM).Op(JSOP_POP);
    Push(w, ov);
    w.Name(JSOP_GETPROP, "q");
    Push(w, ov);
    w.Name(JSOP_GETPROP, "k").Op(JSOP_ADD).Op(JSOP_POPV);
    EXPECT_EQ(RunText(w.Finish()), "11");

    JSAsm d(cx);
    Push(d, ov);
    d.Name(JSOP_DELPROP, "q").Op(JSOP_POP);
    Push(d, ov);
    d.String("k").Op(JSOP_DELELEM).Op(JSOP_POPV);
    EXPECT_EQ(RunText(d.Finish()), "true");
    EXPECT_TRUE(JSVAL_IS_VOID(Get(o, "q")));
    EXPECT_TRUE(JSVAL_IS_VOID(Get(o, "k")));

    // x in o: an integer id, and undefined as the atom "undefined".
    for (auto [id, expected] : {std::pair{INT_TO_JSVAL(1), "true"}, {INT_TO_JSVAL(2), "false"},
                                {JSVAL_VOID, "true"}, {Str("p"), "true"}}) {
        JSAsm i(cx);
        Push(i, id);
        Push(i, ov);
        i.Op(JSOP_IN).Op(JSOP_POPV);
        EXPECT_EQ(RunText(i.Finish()), expected) << js_test_text(cx, id);
    }
}

TEST_F(Names, BaseValuesWithoutProperties)
{
    for (jsval base : {JSVAL_NULL, JSVAL_VOID}) {
        JSAsm a(cx);
        Push(a, base);
        a.Name(JSOP_GETPROP, "x").Op(JSOP_POPV);
        EXPECT_EQ(RunText(a.Finish()), "error");
        EXPECT_EQ(js_test_errors.back(), js_test_text(cx, base) + " has no properties");
    }
    // A boolean gets its wrapper, whose methods answer.
    JSAsm b(cx);
    b.Op(JSOP_TRUE).Name(JSOP_GETPROP, "toString").Op(JSOP_TYPEOF).Op(JSOP_POPV);
    EXPECT_EQ(RunText(b.Finish()), "function");
    JSAsm t(cx);
    t.Op(JSOP_ZERO).Op(JSOP_TOOBJECT).Op(JSOP_TYPEOF).Op(JSOP_POPV);
    EXPECT_EQ(RunText(t.Finish()), "object");
}

TEST_F(Names, IncrementsOfNamesPropertiesAndElements)
{
    JSObject *o = NewObject();
    jsval ov = OBJECT_TO_JSVAL(o);
    const struct {
        JSOp op;
        jsval before;
        std::string result, after;
    } cases[] = {
        {JSOP_INCPROP, INT_TO_JSVAL(1), "2", "2"},    {JSOP_PROPINC, INT_TO_JSVAL(1), "1", "2"},
        {JSOP_DECPROP, INT_TO_JSVAL(1), "0", "0"},    {JSOP_PROPDEC, Str("5"), "5", "4"},
        {JSOP_INCELEM, JSVAL_VOID, "NaN", "NaN"},     {JSOP_ELEMINC, JSVAL_TRUE, "1", "2"},
        {JSOP_DECELEM, INT_TO_JSVAL(JSVAL_INT_MIN), std::to_string(JSVAL_INT_MIN - 1.0).substr(0, 11),
         std::to_string(JSVAL_INT_MIN - 1.0).substr(0, 11)},
        {JSOP_ELEMDEC, Str("x"), "NaN", "NaN"},
        {JSOP_INCNAME, INT_TO_JSVAL(JSVAL_INT_MAX), "1073741824", "1073741824"},
        {JSOP_NAMEINC, INT_TO_JSVAL(41), "41", "42"}, {JSOP_DECNAME, INT_TO_JSVAL(0), "-1", "-1"},
        {JSOP_NAMEDEC, Str("2.5"), "2.5", "1.5"},
    };
    for (const auto &c : cases) {
        uint32 mode = js_OpcodeInfoTable[c.op].format & OPFMT_MODEMASK;
        JSObject *target = mode == OPFMT_NAME ? global : o;
        Set(target, "v", c.before);
        JSAsm a(cx);
        if (mode != OPFMT_NAME)
            Push(a, ov);
        if (mode == OPFMT_ELEM)
            a.String("v").Op(c.op);
        else
            a.Name(c.op, "v");
        a.Op(JSOP_POPV);
        EXPECT_EQ(RunText(a.Finish()), c.result) << js_OpcodeInfoTable[c.op].name;
        EXPECT_EQ(js_test_text(cx, Get(target, "v")), c.after) << js_OpcodeInfoTable[c.op].name;
    }
}

/* A setter that keeps ten times what it is given. */
static JSBool names_tenfold_setter(JSContext *, JSObject *, jsval, jsval *vp)
{
    if (JSVAL_IS_INT(*vp))
        *vp = INT_TO_JSVAL(JSVAL_TO_INT(*vp) * 10);
    return JS_TRUE;
}

TEST_F(Names, RepeatedIncrementsOfAGlobalName)
{
    // From the second step on the property cache holds the name: the steps
    // must stay those of the search, get and set, across the integer range
    // and past a read-only attribute or a setter.
    ASSERT_TRUE(JS_DefineProperty(cx, global, "ro", INT_TO_JSVAL(1), nullptr, nullptr,
                                  JSPROP_READONLY));
    ASSERT_TRUE(JS_DefineProperty(cx, global, "tenfold", INT_TO_JSVAL(1), nullptr,
                                  names_tenfold_setter, 0));
    const struct {
        JSOp op;
        const char *name;
        jsval before;
        std::string last, after;  /* the last step's result, the name's value */
    } cases[] = {
        {JSOP_INCNAME, "v", INT_TO_JSVAL(JSVAL_INT_MAX - 2), "1073741825", "1073741825"},
        {JSOP_NAMEINC, "v", INT_TO_JSVAL(41), "44", "45"},
        {JSOP_DECNAME, "v", INT_TO_JSVAL(JSVAL_INT_MIN + 1), "-1073741826", "-1073741826"},
        {JSOP_NAMEDEC, "v", INT_TO_JSVAL(0), "-3", "-4"},
        {JSOP_NAMEINC, "v", Str("7"), "10", "11"},
        {JSOP_INCNAME, "ro", INT_TO_JSVAL(1), "2", "1"},
        {JSOP_INCNAME, "tenfold", INT_TO_JSVAL(1), "21110", "21110"},
    };
    for (const auto &c : cases) {
        if (c.name == std::string("v"))
            Set(global, "v", c.before);
        JSAsm a(cx);
        for (int i = 0; i < 3; i++)
            a.Name(c.op, c.name).Op(JSOP_POP);
        a.Name(c.op, c.name).Op(JSOP_POPV);
        EXPECT_EQ(RunText(a.Finish()), c.last) << js_OpcodeInfoTable[c.op].name << " " << c.name;
        EXPECT_EQ(js_test_text(cx, Get(global, c.name)), c.after)
            << js_OpcodeInfoTable[c.op].name << " " << c.name;
    }
}

TEST_F(Names, ArgumentsAndVariables)
{
    // function f(a, b) { var v; v = a; v++; b += v; return b + --a; }
    JSAsm body(cx);
    body.U16(JSOP_GETARG, 0).U16(JSOP_SETVAR, 0).Op(JSOP_POP);
    body.U16(JSOP_VARINC, 0).Op(JSOP_POP);
    body.U16(JSOP_GETARG, 1).U16(JSOP_GETVAR, 0).Op(JSOP_ADD).U16(JSOP_SETARG, 1).Op(JSOP_POP);
    body.U16(JSOP_GETARG, 1).U16(JSOP_DECARG, 0).Op(JSOP_ADD).Op(JSOP_RETURN);
    ASSERT_NE(DefineScripted(global, "f", {"a", "b"}, {"v"}, body.Finish()), nullptr);
    // f(10, 100): v = 11, b = 111, a = 9: 120.
    JSAsm a(cx);
    a.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).Atom(JSOP_NUMBER, INT_TO_JSVAL(10));
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(100)).U16(JSOP_CALL, 2).Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "120");

    // A missing argument is undefined; strings count up as numbers.
    JSAsm s(cx);
    s.Name(JSOP_NAME, "f").Op(JSOP_PUSHOBJ).String("4").U16(JSOP_CALL, 1).Op(JSOP_POPV);
    EXPECT_EQ(RunText(s.Finish()), "NaN");  // b is undefined

    JSAsm post(cx);
    JSAsm fbody(cx);
    fbody.U16(JSOP_ARGDEC, 0).U16(JSOP_GETARG, 0).Op(JSOP_ADD).Op(JSOP_RETURN);
    ASSERT_NE(DefineScripted(global, "g", {"a"}, {}, fbody.Finish()), nullptr);
    post.Name(JSOP_NAME, "g").Op(JSOP_PUSHOBJ).String("3").U16(JSOP_CALL, 1).Op(JSOP_POPV);
    EXPECT_EQ(RunText(post.Finish()), "5");  // old 3 (as a number) + new 2
}

static JSBool report_this(JSContext *, JSObject *obj, uintn, jsval *, jsval *rval)
{
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

TEST_F(Names, CallsPassTheObjectRegisterAsThis)
{
    JSObject *o = NewObject();
    ASSERT_TRUE(JS_DefineFunction(cx, o, "me", report_this, 0, 0));
    ASSERT_TRUE(JS_DefineFunction(cx, global, "me", report_this, 0, 0));
    jsval ov = OBJECT_TO_JSVAL(o);

    // o.me() passes o.
    JSAsm a(cx);
    Push(a, ov);
    a.Name(JSOP_GETPROP, "me").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    jsval result;
    ASSERT_TRUE(Run(a.Finish(), &result));
    EXPECT_EQ(result, ov);

    // me() passes the object where the name was found.
    JSAsm b(cx);
    b.Name(JSOP_NAME, "me").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    ASSERT_TRUE(Run(b.Finish(), &result));
    EXPECT_EQ(result, OBJECT_TO_JSVAL(global));

    // A callee from an argument gets null, which becomes its parent.
    JSAsm body(cx);
    body.U16(JSOP_GETARG, 0).Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_RETURN);
    ASSERT_NE(DefineScripted(global, "apply0", {"fn"}, {}, body.Finish()), nullptr);
    JSAsm c(cx);
    c.Name(JSOP_NAME, "apply0").Op(JSOP_PUSHOBJ);
    Push(c, ov);
    c.Name(JSOP_GETPROP, "me").U16(JSOP_CALL, 1).Op(JSOP_POPV);
    ASSERT_TRUE(Run(c.Finish(), &result));
    EXPECT_EQ(result, ov);  // o.me's parent is o

    // Calling a number.
    Set(global, "n", INT_TO_JSVAL(3));
    JSAsm d(cx);
    d.Name(JSOP_NAME, "n").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(d.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "n is not a function");
}

/* A host class that constructs: answers its argument. */
static JSBool host_construct(JSContext *, JSObject *, uintn argc, jsval *argv, jsval *rval)
{
    *rval = argc ? argv[0] : JSVAL_VOID;
    return JS_TRUE;
}
static JSClass host_class = {
    "Host", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
    JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr,
    host_construct, host_construct, nullptr, nullptr,
};

TEST_F(Names, Construction)
{
    // function F(x) { this.x = x; return x; }
    JSAsm body(cx);
    body.Op(JSOP_THIS).U16(JSOP_GETARG, 0).Name(JSOP_SETPROP, "x").Op(JSOP_POP);
    body.U16(JSOP_GETARG, 0).Op(JSOP_RETURN);
    ASSERT_NE(DefineScripted(global, "F", {"x"}, {}, body.Finish()), nullptr);
    auto construct = [&](jsval arg, jsval *result) {
        JSAsm a(cx);
        a.Name(JSOP_NAME, "F").Op(JSOP_PUSHOBJ);
        Push(a, arg);
        a.U16(JSOP_NEW, 1).Op(JSOP_POPV);
        return Run(a.Finish(), result);
    };
    jsval result;
    ASSERT_TRUE(construct(INT_TO_JSVAL(5), &result));  // a primitive: the new object
    ASSERT_FALSE(JSVAL_IS_PRIMITIVE(result));
    JSObject *made = JSVAL_TO_OBJECT(result);
    EXPECT_EQ(Get(made, "x"), INT_TO_JSVAL(5));
    jsval F = Get(global, "F");
    jsval proto = Get(JSVAL_TO_OBJECT(F), "prototype");
    EXPECT_EQ(OBJECT_TO_JSVAL(JS_GetPrototype(cx, made)), proto);
    EXPECT_EQ(Get(JSVAL_TO_OBJECT(proto), "constructor"), F);
    ASSERT_TRUE(construct(JSVAL_NULL, &result));
    EXPECT_NE(result, JSVAL_NULL);
    JSObject *other = NewObject();
    ASSERT_TRUE(construct(OBJECT_TO_JSVAL(other), &result));  // an object: that object
    EXPECT_EQ(result, OBJECT_TO_JSVAL(other));

    // A host construct operation answering a primitive, by version.
    JSObject *host = JS_NewObject(cx, &host_class, nullptr, nullptr);
    Set(global, "H", OBJECT_TO_JSVAL(host));
    auto host_new = [&]() {
        JSAsm a(cx);
        a.Name(JSOP_NAME, "H").Op(JSOP_PUSHOBJ).Atom(JSOP_NUMBER, INT_TO_JSVAL(5));
        a.U16(JSOP_NEW, 1).Op(JSOP_TYPEOF).Op(JSOP_POPV);
        return RunText(a.Finish());
    };
    EXPECT_EQ(host_new(), "error");
    EXPECT_EQ(js_test_errors.back(), "invalid new expression result 5");
    JS_SetVersion(cx, JSVERSION_1_2);
    EXPECT_EQ(host_new(), "object");
    JS_SetVersion(cx, JSVERSION_1_3);
    EXPECT_EQ(host_new(), "error");

    JSAsm bad(cx);
    bad.Atom(JSOP_NUMBER, INT_TO_JSVAL(7)).Op(JSOP_PUSHOBJ).U16(JSOP_NEW, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(bad.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "7 is not a constructor");
}

TEST_F(Names, WithScopes)
{
    // with (o) { me(); v = 3; } passes o as this and assigns o.v.
    JSObject *o = NewObject();
    ASSERT_TRUE(JS_DefineFunction(cx, o, "me", report_this, 0, 0));
    Set(o, "v", INT_TO_JSVAL(1));
    JSAsm a(cx);
    Push(a, OBJECT_TO_JSVAL(o));
    a.Op(JSOP_ENTERWITH);
    a.Name(JSOP_NAME, "me").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(3)).Name(JSOP_SETNAME, "v").Op(JSOP_POP);
    a.Op(JSOP_LEAVEWITH);
    a.Op(JSOP_THIS).Op(JSOP_POP);
    jsval result;
    ASSERT_TRUE(Run(a.Finish(), &result));
    EXPECT_EQ(result, OBJECT_TO_JSVAL(o));
    EXPECT_EQ(Get(o, "v"), INT_TO_JSVAL(3));
    EXPECT_TRUE(JSVAL_IS_VOID(Get(global, "v")));
}

TEST_F(Names, ClosuresBindTheirScope)
{
    // function inner() { return secret; } made as a closure in a scope whose
    // parent holds `secret`.
    JSAsm ibody(cx);
    ibody.Name(JSOP_NAME, "secret").Op(JSOP_RETURN);
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    JSFunction *inner = DefineScripted(holder, "inner", {}, {}, ibody.Finish());
    ASSERT_NE(inner, nullptr);
    Set(global, "holder", OBJECT_TO_JSVAL(holder));
    JSObject *scope = NewObject();
    Set(scope, "secret", Str("kept"));
    JS_SetParent(cx, scope, global);

    JSAsm a(cx);
    a.Atom(JSOP_OBJECT, OBJECT_TO_JSVAL(inner->object)).Op(JSOP_POPV);
    JSScript *script = Own(a.Finish());
    // closure runs in a frame whose scope chain is `scope`.
    JSAsm c(cx);
    c.Atom(JSOP_CLOSURE, OBJECT_TO_JSVAL(inner->object)).Op(JSOP_POPV);
    JSScript *make = Own(c.Finish());
    jsval closure;
    ASSERT_TRUE(js_Execute(cx, scope, make, nullptr, nullptr, 0, &closure));
    Keep(closure);
    ASSERT_FALSE(JSVAL_IS_PRIMITIVE(closure));
    EXPECT_EQ(JS_GetClass(JSVAL_TO_OBJECT(closure)), &js_ClosureClass);
    EXPECT_EQ(Get(scope, "inner"), closure);  // defined in the variables object
    EXPECT_EQ(JS_GetParent(cx, JSVAL_TO_OBJECT(closure)), scope);

    // Called from global code, it still sees `secret`.
    Set(global, "c", closure);
    JSAsm call(cx);
    call.Name(JSOP_NAME, "c").Op(JSOP_PUSHOBJ).U16(JSOP_CALL, 0).Op(JSOP_POPV);
    EXPECT_EQ(RunText(call.Finish()), "kept");
    (void)script;
}

TEST_F(Names, PropertyCacheHitsSkipTheLookup)
{
    JSObject *o = NewObject();
    Set(o, "p", INT_TO_JSVAL(2));
    JSAsm a(cx);
    for (int i = 0; i < 3; i++) {
        Push(a, OBJECT_TO_JSVAL(o));
        a.Name(JSOP_GETPROP, "p").Op(JSOP_POP);
    }
    a.Op(JSOP_ZERO).Op(JSOP_POPV);
    JSScript *script = Own(a.Finish());
    JSPropertyCache *cache = &rt->propertyCache;
    uint32 tests = cache->tests, misses = cache->misses;
    jsval result;
    ASSERT_TRUE(js_Execute(cx, global, script, nullptr, nullptr, 0, &result));
    EXPECT_EQ(cache->tests - tests, 3u);
    EXPECT_EQ(cache->misses - misses, 0u);  // the define filled the entry
    (void)result;

    // A read-only property is written through the set operation even when cached.
    ASSERT_TRUE(JS_DefineProperty(cx, o, "ro", INT_TO_JSVAL(1), nullptr, nullptr,
                                  JSPROP_READONLY));
    JS_SetVersion(cx, JSVERSION_1_2);
    JSAsm w(cx);
    Push(w, OBJECT_TO_JSVAL(o));
    w.Name(JSOP_GETPROP, "ro").Op(JSOP_POP);
    Push(w, OBJECT_TO_JSVAL(o));
    w.Atom(JSOP_NUMBER, INT_TO_JSVAL(9)).Name(JSOP_SETPROP, "ro").Op(JSOP_POPV);
    EXPECT_EQ(RunText(w.Finish()), "error");
    EXPECT_EQ(js_test_errors.back(), "ro is read-only");
    EXPECT_EQ(Get(o, "ro"), INT_TO_JSVAL(1));
}

/* A getter that answers what its property was last given, plus 100. */
static JSBool names_hundred_more_getter(JSContext *, JSObject *, jsval, jsval *vp)
{
    if (JSVAL_IS_INT(*vp))
        *vp = INT_TO_JSVAL(JSVAL_TO_INT(*vp) + 100);
    return JS_TRUE;
}

TEST_F(Names, InstructionsRunAgainSeeTheHostsChangesOfAName)
{
    // One script's name instructions, run again and again, remember where
    // they found g; between runs the host changes g's attributes, accessors
    // and holder, and every run must see what a search would find.
    Set(global, "g", INT_TO_JSVAL(1));
    JSAsm a(cx);
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(7)).Name(JSOP_SETNAME, "g").Op(JSOP_POP);
    a.Name(JSOP_INCNAME, "g").Op(JSOP_POP);
    a.Name(JSOP_BINDNAME, "g").Name(JSOP_NAME, "g").Op(JSOP_ONE).Op(JSOP_ADD);
    a.Name(JSOP_SETNAME2, "g").Op(JSOP_POP);
    a.Name(JSOP_NAME, "g").Op(JSOP_POPV);
    JSScript *script = Own(a.Finish());
    auto run = [&]() {
        jsval result = JSVAL_VOID;
        EXPECT_TRUE(js_Execute(cx, global, script, nullptr, nullptr, 0, &result));
        return js_test_text(cx, result);
    };
    EXPECT_EQ(run(), "9");
    EXPECT_EQ(run(), "9");

    // Read-only: every write is refused, the value stays.
    ASSERT_TRUE(JS_DefineProperty(cx, global, "g", INT_TO_JSVAL(3), nullptr, nullptr,
                                  JSPROP_READONLY | JSPROP_ENUMERATE));
    EXPECT_EQ(run(), "3");
    JSBool found;
    ASSERT_TRUE(JS_SetPropertyAttributes(cx, global, "g", JSPROP_ENUMERATE, &found));
    EXPECT_EQ(run(), "9");

    // A getter and a setter of the host's.
    ASSERT_TRUE(JS_DeleteProperty(cx, global, "g"));
    ASSERT_TRUE(JS_DefineProperty(cx, global, "g", INT_TO_JSVAL(0), names_hundred_more_getter,
                                  names_tenfold_setter, JSPROP_ENUMERATE));
    // 7 is kept as 70, stepped from 170 to 1710, then 1810 + 1 kept tenfold.
    EXPECT_EQ(run(), "18210");

    // Gone, then made again in another slot.
    ASSERT_TRUE(JS_DeleteProperty(cx, global, "g"));
    Set(global, "other", INT_TO_JSVAL(0));
    Set(global, "g", INT_TO_JSVAL(50));
    EXPECT_EQ(run(), "9");
    EXPECT_EQ(Get(global, "other"), INT_TO_JSVAL(0));
}

TEST_F(Names, NegativeEntriesGoWhenAPrototypeGainsTheName)
{
    // typeof zz; Object.prototype.zz = 5; zz  (the global inherits from P)
    JSObject *P = NewObject();
    ASSERT_TRUE(JS_SetPrototype(cx, global, P));
    JSAsm a(cx);
    a.Name(JSOP_NAME, "zz").Op(JSOP_TYPEOF).Op(JSOP_POP);
    Push(a, OBJECT_TO_JSVAL(P));
    a.Atom(JSOP_NUMBER, INT_TO_JSVAL(5)).Name(JSOP_SETPROP, "zz").Op(JSOP_POP);
    a.Name(JSOP_NAME, "zz").Op(JSOP_POPV);
    EXPECT_EQ(RunText(a.Finish()), "5");

    // with (o) { typeof yy; o.yy = 6; yy }
    JSObject *o = NewObject();
    JSAsm w(cx);
    Push(w, OBJECT_TO_JSVAL(o));
    w.Op(JSOP_ENTERWITH).Name(JSOP_NAME, "yy").Op(JSOP_TYPEOF).Op(JSOP_POP);
    Push(w, OBJECT_TO_JSVAL(o));
    w.Atom(JSOP_NUMBER, INT_TO_JSVAL(6)).Name(JSOP_SETPROP, "yy").Op(JSOP_POP);
    w.Name(JSOP_NAME, "yy").Op(JSOP_POPV).Op(JSOP_LEAVEWITH);
    EXPECT_EQ(RunText(w.Finish()), "6");

    // A negative entry still spares the lookup while nothing gains the name.
    JSAsm n(cx);
    n.Name(JSOP_NAME, "ww").Op(JSOP_TYPEOF).Op(JSOP_POP);
    JSScript *miss = Own(n.Finish());
    jsval result;
    ASSERT_TRUE(js_Execute(cx, global, miss, nullptr, nullptr, 0, &result));
    jsid ww = Id("ww");
    EXPECT_EQ(js_PropertyCacheTest(cx, global, ww), PROPERTY_CACHE_NEGATIVE(ww));
}

}  // namespace
