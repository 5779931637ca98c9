// Objects: the native operations, the order of class hooks around them,
// versions, ids, slots, prototypes and conversions.
#include "jstest.h"

#include <functional>

#include "jsdbgapi.h"
#include "jsinterp.h"
#include "classes/jsstrclass.h"  // layers: objects of the String class

using ObjTest = JSTest;
using Log = std::vector<std::string>;

// One operation and the complete hook log it must leave. `op` runs on a fresh recording object
// that already owns an enumerable "x"; it is a std::function because the last case captures a
// local.
struct HookCase {
    const char *what;
    std::function<void(JSContext *, JSObject *)> op;
    Log expected;
};

TEST_F(ObjTest, HookOrderAroundEachOperation)
{
    // Every object the cases create, kept so that the last case can unlock them all.
    std::vector<JSObject *> made;
    const HookCase cases[] = {
        {"define", [](JSContext *cx, JSObject *o) {
             ASSERT_TRUE(JS_DefineProperty(cx, o, "y", INT_TO_JSVAL(2), nullptr, nullptr, 0));
         }, {"add y"}},
        {"get own", [](JSContext *cx, JSObject *o) {
             jsval v;
             ASSERT_TRUE(JS_GetProperty(cx, o, "x", &v));
         }, {"get x"}},
        {"get absent", [](JSContext *cx, JSObject *o) {
             // A missing property is first offered to the resolve hook, and the get hook still
             // runs when that finds nothing. Reading it succeeds with undefined.
             jsval v;
             ASSERT_TRUE(JS_GetProperty(cx, o, "y", &v));
             EXPECT_TRUE(JSVAL_IS_VOID(v));
         }, {"resolve y", "get y"}},
        {"get element", [](JSContext *cx, JSObject *o) {
             jsval v;
             ASSERT_TRUE(JS_GetElement(cx, o, 4, &v));
         }, {"resolve 4", "get 4"}},
        {"set own", [](JSContext *cx, JSObject *o) {
             jsval v = INT_TO_JSVAL(3);
             ASSERT_TRUE(JS_SetProperty(cx, o, "x", &v));
         }, {"set x"}},
        {"set new", [](JSContext *cx, JSObject *o) {
             // Setting an absent name adds the property before the set hook sees it, and, unlike a
             // read, does not ask the resolve hook.
             jsval v = INT_TO_JSVAL(3);
             ASSERT_TRUE(JS_SetProperty(cx, o, "z", &v));
         }, {"add z", "set z"}},
        {"delete own", [](JSContext *cx, JSObject *o) {
             ASSERT_TRUE(JS_DeleteProperty(cx, o, "x"));
         }, {"del x"}},
        {"delete absent", [](JSContext *cx, JSObject *o) {
             // Deleting a name that is not there succeeds, and the class's delete hook runs all
             // the same after resolve.
             ASSERT_TRUE(JS_DeleteProperty(cx, o, "w"));
         }, {"resolve w", "del w"}},
        {"enumerate", [](JSContext *cx, JSObject *o) {
             JSIdArray *ida = JS_Enumerate(cx, o);
             ASSERT_NE(ida, nullptr);
             // "x" is the one enumerable property, so the list holds one id. The caller owns the
             // array and must destroy it.
             EXPECT_EQ(ida->length, 1);
             JS_DestroyIdArray(cx, ida);
         }, {"enumerate"}},
        {"convert", [](JSContext *cx, JSObject *o) {
             jsval v = OBJECT_TO_JSVAL(o);
             ASSERT_TRUE(JS_ConvertStub(cx, o, JSTYPE_NUMBER, &v));
             // The direct call of the stub is a check of its own; its log is dropped so that the
             // entry kept below comes from `js_DefaultValue`.
             js_test_hooks.clear();
             // The conversion is expected to fail, so the reporter is taken away around it and put
             // back afterwards.
             JSErrorReporter older = JS_SetErrorReporter(cx, nullptr);
             EXPECT_FALSE(js_DefaultValue(cx, o, JSTYPE_NUMBER, &v));
             JS_SetErrorReporter(cx, older);
             // Keeps just the first entry: the case pins which hook runs first, not what the rest
             // of the conversion logs. Were the log empty, this would add an empty string and the
             // comparison would fail.
             js_test_hooks.resize(1);
         }, {"convert number"}},
        // Last: once unlocked, the collection finalizes every object made by
        // the cases (locked till then, so no collection an allocation runs
        // adds a finalize to another case's log).
        {"finalize", [&made](JSContext *cx, JSObject *) {
             // `made` already includes this case's own object, so ten earlier cases and this one
             // give the eleven finalize entries expected. Adding a case means raising that count.
             for (JSObject *o : made)
                 JS_UnlockGCThing(cx, o);
             JS_GC(cx);
         }, Log(11, "finalize")},
    };
    for (const HookCase &c : cases) {
        SCOPED_TRACE(c.what);
        JSObject *obj = NewRecording();
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(JS_LockGCThing(cx, obj));
        made.push_back(obj);
        ASSERT_TRUE(JS_DefineProperty(cx, obj, "x", INT_TO_JSVAL(1), nullptr, nullptr,
                                      JSPROP_ENUMERATE));
        // Drops what creating the object and defining "x" logged, so the comparison sees the
        // operation alone.
        js_test_hooks.clear();
        c.op(cx, obj);
        EXPECT_EQ(js_test_hooks, c.expected);
    }
}

