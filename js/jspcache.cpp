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

prword js_PropertyCacheTest(JSContext *cx, JSObject *obj, jsid id)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    JSPropertyCacheEntry *pce = &cache->table[pcache_hash(obj, id)];
    cache->tests++;
    if (pce->property && pce->object == obj && pcache_entry_id(pce->property) == id)
        return pce->property;
    cache->misses++;
    return 0;
}

static uintn pcache_negative_bucket(jsid id)
{
    return (((prword)id >> 3) ^ ((prword)id >> 11)) & (PROPERTY_CACHE_NEGATIVE_BUCKETS - 1);
}

void js_PropertyCacheFill(JSContext *cx, JSObject *obj, prword property)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    JSPropertyCacheEntry *pce = &cache->table[pcache_hash(obj, pcache_entry_id(property))];
    if (pce->property && pce->property != property)
        cache->recycles++;
    if (pce->property & 1)
        cache->negatives[pcache_negative_bucket(pcache_entry_id(pce->property))]--;
    if (property & 1)
        cache->negatives[pcache_negative_bucket(pcache_entry_id(property))]++;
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
    memset(cache->negatives, 0, sizeof cache->negatives);
    cache->empty = JS_TRUE;
    cache->flushes++;
}

void js_PropertyCacheIdAdded(JSContext *cx, jsid id)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    uint16 *count = &cache->negatives[pcache_negative_bucket(id)];
    if (*count == 0)
        return;
    prword negative = PROPERTY_CACHE_NEGATIVE(id);
    for (uintn i = 0; i < PROPERTY_CACHE_SIZE && *count; i++) {
        JSPropertyCacheEntry *pce = &cache->table[i];
        if (pce->property == negative) {
            pce->object = NULL;
            pce->property = 0;
            (*count)--;
        }
    }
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
