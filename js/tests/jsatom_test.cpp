// Atoms: interning by text and by value, atom lists and maps, collection.
#include "jstest.h"

#include <math.h>

using AtomTest = JSTest;

// Atoms are compared by pointer, so a C string, a character array and a JSString with the same
// text must give one atom, here the one the runtime already holds for "length". A longer text
// sharing that prefix must not match it.
TEST_F(AtomTest, SameTextSameAtom)
{
    JSAtom *a = js_Atomize(cx, "length", 6, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, rt->atomState.lengthAtom);
    const jschar chars[] = {'l', 'e', 'n', 'g', 't', 'h'};
    EXPECT_EQ(js_AtomizeChars(cx, chars, 6, 0), a);
    EXPECT_EQ(js_AtomizeString(cx, JSVAL_TO_STRING(Str("length")), 0), a);

    JSAtom *b = js_Atomize(cx, "lengths", 7, 0);
    EXPECT_NE(b, a);
    EXPECT_EQ(js_Atomize(cx, "lengths", 7, 0), b);
    EXPECT_EQ(b->kwindex, ATOM_NOT_KEYWORD);
    EXPECT_EQ(b->entry.value, nullptr);
}

// The atom owns its characters. Changing the caller's buffer afterwards must leave the atom's text
// alone, or it would no longer match the hash it was filed under.
TEST_F(AtomTest, CharsAreCopiedForNewAtoms)
{
    jschar chars[] = {'t', 'e', 'm', 'p'};
    JSAtom *atom = js_AtomizeChars(cx, chars, 4, 0);
    ASSERT_NE(atom, nullptr);
    EXPECT_NE(ATOM_TO_STRING(atom)->chars, chars);
    chars[0] = 'x';
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(atom)), "temp");
}

TEST_F(AtomTest, ValuesInternByTagAndNumber)
{
    JSAtom *i7 = js_AtomizeIntKey(cx, 7, 0);
    JSAtom *d7 = js_AtomizeDoubleKey(cx, 7.0, 0);
    EXPECT_NE(i7, d7);  // different tags
    EXPECT_EQ(js_AtomizeIntKey(cx, 7, 0), i7);
    EXPECT_EQ(js_AtomizeDoubleKey(cx, 7.0, 0), d7);
    EXPECT_TRUE(JSVAL_IS_INT(ATOM_KEY(i7)));
    EXPECT_TRUE(JSVAL_IS_DOUBLE(ATOM_KEY(d7)));

    JSAtom *t = js_AtomizeBooleanKey(cx, JS_TRUE, 0);
    EXPECT_EQ(js_AtomizeAnyValue(cx, JSVAL_TRUE, 0), t);
    EXPECT_NE(js_AtomizeBooleanKey(cx, JS_FALSE, 0), t);
    // Void has no atomizing call of its own here, so the check is that two calls return the same
    // atom.
    EXPECT_EQ(js_AtomizeAnyValue(cx, JSVAL_VOID, 0), js_AtomizeAnyValue(cx, JSVAL_VOID, 0));
    EXPECT_EQ(js_AtomizeObjectKey(cx, global, 0), js_AtomizeAnyValue(cx, OBJECT_TO_JSVAL(global), 0));
}

// Plain == is wrong for these keys in both directions: NaN differs from itself yet needs a single
// atom, while 0.0 equals -0.0 yet the two need separate atoms, or a literal -0 would lose its
// sign.
TEST_F(AtomTest, DoublesMergeOnlyWhenTheSameNumber)
{
    JSAtom *nan1 = js_AtomizeDoubleKey(cx, NAN, 0);
    JSAtom *nan2 = js_AtomizeDoubleKey(cx, js_NaN, 0);
    EXPECT_EQ(nan1, nan2);
    EXPECT_TRUE(isnan(*JSVAL_TO_DOUBLE(ATOM_KEY(nan1))));

    JSAtom *zero = js_AtomizeDoubleKey(cx, 0.0, 0);
    JSAtom *negzero = js_AtomizeDoubleKey(cx, -0.0, 0);
    EXPECT_NE(zero, negzero);
    EXPECT_TRUE(signbit(*JSVAL_TO_DOUBLE(ATOM_KEY(negzero))));
    EXPECT_FALSE(signbit(*JSVAL_TO_DOUBLE(ATOM_KEY(zero))));

    // A NaN never stands for another number, even in the same bucket.
    JSAtom *other = js_AtomizeDoubleKey(cx, 2.5, 0);
    EXPECT_NE(other, nan1);
    EXPECT_EQ(*JSVAL_TO_DOUBLE(ATOM_KEY(other)), 2.5);
}

