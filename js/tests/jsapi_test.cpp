// The embedding interface: argument and value conversion, types, classes,
// table-driven defines, lookups, aliases, privates and the fixed answers.
#include "jstest.h"

#include <math.h>

#include "jsfun.h"

// Calls the embedding interface straight from C++ and checks both the values it hands back and the
// messages it reports. The fixture defines a function called native, whose object is the callee
// that Frame places below the arguments; tests pass the address of frame element 2 as argv. The
// small static functions between the tests serve as class hooks, getters and natives for the
// classes those tests declare. Reported messages collect in js_test_errors, where the latest is
// read with back(). The last test uses StdTest instead, because it evaluates script text.
class ApiTest : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        // The native is null because the tests use this function for its name and its object and
        // do not call it.
        JSFunction *fun = JS_DefineFunction(cx, global, "native", nullptr, 0, 0);
        ASSERT_NE(fun, nullptr);
        callee = OBJECT_TO_JSVAL(fun->object);
    }
    /* An argument vector as a native gets it: callee and this below argv. */
    std::vector<jsval> Frame(std::vector<jsval> args)
    {
        // With argv at element 2, argv[-2] is the callee and argv[-1] is this. The messages about
        // missing arguments take the name "native" from that callee. The vector has to stay alive
        // and unresized while argv points into it.
        std::vector<jsval> frame{callee, OBJECT_TO_JSVAL(global)};
        frame.insert(frame.end(), args.begin(), args.end());
        return frame;
    }
    jsval callee = JSVAL_VOID;
};

// Format letters pair with arguments from left to right and spaces between them are skipped, so
// these eight letters consume eight arguments and fill eight output pointers.
TEST_F(ApiTest, ConvertArgumentsByFormat)
{
    std::vector<jsval> f = Frame({INT_TO_JSVAL(7), Str("2.5"), JSVAL_TRUE, INT_TO_JSVAL(-1),
                                  Str("text"), JSVAL_NULL, Str("-3.9"), INT_TO_JSVAL(70000)});
    jsval *argv = &f[2];
    int32 i;
    jsdouble d, integer;
    JSBool b;
    uint32 u;
    char *s;
    // Starts as global so that the null found afterwards must have been written by the conversion.
    JSObject *o = global;
    uint16 c;
    ASSERT_TRUE(JS_ConvertArguments(cx, 8, argv, " i d b u s o I c ", &i, &d, &b, &u, &s, &o,
                                    &integer, &c));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(b, JS_TRUE);
    // -1 wraps modulo 2^32, giving 4294967296 - 1.
    EXPECT_EQ(u, 4294967295u);
    EXPECT_STREQ(s, "text");
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(integer, -3);
    // c keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(c, 4464);
    EXPECT_TRUE(JSVAL_IS_STRING(argv[4]));  // converted slots keep the result
    EXPECT_TRUE(JSVAL_IS_STRING(argv[1]));  // d leaves its slot alone

    JSString *str;
    jsval v;
    JSFunction *fun;
    std::vector<jsval> g = Frame({INT_TO_JSVAL(5), Str("x"), callee});
    // S turns the 5 into a string and stores it back in its slot, * passes over "x" without using
    // an output pointer, and f takes the callee. Hence three arguments but two pointers.
    ASSERT_TRUE(JS_ConvertArguments(cx, 3, &g[2], "S*f", &str, &fun));
    EXPECT_EQ(js_test_text(cx, STRING_TO_JSVAL(str)), "5");
    EXPECT_EQ(g[2], STRING_TO_JSVAL(str));
    EXPECT_EQ(std::string(JS_GetFunctionName(fun)), "native");
    // v hands over the slot as it stands. Slot 0 was rewritten by the S above, so this is the
    // string "5" and no longer the int 5.
    ASSERT_TRUE(JS_ConvertArguments(cx, 3, &g[2], "v", &v));
    EXPECT_EQ(v, g[2]);
}

