/*
 * jspcache.cpp: the runtime's direct-mapped property cache.
 */
#include "jspcache.h"

#include <string.h>

#include "jscntxt.h"
#include "jsscope.h"

static uintn pcache_hash(JSObject *obj, jsid id)
{
    return (((prword)obj >> 3) ^ (prword)id) & PROPERTY_CACHE_MASK;
}

/* The id a non-zero property field stands for. */
static jsid pcache_entry_id(prword property)
{
    if (property & 1)
        return (jsid)(property & ~(prword)1);
    JSSymbol *sym = ((JSScopeProperty *)property)->symbols;
    return sym ? sym_id(sym) : JSVAL_VOID;  /* a property no id names any more */
}

static uintn pcache_negative_bucket(jsid id)
{
    return (((prword)id >> 3) ^ ((prword)id >> 11)) & (PROPERTY_CACHE_NEGATIVE_BUCKETS - 1);
}

prword js_PropertyCacheTest(JSContext *cx, JSObject *obj, jsid id)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    uintn index = pcache_hash(obj, id);
    JSPropertyCacheEntry *pce = &cache->table[index];
    cache->tests++;
    prword property = pce->property;
    if (property && pce->object == obj && pcache_entry_id(property) == id) {
        if (!(property & 1) ||
            cache->entryGenerations[index] == cache->generations[pcache_negative_bucket(id)])
            return property;
        pce->object = NULL;     /* a stale negative entry */
        pce->property = 0;
    }
    cache->misses++;
    return 0;
}

void js_PropertyCacheFill(JSContext *cx, JSObject *obj, prword property)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    jsid id = pcache_entry_id(property);
    uintn index = pcache_hash(obj, id);
    JSPropertyCacheEntry *pce = &cache->table[index];
    if (pce->property && pce->property != property)
        cache->recycles++;
    if (property & 1)
        cache->entryGenerations[index] = cache->generations[pcache_negative_bucket(id)];
    pce->object = obj;
    pce->property = property;
    cache->empty = JS_FALSE;
    cache->fills++;
}

void js_ClearPropertyCache(JSContext *cx)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    if (cache->empty)
        return;
    memset(cache->table, 0, sizeof cache->table);
    cache->empty = JS_TRUE;
    cache->flushes++;
}

void js_PropertyCacheIdAdded(JSContext *cx, jsid id)
{
    cx->runtime->propertyCache.generations[pcache_negative_bucket(id)]++;
}

void js_ClearPropertyCacheEntries(JSContext *cx, JSScopeProperty *sprop)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    if (cache->empty)
        return;
    JSBool empty = JS_TRUE;
    for (uintn i = 0; i < PROPERTY_CACHE_SIZE; i++) {
        JSPropertyCacheEntry *pce = &cache->table[i];
        if (pce->property == (prword)sprop) {
            pce->object = NULL;
            pce->property = 0;
        } else if (pce->property) {
            empty = JS_FALSE;
        }
    }
    cache->empty = empty;
}