TEST_F(ObjTest, NewStyleResolveGetsFlagsFromTheRunningInstruction)
{
    JSObject *obj = JS_NewObject(cx, &js_test_resolving_class, nullptr, nullptr);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, obj, "lazy", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(42));
    ASSERT_TRUE(JS_GetProperty(cx, obj, "lazy", &v));  // defined now: no resolve
    // The first read resolves, which adds the property, and then gets it; the second read adds one
    // more get. With no frame running the flags are 0.
    EXPECT_EQ(js_test_hooks, (Log{"resolve/0 lazy", "add lazy", "get lazy", "get lazy"}));

    // The access mode of the instruction at the frame's pc: a name, a
    // property or an element, and whether it assigns.
    jsbytecode code[1];
    // Just enough of a frame for the engine to find the current instruction. `pc` points at the
    // one-byte `code`, which the loop rewrites in place.
    JSStackFrame frame = {};
    frame.pc = code;
    cx->fp = &frame;
    // The flags add up from 1 for a property or element access and 2 for an assignment, so
    // JSOP_SETELEM gives 3. They follow the instruction and not the call made: each row below
    // performs a plain read.
    const std::pair<JSOp, const char *> modes[] = {
        {JSOP_NAME, "resolve/0 other"},
        {JSOP_SETNAME, "resolve/2 other"},
        {JSOP_GETPROP, "resolve/1 other"},
        {JSOP_SETELEM, "resolve/3 other"},
    };
    for (auto [op, expected] : modes) {
        code[0] = (jsbytecode)op;
        js_test_hooks.clear();
        ASSERT_TRUE(JS_GetProperty(cx, obj, "other", &v));
        // Guards the index into the log on the next line; entries after the first are not
        // compared.
        ASSERT_FALSE(js_test_hooks.empty());
        EXPECT_EQ(js_test_hooks[0], expected) << js_OpcodeInfoTable[op].name;
    }
    // The frame is a local of this test, so the context must let go of it before the test returns.
    cx->fp = nullptr;
}

/* Resolve hooks that read the id they are resolving before they define it
 * (as a function's prototype does when the global Object is that very
 * function), and read "other" while resolving "first".  Each logs what the
 * inner read saw. */
static void self_reading_resolve(JSContext *cx, JSObject *obj, jsval id)
{
    std::string name = js_test_text(cx, id);
    jsval seen;
    // Reads the very id being resolved. The engine has to notice that and not call this hook
    // again, or the read would recurse without end.
    if (!JS_GetProperty(cx, obj, name.c_str(), &seen))
        return;
    js_test_hooks.push_back("resolve " + name + " saw " + js_test_text(cx, seen));
    // "first" is logged before this nested read, which is why its entry precedes that of "other".
    if (name == "first" && !JS_GetProperty(cx, obj, "other", &seen))
        return;
    // The value is the length of the name, so a result tells which definition was read: 9 for
    // "inherited", 5 for "first" and "other".
    JS_DefineProperty(cx, obj, name.c_str(), INT_TO_JSVAL((jsint)name.size()), nullptr, nullptr,
                      JSPROP_ENUMERATE);
}

static JSBool self_reading_old_resolve(JSContext *cx, JSObject *obj, jsval id)
{
    self_reading_resolve(cx, obj, id);
    return JS_TRUE;
}

// The newer form of the hook also receives flags and reports, through `objp`, the object on which
// the property was defined.
static JSBool self_reading_new_resolve(JSContext *cx, JSObject *obj, jsval id, uintn,
                                       JSObject **objp)
{
    self_reading_resolve(cx, obj, id);
    *objp = obj;
    return JS_TRUE;
}