// A missing argument is an error unless a slash in the format comes before its letter. An optional
// letter without an argument leaves its output alone, so the caller's preset value acts as the
// default.
TEST_F(ApiTest, ConvertArgumentsMissingAndBadLetters)
{
    std::vector<jsval> f = Frame({INT_TO_JSVAL(1)});
    jsdouble a = 0, b = 42;
    ASSERT_TRUE(JS_ConvertArguments(cx, 1, &f[2], "d/d", &a, &b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 42);
    // Without the slash the second d is required. The message counts the arguments that were
    // present, and its noun follows the count: "1 argument", but "0 arguments" below.
    EXPECT_FALSE(JS_ConvertArguments(cx, 1, &f[2], "dd", &a, &b));
    EXPECT_EQ(js_test_errors.back(), "native requires more than 1 argument");
    std::vector<jsval> none = Frame({});
    EXPECT_FALSE(JS_ConvertArguments(cx, 0, &none[2], "d", &a));
    EXPECT_EQ(js_test_errors.back(), "native requires more than 0 arguments");
    EXPECT_FALSE(JS_ConvertArguments(cx, 1, &f[2], "x", &a));
    EXPECT_EQ(js_test_errors.back(), "invalid format character x");
    int32 j;
    // 3000000000 is above the int32 maximum of 2147483647, and j reports that instead of wrapping
    // the way c does.
    std::vector<jsval> big = Frame({Str("3000000000")});
    EXPECT_FALSE(JS_ConvertArguments(cx, 1, &big[2], "j", &j));
    EXPECT_EQ(js_test_errors.back(), "can't convert 3000000000 to an integer");
    EXPECT_FALSE(js_test_error_has_report.back());  // no script runs
}

TEST_F(ApiTest, ConvertValueByType)
{
    jsval v;
    ASSERT_TRUE(JS_ConvertValue(cx, INT_TO_JSVAL(3), JSTYPE_NUMBER, &v));
    // Converting to a number yields a double even from an int value, so the result has to be read
    // through JSVAL_TO_DOUBLE.
    ASSERT_TRUE(JSVAL_IS_DOUBLE(v));
    EXPECT_EQ(*JSVAL_TO_DOUBLE(v), 3);
    ASSERT_TRUE(JS_ConvertValue(cx, INT_TO_JSVAL(3), JSTYPE_STRING, &v));
    EXPECT_EQ(js_test_text(cx, v), "3");
    ASSERT_TRUE(JS_ConvertValue(cx, Str(""), JSTYPE_BOOLEAN, &v));
    EXPECT_EQ(v, JSVAL_FALSE);
    ASSERT_TRUE(JS_ConvertValue(cx, JSVAL_TRUE, JSTYPE_VOID, &v));
    EXPECT_EQ(v, JSVAL_VOID);
    ASSERT_TRUE(JS_ConvertValue(cx, callee, JSTYPE_FUNCTION, &v));
    EXPECT_EQ(v, callee);
    // Null passes as an object and comes back unchanged, with no wrapper object made for it.
    ASSERT_TRUE(JS_ConvertValue(cx, JSVAL_NULL, JSTYPE_OBJECT, &v));
    EXPECT_EQ(v, JSVAL_NULL);
    // 9 lies outside the JSTYPE values; the call fails with a message instead of returning the
    // value unconverted.
    EXPECT_FALSE(JS_ConvertValue(cx, JSVAL_TRUE, 9, &v));
    EXPECT_EQ(js_test_errors.back(), "unknown type 9");
    EXPECT_FALSE(JS_ConvertValue(cx, INT_TO_JSVAL(2), JSTYPE_FUNCTION, &v));
    EXPECT_EQ(js_test_errors.back(), "2 is not a function");
}

// Succeeds without touching the result. It fills the call slot of the Callable class below and is
// also the native in the method tables of later tests.
static JSBool call_hook(JSContext *, JSObject *, uintn, jsval *, jsval *)
{
    return JS_TRUE;
}

// Null reports as an object, and an object whose class has a call hook reports as a function
// although it is not a JSFunction.
TEST_F(ApiTest, TypesOfValues)
{
    // Static because objects keep a pointer to their class, and the instance made here outlives
    // this function's stack frame until the collector frees it.
    static JSClass callable = {"Callable", 0, JS_PropertyStub, JS_PropertyStub,
                               JS_PropertyStub, JS_PropertyStub, JS_EnumerateStub,
                               JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, nullptr,
                               nullptr, call_hook, nullptr, nullptr, nullptr};
    jsval d;
    ASSERT_TRUE(JS_NewDoubleValue(cx, 0.5, &d));
    const std::pair<jsval, JSType> rows[] = {
        {JSVAL_VOID, JSTYPE_VOID},      {JSVAL_NULL, JSTYPE_OBJECT},
        {INT_TO_JSVAL(1), JSTYPE_NUMBER}, {d, JSTYPE_NUMBER},
        {Str("s"), JSTYPE_STRING},      {JSVAL_FALSE, JSTYPE_BOOLEAN},
        {OBJECT_TO_JSVAL(global), JSTYPE_OBJECT}, {callee, JSTYPE_FUNCTION},
        {OBJECT_TO_JSVAL(JS_NewObject(cx, &callable, nullptr, nullptr)), JSTYPE_FUNCTION},
    };
    for (auto [v, type] : rows)
        EXPECT_EQ(JS_TypeOfValue(cx, v), type) << js_test_text(cx, v);
    EXPECT_STREQ(JS_GetTypeName(cx, JSTYPE_FUNCTION), "function");
    EXPECT_STREQ(JS_GetTypeName(cx, JSTYPE_BOOLEAN), "boolean");
    // 6 names no type, and the lookup answers null for it.
    EXPECT_EQ(JS_GetTypeName(cx, 6), nullptr);
}

// Shows which id the getter received: a tiny id comes back as 100 plus itself, while a property
// name passed in its place would give null.
static JSBool tiny_getter(JSContext *, JSObject *, jsval id, jsval *vp)
{
    *vp = JSVAL_IS_INT(id) ? INT_TO_JSVAL(100 + JSVAL_TO_INT(id)) : JSVAL_NULL;
    return JS_TRUE;
}

TEST_F(ApiTest, InitClassAndTableDefines)
{
    static JSClass thing = {"Thing", JSCLASS_HAS_PRIVATE, JS_PropertyStub, JS_PropertyStub,
                            JS_PropertyStub, JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub,
                            JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr};
    // The entry with a null name ends the table. Tiny ids 0 and -3 cover the two easy mistakes,
    // taking zero for "no id" and losing the sign.
    static JSPropertySpec props[] = {{"zero", 0, JSPROP_ENUMERATE, tiny_getter, nullptr},
                                     {"minus", -3, 0, tiny_getter, nullptr},
                                     {nullptr, 0, 0, nullptr, nullptr}};
    static JSConstDoubleSpec consts[] = {{2.5, "HALF", 0, {0, 0, 0}},
                                         {4, "FOUR", JSPROP_ENUMERATE, {0, 0, 0}},
                                         {0, nullptr, 0, {0, 0, 0}}};
    JSObject *proto = JS_InitClass(cx, global, nullptr, &thing, nullptr, 0, props, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(proto, nullptr);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "Thing", &v));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(proto));  // no constructor: the name is the prototype
    ASSERT_TRUE(JS_GetProperty(cx, proto, "zero", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(100));  // tiny id 0 reaches the getter
    ASSERT_TRUE(JS_GetProperty(cx, proto, "minus", &v));
    // 100 + -3 = 97, so the negative id arrived intact.
    EXPECT_EQ(v, INT_TO_JSVAL(97));
    uintn attrs;
    JSBool found;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, proto, "zero", &attrs, &found));
    // The table gave JSPROP_ENUMERATE alone; defining the property from a table adds
    // JSPROP_TINYID.
    EXPECT_EQ(attrs, (uintn)(JSPROP_ENUMERATE | JSPROP_TINYID));

    ASSERT_TRUE(JS_DefineConstDoubles(cx, proto, consts));
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, proto, "HALF", &attrs, &found));
    // HALF has 0 for its flags in the table, and 0 is replaced by read-only and permanent.
    EXPECT_EQ(attrs, (uintn)(JSPROP_READONLY | JSPROP_PERMANENT));
    ASSERT_TRUE(JS_GetProperty(cx, proto, "FOUR", &v));
    // The table holds the double 4, but a whole number that fits is stored as an int value.
    EXPECT_EQ(v, INT_TO_JSVAL(4));

    JSObject *obj = JS_NewObject(cx, &thing, nullptr, nullptr);
    EXPECT_EQ(JS_GetPrototype(cx, obj), proto);  // found by class name
    EXPECT_EQ(JS_GetPrivate(cx, obj), nullptr);
    int token;
    JS_SetPrivate(cx, obj, &token);
    EXPECT_EQ(JS_GetPrivate(cx, obj), &token);
    EXPECT_EQ(JS_GetInstancePrivate(cx, obj, &thing, nullptr), &token);
    // The global is of another class, so its private data is not handed out under the Thing class;
    // the answer is null.
    EXPECT_EQ(JS_GetInstancePrivate(cx, global, &thing, nullptr), nullptr);
    EXPECT_TRUE(js_test_errors.empty());  // no argument vector: no report
}

