// Scopes: list and hash forms, symbols, aliases and property records.
#include "jstest.h"

class ScopeTest : public JSTest {
protected:
    JSObject *Plain() { return JS_NewObject(cx, &js_test_global_class, nullptr, nullptr); }
    void Define(JSObject *obj, const char *name, jsint value)
    {
        ASSERT_TRUE(JS_DefineProperty(cx, obj, name, INT_TO_JSVAL(value), nullptr, nullptr,
                                      JSPROP_ENUMERATE));
    }
    jsint Get(JSObject *obj, const char *name)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, obj, name, &v));
        return JSVAL_IS_INT(v) ? JSVAL_TO_INT(v) : -1;
    }
};

TEST_F(ScopeTest, ListTurnsIntoHashOnAnAddPassingTheThreshold)
{
    const int n = SCOPE_HASH_THRESHOLD;
    JSObject *obj = Plain();
    std::vector<std::string> names;
    for (int i = 0; i < n + 2; i++)
        names.push_back("p" + std::to_string(i));
    for (int i = 0; i < n; i++)
        Define(obj, names[i].c_str(), i);
    JSScope *scope = OBJ_SCOPE(obj);
    EXPECT_EQ(scope->ops, &js_list_scope_ops);  // the last add passed one fewer

    Define(obj, "p0", 10);  // found after passing all but one: still a list
    EXPECT_EQ(scope->ops, &js_list_scope_ops);

    Define(obj, names[n].c_str(), n);
    ASSERT_EQ(scope->ops, &js_hash_scope_ops);
    EXPECT_EQ(((JSHashTable *)scope->data)->nentries, (uint32)n + 1);
    Define(obj, names[n + 1].c_str(), n + 1);
    EXPECT_EQ(((JSHashTable *)scope->data)->nentries, (uint32)n + 2);

    EXPECT_EQ(Get(obj, "p0"), 10);
    for (int i = 1; i < n + 2; i++)
        EXPECT_EQ(Get(obj, names[i].c_str()), i);
    jsval rval;
    ASSERT_TRUE(JS_DeleteProperty2(cx, obj, "p3", &rval));
    EXPECT_EQ(((JSHashTable *)scope->data)->nentries, (uint32)n + 1);
    EXPECT_EQ(Get(obj, "p3"), -1);

    // Properties keep their creation order (the redefined p0 went last).
    std::vector<std::string> order, expected;
    for (JSScopeProperty *sprop = scope->props; sprop; sprop = sprop->next)
        order.push_back(js_test_text(cx, sprop->id));
    for (int i = 1; i < n; i++) {
        if (i != 3)
            expected.push_back(names[i]);
    }
    expected.push_back("p0");
    expected.push_back(names[n]);
    expected.push_back(names[n + 1]);
    EXPECT_EQ(order, expected);
}

TEST_F(ScopeTest, SameIdSamePropertyKeepsSymbolAndCount)
{
    JSObject *obj = Plain();
    Define(obj, "x", 1);
    JSScope *scope = OBJ_SCOPE(obj);
    jsid id = Id("x");
    JSSymbol *sym = scope->ops->lookup(cx, scope, id, js_HashId(id));
    ASSERT_NE(sym, nullptr);
    JSScopeProperty *sprop = sym_property(sym);
    EXPECT_EQ(sprop->nrefs, 1);
    EXPECT_EQ(scope->ops->add(cx, scope, id, sprop), sym);
    EXPECT_EQ(sprop->nrefs, 1);
    EXPECT_EQ(sprop->symbols, sym);
    EXPECT_EQ(sym->next, nullptr);
}