// Both classes share one resolve slot in the structure. JSCLASS_NEW_RESOLVE tells the engine which
// signature the pointer has, so the flag and the cast must go together.
static JSClass self_reading_classes[] = {
    {"OldSelfReading", 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
     JS_EnumerateStub, self_reading_old_resolve, JS_ConvertStub, JS_FinalizeStub, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {"NewSelfReading", JSCLASS_NEW_RESOLVE, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
     JS_PropertyStub, JS_EnumerateStub, (JSResolveOp)(void (*)(void))self_reading_new_resolve,
     JS_ConvertStub, JS_FinalizeStub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

TEST_F(ObjTest, AResolveHookReadingTheIdItResolvesFindsItAbsentThere)
{
    for (JSClass &clasp : self_reading_classes) {
        SCOPED_TRACE(clasp.name);
        JSObject *proto = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
        ASSERT_NE(proto, nullptr);
        ASSERT_TRUE(JS_DefineProperty(cx, proto, "inherited", INT_TO_JSVAL(7), nullptr, nullptr,
                                      JSPROP_ENUMERATE));
        JSObject *obj = JS_NewObject(cx, &clasp, proto, nullptr);
        ASSERT_NE(obj, nullptr);
        // A scope of its own, so that ids of the prototype are not found in
        // the shared one before the hook runs.
        ASSERT_TRUE(JS_DefineProperty(cx, obj, "own", JSVAL_TRUE, nullptr, nullptr, 0));
        js_test_hooks.clear();
        jsval v;
        // The inner read goes on to the prototype; a different id read
        // inside the hook is resolved in turn.
        ASSERT_TRUE(JS_GetProperty(cx, obj, "inherited", &v));
        // The hook's own definition wins: 9 is the length of the name, while the prototype's 7 was
        // seen only by the inner read.
        EXPECT_EQ(v, INT_TO_JSVAL(9));
        ASSERT_TRUE(JS_GetProperty(cx, obj, "first", &v));
        EXPECT_EQ(v, INT_TO_JSVAL(5));
        // Resolved while "first" was being resolved, so this read finds the property and adds
        // nothing to the log.
        ASSERT_TRUE(JS_GetProperty(cx, obj, "other", &v));
        EXPECT_EQ(v, INT_TO_JSVAL(5));
        EXPECT_EQ(js_test_hooks, (Log{"resolve inherited saw 7", "resolve first saw undefined",
                                      "resolve other saw undefined"}));
        // The record of ids being resolved must be gone once the outermost read is done, or later
        // reads of those ids could skip the hook.
        EXPECT_EQ(cx->resolving, nullptr);
    }
}

// `strict` marks the versions in which writing a read-only property or deleting a permanent one is
// a reported failure; the others leave the property alone and succeed. The number 129 sits just
// below 1.3 (130) and still counts as strict.
struct VersionCase {
    JSVersion version;
    bool strict;
};

TEST_F(ObjTest, ReadOnlyAndPermanentByVersion)
{
    const VersionCase versions[] = {
        {JSVERSION_DEFAULT, false}, {JSVERSION_1_0, true}, {JSVERSION_1_1, true},
        {JSVERSION_1_2, true},      {129, true},          {JSVERSION_1_3, false},
    };
    for (const VersionCase &c : versions) {
        SCOPED_TRACE(c.version);
        JS_SetVersion(cx, c.version);
        // The errors are compared as a whole at the end of the round, so those of the previous
        // version must go first.
        js_test_errors.clear();
        JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
        ASSERT_TRUE(JS_DefineProperty(cx, obj, "ro", INT_TO_JSVAL(1), nullptr, nullptr,
                                      JSPROP_READONLY));
        ASSERT_TRUE(JS_DefineProperty(cx, obj, "perm", INT_TO_JSVAL(2), nullptr, nullptr,
                                      JSPROP_PERMANENT));
        ASSERT_TRUE(JS_DefineProperty(cx, obj, "plain", INT_TO_JSVAL(3), nullptr, nullptr, 0));

        jsval v = INT_TO_JSVAL(9);
        EXPECT_EQ(JS_SetProperty(cx, obj, "ro", &v), !c.strict);
        ASSERT_TRUE(JS_GetProperty(cx, obj, "ro", &v));
        EXPECT_EQ(v, INT_TO_JSVAL(1));

        // Starts as null, which is none of the results expected below, so a value left unwritten
        // would show.
        jsval rval = JSVAL_NULL;
        EXPECT_EQ(JS_DeleteProperty2(cx, obj, "perm", &rval), !c.strict);
        if (!c.strict) {
            EXPECT_EQ(rval, JSVAL_FALSE);
        }
        ASSERT_TRUE(JS_GetProperty(cx, obj, "perm", &v));
        EXPECT_EQ(v, INT_TO_JSVAL(2));

        ASSERT_TRUE(JS_DeleteProperty2(cx, obj, "plain", &rval));
        // A successful delete yields true in the newer versions but undefined in the strict ones.
        EXPECT_EQ(rval, c.strict ? JSVAL_VOID : JSVAL_TRUE);

        Log expected;
        if (c.strict)
            expected = {"ro is read-only", "perm is permanent"};
        EXPECT_EQ(js_test_errors, expected);
    }
}

TEST_F(ObjTest, CanonicalIndexStringsAreIntegerIds)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    jsval v = INT_TO_JSVAL(5);
    // Stored under the text "5" and read back by the integer 5: both must lead to one and the same
    // id.
    ASSERT_TRUE(JS_SetProperty(cx, obj, "5", &v));
    ASSERT_TRUE(JS_GetElement(cx, obj, 5, &v));
    EXPECT_EQ(v, INT_TO_JSVAL(5));

    // An index string has to be the plain decimal form of the number, so "05" is refused. The
    // largest one is 1073741822, which is 2^30 - 2; "1073741823" has as many digits but is one too
    // big, and "99999999999" does not even fit 32 bits.
    const struct {
        const char *name;
        bool isIndex;
    } names[] = {{"0", true},         {"05", false},         {"1073741822", true},
                 {"1073741823", false}, {"1073741830", false}, {"12a", false},
                 {"", false},          {"99999999999", false}};
    for (auto n : names) {
        SCOPED_TRACE(n.name);
        jsid id = js_CheckForStringIndex(Id(n.name));
        EXPECT_EQ(JSID_IS_INT(id), n.isIndex);
    }
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "1073741822", INT_TO_JSVAL(7), nullptr, nullptr, 0));
    // Defined by text and looked up by number, at the upper limit where an id is still an integer.
    ASSERT_TRUE(JS_LookupElement(cx, obj, 1073741822, &v));
    EXPECT_EQ(v, INT_TO_JSVAL(7));
}

