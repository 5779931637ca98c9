// The Array class from C++: element ids, the length walk over existing
// elements only, the sort under consistent and random comparisons, and the
// sort's values kept through collections.
#include "jsstdclass.h"

#include <algorithm>
#include <random>

#include "classes/jsarray.h"
#include "jsdbgapi.h"
#include "jsobjclass.h"
#include "jsscope.h"

class ArrayTest : public StdClassTest {};

TEST_F(ArrayTest, IndexesOfIds)
{
    const struct {
        const char *name;
        bool index;
        jsuint value;
    } rows[] = {
        {"0", true, 0},           {"7", true, 7},           {"4294967294", true, 4294967294u},
        {"4294967295", false, 0}, {"99999999999", false, 0}, {"010", false, 0},
        {"-1", false, 0},         {"1a", false, 0},          {"", false, 0},
        {"length", false, 0},     {"1073741824", true, 1073741824u},
    };
    for (auto &r : rows) {
        jsuint index = 12345;
        EXPECT_EQ(js_ArrayIndexOfId(Id(r.name), &index) == JS_TRUE, r.index) << r.name;
        if (r.index) {
            EXPECT_EQ(index, r.value) << r.name;
        }
    }
    jsuint index;
    EXPECT_TRUE(js_ArrayIndexOfId(INT_TO_JSVAL(1073741823), &index));
    EXPECT_EQ(index, 1073741823u);
    EXPECT_FALSE(js_ArrayIndexOfId(INT_TO_JSVAL(-1), &index));

    // Ids of indexes: integers up to 2^30 - 1, atoms beyond.
    jsid id;
    ASSERT_TRUE(js_ArrayIndexToId(cx, 1073741823, &id));
    EXPECT_EQ(id, INT_TO_JSVAL(1073741823));
    ASSERT_TRUE(js_ArrayIndexToId(cx, 1073741824, &id));
    ASSERT_TRUE(JSID_IS_ATOM(id));
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(JSID_TO_ATOM(id))), "1073741824");
}

// Cutting the length deletes the existing elements past it, in increasing
// order, and visits no index that holds nothing: the recording class logs
// every delete that reaches its hook.
TEST_F(ArrayTest, CuttingTheLengthVisitsOnlyExistingElements)
{
    JSObject *obj = NewRecording();
    Keep(OBJECT_TO_JSVAL(obj));
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "length", INT_TO_JSVAL(0), js_ArrayLengthGetter,
                                  js_ArrayLengthSetter, JSPROP_PERMANENT));
    for (const char *name : {"2000000000", "7", "3", "1000000", "x"})
        ASSERT_TRUE(JS_DefineProperty(cx, obj, name, JSVAL_TRUE, nullptr, nullptr,
                                      JSPROP_ENUMERATE));
    ASSERT_TRUE(JS_AliasProperty(cx, obj, "x", "9"));  // an index naming property x
    jsval v;
    ASSERT_TRUE(JS_NewNumberValue(cx, 4000000000.0, &v));
    ASSERT_TRUE(JS_SetProperty(cx, obj, "length", &v));  // growing deletes nothing

    js_test_hooks.clear();
    v = INT_TO_JSVAL(5);
    ASSERT_TRUE(JS_SetProperty(cx, obj, "length", &v));
    std::vector<std::string> deletes;
    for (const std::string &h : js_test_hooks) {
        if (h.rfind("del ", 0) == 0)
            deletes.push_back(h);
    }
    EXPECT_EQ(deletes, (std::vector<std::string>{"del 7", "del 9", "del 1000000",
                                                 "del 2000000000"}));
    ASSERT_TRUE(JS_GetProperty(cx, obj, "length", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(5));
    for (const char *name : {"3", "x"}) {
        ASSERT_TRUE(JS_GetProperty(cx, obj, name, &v));
        EXPECT_EQ(v, JSVAL_TRUE) << name;
    }
    for (const char *name : {"7", "9", "1000000", "2000000000"}) {
        ASSERT_TRUE(JS_LookupProperty(cx, obj, name, &v));
        EXPECT_EQ(v, JSVAL_VOID) << name;
    }
}