static JSBool ctor(JSContext *, JSObject *, uintn, jsval *, jsval *)
{
    return JS_TRUE;
}

// The constructor is found from the prototype and the prototype from the constructor. The one
// method table is passed twice, for the prototype and for the constructor itself, so poke must
// turn up on both.
TEST_F(ApiTest, InitClassWithConstructorLinksBothWays)
{
    static JSClass widget = {"Widget", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
                             JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub,
                             JS_FinalizeStub, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr};
    // The 2 is the declared argument count and the trailing 3 lands in the function's extra field;
    // both are checked below.
    static JSFunctionSpec methods[] = {{"poke", call_hook, 2, 0, 3}, {nullptr, nullptr, 0, 0, 0}};
    JSObject *proto = JS_InitClass(cx, global, nullptr, &widget, ctor, 1, nullptr, methods,
                                   nullptr, methods);
    ASSERT_NE(proto, nullptr);
    JSObject *c = JS_GetConstructor(cx, proto);
    ASSERT_NE(c, nullptr);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "Widget", &v));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(c));
    ASSERT_TRUE(JS_GetProperty(cx, c, "prototype", &v));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(proto));
    uintn attrs;
    JSBool found;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, c, "prototype", &attrs, &found));
    // Script can neither replace nor delete the link from a constructor to its prototype.
    EXPECT_EQ(attrs, (uintn)(JSPROP_READONLY | JSPROP_PERMANENT));
    ASSERT_TRUE(JS_GetProperty(cx, proto, "poke", &v));
    JSFunction *poke = JS_ValueToFunction(cx, v);
    ASSERT_NE(poke, nullptr);
    EXPECT_EQ(poke->extra, 3);
    EXPECT_EQ(poke->nargs, 2);
    ASSERT_TRUE(JS_GetProperty(cx, c, "poke", &v));  // static methods too
    EXPECT_NE(JS_ValueToFunction(cx, v), nullptr);

    // An object without a constructor gives null and also reports an error, which names the
    // object's class.
    EXPECT_EQ(JS_GetConstructor(cx, global), nullptr);
    EXPECT_EQ(js_test_errors.back(), "global has no constructor");
}