static int proto_setter_calls;
// Counts its calls and leaves the value as it is, so the assignment goes through unchanged.
static JSBool proto_setter(JSContext *, JSObject *, jsval, jsval *)
{
    proto_setter_calls++;
    return JS_TRUE;
}

TEST_F(ObjTest, SettingAnInheritedPropertyCopiesItsHooks)
{
    JSObject *proto = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "p", INT_TO_JSVAL(1), nullptr, proto_setter,
                                  JSPROP_ENUMERATE));
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "ro", INT_TO_JSVAL(1), nullptr, nullptr,
                                  JSPROP_READONLY));
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, proto, nullptr);
    EXPECT_EQ(obj->map, proto->map);  // shared until written

    jsval v = INT_TO_JSVAL(5);
    ASSERT_TRUE(JS_SetProperty(cx, obj, "p", &v));
    // The first write gives the object a map of its own; otherwise the new value would land in the
    // prototype.
    EXPECT_NE(obj->map, proto->map);
    // The write went to `obj`, yet the setter defined on the prototype ran, because the new
    // property takes over its hooks as well as its attributes.
    EXPECT_EQ(proto_setter_calls, 1);
    uintn attrs;
    JSBool found;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, obj, "p", &attrs, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(attrs, (uintn)JSPROP_ENUMERATE);
    ASSERT_TRUE(JS_GetProperty(cx, proto, "p", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(1));

    v = INT_TO_JSVAL(6);
    EXPECT_TRUE(JS_SetProperty(cx, obj, "ro", &v));  // version 0: quietly nothing
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, obj, "ro", &attrs, &found));
    // The ignored write must not leave an own "ro" that would shadow the prototype's.
    EXPECT_FALSE(found);
    JS_SetVersion(cx, JSVERSION_1_2);
    // The same write on the same objects now fails, since the version is consulted at the time of
    // the write.
    EXPECT_FALSE(JS_SetProperty(cx, obj, "ro", &v));
    EXPECT_EQ(js_test_errors.back(), "ro is read-only");
}

TEST_F(ObjTest, DeletingThroughAnInheritorAsksItsClassOnly)
{
    JSObject *proto = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "p", INT_TO_JSVAL(1), nullptr, nullptr, 0));
    JSObject *obj = JS_NewObject(cx, &js_test_recording_class, proto, nullptr);
    js_test_hooks.clear();
    jsval rval;
    // The property belongs to the prototype, so nothing is removed, but the delete succeeds and
    // runs the delete hook of the inheritor's class. No resolve is logged, as the name is found by
    // inheritance.
    ASSERT_TRUE(JS_DeleteProperty2(cx, obj, "p", &rval));
    EXPECT_EQ(js_test_hooks, (Log{"del p"}));
    EXPECT_EQ(rval, JSVAL_TRUE);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, proto, "p", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(1));
}

TEST_F(ObjTest, RelinkingASharingObjectHidesTheOldPrototypesProperties)
{
    JSObject *oldProto = NewObject();
    JSObject *newProto = NewObject();
    JSObject *parent = NewObject();
    ASSERT_TRUE(JS_DefineProperty(cx, oldProto, "old", INT_TO_JSVAL(1), nullptr, nullptr, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, newProto, "new", INT_TO_JSVAL(2), nullptr, nullptr, 0));
    JSObject *a = NewObject(oldProto);
    JSObject *b = NewObject(oldProto);

    // Until now `a` and `b` use the scope of `oldProto`. Relinking must end that for `a`, or it
    // would go on finding "old".
    ASSERT_TRUE(JS_SetPrototype(cx, a, newProto));
    // A change of parent has to leave inheritance alone, which the later read of "old" through `b`
    // confirms.
    ASSERT_TRUE(JS_SetParent(cx, b, parent));
    EXPECT_EQ(JS_GetPrototype(cx, a), newProto);
    EXPECT_EQ(JS_GetParent(cx, b), parent);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, a, "old", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));
    ASSERT_TRUE(JS_GetProperty(cx, a, "new", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(2));
    ASSERT_TRUE(JS_GetProperty(cx, b, "old", &v));  // still inherited
    EXPECT_EQ(v, INT_TO_JSVAL(1));
    // A property set on a no longer lands in the old prototype's scope.
    v = INT_TO_JSVAL(3);
    ASSERT_TRUE(JS_SetProperty(cx, a, "mine", &v));
    // A lookup of a missing name succeeds with undefined, so this shows that "mine" did not reach
    // `oldProto`.
    ASSERT_TRUE(JS_LookupProperty(cx, oldProto, "mine", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));
}

