/*
 * jspcache.cpp: the runtime's direct-mapped property cache.
 */
#include "jspcache.h"

#include <string.h>

#include "jscntxt.h"
#include "jsobj.h"
#include "jsscope.h"

// Direct-mapped: each pair has one slot. For obj 0x1000 and id 0x2008 the terms are 0x200, 0x2008
// and 0x401; their xor is 0x2609, and the low ten bits give slot 0x209.
static uintn pcache_hash(JSObject *obj, jsid id)
{
    return PROPERTY_CACHE_HASH(obj, id);
}

static uintn pcache_negative_bucket(jsid id)
{
    return PROPERTY_CACHE_BUCKET(id);
}

prword js_PropertyCacheTest(JSContext *cx, JSObject *obj, jsid id)
{
    return js_PropertyCacheProbe(&cx->runtime->propertyCache, obj, id);
}

/* A property field that points at a property (not free, not negative). */
static JSScopeProperty *pcache_property(prword property)
{
    return property && !(property & 1) ? (JSScopeProperty *)property : NULL;
}

void js_PropertyCacheFill(JSContext *cx, JSObject *obj, prword property)
{
    js_PropertyCacheFillId(&cx->runtime->propertyCache, obj, js_PropertyCacheEntryId(property),
                           property);
}

void js_PropertyCacheForgetMemos(JSPropertyCache *cache)
{
    // When the 32-bit epoch wraps from 0xFFFFFFFF to 0, old memos could match again as it counts
    // up. A wiped memo carries epoch 0 too, but its null pc names no instruction.
    if (++cache->epoch == 0) {
        memset(cache->nameMemos, 0, sizeof cache->nameMemos);
        memset(cache->addMemos, 0, sizeof cache->addMemos);
    }
}

/* Frees an entry in use of the prototype searches. */
static void pcache_free_proto_read(JSPropertyCache *cache, JSProtoReadEntry *entry)
{
    // An entry that recorded "nothing found" has a null sprop and holds no count. The callers
    // bring cache->empty up to date after their scans.
    if (entry->sprop)
        entry->sprop->cacheEntries--;
    memset(entry, 0, sizeof *entry);
    cache->used--;
}

void js_PropertyCacheFillProtoRead(JSContext *cx, JSObject *proto, jsid id, JSScope *lacking,
                                   JSObject *holder, JSScopeProperty *sprop)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    JSProtoReadEntry *entry = &cache->protoReads[PROTO_READ_HASH(proto, id)];
    // Replacing an entry in use leaves used as it is and only moves the property count; for the
    // same sprop the two steps cancel out.
    if (!entry->proto)
        cache->used++;
    else if (entry->sprop)
        entry->sprop->cacheEntries--;
    if (sprop)
        sprop->cacheEntries++;
    entry->proto = proto;
    entry->id = id;
    entry->lacking = lacking;
    entry->holder = holder;
    entry->sprop = sprop;
    // Id 0x2008 falls in bucket 5 (0x401 ^ 0x4, low eight bits). The next gain of an id in that
    // bucket makes this number out of date.
    entry->generation = cache->generations[pcache_negative_bucket(id)];
    cache->empty = JS_FALSE;
    cache->fills++;
}

void js_ClearPropertyCache(JSContext *cx)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    // Both stamps move before the empty test, since memos and element-free chains can go stale
    // with no entry in use.
    js_PropertyCacheForgetMemos(cache);
    js_PropertyCacheElementsMayGain(cache);
    if (cache->empty)
        return;
    // The counts are reset through the entries' pointers, so this must come before the tables are
    // zeroed.
    for (uintn i = 0; i < PROPERTY_CACHE_SIZE; i++) {
        if (JSScopeProperty *sprop = pcache_property(cache->table[i].property))
            sprop->cacheEntries = 0;
    }
    for (uintn i = 0; i < PROTO_READ_ENTRIES; i++) {
        if (JSScopeProperty *sprop = cache->protoReads[i].sprop)
            sprop->cacheEntries = 0;
    }
    memset(cache->table, 0, sizeof cache->table);
    memset(cache->protoReads, 0, sizeof cache->protoReads);
    cache->used = 0;
    cache->empty = JS_TRUE;
    cache->flushes++;
}

void js_PropertyCacheIdAdded(JSContext *cx, jsid id)
{
    // Takes constant time: outdated entries stay in their slots and in used until they are
    // replaced or cleared.
    js_PropertyCacheBucketAdded(&cx->runtime->propertyCache, id);
}

void js_ClearPropertyCacheEntries(JSContext *cx, JSScopeProperty *sprop)
{
    if (sprop->memoized)
        js_ForgetPrototypeMemos(cx, sprop);
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    js_PropertyCacheForgetMemos(cache);
    if (cache->empty)
        return;
    // cacheEntries counts uses in both tables, so the scans stop once the last one is gone.
    for (uintn i = 0; i < PROPERTY_CACHE_SIZE && sprop->cacheEntries; i++) {
        JSPropertyCacheEntry *pce = &cache->table[i];
        if (pce->property == (prword)sprop) {
            pce->object = NULL;
            pce->property = 0;
            sprop->cacheEntries--;
            cache->used--;
        }
    }
    for (uintn i = 0; i < PROTO_READ_ENTRIES && sprop->cacheEntries; i++) {
        if (cache->protoReads[i].sprop == sprop)
            pcache_free_proto_read(cache, &cache->protoReads[i]);
    }
    cache->empty = cache->used == 0;
}

void js_PropertyCacheForgetLayout(JSContext *cx, JSScope *layout)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    if (cache->empty)
        return;
    // Free entries have a null lacking, so layout must not be null: it would match them and take
    // used below its true count.
    for (uintn i = 0; i < PROTO_READ_ENTRIES; i++) {
        if (cache->protoReads[i].lacking == layout)
            pcache_free_proto_read(cache, &cache->protoReads[i]);
    }
    cache->empty = cache->used == 0;
}

void js_PropertyCacheForget(JSContext *cx, JSObject *obj, jsid id)
{
    JSPropertyCache *cache = &cx->runtime->propertyCache;
    js_PropertyCacheForgetMemos(cache);
    JSPropertyCacheEntry *pce = &cache->table[pcache_hash(obj, id)];
    // Only the object is compared, so another id of obj sharing the slot is dropped too, which
    // costs just a later miss.
    if (pce->object != obj || !pce->property)
        return;
    if (JSScopeProperty *sprop = pcache_property(pce->property))
        sprop->cacheEntries--;
    pce->object = NULL;
    pce->property = 0;
    cache->used--;
    cache->empty = cache->used == 0;
}