/* The prototype of Broken takes no properties, so defining its methods fails. */
static JSBool refuse_property(JSContext *cx, JSObject *, jsval, jsval *)
{
    // Reported here so that the test can tell that the failure came from this hook.
    JS_ReportError(cx, "no properties here");
    return JS_FALSE;
}

// JS_InitClass puts the class name on the global before it adds the methods. Adding m to the
// prototype runs the refusing hook, so the call returns null and has to remove the name it had
// already defined.
TEST_F(ApiTest, FailedInitClassTakesTheNameBack)
{
    // The refusing hook sits in the first slot, the one called when a property is added.
    static JSClass broken = {"Broken", 0, refuse_property, JS_PropertyStub, JS_PropertyStub,
                             JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub,
                             JS_FinalizeStub, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr};
    static JSFunctionSpec methods[] = {{"m", call_hook, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
    EXPECT_EQ(JS_InitClass(cx, global, nullptr, &broken, nullptr, 0, nullptr, methods, nullptr,
                           nullptr),
              nullptr);
    EXPECT_EQ(js_test_errors.back(), "no properties here");
    jsval v;
    // Looking up an absent name succeeds and gives void, so the call's success alone would not
    // show that the name is gone.
    ASSERT_TRUE(JS_LookupProperty(cx, global, "Broken", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));
}

/* A class with its own operations whose lookup finds every name. */
static JSObjectOps foreign_ops;
// The property pointer is the address of a static int, good only for being non-null. Code that
// read it as a scope property would read garbage, so a caller has to check whose operations the
// object uses first.
static JSBool foreign_lookup(JSContext *, JSObject *obj, jsid, JSObject **objp, JSProperty **propp)
{
    static int token;
    *objp = obj;
    *propp = (JSProperty *)&token;
    return JS_TRUE;
}

TEST_F(ApiTest, LookupValuesAndAliases)
{
    // Starts from the ordinary operations and replaces the lookup alone. This has to be done
    // before the object is made, since the class's hook hands out the address of this table.
    foreign_ops = js_ObjectOps;
    foreign_ops.lookupProperty = foreign_lookup;
    static JSClass foreign = {"Foreign", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
                              JS_PropertyStub, JS_EnumerateStub, JS_ResolveStub,
                              JS_ConvertStub, JS_FinalizeStub,
                              [](JSContext *, JSClass *) { return &foreign_ops; }, nullptr,
                              nullptr, nullptr, nullptr, nullptr};
    JSObject *fobj = JS_NewObject(cx, &foreign, nullptr, nullptr);
    ASSERT_NE(fobj, nullptr);
    jsval v;
    ASSERT_TRUE(JS_LookupProperty(cx, fobj, "anything", &v));
    // The name was found, but an object with foreign operations has no slot that can be read
    // directly, so the answer is plain true instead of a value.
    EXPECT_EQ(v, JSVAL_TRUE);
    ASSERT_TRUE(JS_LookupProperty(cx, global, "absent", &v));
    EXPECT_EQ(v, JSVAL_VOID);

    JSObject *proto = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "p", JSVAL_ONE, nullptr, nullptr, 0));
    // p belongs to the prototype and obj merely inherits it. Aliasing needs the property on the
    // object itself, and the message names the class of the object where p was found, global, not
    // the class of obj.
    JSObject *obj = JS_NewObject(cx, &js_test_recording_class, proto, nullptr);
    EXPECT_FALSE(JS_AliasProperty(cx, obj, "p", "q"));
    EXPECT_EQ(js_test_errors.back(), "can't alias q to p in class global");
    EXPECT_FALSE(JS_AliasElement(cx, obj, "p", 4));
    EXPECT_EQ(js_test_errors.back(), "can't alias 4 to p in class global");
    // A name found nowhere on the chain gets a different message from an inherited one.
    EXPECT_FALSE(JS_AliasProperty(cx, obj, "nothing", "q"));
    EXPECT_EQ(js_test_errors.back(), "nothing is not defined");
}