// The value is converted to text first, so 42 gives the atom of "42" and not the int-keyed atom
// that js_AtomizeIntKey would return. Null and true lead to atoms the runtime already holds.
TEST_F(AtomTest, StringAtomOfValueConverts)
{
    JSAtom *a = js_StringAtomOfValue(cx, INT_TO_JSVAL(42));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, js_Atomize(cx, "42", 2, 0));
    EXPECT_EQ(js_StringAtomOfValue(cx, JSVAL_NULL), rt->atomState.nullAtom);
    EXPECT_EQ(js_StringAtomOfValue(cx, JSVAL_TRUE), rt->atomState.booleanAtoms[1]);
}

TEST_F(AtomTest, ListIndexesAndMap)
{
    JSAtom *a = js_Atomize(cx, "a", 1, 0), *b = js_Atomize(cx, "b", 1, 0);
    JSAtomList list = {nullptr, 0};
    EXPECT_EQ(js_AtomListIndex(cx, a, &list)->index, 0u);
    EXPECT_EQ(js_AtomListIndex(cx, b, &list)->index, 1u);
    // Looking an atom up again moves its entry to the front but keeps its index. Bytecode already
    // emitted refers to that index, so it must not follow the list order.
    JSAtomListEntry *again = js_AtomListIndex(cx, a, &list);
    EXPECT_EQ(again->index, 0u);
    EXPECT_EQ(list.list, again);  // moved to the front
    EXPECT_EQ(list.count, 2u);

    JSAtomMap map;
    // The vector is filled by index, not by list order, and the list is left empty. That is why
    // the same list makes an empty map further down.
    ASSERT_TRUE(js_InitAtomMap(cx, &map, &list));
    ASSERT_EQ(map.length, 2u);
    EXPECT_EQ(map.vector[0], a);
    EXPECT_EQ(map.vector[1], b);
    EXPECT_EQ(list.list, nullptr);
    EXPECT_EQ(list.count, 0u);

    EXPECT_EQ(js_GetAtom(cx, &map, 1), b);
    // Valid indexes are 0 and 1; 2 is the first one past the end, and it gives null with a report.
    EXPECT_EQ(js_GetAtom(cx, &map, 2), nullptr);
    EXPECT_EQ(js_test_errors.back(), "internal error: no index for atom 2");
    js_FreeAtomMap(cx, &map);
    EXPECT_EQ(map.vector, nullptr);
    // A freed map has no valid index left, so even 0 gives null instead of reading the released
    // vector.
    EXPECT_EQ(js_GetAtom(cx, &map, 0), nullptr);

    JSAtomMap empty;
    ASSERT_TRUE(js_InitAtomMap(cx, &empty, &list));
    EXPECT_EQ(empty.vector, nullptr);
    EXPECT_EQ(empty.length, 0u);
}

TEST_F(AtomTest, TooManyLiterals)
{
    JSAtomListEntry entry = {nullptr, 0, rt->atomState.nullAtom};
    // One real entry with a count of 65536, so the refusal comes from the count and no 65536 atoms
    // have to be made.
    JSAtomList list = {&entry, 65536};
    JSAtomMap map;
    EXPECT_FALSE(js_InitAtomMap(cx, &map, &list));
    EXPECT_EQ(js_test_errors.back(), "too many literals");
}