TEST_F(ScopeTest, AliasesShareOneRecordUntilTheLastGoes)
{
    for (int extra : {0, SCOPE_HASH_THRESHOLD + 1}) {  // list form, then hash form
        JSObject *obj = Plain();
        for (int i = 0; i < extra; i++)
            Define(obj, ("filler" + std::to_string(i)).c_str(), i);
        Define(obj, "name", 7);
        uint32 freeslot = obj->map->freeslot;
        ASSERT_TRUE(JS_AliasProperty(cx, obj, "name", "alias"));
        ASSERT_TRUE(JS_AliasElement(cx, obj, "name", 3));
        EXPECT_EQ(Get(obj, "alias"), 7);
        jsval v = INT_TO_JSVAL(8);
        ASSERT_TRUE(JS_SetProperty(cx, obj, "alias", &v));
        EXPECT_EQ(Get(obj, "name"), 8);
        ASSERT_TRUE(JS_GetElement(cx, obj, 3, &v));
        EXPECT_EQ(v, INT_TO_JSVAL(8));

        JSScope *scope = OBJ_SCOPE(obj);
        jsid id = Id("alias");
        JSScopeProperty *sprop = sym_property(scope->ops->lookup(cx, scope, id, js_HashId(id)));
        EXPECT_EQ(sprop->nrefs, 3);

        ASSERT_TRUE(JS_DeleteProperty(cx, obj, "name"));
        EXPECT_EQ(Get(obj, "alias"), 8);
        EXPECT_EQ(sprop->nrefs, 2);
        EXPECT_EQ(obj->map->freeslot, freeslot);  // the slot is still in use
        ASSERT_TRUE(JS_DeleteProperty(cx, obj, "alias"));
        ASSERT_TRUE(JS_DeleteElement(cx, obj, 3));
        EXPECT_EQ(obj->map->freeslot, freeslot - 1);  // released with the record
    }
}

TEST_F(ScopeTest, ClearingAHashScopeStartsOverAsAList)
{
    JSObject *obj = Plain();
    for (int i = 0; i < SCOPE_HASH_THRESHOLD + 3; i++)
        Define(obj, ("q" + std::to_string(i)).c_str(), i);
    JSScope *scope = OBJ_SCOPE(obj);
    ASSERT_EQ(scope->ops, &js_hash_scope_ops);
    JS_ClearScope(cx, obj);
    EXPECT_EQ(scope->ops, &js_list_scope_ops);
    EXPECT_EQ(scope->data, nullptr);
    EXPECT_EQ(scope->props, nullptr);
    EXPECT_EQ(obj->map->freeslot, 3u);
    EXPECT_EQ(Get(obj, "q1"), -1);
    Define(obj, "fresh", 1);
    EXPECT_EQ(scope->ops, &js_list_scope_ops);
    EXPECT_EQ(Get(obj, "fresh"), 1);
}

TEST_F(ScopeTest, IdsHashByIntegerOrSerialNumber)
{
    EXPECT_EQ(js_HashId(INT_TO_JSVAL(12345)), 12345u);
    JSAtom *atom = js_Atomize(cx, "hashed", 6, 0);
    EXPECT_EQ(js_HashId(ATOM_TO_JSID(atom)), atom->number);
    EXPECT_EQ(js_IdToValue(ATOM_TO_JSID(atom)), ATOM_KEY(atom));
    EXPECT_EQ(js_IdToValue(INT_TO_JSVAL(-4)), INT_TO_JSVAL(-4));
}

TEST_F(ScopeTest, ClearingASharingObjectLeavesThePrototypeAlone)
{
    JSObject *proto = Plain();
    Define(proto, "kept", 1);
    JSObject *obj = JS_NewObject(cx, &js_test_global_class, proto, nullptr);
    ASSERT_EQ(obj->map, proto->map);
    JS_ClearScope(cx, obj);
    EXPECT_EQ(Get(proto, "kept"), 1);
    EXPECT_EQ(Get(obj, "kept"), 1);
}

// A hash scope destroyed whole lets go of every symbol and property: an
// aliased property goes once, one a caller still holds survives linked to
// nothing, and the property cache keeps no entry of the freed ones.  With
// a placeholder symbol (a watched property deleted) the scope goes as a
// live one is cleared.
TEST_F(ScopeTest, DestroyingAHashScopeWholeFreesEveryRecordOnce)
{
    for (bool placeholder : {false, true}) {
        JSScope *layout = js_NewScopeLayout(cx, &js_test_global_class);
        ASSERT_NE(layout, nullptr);
        const int n = SCOPE_HASH_THRESHOLD + 20;
        for (int i = 0; i < n; i++)
            ASSERT_TRUE(js_AddLayoutProperty(cx, layout, INT_TO_JSVAL(i), nullptr, nullptr,
                                             JSPROP_ENUMERATE));
        ASSERT_EQ(layout->ops, &js_hash_scope_ops);
        JSScopeProperty *first = layout->props, *held = first->next;
        ASSERT_NE(layout->ops->add(cx, layout, ATOM_TO_JSID(js_Atomize(cx, "alias", 5, 0)), first),
                  nullptr);
        if (placeholder) {
            ASSERT_NE(layout->ops->add(cx, layout, INT_TO_JSVAL(n + 5), nullptr), nullptr);
        }
        js_HoldScopeProperty(cx, layout, held);
        JSPropertyCache *cache = &rt->propertyCache;
        JSObject *reader = Plain();
        js_PropertyCacheFill(cx, reader, (prword)first);
        ASSERT_EQ(js_PropertyCacheProbe(cache, reader, INT_TO_JSVAL(0)), (prword)first);

        js_DestroyScope(cx, layout);
        EXPECT_EQ(held->nrefs, 1);
        EXPECT_EQ(held->symbols, nullptr);
        if (!placeholder) {
            EXPECT_EQ(held->next, nullptr);
        }
        for (int i = 0; i < PROPERTY_CACHE_SIZE; i++)
            EXPECT_NE(cache->table[i].property, (prword)first);
        EXPECT_EQ(js_DropScopeProperty(cx, nullptr, held), nullptr);
    }
}

