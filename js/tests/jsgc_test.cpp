// The script heap: roots, locks, finalization, triggers and stress mode.
#include "jstest.h"

#include <stdlib.h>

static int gc_ends;
static JSBool count_ends(JSContext *, JSGCStatus status)
{
    if (status == JSGC_END)
        gc_ends++;
    return JS_TRUE;
}

class GCTest : public JSTest {
protected:
    void SetUp() override
    {
        JSTest::SetUp();
        gc_ends = 0;
    }
    JSObject *Garbage() { return NewRecording(); }
    /* Allocates unreachable doubles until the heap holds at least n bytes. */
    void FillTo(uint32 n)
    {
        while (rt->gcBytes < n)
            ASSERT_NE(js_NewDouble(cx, 1.5), nullptr);
    }
};

/* The cases that count collections or watch the heap's triggers: they run
 * without stress whatever the environment asks, since a collection before
 * every allocation is exactly what they must not see. */
class GCCountTest : public GCTest {
protected:
    GCCountTest() { stressLevel = 0; }
};

TEST_F(GCTest, FinalizesUnrootedAndUnlockedThingsOnly)
{
    jsval rooted = OBJECT_TO_JSVAL(Garbage());
    ASSERT_TRUE(JS_AddNamedRoot(cx, &rooted, "rooted"));
    JSObject *locked = Garbage();
    ASSERT_TRUE(JS_LockGCThing(cx, locked));
    Garbage();
    Garbage();  // the newborn root holds only this one

    JS_GC(cx);  // also clears the newborn roots
    EXPECT_EQ(js_test_finalized, 2);

    JS_UnlockGCThing(cx, locked);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 3);

    JS_RemoveRoot(cx, &rooted);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 4);
}

TEST_F(GCTest, ALockedThingKeepsWhatItReaches)
{
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_LockGCThing(cx, holder));
    jsval inner = OBJECT_TO_JSVAL(Garbage());
    ASSERT_TRUE(JS_DefineProperty(cx, holder, "inner", inner, nullptr, nullptr, 0));
    jsval text = Str("kept by the holder");
    ASSERT_TRUE(JS_SetProperty(cx, holder, "text", &text));

    JS_GC(cx);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 0);
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, holder, "text", &v));
    EXPECT_EQ(js_test_text(cx, v), "kept by the holder");
    ASSERT_TRUE(JS_GetProperty(cx, holder, "inner", &v));
    EXPECT_EQ(JS_GetClass(JSVAL_TO_OBJECT(v)), &js_test_recording_class);

    JS_UnlockGCThing(cx, holder);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 1);
}

TEST_F(GCTest, LockCountSticksAtFifteen)
{
    JSObject *obj = Garbage();
    for (int i = 0; i < 20; i++)
        ASSERT_TRUE(JS_LockGCThing(cx, obj));
    EXPECT_EQ(*js_GetGCThingFlags(rt, obj) & GCF_LOCKMASK, GCF_LOCKMASK);
    for (int i = 0; i < 20; i++)
        JS_UnlockGCThing(cx, obj);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 0);  // a saturated lock never comes off

    int outside;
    EXPECT_FALSE(JS_LockGCThing(cx, &outside));
    EXPECT_FALSE(JS_UnlockGCThing(cx, &outside));
    EXPECT_EQ(js_test_errors,
              (std::vector<std::string>{"can't lock memory", "can't unlock memory"}));
    EXPECT_TRUE(JS_LockGCThing(cx, nullptr));
}

TEST_F(GCTest, RootsHoldTaggedValuesAndNullRootsNothing)
{
    jsval str = Str("rooted text");
    JSObject *nothing = nullptr;
    ASSERT_TRUE(JS_AddRoot(cx, &str));
    ASSERT_TRUE(JS_AddRoot(cx, &nothing));
    Garbage();
    JS_GC(cx);
    EXPECT_EQ(JS_GetStringLength(JSVAL_TO_STRING(str)), 11);
    EXPECT_EQ(js_test_text(cx, str), "rooted text");
    EXPECT_EQ(js_test_finalized, 1);
    JS_RemoveRoot(cx, &str);
    JS_RemoveRoot(cx, &nothing);
}