TEST_F(AtomTest, UnusedAtomsGoAtCollectionPinnedOnesStay)
{
    JSAtom *loose = js_Atomize(cx, "loose-name", 10, 0);
    // A new atom may take the freed one's address, so the number, which grows with new atoms, is
    // what shows that the atom was made again.
    uint32 number = loose->number;
    JSString *pinned = JS_InternString(cx, "pinned-name");
    ASSERT_NE(pinned, nullptr);
    // An atom made loose and pinned later is as pinned as one made so.
    JSAtom *late = js_Atomize(cx, "late-pinned", 11, 0);
    ASSERT_NE(late, nullptr);
    // Interning finds the existing atom and pins it in place, so the string is the one the loose
    // atom already had.
    JSString *latePinned = JS_InternString(cx, "late-pinned");
    EXPECT_EQ(latePinned, ATOM_TO_STRING(late));
    jsval v;
    ASSERT_TRUE(JS_DefineProperty(cx, global, "held-name", INT_TO_JSVAL(1), nullptr, nullptr, 0));
    JSAtom *held = js_Atomize(cx, "held-name", 9, 0);

    JS_GC(cx);
    EXPECT_EQ(JS_InternString(cx, "pinned-name"), pinned);
    EXPECT_EQ(js_Atomize(cx, "late-pinned", 11, 0), late);
    EXPECT_EQ(JS_InternString(cx, "late-pinned"), latePinned);
    EXPECT_EQ(js_Atomize(cx, "held-name", 9, 0), held);  // named a property
    JSAtom *again = js_Atomize(cx, "loose-name", 10, 0);
    EXPECT_GT(again->number, number);  // a new atom
    ASSERT_TRUE(JS_GetProperty(cx, global, "held-name", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(1));
}

TEST_F(AtomTest, SweptAtomsLeaveSlotsForNewOnesAndEmptiedChunksGoBack)
{
    // Collecting first removes loose atoms left by the setup, so the chunk count is a steady base
    // for the comparisons below.
    JS_GC(cx);
    const uint32 chunks = rt->atomState.chunkCount;
    // Enough for four full chunks. The check below asks for three more than before, since free
    // slots in the existing chunks may take in some of these atoms.
    const int n = 4 * ATOM_CHUNK_ATOMS;
    for (int i = 0; i < n; i++) {
        std::string name = "loose" + std::to_string(i);
        ASSERT_NE(js_Atomize(cx, name.c_str(), (uint16)name.size(), 0), nullptr);
    }
    // Made after the loose atoms, this one is held by its property. Its chunk has to survive the
    // sweep, which is the one extra chunk allowed below.
    ASSERT_TRUE(JS_DefineProperty(cx, global, "kept-after-loose", INT_TO_JSVAL(5), nullptr,
                                  nullptr, 0));
    JSAtom *kept = js_Atomize(cx, "kept-after-loose", 16, 0);
    EXPECT_GE(rt->atomState.chunkCount, chunks + 3);

    JS_GC(cx);
    EXPECT_LE(rt->atomState.chunkCount, chunks + 1);  // the loose atoms' chunks went back
    // The same pointer: a sweep does not move the atoms that stay.
    EXPECT_EQ(js_Atomize(cx, "kept-after-loose", 16, 0), kept);
    EXPECT_EQ(js_test_text(cx, ATOM_KEY(kept)), "kept-after-loose");

    // New atoms take the slots the sweep left before any new chunk.
    const uint32 left = rt->atomState.chunkCount;
    JSAtom *fresh[64];
    for (int i = 0; i < 64; i++) {
        std::string name = "fresh" + std::to_string(i);
        fresh[i] = js_Atomize(cx, name.c_str(), (uint16)name.size(), 0);
        ASSERT_NE(fresh[i], nullptr);
    }
    EXPECT_EQ(rt->atomState.chunkCount, left);
    // Looking the names up again shows that atoms in reused slots are filed properly in the table
    // and carry their new text.
    for (int i = 0; i < 64; i++) {
        std::string name = "fresh" + std::to_string(i);
        EXPECT_EQ(js_Atomize(cx, name.c_str(), (uint16)name.size(), 0), fresh[i]);
        EXPECT_EQ(js_test_text(cx, ATOM_KEY(fresh[i])), name);
    }
    jsval v;
    ASSERT_TRUE(JS_GetProperty(cx, global, "kept-after-loose", &v));
    EXPECT_EQ(v, INT_TO_JSVAL(5));
}

/* The last context's collection marks no atom and drops the whole table at
 * once: a string that outlives it is no atom's key any more. */
TEST(AtomEnd, AStringOutlivingTheAtomsIsNoLongerAKey)
{
    // The test makes its own runtime because it has to destroy the last context itself and then
    // look at what is left in the runtime.
    JSRuntime *rt = JS_Init(0xFFFFFFFFu);
    JSContext *cx = JS_NewContext(rt, 8192);
    ASSERT_NE(cx, nullptr);
    JSString *str = JS_NewStringCopyZ(cx, "outlives-its-atom");
    ASSERT_NE(str, nullptr);
    // The lock keeps the string alive through the last collection, while its atom has nothing to
    // hold it.
    ASSERT_TRUE(JS_LockGCThing(cx, str));
    JSAtom *atom = js_AtomizeString(cx, str, 0);
    ASSERT_NE(atom, nullptr);
    // Atomizing a JSString takes that very string as the key, so the flag on str shows whether it
    // is still in use as one.
    ASSERT_EQ(ATOM_TO_STRING(atom), str);
    EXPECT_TRUE(str->flags & JSSTRING_ATOMIZED);
    JS_DestroyContext(cx);
    EXPECT_EQ(rt->atomState.table, nullptr);
    EXPECT_EQ(rt->atomState.chunks, nullptr);
    EXPECT_FALSE(str->flags & JSSTRING_ATOMIZED);
    // "outlives-its-atom" has 8 + 1 + 3 + 1 + 4 = 17 characters; the text is intact after the
    // table is gone.
    ASSERT_EQ(str->length, 17);
    EXPECT_EQ(str->chars[0], 'o');
    JS_Finish(rt);
    JS_ShutDown();
}

/* Code that comes and goes: the literals of evaluated scripts and of
 * functions made by the Function constructor. */
using EvaluatedAtomTest = StdTest;

TEST_F(EvaluatedAtomTest, LiteralsOfAnEvaluatedScriptGoAtTheNextCollection)
{
    EXPECT_EQ(Eval("eval(\"'fresh-literal'\") + eval('/fresh-pattern/').source"),
              "fresh-literalfresh-pattern");
    // The evaluated script is finished by now, so nothing but the table refers to this literal.
    JSAtom *atom = js_Atomize(cx, "fresh-literal", 13, 0);
    uint32 number = atom->number;
    JS_GC(cx);
    EXPECT_GT(js_Atomize(cx, "fresh-literal", 13, 0)->number, number);  // made again

    // A literal a living function still uses stays.
    EXPECT_EQ(Eval("var kept = new Function(\"return 'kept-literal'\"); kept()"), "kept-literal");
    // The function is reachable through the global variable kept and its script holds the literal,
    // so the collection must return the same atom.
    atom = js_Atomize(cx, "kept-literal", 12, 0);
    JS_GC(cx);
    EXPECT_EQ(js_Atomize(cx, "kept-literal", 12, 0), atom);
    EXPECT_EQ(Eval("kept()"), "kept-literal");
}

// Each pass of the loop makes a literal not seen before, so the table stays small only if sweeps
// run while the script is still going. The result check guards the other side: the last literal
// must not be swept while in use.
TEST_F(EvaluatedAtomTest, FreshLiteralsInALoopKeepTheTableBounded)
{
    struct Case {
        const char *body;   /* run n times, i counting */
        const char *prefix; /* of the last result, before n - 1 */
    } cases[] = {
        {"eval(\"'s\" + i + \"'\")", "s"},
        {"new Function(\"return 'f\" + i + \"'\")()", "f"},
        {"eval(\"(function () { return 'g\" + i + \"'; })\")()", "g"},
    };
    // Past the sweep's floor several times over (far fewer when every
    // allocation collects, where only the results are checked).
    const int n = Stressed() ? 300 : 5 * GC_ATOM_SWEEP_FLOOR;
    // Measured once, before the first case, so growth left over from one case counts against the
    // next.
    uint32 before = rt->atomState.table->nentries;
    for (const Case &c : cases) {
        std::string script = "var last; for (var i = 0; i < " + std::to_string(n) +
                             "; ++i) last = " + c.body + "; last";
        // With n = 300 the last pass has i = 299, so the first case must end with "s299".
        EXPECT_EQ(Eval(script), c.prefix + std::to_string(n - 1)) << c.body;
        // Without sweeps a case would leave at least n new entries, which is five times the floor
        // in an ordinary run. The bound allows for twice the starting size, some slack and one
        // floor.
        EXPECT_LE(rt->atomState.table->nentries, 2 * (before + 64) + GC_ATOM_SWEEP_FLOOR)
            << c.body;
    }
}
