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