TEST_F(GCCountTest, MaybeGCAboveEightKilobytesWithNoEarlierCollection)
{
    JS_SetGCCallback(cx, count_ends);
    ASSERT_EQ(rt->gcLastBytes, 0u);
    FillTo(8192 - GC_THING_SIZE);  // the last thing that keeps it at or below 8192
    ASSERT_LE(rt->gcBytes, 8192u);
    JS_MaybeGC(cx);
    EXPECT_EQ(gc_ends, 0);
    FillTo(8193);
    JS_MaybeGC(cx);
    EXPECT_EQ(gc_ends, 1);
}

// After a collection the heap may grow by three times what lived, within
// 64 KB and 256 KB, and by the live size itself from 256 KB on; garbage
// made past that is collected before the heap takes more.
TEST_F(GCCountTest, TheNextCollectionComesAfterGrowthScaledToWhatLived)
{
    enum Growth { SMALLEST, THRICE, FLOOR, AS_LIVE };
    struct Case {
        uint32 live;
        Growth growth;
    } cases[] = {
        {0, SMALLEST},            // only what the fixture made
        {40u << 10, THRICE},
        {120u << 10, FLOOR},
        {600u << 10, AS_LIVE},
    };
    // Garbage is made by replacing what a rooted holder holds.
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &holder));
    auto replace = [&] {
        jsval v;
        ASSERT_TRUE(js_NewDoubleValue(cx, 1.5, &v));
        ASSERT_TRUE(JS_SetElement(cx, holder, 0, &v));
    };
    std::vector<void *> locked;
    for (const Case &c : cases) {
        while (rt->gcBytes < c.live) {
            locked.push_back(js_NewDouble(cx, 3.5));
            ASSERT_TRUE(JS_LockGCThing(cx, locked.back()));
        }
        JS_GC(cx);
        uint32 live = rt->gcBytes;
        uint32 grow = rt->gcTriggerBytes - live;
        const uint32 expected[] = {64u << 10, 3 * live, 256u << 10, live};
        EXPECT_EQ(grow, expected[c.growth]) << c.live;

        // Garbage beyond the growth: one collection, and the heap stays.
        JS_SetGCCallback(cx, count_ends);
        gc_ends = 0;
        while (rt->gcBytes < live + grow - (GC_THING_SIZE + 1))
            replace();
        EXPECT_EQ(gc_ends, 0) << c.live;
        for (uint32 i = 0; i < 3 && gc_ends == 0; i++)
            replace();
        EXPECT_EQ(gc_ends, 1) << c.live;
        EXPECT_LE(rt->gcBytes, live + 3 * (GC_THING_SIZE + 1)) << c.live;
        JS_SetGCCallback(cx, nullptr);
    }
    for (void *thing : locked)
        JS_UnlockGCThing(cx, thing);
    JS_RemoveRoot(cx, &holder);
}

TEST_F(GCCountTest, MaybeGCAfterGrowingByHalf)
{
    JS_SetGCCallback(cx, count_ends);
    while (rt->gcBytes < 10000)
        ASSERT_TRUE(JS_LockGCThing(cx, js_NewDouble(cx, 2.5)));
    JS_GC(cx);
    uint32 last = rt->gcLastBytes;
    ASSERT_GT(last, 8192u);
    gc_ends = 0;
    while (rt->gcBytes + GC_THING_SIZE + 1 <= last + last / 2)
        ASSERT_NE(js_NewDouble(cx, 1.5), nullptr);
    JS_MaybeGC(cx);
    EXPECT_EQ(gc_ends, 0);
    ASSERT_NE(js_NewDouble(cx, 1.5), nullptr);
    JS_MaybeGC(cx);
    EXPECT_EQ(gc_ends, 1);
    EXPECT_EQ(rt->gcBytes, last);
}