// A comparison's answer, chosen per test case.
static std::mt19937 compare_rng;
static int compare_mode;
enum { COMPARE_NUMERIC, COMPARE_ALWAYS_ONE, COMPARE_ALWAYS_MINUS, COMPARE_RANDOM };

static JSBool test_compare(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    switch (compare_mode) {
    case COMPARE_NUMERIC: {
        jsdouble a, b;
        if (!js_ValueToNumber(cx, argv[0], &a) || !js_ValueToNumber(cx, argv[1], &b))
            return JS_FALSE;
        *rval = INT_TO_JSVAL((a > b) - (a < b));
        return JS_TRUE;
    }
    case COMPARE_ALWAYS_ONE:
        *rval = INT_TO_JSVAL(1);
        return JS_TRUE;
    case COMPARE_ALWAYS_MINUS:
        *rval = INT_TO_JSVAL(-1);
        return JS_TRUE;
    default: {
        const jsdouble answers[] = {-1, 0, 1, 0.5, -1e300, NAN, 7};
        return js_NewNumberValue(cx, answers[compare_rng() % 7], rval);
    }
    }
}

static std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

static std::vector<std::string> Split(const std::string &s)
{
    std::vector<std::string> parts;
    size_t at = 0, bar;
    while ((bar = s.find('|', at)) != std::string::npos) {
        parts.push_back(s.substr(at, bar - at));
        at = bar + 1;
    }
    parts.push_back(s.substr(at));
    return parts;
}

// Whatever the comparison answers, the sort ends, stays inside its vector
// and leaves a permutation of the elements; a consistent comparison sorts.
TEST_F(ArrayTest, SortLeavesAPermutationWhateverTheComparisonAnswers)
{
    jsval fn = Native("compare", test_compare, 2);
    compare_rng.seed(2024);
    for (int trial = 0; trial < 400; trial++) {
        compare_mode = trial % 4;
        std::vector<jsval> values;
        size_t n = trial % 50;
        for (size_t i = 0; i < n; i++)
            values.push_back(INT_TO_JSVAL((jsint)(compare_rng() % 20)));
        JSObject *arr = NewArray(values);
        std::string before = Elements(arr);
        bool ok;
        jsval r = Method(OBJECT_TO_JSVAL(arr), "sort", {fn}, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(r, OBJECT_TO_JSVAL(arr));
        std::string after = Elements(arr);
        if (n == 0) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(Sorted(Split(after)), Sorted(Split(before))) << "trial " << trial;
        if (compare_mode == COMPARE_NUMERIC) {
            std::vector<std::string> parts = Split(after);
            EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end(),
                                       [](const std::string &a, const std::string &b) {
                                           return std::stoi(a) < std::stoi(b);
                                       }))
                << after;
        }
    }
}

// The array's elements may be gone while the sort runs (the comparison
// empties it and collects): the values sorted are kept alive by the sort
// itself and written back.
static JSObject *sorted_array;

static JSBool emptying_compare(JSContext *cx, JSObject *, uintn, jsval *argv, jsval *rval)
{
    jsval zero = JSVAL_ZERO;
    if (!JS_SetProperty(cx, sorted_array, "length", &zero))
        return JS_FALSE;
    JS_GC(cx);
    JSString *a = JS_ValueToString(cx, argv[0]);
    JSString *b = a ? JS_ValueToString(cx, argv[1]) : nullptr;
    if (!b)
        return JS_FALSE;
    *rval = INT_TO_JSVAL(js_CompareStrings(a, b) < 0 ? -1 : 1);
    return JS_TRUE;
}