/* Records the old value each watched assignment sees. */
static std::vector<jsval> watch_olds;
// Returning true lets the watched assignment go ahead.
static JSBool record_watch(JSContext *, JSObject *, jsval, jsval old, jsval *, void *)
{
    watch_olds.push_back(old);
    return JS_TRUE;
}

TEST_F(ObjTest, ReusedWatchedPropertyNeverMovesTheFreeSlotBack)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "a", INT_TO_JSVAL(1), nullptr, nullptr, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "b", INT_TO_JSVAL(2), nullptr, nullptr, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "c", INT_TO_JSVAL(3), nullptr, nullptr, 0));
    ASSERT_TRUE(JS_SetWatchPoint(cx, obj, Str("a"), record_watch, nullptr));
    JSScope *scope = OBJ_SCOPE(obj);
    jsid a = Id("a");
    // Goes below the API to the scope's own table, because the test needs the property record and
    // its slot. The lookup wants the hash of the same id.
    JSScopeProperty *watched = sym_property(scope->ops->lookup(cx, scope, a, js_HashId(a)));
    // The first three slots are taken from the start, so "a", "b" and "c" get slots 3, 4 and 5 and
    // the next free one is 6.
    ASSERT_EQ(watched->slot, 3u);

    ASSERT_TRUE(JS_DeleteProperty(cx, obj, "a"));  // leaves a placeholder symbol
    JSSymbol *placeholder = scope->ops->lookup(cx, scope, a, js_HashId(a));
    ASSERT_NE(placeholder, nullptr);
    // The symbol stays in the table without a property while the watch point still holds the
    // record.
    EXPECT_EQ(sym_property(placeholder), nullptr);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, obj, "a", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));

    v = INT_TO_JSVAL(9);
    ASSERT_TRUE(JS_SetProperty(cx, obj, "a", &v));  // the watch point's record comes back
    EXPECT_EQ(sym_property(placeholder), watched);
    // The record returns with its old slot 3. Setting the free slot from it would give 4, and the
    // "d" defined below would then overwrite "b".
    EXPECT_EQ(obj->map->freeslot, 6u);
    EXPECT_EQ(watch_olds, std::vector<jsval>{JSVAL_VOID});  // not the value before deletion
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "d", INT_TO_JSVAL(4), nullptr, nullptr, 0));
    // Reads all four back, so two properties sharing a slot would show up as a wrong value.
    const std::pair<const char *, jsint> expect[] = {{"a", 9}, {"b", 2}, {"c", 3}, {"d", 4}};
    for (auto [name, value] : expect) {
        ASSERT_TRUE(JS_GetProperty(cx, obj, name, &v));
        EXPECT_EQ(v, INT_TO_JSVAL(value)) << name;
    }
}

TEST_F(ObjTest, SlotVectorGrowthAndLimit)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    std::vector<uint32> sizes;
    uint32 slot = 0;
    // Well past the 64 KB a block once held: the vector is one huge block.
    const uint32 wanted = 1000000;
    while (obj->map->freeslot < wanted) {
        ASSERT_TRUE(js_AllocSlot(cx, obj, &slot));
        // Each slot holds its own number, so a value lost or shifted when the vector is moved can
        // be detected.
        obj->slots[slot] = INT_TO_JSVAL((jsint)slot);
        if (sizes.empty() || sizes.back() != obj->map->nslots)
            sizes.push_back(obj->map->nslots);
    }
    ASSERT_GE(sizes.size(), 5u);
    // Each step adds half the size, rounded up: 5 + 3 = 8, 8 + 4 = 12, 12 + 6 = 18, 18 + 9 = 27.
    EXPECT_EQ((std::vector<uint32>(sizes.begin(), sizes.begin() + 5)),
              (std::vector<uint32>{5, 8, 12, 18, 27}));
    // Samples every 4999th slot, which covers the whole vector without a million checks.
    for (uint32 s = JS_INITIAL_NSLOTS; s < wanted; s += 4999)
        ASSERT_EQ(obj->slots[s], INT_TO_JSVAL((jsint)s)) << s;

    // A vector whose size in bytes would pass 32 bits is refused, reported.
    size_t errors = js_test_errors.size();
    EXPECT_FALSE(js_ReserveSlots(cx, obj, JS_MAX_SLOTS));
    ASSERT_EQ(js_test_errors.size(), errors + 1);
    EXPECT_EQ(js_test_errors.back(), "out of memory");

    // Freeing from the top shrinks the vector once it is less than half used.
    uint32 grown = obj->map->nslots;
    // Going down from the top means each freed slot is the last one in use, so the free slot falls
    // with it, from 1000000 to 100.
    for (uint32 s = wanted - 1; s >= 100; s--)
        js_FreeSlot(cx, obj, s);
    EXPECT_EQ(obj->map->freeslot, 100u);
    EXPECT_LT(obj->map->nslots, grown / 2);
    EXPECT_GE(obj->map->nslots, 100u);
    // The highest slot still in use must survive the move to a smaller vector.
    EXPECT_EQ(obj->slots[99], INT_TO_JSVAL(99));
}