// Integer ids in a row fill buckets in a row, one to a bucket; ids apart
// by a large power of two, a large odd stride or negative ones still
// spread: no chain grows long.
TEST_F(ScopeTest, IntegerIdsInARowSitInNeighbouringBuckets)
{
    const int n = 4096;
    struct Pattern {
        const char *name;
        jsint first, stride;
    } patterns[] = {
        {"in a row", 0, 1},     {"from the top", -n, 1}, {"by 2^16", 0, 1 << 16},
        {"by 2^12", 7, 1 << 12}, {"by 1000", 0, 1000},     {"downwards", 0, -3},
    };
    for (const Pattern &p : patterns) {
        SCOPED_TRACE(p.name);
        JSScope *layout = js_NewScopeLayout(cx, &js_test_global_class);
        ASSERT_NE(layout, nullptr);
        for (int i = 0; i < n; i++)
            ASSERT_TRUE(js_AddLayoutProperty(cx, layout, INT_TO_JSVAL(p.first + i * p.stride),
                                             nullptr, nullptr, JSPROP_ENUMERATE));
        JSHashTable *table = (JSHashTable *)layout->data;
        uint32 buckets = 1u << (32 - table->shift), longest = 0;
        for (uint32 b = 0; b < buckets; b++) {
            uint32 chain = 0;
            for (PRHashEntry *he = table->buckets[b]; he; he = he->next)
                chain++;
            longest = chain > longest ? chain : longest;
        }
        EXPECT_LE(longest, 8u);
        if (p.stride == 1) {
            jsid id = INT_TO_JSVAL(p.first + 100);
            PRHashEntry **at = js_HashBucket(table, js_HashId(id));
            EXPECT_EQ(js_HashBucket(table, js_HashId(INT_TO_JSVAL(p.first + 101))), at + 1);
            EXPECT_EQ(longest, 1u);
        }
        for (int i = 0; i < n; i += 97) {
            jsid id = INT_TO_JSVAL(p.first + i * p.stride);
            JSSymbol *sym = layout->ops->lookup(cx, layout, id, js_HashId(id));
            ASSERT_NE(sym, nullptr);
            EXPECT_EQ(sym_property(sym)->slot, layout->props->slot + (uint32)i);
        }
        js_DestroyScope(cx, layout);
    }
}

/* Match arrays of one group count read one layout until they change. */
class LayoutTest : public StdTest {
protected:
    /* The object a global variable holds (kept by the global). */
    JSObject *Global(const char *name)
    {
        jsval v;
        EXPECT_TRUE(JS_GetProperty(cx, global, name, &v));
        return JSVAL_IS_OBJECT(v) ? JSVAL_TO_OBJECT(v) : nullptr;
    }
    static JSScope *LayoutOf(JSObject *obj)
    {
        JSScope *scope = OBJ_SCOPE(obj);
        return scope->ops == &js_layout_scope_ops ? (JSScope *)scope->data : nullptr;
    }
};