TEST_F(ApiTest, IdsObjectsAndFixedExceptionAnswers)
{
    jsid id;
    ASSERT_TRUE(JS_ValueToId(cx, INT_TO_JSVAL(8), &id));
    // An int value serves as its own id; a string goes through an atom and is turned back by
    // JS_IdToValue.
    EXPECT_EQ(id, INT_TO_JSVAL(8));
    ASSERT_TRUE(JS_ValueToId(cx, Str("named"), &id));
    jsval v;
    ASSERT_TRUE(JS_IdToValue(cx, id, &v));
    EXPECT_EQ(js_test_text(cx, v), "named");

    JSObject *child = JS_DefineObject(cx, global, "child", &js_test_recording_class, nullptr,
                                      JSPROP_ENUMERATE);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(JS_GetParent(cx, child), global);
    ASSERT_TRUE(JS_GetProperty(cx, global, "child", &v));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(child));

    // Setting an exception leaves none pending, and getting one fails without writing to its
    // output, so dummy keeps its value.
    jsval dummy = JSVAL_ONE;
    EXPECT_FALSE(JS_IsExceptionPending(cx));
    JS_SetPendingException(cx, dummy);
    EXPECT_FALSE(JS_GetPendingException(cx, &dummy));
    EXPECT_EQ(dummy, JSVAL_ONE);
    JS_ClearPendingException(cx);
    EXPECT_FALSE(JS_IsExceptionPending(cx));

    // Preset to 0 so that the enumerate flag seen below must come from the call.
    uintn attrs = 0;
    ASSERT_TRUE(JS_CheckAccess(cx, global, ATOM_TO_JSID(js_Atomize(cx, "child", 5, 0)),
                               JSACC_WATCH, &v, &attrs));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(child));
    EXPECT_EQ(attrs, (uintn)JSPROP_ENUMERATE);
}

// Both arguments are taken as objects without conversion, so the script has to pass two objects.
static JSBool set_prototype(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *)
{
    return JS_SetPrototype(cx, JSVAL_TO_OBJECT(argv[0]), JSVAL_TO_OBJECT(argv[1]));
}

// A name that missed must be looked up again once the prototype changes. Inside the with block
// typeof zz is first "undefined", then "number" after w gets z, whose zz is 5. The second half
// repeats this with a property read on o, so both ways of looking up a name are covered.
TEST_F(StdTest, ANewPrototypeFromTheEmbeddingHoldsNamesTheOldChainLacked)
{
    ASSERT_NE(JS_DefineFunction(cx, global, "setPrototype", set_prototype, 2, 0), nullptr);
    // The new prototype is made before the misses, so that no property
    // added afterwards empties the cache on its own.
    EXPECT_EQ(Eval("var z = {zz: 5}, w = {}, o = {b: 2}, seen = '';"
                   "with (w) { seen += typeof zz; setPrototype(w, z); seen += ' ' + typeof zz }"
                   "seen += ', ' + typeof o.zz;"
                   "setPrototype(o, z); seen + ' ' + typeof o.zz"),
              "undefined number, undefined number");
}