TEST_F(GCCountTest, CallbackRefusingKeepsHeapAndCollectNeededFlag)
{
    static int begins;
    begins = 0;
    JS_SetGCCallback(cx, [](JSContext *, JSGCStatus status) -> JSBool {
        if (status == JSGC_BEGIN)
            begins++;
        return JS_FALSE;
    });
    Garbage();
    Garbage();
    JS_GC(cx);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(js_test_finalized, 0);
    EXPECT_TRUE(rt->gcPoke);
    JS_SetGCCallback(cx, nullptr);
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 2);
}

TEST_F(GCCountTest, CollectionWithNothingWrittenDoesNothing)
{
    Garbage();
    cx->newborn[GCX_OBJECT] = nullptr;
    rt->gcPoke = JS_FALSE;
    js_GC(cx);
    EXPECT_EQ(js_test_finalized, 0);
    rt->gcPoke = JS_TRUE;
    js_GC(cx);
    EXPECT_EQ(js_test_finalized, 1);
}

/* A plain class whose objects run the given finalizer. */
static JSClass class_finalized_by(const char *name, JSFinalizeOp finalize)
{
    return {name, 0, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub, JS_PropertyStub,
            JS_EnumerateStub, JS_ResolveStub, JS_ConvertStub, finalize, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr};
}

static JSContext *nesting_cx;
static void finalize_and_collect(JSContext *cx, JSObject *)
{
    js_test_finalized++;
    cx->runtime->gcPoke = JS_TRUE;
    js_GC(nesting_cx);  // folded into one repeat of the running collection
}

TEST_F(GCCountTest, CollectionAskedForByAFinalizerRepeatsOnce)
{
    static JSClass nesting = class_finalized_by("Nesting", finalize_and_collect);
    nesting_cx = cx;
    JS_SetGCCallback(cx, count_ends);
    JS_NewObject(cx, &nesting, nullptr, nullptr);
    JS_NewObject(cx, &nesting, nullptr, nullptr);
    uint32 passes = rt->gcNumber;
    JS_GC(cx);
    EXPECT_EQ(js_test_finalized, 2);
    EXPECT_EQ(rt->gcNumber - passes, 2u);  // one repeat, however many requests
    EXPECT_EQ(gc_ends, 1);
    EXPECT_EQ(rt->gcLevel, 0u);
}

/* A finalizer that makes a string while the sweep runs. */
static JSString *made_while_sweeping;
static void finalize_and_allocate(JSContext *cx, JSObject *)
{
    js_test_finalized++;
    made_while_sweeping = JS_NewStringCopyZ(cx, "made while sweeping");
}

TEST_F(GCCountTest, AThingAFinalizerMakesLivesOnToTheNextCollection)
{
    static JSClass making = class_finalized_by("Making", finalize_and_allocate);
    made_while_sweeping = nullptr;
    FillTo(rt->gcBytes + 2048);  // dead numbers before the dying object
    JS_NewObject(cx, &making, nullptr, nullptr);
    FillTo(rt->gcBytes + 2048);  // and after it, so the free list is long
    JS_GC(cx);
    ASSERT_EQ(js_test_finalized, 1);
    ASSERT_NE(made_while_sweeping, nullptr);
    uint8 *flagp = js_GetGCThingFlags(rt, made_while_sweeping);
    ASSERT_NE(flagp, nullptr);
    EXPECT_EQ(*flagp, GCX_STRING);  // neither freed nor marked
    EXPECT_STREQ(JS_GetStringBytes(made_while_sweeping), "made while sweeping");

    jsval kept = STRING_TO_JSVAL(made_while_sweeping);
    ASSERT_TRUE(JS_AddNamedRoot(cx, &kept, "kept"));
    JS_GC(cx);
    EXPECT_STREQ(JS_GetStringBytes(JSVAL_TO_STRING(kept)), "made while sweeping");
    JS_RemoveRoot(cx, &kept);
}