TEST_F(LayoutTest, ArraysOfOneGroupCountShareALayoutUntilTheirFirstChange)
{
    ASSERT_EQ(Eval("var a = /(x)(y)/.exec('xy'), b = /(.)(.)/.exec('pq'), c = /(.)/.exec('z');"
                   "a.length"),
              "3");
    JSObject *a = Global("a"), *b = Global("b"), *c = Global("c");
    JSScope *layout = LayoutOf(a);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(LayoutOf(b), layout);
    EXPECT_NE(LayoutOf(c), nullptr);
    EXPECT_NE(LayoutOf(c), layout);
    EXPECT_EQ(OBJ_SCOPE(a)->object, a);  // each array owns its scope and slots
    EXPECT_EQ(layout->object, nullptr);
    int32 holds = layout->map.nrefs;

    // An add and a delete: each copies the layout, with the same slots.
    ASSERT_EQ(Eval("a.extra = 1"), "1");
    ASSERT_EQ(Eval("delete b[1]"), "true");
    EXPECT_EQ(LayoutOf(a), nullptr);
    EXPECT_EQ(LayoutOf(b), nullptr);
    EXPECT_EQ(OBJ_SCOPE(a)->ops, &js_list_scope_ops);
    EXPECT_EQ(layout->map.nrefs, holds - 2);
    EXPECT_EQ(Eval("[a, a.index, a.input, a.extra, b.length, b[1], b[2]].join('|')"),
                   "xy,x,y|0|xy|1|3||q");
    EXPECT_EQ(Eval("var d = /(.)(.)/.exec('kl'); d[1] + d[2] + d.length + d.extra"), "kl3undefined");
    EXPECT_EQ(LayoutOf(Global("d")), layout);
}