TEST_F(ObjTest, EnumerationListsOwnEnumerablePropertiesInOrder)
{
    JSObject *proto = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "b", JSVAL_ONE, nullptr, nullptr, JSPROP_ENUMERATE));
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "hidden", JSVAL_ONE, nullptr, nullptr, 0));
    // An integer id defined between two names must be listed in that place, not sorted before
    // them.
    ASSERT_TRUE(JS_DefineElement(cx, proto, 7, JSVAL_ONE, nullptr, nullptr, JSPROP_ENUMERATE));
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "a", JSVAL_ONE, nullptr, nullptr, JSPROP_ENUMERATE));
    JSIdArray *ida = JS_Enumerate(cx, proto);
    ASSERT_NE(ida, nullptr);
    std::vector<std::string> ids;
    for (jsint i = 0; i < ida->length; i++) {
        jsval v;
        // Ids may be integers or names; turning each into a value lets both be compared as text.
        JS_IdToValue(cx, ida->vector[i], &v);
        ids.push_back(js_test_text(cx, v));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "7", "a"}));
    JS_DestroyIdArray(cx, ida);

    JSObject *sharing = JS_NewObject(cx, &js_test_global_class, proto, nullptr);
    ida = JS_Enumerate(cx, sharing);
    ASSERT_NE(ida, nullptr);
    // `sharing` uses the prototype's scope, which holds three enumerable properties, but none of
    // them is its own, so the list is empty and not null.
    EXPECT_EQ(ida->length, 0);
    JS_DestroyIdArray(cx, ida);
}

TEST_F(ObjTest, ScopeChainSearchUsesAndKeepsTheCacheRight)
{
    ASSERT_TRUE(JS_DefineProperty(cx, global, "g", INT_TO_JSVAL(1), nullptr, nullptr, 0));
    JSObject *inner = JS_NewObject(cx, &js_test_global_class, nullptr, global);
    JSStackFrame frame = {};
    // The search for a name starts at the running frame's scope chain: `inner` first, then its
    // parent `global`.
    frame.scopeChain = inner;
    cx->fp = &frame;

    JSObject *scopeObj, *holder;
    JSProperty *prop;
    jsid g = Id("g");
    for (int round = 0; round < 2; round++) {  // the second round hits the cache
        ASSERT_TRUE(js_FindProperty(cx, g, &scopeObj, &holder, &prop));
        EXPECT_EQ(scopeObj, global);
        EXPECT_EQ(holder, global);
        ASSERT_NE(prop, nullptr);
    }
    // A negative entry records that `inner` lacks "g", so that a later search can pass over it.
    EXPECT_EQ(js_PropertyCacheTest(cx, inner, g), PROPERTY_CACHE_NEGATIVE(g));

    // Defining the name on `inner` has to drop that negative entry, or the search below would
    // still end at `global`.
    ASSERT_TRUE(JS_DefineProperty(cx, inner, "g", INT_TO_JSVAL(2), nullptr, nullptr, 0));
    ASSERT_TRUE(js_FindProperty(cx, g, &scopeObj, &holder, &prop));
    EXPECT_EQ(holder, inner);

    jsid fresh = Id("fresh");
    ASSERT_TRUE(js_FindProperty(cx, fresh, &scopeObj, &holder, &prop));
    // Not finding a name is no failure: the call returns true and leaves the property null.
    EXPECT_EQ(prop, nullptr);
    EXPECT_EQ(scopeObj, global);  // the last object of the chain
    // Unlike `js_FindProperty`, this creates the missing name on the last object of the chain, as
    // an enumerable property with the value undefined.
    ASSERT_TRUE(js_FindVariable(cx, fresh, &scopeObj, &holder, &prop));
    EXPECT_EQ(holder, global);
    ASSERT_NE(prop, nullptr);
    cx->fp = nullptr;
    jsval v = JSVAL_NULL;
    ASSERT_TRUE(JS_LookupProperty(cx, global, "fresh", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));
    uintn attrs;
    JSBool found;
    // A lookup gives undefined for a missing property too, so the attributes are what prove that
    // "fresh" exists.
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, global, "fresh", &attrs, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(attrs, (uintn)JSPROP_ENUMERATE);
    JS_GC(cx);
    // Collection must empty the cache, since its entries could otherwise refer to objects and
    // properties that have been freed.
    EXPECT_TRUE(rt->propertyCache.empty);
}

/* A native returning its this object, for toString and valueOf. */
static JSBool return_this(JSContext *, JSObject *obj, uintn, jsval *, jsval *rval)
{
    *rval = OBJECT_TO_JSVAL(obj);
    return JS_TRUE;
}

static JSBool return_seven(JSContext *, JSObject *, uintn, jsval *, jsval *rval)
{
    *rval = INT_TO_JSVAL(7);
    return JS_TRUE;
}