TEST(GCLimit, AllocationAtTheLimitCollectsOnceThenFails)
{
    JSRuntime *rt = JS_Init(4000);
    JSContext *cx = JS_NewContext(rt, 8192);
    ASSERT_NE(cx, nullptr);
    JS_SetErrorReporter(cx, js_test_reporter);
    js_test_errors.clear();
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &obj));

    // Fill the heap with values the object holds, so nothing can go.
    int n = 0;
    for (;; n++) {
        jsval v;
        if (!js_NewDoubleValue(cx, n, &v))
            break;
        ASSERT_TRUE(JS_SetElement(cx, obj, n, &v));
        ASSERT_LE(n, 1000);
    }
    EXPECT_EQ(js_test_errors.back(), "out of memory");

    // Dropping the values and saying so lets the next allocation collect.
    for (int i = 0; i < n; i++)
        ASSERT_TRUE(JS_DeleteElement(cx, obj, i));
    EXPECT_NE(js_NewDouble(cx, 1.0), nullptr);
    JS_RemoveRoot(cx, &obj);
    JS_DestroyContext(cx);
    JS_Finish(rt);
}

/* The length of a list of the heap's records (arenas, chunks). */
template <typename Record>
static int count_linked(const Record *first)
{
    int n = 0;
    for (; first; first = first->next)
        n++;
    return n;
}

TEST_F(GCTest, WhollyFreeArenasGoBackAndPairingHolds)
{
    int before = count_linked(rt->gcArenas);  // what the fixture made
    std::vector<jsdouble *> kept;
    for (int i = 0; i < 3000; i++) {
        jsdouble *dp = js_NewDouble(cx, i);
        ASSERT_NE(dp, nullptr);
        if (i >= 2500 && i % 100 == 0) {
            ASSERT_TRUE(JS_LockGCThing(cx, dp));
            kept.push_back(dp);
        }
    }
    JS_GC(cx);
    EXPECT_LE(count_linked(rt->gcArenas), before + 2);  // the first arenas held only garbage
    for (size_t i = 0; i < kept.size(); i++) {
        EXPECT_EQ(*kept[i], 2500.0 + 100 * i);
        EXPECT_EQ(*js_GetGCThingFlags(rt, kept[i]) & GCF_TYPEMASK, GCX_DOUBLE);
    }
    // New things land in reused and new arenas with their own flags.
    for (int i = 0; i < 2000; i++) {
        JSString *str = JS_NewStringCopyZ(cx, "x");
        ASSERT_NE(str, nullptr);
        uint8 *flagp = js_GetGCThingFlags(rt, str);
        ASSERT_NE(flagp, nullptr);
        ASSERT_EQ(*flagp & GCF_TYPEMASK, GCX_STRING);
    }
    for (size_t i = 0; i < kept.size(); i++)
        EXPECT_EQ(*js_GetGCThingFlags(rt, kept[i]) & GCF_TYPEMASK, GCX_DOUBLE);
}