TEST_F(LayoutTest, AttributesAndAliasesChangeOneArrayAndTheCacheForgetsItsEntries)
{
    // The reads fill the cache with the layout's records for a, b and c.
    ASSERT_EQ(Eval("var re = /(\\d)/, a = re.exec('1'), b = re.exec('2'), c = re.exec('3');"
                   "a.index + a[1] + b.index + b[1] + c.input"),
              "01023");
    JSObject *a = Global("a"), *c = Global("c");
    uintn attrs = JSPROP_ENUMERATE | JSPROP_READONLY;
    JSBool found = JS_FALSE;
    ASSERT_TRUE(JS_SetPropertyAttributes(cx, a, "index", attrs, &found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(JS_AliasProperty(cx, c, "input", "text"));
    EXPECT_EQ(Eval("a.index = 7; b.index = 8; a[1] = 'x'; [a.index, b.index, a[1]].join()"),
              "0,8,x");
    EXPECT_EQ(Eval("[c.text, b.text, a.text, /(\\d)/.exec('4').text].join()"), "3,,,");
    ASSERT_TRUE(JS_GetPropertyAttributes(cx, Global("b"), "index", &attrs, &found));
    EXPECT_EQ(attrs, (uintn)JSPROP_ENUMERATE);

    JS_ClearScope(cx, c);
    EXPECT_EQ(Eval("var k = ''; for (var p in c) k += p; k + '|' + c.length + '|' + b"), "|0|2,2");
}

// Whether some entry of the prototype searches names layout as lacking its id.
static bool js_test_searches_name(JSRuntime *rt, JSScope *layout)
{
    for (const JSProtoReadEntry &entry : rt->propertyCache.protoReads) {
        if (entry.proto && entry.lacking == layout)
            return true;
    }
    return false;
}

static bool js_test_heirs_hold(JSScope *parent, JSScope *heir)
{
    for (JSScope *mark : parent->links->heirs) {
        if (mark == heir)
            return true;
    }
    return false;
}

TEST_F(LayoutTest, PlainObjectsThatGainNamesInOneOrderReadOneLayoutAtEachStep)
{
    ASSERT_EQ(Eval("function P(a, b) { this.a = a; this.b = b; }"
                   "var p = new P(1, 2), q = new P(3, 4), r = {}, s = {}, t = {};"
                   "r.b = 5; r.a = 6; s.a = 7;"
                   "for (var i = 0; i < 10; i++) t['n' + i] = i;"
                   "p.a + q.b + r.b + s.a + t.n9"),
              "26");
    JSObject *p = Global("p"), *q = Global("q"), *r = Global("r"), *s = Global("s");
    JSScope *layout = LayoutOf(p);
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->links, nullptr);
    EXPECT_EQ(LayoutOf(q), layout);
    EXPECT_EQ(OBJ_SCOPE(p)->object, p);  // each object owns its scope and slots
    EXPECT_NE(OBJ_SCOPE(q), OBJ_SCOPE(p));
    EXPECT_NE(LayoutOf(r), nullptr);
    EXPECT_NE(LayoutOf(r), layout);      // the same names in another order
    JSScope *parent = layout->links->parent;
    EXPECT_EQ(LayoutOf(s), parent);       // a step short of p's
    EXPECT_TRUE(js_test_heirs_hold(parent, layout));
    EXPECT_EQ(LayoutOf(Global("t")), nullptr);  // more names than a layout holds

    // A change copies the layout for that object alone, slots and order kept.
    ASSERT_EQ(Eval("delete q.a"), "true");
    EXPECT_EQ(LayoutOf(q), nullptr);
    EXPECT_EQ(LayoutOf(p), layout);
    EXPECT_EQ(Eval("var k = ''; for (var n in p) k += n + p[n]; for (var n in q) k += n + q[n];"
                   "k + (new P(8, 9)).b"),
              "a1b2b49");
    EXPECT_EQ(LayoutOf(Global("q")), nullptr);
}

TEST_F(LayoutTest, ALayoutThatGoesTakesItsPrototypeSearchesAndItsParentsMarkWithIt)
{
    ASSERT_EQ(Eval("function P() {} P.prototype.m = 'p';"
                   "var o = new P(); o.a = 1; o.m + o.m"),
              "pp");
    JSObject *o = Global("o");
    JSScope *layout = LayoutOf(o);
    ASSERT_NE(layout, nullptr);
    JSScope *parent = layout->links->parent;
    // A read that allocates nothing, so that no collection clears the cache.
    JSAtom *m = js_Atomize(cx, "m", 1, 0);
    ASSERT_NE(m, nullptr);
    jsval v;
    ASSERT_TRUE(js_GetProperty(cx, o, ATOM_TO_JSID(m), &v));
    EXPECT_TRUE(js_test_searches_name(rt, layout));
    EXPECT_TRUE(js_test_heirs_hold(parent, layout));

    // Its one reader copies it, and the layout goes: nothing may name it.
    ASSERT_EQ(Eval("delete o.a; o.m"), "p");
    EXPECT_EQ(LayoutOf(o), nullptr);
    EXPECT_FALSE(js_test_searches_name(rt, layout));
    EXPECT_FALSE(js_test_heirs_hold(parent, layout));
}

/* A native that makes P.prototype.x read-only in place and gives
 * Object.prototype a read-only y while the script that calls it runs. */
static JSBool js_test_lock_names(JSContext *cx, JSObject *, uintn, jsval *, jsval *rval)
{
    JSObject *global = JS_GetGlobalObject(cx);
    jsval ctor, pproto;
    JSBool found = JS_FALSE;
    JSObject *objectProto = nullptr;
    if (!JS_GetProperty(cx, global, "P", &ctor) ||
        !JS_GetProperty(cx, JSVAL_TO_OBJECT(ctor), "prototype", &pproto) ||
        !JS_SetPropertyAttributes(cx, JSVAL_TO_OBJECT(pproto), "x",
                                  JSPROP_ENUMERATE | JSPROP_READONLY, &found) ||
        !found || !js_GetClassPrototype(cx, "Object", &objectProto) || !objectProto)
        return JS_FALSE;
    *rval = JSVAL_VOID;
    return JS_DefineProperty(cx, objectProto, "y", INT_TO_JSVAL(7), nullptr, nullptr,
                             JSPROP_ENUMERATE | JSPROP_READONLY);
}

// A set remembers its add of a name to objects made alike; the next object
// takes that step only while what the prototype chain holds for the name is
// what it held: a property made read-only in place, or one a link gains in
// the meantime, stops it as it stops the set's own search.
TEST_F(LayoutTest, ARememberedAddYieldsToAReadOnlyNameTheChainHoldsLater)
{
    ASSERT_NE(JS_DefineFunction(cx, global, "lock", js_test_lock_names, 0, 0), nullptr);
    EXPECT_EQ(Eval("function P(v) { this.a = v; this.b = v; this.x = v; } P.prototype.x = 0;"
                   "function Q(v) { this.a = v; this.b = v; this.y = v; }"
                   "var made = [];"
                   "for (var i = 0; i < 4; i++) made.push(new P(i).x, new Q(i).y);"
                   "lock();"
                   "var p = new P(8), q = new Q(9);"
                   "made.join('') + ' ' + p.x + ',' + q.y"),
              "00112233 0,7");
}