TEST_F(ArrayTest, SortKeepsItsValuesThroughCollections)
{
    // Each string is locked only until the array holds it: from then on
    // the array alone roots it.
    std::vector<jsval> values;
    for (const char *s : {"delta", "alpha", "echo", "charlie", "bravo"})
        values.push_back(Keep(STRING_TO_JSVAL(JS_NewStringCopyZ(cx, s))));
    sorted_array = NewArray(values);
    for (jsval v : values)
        JS_UnlockGCThing(cx, JSVAL_TO_GCTHING(v));
    values.clear();
    jsval fn = Native("emptying", emptying_compare, 2);
    bool ok;
    Method(OBJECT_TO_JSVAL(sorted_array), "sort", {fn}, &ok);
    ASSERT_TRUE(ok);
    JS_GC(cx);
    EXPECT_EQ(Elements(sorted_array), "alpha|bravo|charlie|delta|echo");

    // The default order converts both values while collections may run.
    values.clear();
    for (int i = 12; i > 0; i--)
        values.push_back(Keep(STRING_TO_JSVAL(JS_NewStringCopyZ(cx, std::to_string(i).c_str()))));
    JSObject *arr = NewArray(values);
    for (jsval v : values)
        JS_UnlockGCThing(cx, JSVAL_TO_GCTHING(v));
    Method(OBJECT_TO_JSVAL(arr), "sort", {}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Elements(arr), "1|10|11|12|2|3|4|5|6|7|8|9");
}

// A comparison that fails is reported once: the sort stops calling it
// and the array keeps its order.
static int failing_calls;

static JSBool failing_compare(JSContext *cx, JSObject *, uintn, jsval *, jsval *)
{
    failing_calls++;
    JS_ReportError(cx, "comparison failed");
    return JS_FALSE;
}