TEST_F(GCTest, FlagsAreFoundByAddressAcrossManyChunksAndOnlyForThings)
{
    // Strings and doubles in turn over some hundred arenas in many chunks,
    // every one locked, each found by its address with its own type.
    std::vector<void *> things;
    for (int i = 0; i < 40000; i++) {
        void *thing = i % 3 ? (void *)js_NewDouble(cx, i) : (void *)JS_NewStringCopyZ(cx, "t");
        ASSERT_NE(thing, nullptr);
        ASSERT_TRUE(JS_LockGCThing(cx, thing));
        things.push_back(thing);
    }
    int chunks = count_linked(rt->gcChunks);
    EXPECT_GT(chunks, 4);
    JS_GC(cx);
    for (size_t i = 0; i < things.size(); i++) {
        uint8 *flagp = js_GetGCThingFlags(rt, things[i]);
        ASSERT_NE(flagp, nullptr) << i;
        ASSERT_EQ(*flagp & GCF_TYPEMASK, i % 3 ? GCX_DOUBLE : GCX_STRING) << i;
        ASSERT_EQ(*flagp & GCF_LOCKMASK, GCF_LOCKBIT) << i;
    }
    // Addresses that are no things of the heap have no flags: the caller's
    // stack, a C heap block, an arena's header, the room after the last
    // thing handed out.
    int local = 0;
    void *block = JS_malloc(cx, 64);
    JSGCArena *newest = rt->gcArenaLast;
    EXPECT_EQ(js_GetGCThingFlags(rt, &local), nullptr);
    EXPECT_EQ(js_GetGCThingFlags(rt, block), nullptr);
    EXPECT_EQ(js_GetGCThingFlags(rt, newest), nullptr);
    EXPECT_EQ(js_GetGCThingFlags(rt, &newest->flags[0]), nullptr);
    if (newest->count < GC_ARENA_THINGS) {
        EXPECT_EQ(js_GetGCThingFlags(rt, GC_ARENA_THING(newest, newest->count)), nullptr);
    }
    JS_free(cx, block);

    // Unlocked, they all die: their arenas leave the map and the chunks go
    // back to the C heap, but for what the runtime's own things hold.
    for (void *thing : things)
        ASSERT_TRUE(JS_UnlockGCThing(cx, thing));
    JS_GC(cx);
    EXPECT_LE(count_linked(rt->gcChunks), 1);
    int unmapped = 0;
    for (void *thing : things)
        unmapped += js_GetGCThingFlags(rt, thing) == nullptr;
    EXPECT_GT(unmapped, 30000);
    // And the heap fills again from fresh chunks.
    for (int i = 0; i < 2000; i++) {
        JSString *str = JS_NewStringCopyZ(cx, "again");
        ASSERT_NE(str, nullptr);
        ASSERT_EQ(*js_GetGCThingFlags(rt, str) & GCF_TYPEMASK, GCX_STRING);
    }
}

TEST_F(GCCountTest, StressModeCollectsBeforeEveryAllocation)
{
    JS_SetGCCallback(cx, count_ends);
    EXPECT_EQ(JS_SetGCStress(rt, 1), 0);
    Garbage();
    js_NewDouble(cx, 1);  // collects first: the object is still the newborn one
    EXPECT_EQ(js_test_finalized, 0);
    Garbage();            // replaces the first as the newborn object
    js_NewDouble(cx, 2);  // collects: the first object is unreachable now
    EXPECT_EQ(js_test_finalized, 1);
    EXPECT_GE(gc_ends, 3);
    JS_SetGCStress(rt, 0);
}

TEST(GCStress, EnvironmentSwitchesEachNewRuntime)
{
    setenv("JS_GC_STRESS", "1", 1);
    JSRuntime *rt = JS_Init(0xFFFFFFFFu);
    unsetenv("JS_GC_STRESS");
    EXPECT_EQ(rt->gcStress, 1);
    JSContext *cx = JS_NewContext(rt, 8192);
    ASSERT_NE(cx, nullptr);
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &obj));
    for (int i = 0; i < 50; i++) {
        jsval v = STRING_TO_JSVAL(JS_NewStringCopyZ(cx, "value"));
        ASSERT_TRUE(JS_SetElement(cx, obj, i, &v));
    }
    for (int i = 0; i < 50; i++) {
        jsval v;
        ASSERT_TRUE(JS_GetElement(cx, obj, i, &v));
        EXPECT_EQ(js_test_text(cx, v), "value");
    }
    JS_RemoveRoot(cx, &obj);
    JS_DestroyContext(cx);
    JS_Finish(rt);
}