TEST_F(ObjTest, DefaultValueFallsBackByVersion)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    // Both methods hand back the object itself, so neither supplies a primitive and the fallback
    // for each version is reached.
    ASSERT_TRUE(JS_DefineFunction(cx, obj, "toString", return_this, 0, 0));
    ASSERT_TRUE(JS_DefineFunction(cx, obj, "valueOf", return_this, 0, 0));
    jsval v;
    EXPECT_FALSE(js_DefaultValue(cx, obj, JSTYPE_STRING, &v));
    EXPECT_EQ(js_test_errors.back(), "can't convert global to string");
    // The result is written even though the conversion failed: it holds the object.
    EXPECT_EQ(v, OBJECT_TO_JSVAL(obj));

    JS_SetVersion(cx, JSVERSION_1_2);
    // With the same two methods, 1.2 does not fail but falls back to text built from the class
    // name.
    ASSERT_TRUE(js_DefaultValue(cx, obj, JSTYPE_STRING, &v));
    EXPECT_EQ(js_test_text(cx, v), "[object global]");
    ASSERT_TRUE(js_DefaultValue(cx, obj, JSTYPE_BOOLEAN, &v));  // objects are booleans in 1.2
    EXPECT_EQ(v, OBJECT_TO_JSVAL(obj));

    // Replaces `valueOf` alone; `toString` still returns the object, so the 7 can have come from
    // nowhere else.
    ASSERT_TRUE(JS_DefineFunction(cx, obj, "valueOf", return_seven, 0, 0));
    ASSERT_TRUE(js_DefaultValue(cx, obj, JSTYPE_NUMBER, &v));
    EXPECT_EQ(v, INT_TO_JSVAL(7));
    jsdouble d;
    ASSERT_TRUE(JS_ValueToNumber(cx, OBJECT_TO_JSVAL(obj), &d));
    EXPECT_EQ(d, 7);
}

static jsval assigned;
// Keeps the argument for the test and returns 99, a value distinct from the 5 being assigned.
static JSBool assign_method(JSContext *, JSObject *, uintn, jsval *argv, jsval *rval)
{
    assigned = argv[0];
    *rval = INT_TO_JSVAL(99);
    return JS_TRUE;
}

TEST_F(ObjTest, AssignMethodInterceptsWrites)
{
    JSObject *target = NewObject();
    ASSERT_TRUE(JS_DefineFunction(cx, target, "assign", assign_method, 1, 0));
    JSObject *obj = NewObject();
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "x", OBJECT_TO_JSVAL(target), nullptr, nullptr, 0));
    jsval v = INT_TO_JSVAL(5);
    // "x" holds an object with an `assign` method, so the write calls that method with 5 instead
    // of replacing the object.
    ASSERT_TRUE(JS_SetProperty(cx, obj, "x", &v));
    EXPECT_EQ(assigned, INT_TO_JSVAL(5));
    // The caller's value is overwritten with what the method returned.
    EXPECT_EQ(v, INT_TO_JSVAL(99));
    ASSERT_TRUE(JS_GetProperty(cx, obj, "x", &v));
    EXPECT_EQ(v, OBJECT_TO_JSVAL(target));
    uintn attrs;
    JSBool found;
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, obj, "x", &attrs, &found));
    // "x" was defined without attributes, yet carries this one by the time the write is done.
    EXPECT_EQ(attrs, (uintn)JSPROP_ASSIGNHACK);
}

TEST_F(ObjTest, ValuesToObjects)
{
    // Starts as a real object, so the null expected next proves that the call wrote its result.
    JSObject *obj = global;
    ASSERT_TRUE(js_ValueToObject(cx, JSVAL_NULL, &obj));
    EXPECT_EQ(obj, nullptr);
    ASSERT_TRUE(js_ValueToObject(cx, JSVAL_VOID, &obj));
    EXPECT_EQ(obj, nullptr);
    ASSERT_TRUE(js_ValueToObject(cx, INT_TO_JSVAL(3), &obj));
    EXPECT_EQ(JS_GetClass(obj), &js_NumberClass);
    // The wrapper keeps the primitive in its private slot; the Boolean and String wrappers below
    // do the same.
    EXPECT_EQ(OBJ_GET_SLOT(obj, JSSLOT_PRIVATE), INT_TO_JSVAL(3));
    ASSERT_TRUE(js_ValueToObject(cx, JSVAL_TRUE, &obj));
    EXPECT_EQ(OBJ_GET_SLOT(obj, JSSLOT_PRIVATE), JSVAL_TRUE);
    ASSERT_TRUE(js_ValueToObject(cx, OBJECT_TO_JSVAL(global), &obj));
    EXPECT_EQ(obj, global);

    ASSERT_TRUE(js_ValueToObject(cx, Str("abc"), &obj));
    EXPECT_EQ(JS_GetClass(obj), &js_StringClass);
    EXPECT_EQ(js_test_text(cx, OBJ_GET_SLOT(obj, JSSLOT_PRIVATE)), "abc");
    // Where the plain conversion accepts null and gives a null object, this variant also returns
    // null but reports an error.
    EXPECT_EQ(js_ValueToNonNullObject(cx, JSVAL_NULL), nullptr);
    EXPECT_EQ(js_test_errors.back(), "null has no properties");
}