TEST_F(ArrayTest, AFailedComparisonEndsTheSort)
{
    JSObject *arr = NewArray({INT_TO_JSVAL(3), INT_TO_JSVAL(1), INT_TO_JSVAL(2),
                              INT_TO_JSVAL(5), INT_TO_JSVAL(4)});
    jsval fn = Native("failing", failing_compare, 2);
    bool ok = true;
    Method(OBJECT_TO_JSVAL(arr), "sort", {fn}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(failing_calls, 1);
    EXPECT_EQ(js_test_errors, std::vector<std::string>{"comparison failed"});
    EXPECT_EQ(Elements(arr), "3|1|2|5|4");
}

// Only an Array with the native operations and nothing but its own length of
// 0 may be filled without the generic set.
TEST_F(ArrayTest, PlainEmptyArrays)
{
    auto fresh = [&]() {
        JSObject *obj = js_NewArrayObject(cx, 0, nullptr);
        Keep(OBJECT_TO_JSVAL(obj));
        return obj;
    };
    EXPECT_TRUE(js_IsPlainEmptyArray(cx, fresh()));
    JSObject *sized = js_NewArrayObject(cx, 1, nullptr);
    Keep(OBJECT_TO_JSVAL(sized));
    EXPECT_FALSE(js_IsPlainEmptyArray(cx, sized));
    JSObject *named = fresh();
    ASSERT_TRUE(JS_DefineProperty(cx, named, "x", JSVAL_TRUE, nullptr, nullptr, 0));
    EXPECT_FALSE(js_IsPlainEmptyArray(cx, named));
    JSObject *watched = fresh();
    auto handler = [](JSContext *, JSObject *, jsval, jsval, jsval *, void *) -> JSBool {
        return JS_TRUE;
    };
    ASSERT_TRUE(JS_SetWatchPoint(cx, watched, ATOM_KEY(rt->atomState.lengthAtom), handler,
                                 nullptr));
    EXPECT_FALSE(js_IsPlainEmptyArray(cx, watched));
    JSObject *plainObject = JS_NewObject(cx, &js_ObjectClass, nullptr, nullptr);
    Keep(OBJECT_TO_JSVAL(plainObject));
    ASSERT_TRUE(JS_DefineProperty(cx, plainObject, "length", JSVAL_ZERO, js_ArrayLengthGetter,
                                  js_ArrayLengthSetter, JSPROP_PERMANENT));
    EXPECT_FALSE(js_IsPlainEmptyArray(cx, plainObject));
}

namespace {
int protoSetterCalls;

JSBool CountingSetter(JSContext *cx, JSObject *, jsval, jsval *vp)
{
    protoSetterCalls++;
    *vp = STRING_TO_JSVAL(JS_NewStringCopyZ(cx, "set"));
    return JS_TRUE;
}
}  // namespace

// Appending in order leaves an array exactly as setting each element does:
// the same properties in the same order with the same hooks, attributes and
// values, and the same length; an element a prototype holds is set, hooks
// and all, and so is every one after it.
TEST_F(ArrayTest, AppendingInOrderGivesWhatSettingGives)
{
    for (bool protoElement : {false, true}) {
        SCOPED_TRACE(protoElement ? "a prototype holds element 1" : "no prototype element");
        if (protoElement) {
            ASSERT_TRUE(JS_DefineProperty(cx, arrayProto, "1", JSVAL_VOID, nullptr,
                                          CountingSetter, JSPROP_ENUMERATE));
        }
        JSObject *set = js_NewArrayObject(cx, 0, nullptr);
        Keep(OBJECT_TO_JSVAL(set));
        JSObject *appended = js_NewArrayObject(cx, 0, nullptr);
        Keep(OBJECT_TO_JSVAL(appended));
        ASSERT_TRUE(js_IsPlainEmptyArray(cx, appended));
        protoSetterCalls = 0;
        for (jsint i = 0; i < 4; i++) {
            jsval v = INT_TO_JSVAL(10 + i);
            ASSERT_TRUE(OBJ_SET_PROPERTY(cx, set, INT_TO_JSVAL(i), &v));
        }
        int setCalls = protoSetterCalls;
        JSBool plain = JS_TRUE;
        for (jsint i = 0; i < 4; i++)
            ASSERT_TRUE(js_AppendArrayElement(cx, appended, (jsuint)i, INT_TO_JSVAL(10 + i),
                                              &plain));
        EXPECT_EQ(protoSetterCalls - setCalls, setCalls);
        EXPECT_EQ(plain, protoElement ? JS_FALSE : JS_TRUE);
        EXPECT_EQ(Elements(appended), Elements(set));
        JSScopeProperty *a = OBJ_SCOPE(appended)->props, *b = OBJ_SCOPE(set)->props;
        for (; a && b; a = a->next, b = b->next) {
            EXPECT_EQ(a->id, b->id);
            EXPECT_EQ(a->getter, b->getter);
            EXPECT_EQ(a->setter, b->setter);
            EXPECT_EQ(a->attrs, b->attrs);
            jsval va = OBJ_GET_SLOT(appended, a->slot), vb = OBJ_GET_SLOT(set, b->slot);
            if (JSVAL_IS_STRING(va) && JSVAL_IS_STRING(vb))
                EXPECT_EQ(Text(va), Text(vb)) << a->id;
            else
                EXPECT_EQ(va, vb) << a->id;
        }
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
}

namespace {
/* The ids of a scope's properties in creation order, run elements first
 * as the scope stands for them ("r" before their index). */
std::string RunAndProperties(JSContext *cx, JSObject *obj)
{
    JSScope *scope = OBJ_SCOPE(obj);
    std::string text;
    for (uint32 i = 0; scope->run && i < scope->run->length; i++) {
        if (scope->run->elements[i] != JSVAL_HOLE)
            text += "r" + std::to_string(i) + " ";
    }
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next)
        text += (sprop->symbols ? js_test_text(cx, js_IdToValue(sym_id(sprop->symbols))) : "?") +
                " ";
    return text;
}

JSBool PassingHandler(JSContext *, JSObject *, jsval, jsval, jsval *, void *)
{
    return JS_TRUE;
}
}  // namespace

// An array that grows at its end keeps its elements in its scope's run;
// what the run cannot stand for goes to ordinary properties, made in the
// order the run stood for; the run's elements read as properties do.
TEST_F(ArrayTest, ElementRunsHoldWhatGrewAtTheEndAndSpreadInOrder)
{
    const struct {
        const char *script;
        const char *layout;  /* RunAndProperties of the result */
    } rows[] = {
        {"var a = new Array(8); for (var i = 2; i < 8; i++) a[i] = i; a",
         "r2 r3 r4 r5 r6 r7 length "},
        {"[1, 2, 3]", "r0 r1 r2 length "},
        {"var a = [1, 2, 3]; a[3] = 4; a.length = 2; a", "r0 r1 length "},
        {"var a = [1, 2, 3]; delete a[2]; delete a[0]; a", "r1 length "},
        {"var a = [0]; a[100] = 1; a", "r0 length 100 "},
        {"var a = [1, 2]; a.x = 1; a[2] = 3; a", "r0 r1 length x 2 "},
        {"var a = [1, 2, 3]; delete a[1]; a[1] = 0; a", "r0 r2 length 1 "},
        {"var a = [1, 2, 3]; a.reverse(); a.sort(); a.push(4); a", "r0 r1 r2 r3 length "},
        {"var a = []; a[2] = 'c'; a[0] = 'a'; a", "r2 length 0 "},
    };
    for (const auto &r : rows) {
        jsval v;
        ASSERT_TRUE(JS_EvaluateScript(cx, global, r.script, (uintn)strlen(r.script), "runs", 1, &v))
            << r.script;
        JSObject *obj = JSVAL_TO_OBJECT(Keep(v));
        EXPECT_EQ(RunAndProperties(cx, obj), r.layout) << r.script;
    }

    // Each of these wants an element's record: the run spreads into
    // properties right after the length, and the values stay.
    const char *fill = "var a = new Array(6); for (var i = 1; i < 6; i++) a[i] = i * i; a.x = 'x'; a";
    const struct {
        const char *what;
        bool (*spread)(JSContext *cx, JSObject *obj);
    } spreads[] = {
        {"a lookup", [](JSContext *cx, JSObject *obj) {
             JSObject *holder;
             JSProperty *prop;
             return js_LookupProperty(cx, obj, INT_TO_JSVAL(3), &holder, &prop) && prop &&
                    holder == obj;
         }},
        {"attributes", [](JSContext *cx, JSObject *obj) {
             uintn attrs = 0;
             JSBool found;
             return JS_GetPropertyAttributes(cx, obj, "3", &attrs, &found) && found &&
                    attrs == JSPROP_ENUMERATE;
         }},
        {"a watch point", [](JSContext *cx, JSObject *obj) {
             return JS_SetWatchPoint(cx, obj, INT_TO_JSVAL(3), PassingHandler, nullptr) == JS_TRUE;
         }},
        {"the debugger's walk", [](JSContext *cx, JSObject *obj) {
             JSPropertyDescArray pda;
             bool ok = JS_GetPropertyDescArray(cx, obj, &pda) && pda.length == 7;
             JS_PutPropertyDescArray(cx, &pda);
             return ok;
         }},
    };
    for (const auto &s : spreads) {
        jsval v;
        ASSERT_TRUE(JS_EvaluateScript(cx, global, fill, (uintn)strlen(fill), "runs", 1, &v));
        JSObject *obj = JSVAL_TO_OBJECT(Keep(v));
        ASSERT_EQ(RunAndProperties(cx, obj), "r1 r2 r3 r4 r5 length x ");
        EXPECT_TRUE(s.spread(cx, obj)) << s.what;
        EXPECT_EQ(RunAndProperties(cx, obj), "length 1 2 3 4 5 x ") << s.what;
        EXPECT_EQ(Elements(obj), "undefined|1|4|9|16|25") << s.what;
    }
}

// Appends skip their checks of an array's length once it was found the
// class's own; a change of its attributes in place makes them look again.
// An array appended to before its length was made read-only ends as one
// that was never appended to before.
TEST_F(ArrayTest, AppendsAfterTheLengthTurnsReadOnlyAreWhatTheyWouldBe)
{
    const char *make = "var early = []; early[0] = 0; early[1] = 1; var late = [0, 1]";
    jsval v;
    ASSERT_TRUE(JS_EvaluateScript(cx, global, make, (uintn)strlen(make), "appends", 1, &v));
    for (const char *name : {"early", "late"}) {
        ASSERT_TRUE(JS_GetProperty(cx, global, name, &v));
        uintn attrs = 0;
        JSBool found;
        ASSERT_TRUE(JS_GetPropertyAttributes(cx, JSVAL_TO_OBJECT(v), "length", &attrs, &found));
        ASSERT_TRUE(JS_SetPropertyAttributes(cx, JSVAL_TO_OBJECT(v), "length",
                                             attrs | JSPROP_READONLY, &found));
    }
    const char *grow = "for (var i = 2; i < 5; i++) { early[i] = i; late[i] = i; }";
    ASSERT_TRUE(JS_EvaluateScript(cx, global, grow, (uintn)strlen(grow), "appends", 1, &v));
    jsval early, late;
    ASSERT_TRUE(JS_GetProperty(cx, global, "early", &early));
    ASSERT_TRUE(JS_GetProperty(cx, global, "late", &late));
    EXPECT_EQ(Elements(JSVAL_TO_OBJECT(early)), Elements(JSVAL_TO_OBJECT(late)));
    EXPECT_EQ(RunAndProperties(cx, JSVAL_TO_OBJECT(early)),
              RunAndProperties(cx, JSVAL_TO_OBJECT(late)));
    EXPECT_EQ(Elements(JSVAL_TO_OBJECT(late)), "0|1");
}

class ArrayAppendTest : public ArrayTest {
protected:
    /* Appends three elements to early, gives a prototype of it an element 3
     * with a setter (gains; else sets early's prototype to an object holding
     * one), makes late as early was made, and appends 3 and 4 to both. */
    void AppendPastAGainedElement(JSObject *gains);
};

void ArrayAppendTest::AppendPastAGainedElement(JSObject *gains)
{
    JSObject *holder = JS_NewObject(cx, &js_ObjectClass, nullptr, nullptr);
    ASSERT_TRUE(holder && JS_DefineProperty(cx, global, "holder", OBJECT_TO_JSVAL(holder),
                                            nullptr, nullptr, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, holder, "3", JSVAL_VOID, nullptr, CountingSetter,
                                  JSPROP_ENUMERATE));
    auto run = [&](const char *script) {
        jsval v;
        return JS_EvaluateScript(cx, global, script, (uintn)strlen(script), "appends", 1, &v);
    };
    auto array = [&](const char *name) {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, global, name, &v));
        return JSVAL_TO_OBJECT(v);
    };
    ASSERT_TRUE(run("var early = []; for (var i = 0; i < 3; i++) early[i] = i"));
    if (gains) {
        ASSERT_TRUE(JS_DefineProperty(cx, gains, "3", JSVAL_VOID, nullptr, CountingSetter,
                                      JSPROP_ENUMERATE));
    } else {
        ASSERT_TRUE(JS_SetPrototype(cx, array("early"), holder));
    }
    ASSERT_TRUE(run("var late = [0, 1, 2]"));
    if (!gains) {
        ASSERT_TRUE(JS_SetPrototype(cx, array("late"), holder));
    }
    protoSetterCalls = 0;
    ASSERT_TRUE(run("for (var i = 3; i < 5; i++) { early[i] = i; late[i] = i; }"));
    EXPECT_EQ(protoSetterCalls, 2);
    EXPECT_EQ(Elements(array("early")), Elements(array("late")));
    EXPECT_EQ(RunAndProperties(cx, array("early")), RunAndProperties(cx, array("late")));
}

// Appends pass over an array's prototypes while nothing may have given one
// an element since they were found to hold none.  A prototype that gains an
// element with a setter, or a new prototype that holds one, is met as the
// set operation meets it: an array appended to before the change ends as
// one made after it.  Each case wants prototypes that never held an element.
TEST_F(ArrayAppendTest, AnElementArrayPrototypeGainedSinceTheLastIsMet)
{
    AppendPastAGainedElement(arrayProto);
}

TEST_F(ArrayAppendTest, AnElementObjectPrototypeGainedSinceTheLastIsMet)
{
    AppendPastAGainedElement(JS_GetPrototype(cx, arrayProto));
}

TEST_F(ArrayAppendTest, AnElementOfAPrototypeSetSinceTheLastIsMet)
{
    AppendPastAGainedElement(nullptr);
}