TEST_F(GCTest, AtomsHeldByCallersSurviveAllocatorCollections)
{
    JS_SetGCStress(rt, 1);
    JSAtom *atom = js_Atomize(cx, "held-by-a-caller", 16, 0);
    ASSERT_NE(atom, nullptr);
    for (int i = 0; i < 10; i++)
        ASSERT_NE(js_NewDouble(cx, i), nullptr);  // each runs a full collection
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(atom)), "held-by-a-caller");
    EXPECT_EQ(js_Atomize(cx, "held-by-a-caller", 16, 0), atom);
    JS_SetGCStress(rt, 0);

    uint32 number = atom->number;
    JS_GC(cx);  // an explicit collection drops it
    JSAtom *again = js_Atomize(cx, "held-by-a-caller", 16, 0);
    EXPECT_GT(again->number, number);
}

// A collection that keeps every atom keeps the keys of atoms nothing
// reaches, strings and numbers alike; once an explicit collection drops
// the atoms, a string that lives on is a plain string again.
TEST_F(GCTest, AtomsOfEveryKindKeepTheirKeysThroughCollectionsThatKeepAtoms)
{
    JSAtom *text = js_Atomize(cx, "kept-by-its-atom", 16, 0);
    JSAtom *number = js_AtomizeDoubleKey(cx, 2.75, 0);
    JSAtom *shared = js_Atomize(cx, "also-a-value", 12, 0);
    ASSERT_TRUE(text && number && shared);
    jsval value = Keep(ATOM_KEY(shared));  // the string is a rooted value too
    EXPECT_TRUE(JSVAL_TO_STRING(value)->flags & JSSTRING_ATOMIZED);
    for (int i = 0; i < 3; i++) {
        rt->gcKeepAtoms++;
        rt->gcPoke = JS_TRUE;
        js_GC(cx);
        rt->gcKeepAtoms--;
    }
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(text)), "kept-by-its-atom");
    EXPECT_EQ(*JSVAL_TO_DOUBLE(ATOM_KEY(number)), 2.75);
    EXPECT_EQ(js_Atomize(cx, "kept-by-its-atom", 16, 0), text);
    EXPECT_EQ(js_AtomizeDoubleKey(cx, 2.75, 0), number);

    uint32 serials[] = {text->number, number->number, shared->number};
    JS_GC(cx);
    EXPECT_GT(js_Atomize(cx, "kept-by-its-atom", 16, 0)->number, serials[0]);
    EXPECT_GT(js_AtomizeDoubleKey(cx, 2.75, 0)->number, serials[1]);
    EXPECT_EQ(js_test_text(cx, value), "also-a-value");
    EXPECT_FALSE(JSVAL_TO_STRING(value)->flags & JSSTRING_ATOMIZED);
    EXPECT_GT(js_Atomize(cx, "also-a-value", 12, 0)->number, serials[2]);
}

TEST_F(GCTest, MarkingFindsFlagsAcrossManyArenas)
{
    // Things reachable from one object, spread over some fifty arenas
    // allocated between garbage: marking must find each one's flag byte.
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &holder));
    const int count = 50000, step = 997;
    for (int i = 0; i < count; i++) {
        jsval v;
        ASSERT_TRUE(js_NewDoubleValue(cx, i + 0.5, &v));
        if (i % step == 0) {
            ASSERT_TRUE(JS_SetElement(cx, holder, i / step, &v));
        }
    }
    // The last thing made, locked: marking must reach it past all the rest,
    // and two lockings of it need two unlockings.
    JSObject *late = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    jsval lateValue;
    ASSERT_TRUE(js_NewDoubleValue(cx, 7.25, &lateValue));
    ASSERT_TRUE(JS_SetProperty(cx, late, "v", &lateValue));
    ASSERT_TRUE(JS_LockGCThing(cx, late));
    ASSERT_TRUE(JS_LockGCThing(cx, late));
    JS_GC(cx);
    for (int k = 0; k * step < count; k++) {
        jsval v;
        ASSERT_TRUE(JS_GetElement(cx, holder, k, &v));
        ASSERT_TRUE(JSVAL_IS_DOUBLE(v));
        EXPECT_EQ(*JSVAL_TO_DOUBLE(v), k * step + 0.5);
        EXPECT_EQ(*js_GetGCThingFlags(rt, JSVAL_TO_DOUBLE(v)), GCX_DOUBLE);
    }
    JS_UnlockGCThing(cx, late);
    JS_GC(cx);
    EXPECT_EQ(*JSVAL_TO_DOUBLE(lateValue), 7.25);
    EXPECT_EQ(*js_GetGCThingFlags(rt, JSVAL_TO_DOUBLE(lateValue)), GCX_DOUBLE);
    JS_UnlockGCThing(cx, late);
    JS_GC(cx);
    EXPECT_EQ(*js_GetGCThingFlags(rt, late), GCF_FINAL);
    EXPECT_EQ(*js_GetGCThingFlags(rt, JSVAL_TO_DOUBLE(lateValue)), GCF_FINAL);
    JS_RemoveRoot(cx, &holder);
}