// Deletes the property while the engine is still reading it, then supplies a value. The id is
// taken to be a string, which holds for the names used here but would not for an index.
static JSBool self_deleting_getter(JSContext *cx, JSObject *obj, jsval id, jsval *vp)
{
    if (!JS_DeleteProperty(cx, obj, JS_GetStringBytes(JSVAL_TO_STRING(id))))
        return JS_FALSE;
    *vp = INT_TO_JSVAL(5);
    return JS_TRUE;
}

static JSBool self_deleting_setter(JSContext *cx, JSObject *obj, jsval id, jsval *)
{
    return JS_DeleteProperty(cx, obj, JS_GetStringBytes(JSVAL_TO_STRING(id)));
}

TEST_F(ObjTest, HooksMayDeleteTheirOwnProperty)
{
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "once", INT_TO_JSVAL(1), self_deleting_getter,
                                  nullptr, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "gone", INT_TO_JSVAL(1), nullptr,
                                  self_deleting_setter, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, obj, "other", INT_TO_JSVAL(2), nullptr, nullptr, 0));
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, obj, "once", &v));
    // The getter's value reaches the caller although the property it came from is gone.
    EXPECT_EQ(v, INT_TO_JSVAL(5));
    ASSERT_TRUE(JS_LookupProperty(cx, obj, "once", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));
    v = INT_TO_JSVAL(3);
    ASSERT_TRUE(JS_SetProperty(cx, obj, "gone", &v));
    // The write must not bring back a property that its own setter has just deleted.
    ASSERT_TRUE(JS_LookupProperty(cx, obj, "gone", &v));
    EXPECT_TRUE(JSVAL_IS_VOID(v));
    ASSERT_TRUE(JS_GetProperty(cx, obj, "other", &v));  // its slot was not overwritten
    EXPECT_EQ(v, INT_TO_JSVAL(2));
}

/* The object a getter was called for. */
static JSObject *getter_this;
static JSBool recording_getter(JSContext *, JSObject *obj, jsval, jsval *vp)
{
    getter_this = obj;
    *vp = INT_TO_JSVAL(7);
    return JS_TRUE;
}

// An object without properties of its own reads its prototype's through
// the cache entry of the prototype, whose map it shares: its getters still
// run for the object itself, and a change of the prototype is seen at once.
TEST_F(ObjTest, ASharingObjectReadsItsPrototypesPropertiesThroughTheCache)
{
    JSObject *proto = NewObject();
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "plain", INT_TO_JSVAL(1), nullptr, nullptr, 0));
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "got", JSVAL_VOID, recording_getter, nullptr, 0));
    JSObject *sharing = NewObject(proto);
    // The rest of the test depends on this: `sharing` has no scope of its own and uses the one
    // that belongs to `proto`.
    ASSERT_EQ(OBJ_SCOPE(sharing)->object, proto);
    jsval v = OBJECT_TO_JSVAL(sharing);
    // Makes the object reachable from scripts under the name "o".
    ASSERT_TRUE(JS_SetProperty(cx, global, "o", &v));
    // Returns the script's result as text. It uses EXPECT because the fatal ASSERT form needs a
    // function returning void.
    auto run = [&](const char *source) {
        jsval rval;
        EXPECT_TRUE(JS_EvaluateScript(cx, global, source, (uintn)strlen(source), "cache", 1, &rval))
            << source;
        return js_test_text(cx, rval);
    };
    // The first round can fill the cache and the later ones read through it; the answers must not
    // differ.
    for (int i = 0; i < 3; i++) {
        // Cleared each round so that a getter skipped by a cached read would be noticed.
        getter_this = nullptr;
        EXPECT_EQ(run("o.plain + ':' + o.got"), "1:7") << i;
        EXPECT_EQ(getter_this, sharing) << i;
    }
    // A cached entry for "plain" has to be dropped here, or the next script would still see the
    // old value 1.
    ASSERT_TRUE(JS_DeleteProperty(cx, proto, "plain"));
    EXPECT_EQ(run("typeof o.plain"), "undefined");
    ASSERT_TRUE(JS_DefineProperty(cx, proto, "plain", INT_TO_JSVAL(2), nullptr, nullptr, 0));
    EXPECT_EQ(run("o.plain"), "2");
    v = INT_TO_JSVAL(3);
    ASSERT_TRUE(JS_SetProperty(cx, sharing, "plain", &v));  // its own now
    // "plain" now comes from the object itself while "got" is still inherited, so leaving the
    // shared scope must not lose the prototype's properties.
    EXPECT_EQ(run("o.plain + ':' + o.got"), "3:7");
    jsval pv;
    ASSERT_TRUE(JS_GetProperty(cx, proto, "plain", &pv));
    EXPECT_EQ(pv, INT_TO_JSVAL(2));
}