TEST_F(GCCountTest, GrowingHeapCollectsBeforeTakingNewArenas)
{
    JS_SetGCCallback(cx, count_ends);
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &holder));
    // Two million doubles, each replacing one of the last hundred: about
    // 18 MB of things if none were reused, 900 bytes of live data.
    const int count = 2000000;
    for (int i = 0; i < count; i++) {
        jsval v;
        ASSERT_TRUE(js_NewDoubleValue(cx, i, &v));
        ASSERT_TRUE(JS_SetElement(cx, holder, i % 100, &v));
    }
    EXPECT_GT(gc_ends, 0);
    EXPECT_LT(rt->gcBytes, 10u << 20);
    for (int k = 0; k < 100; k++) {
        jsval v;
        ASSERT_TRUE(JS_GetElement(cx, holder, k, &v));
        EXPECT_EQ(*JSVAL_TO_DOUBLE(v), count - 100 + k);
    }
    JS_RemoveRoot(cx, &holder);
}

TEST_F(GCCountTest, MemoryThatThingsOwnCountsTowardsCollections)
{
    JS_SetGCCallback(cx, count_ends);
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &holder));
    // Few things but much character memory: 5000 strings of 20000
    // characters (200 MB), each replacing the last one kept.
    std::vector<jschar> chars(20000, 'a');
    for (int i = 0; i < 5000; i++) {
        chars[0] = (jschar)('a' + i % 26);
        JSString *str = JS_NewUCStringCopyN(cx, chars.data(), (uint16)chars.size());
        ASSERT_NE(str, nullptr);
        jsval v = STRING_TO_JSVAL(str);
        ASSERT_TRUE(JS_SetElement(cx, holder, 0, &v));
    }
    EXPECT_GT(gc_ends, 0);
    EXPECT_LT(rt->gcMallocBytes, 64u << 20);
    jsval v;
    ASSERT_TRUE(JS_GetElement(cx, holder, 0, &v));
    EXPECT_EQ(JS_GetStringChars(JSVAL_TO_STRING(v))[0], 'a' + 4999 % 26);
    JS_RemoveRoot(cx, &holder);
}

// The C heap that live things own counts as live: a collection is not
// started again before things have taken as much C heap as the last one
// left in all, and what dies stops counting.
TEST_F(GCCountTest, CHeapGrowthIsMeasuredAgainstWhatLived)
{
    JS_SetGCCallback(cx, count_ends);
    JSObject *holder = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    ASSERT_TRUE(JS_AddRoot(cx, &holder));
    const int kept = 400, length = 10000;  // 8 MB of characters held
    std::vector<jschar> chars(length, 'k');
    auto string = [&](int i) {
        chars[0] = (jschar)('a' + i % 26);
        JSString *str = JS_NewUCStringCopyN(cx, chars.data(), (uint16)length);
        EXPECT_NE(str, nullptr);
        return STRING_TO_JSVAL(str);
    };
    for (int i = 0; i < kept; i++) {
        jsval v = string(i);
        ASSERT_TRUE(JS_SetElement(cx, holder, i, &v));
    }
    JS_GC(cx);
    const uint32 held = kept * length * sizeof(jschar);
    EXPECT_GE(rt->gcMallocTrigger, held);

    // Garbage of half what lives: no collection; of twice as much: one.
    gc_ends = 0;
    int made = 0;
    for (; made < kept / 2; made++) {
        jsval v = string(made);
        ASSERT_TRUE(JS_SetElement(cx, holder, kept, &v));
    }
    EXPECT_EQ(gc_ends, 0);
    for (; made < 2 * kept; made++) {
        jsval v = string(made);
        ASSERT_TRUE(JS_SetElement(cx, holder, kept, &v));
    }
    EXPECT_GE(gc_ends, 1);

    // Once the strings die, the trigger comes back to its floor.
    JSObject *empty = JS_NewObject(cx, &js_test_global_class, nullptr, nullptr);
    holder = empty;
    JS_GC(cx);
    JS_GC(cx);
    EXPECT_EQ(rt->gcMallocTrigger, GC_MALLOC_TRIGGER);
    JS_RemoveRoot(cx, &holder);
}

/* A host class with enumeration states of its own; ending a state checks
 * that the object enumerated is still whole, as the class may need it. */
struct HostEnumeration {
    int started = 0, ended = 0, endedWhole = 0;
};
static HostEnumeration host_enumeration;

static JSBool host_enumerate(JSContext *, JSObject *obj, JSIterateOp op, jsval *statep, jsid *idp)
{
    switch (op) {
    case JSENUMERATE_INIT:
        host_enumeration.started++;
        *statep = INT_TO_JSVAL(2);
        if (idp)
            *idp = INT_TO_JSVAL(2);
        return JS_TRUE;
    case JSENUMERATE_NEXT:
        if (JSVAL_TO_INT(*statep) > 0) {
            *statep = INT_TO_JSVAL(JSVAL_TO_INT(*statep) - 1);
            *idp = *statep;
            return JS_TRUE;
        }
        [[fallthrough]];
    case JSENUMERATE_DESTROY:
        host_enumeration.ended++;
        host_enumeration.endedWhole += obj->map != nullptr;
        *statep = JSVAL_NULL;
        return JS_TRUE;
    }
    return JS_FALSE;
}

static JSClass host_enumerating_class = {
    "HostEnumerating", JSCLASS_NEW_ENUMERATE, JS_PropertyStub, JS_PropertyStub,
    JS_PropertyStub, JS_PropertyStub, (JSEnumerateOp)(void (*)(void))host_enumerate,
    JS_ResolveStub, JS_ConvertStub, JS_FinalizeStub, NULL, NULL, NULL, NULL, NULL, NULL,
};

TEST_F(StdTest, ALoopLeftEarlyEndsTheStateOfAnObjectDyingWithItsIterator)
{
    host_enumeration = HostEnumeration();
    JSObject *host = JS_DefineObject(cx, global, "host", &host_enumerating_class, nullptr, 0);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Eval("var seen = ''; for (var p in host) seen += p; seen"), "10");
    EXPECT_EQ(host_enumeration.ended, 1);  // the loop that ran to its end

    EXPECT_EQ(Eval("for (var p in host) break; host = null; delete host; 0"), "0");
    JS_GC(cx);
    EXPECT_EQ(host_enumeration.started, 2);
    EXPECT_EQ(host_enumeration.ended, 2);
    EXPECT_EQ(host_enumeration.endedWhole, 2);
    EXPECT_EQ(rt->gcIterators, 0u);  // both iterators went: the next sweep takes one pass

    // A loop left early whose object lives on: the object stays whole.
    ASSERT_NE(JS_DefineObject(cx, global, "kept", &host_enumerating_class, nullptr, 0), nullptr);
    EXPECT_EQ(Eval("var it = 0; for (var p in kept) { it = {}; it = null; break; } 0"), "0");
    EXPECT_EQ(rt->gcIterators, 1u);
    JS_GC(cx);
    EXPECT_EQ(host_enumeration.ended, 3);
    EXPECT_EQ(host_enumeration.endedWhole, 3);
    EXPECT_EQ(rt->gcIterators, 0u);
}
