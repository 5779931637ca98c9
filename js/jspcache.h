/*
 * jspcache.h: the runtime's property cache.
 *
 * A direct-mapped table of 1024 (object, property) entries that the object
 * operations fill and the interpreter reads, so that a repeated access
 * skips the lookup.  The property field is a JSScopeProperty pointer (low
 * bit 0), a negative entry id | 1 meaning "the object lacks this id", or 0
 * for a free entry; an entry's object may be a layout's address, for the
 * objects reading the layout (jsscope.h).  Beside it, the prototype
 * searches remember what a prototype chain holds for an id.  Every
 * collection clears both and destroying a property clears its entries, so
 * no entry points at a freed property.
 *
 * Beside them, the name instructions' memos: what the lookup of one
 * instruction's name found through the cache's entries, kept by the
 * instruction's address so that the next run of it skips the probes; and
 * the property sets' add memos, the step from one layout of plain objects
 * to its heir that a set there last took.  A memo holds while its epoch is
 * the cache's: every change that could make an entry it came from stale (a
 * clear, an entry forgotten or cleared, a symbol letting go of its
 * property, a script destroyed, a layout destroyed) moves the epoch.
 */
#ifndef ECMAVM16_JSPCACHE_H
#define ECMAVM16_JSPCACHE_H

#include "jsprvtd.h"

#define PROPERTY_CACHE_LOG2 10
#define PROPERTY_CACHE_SIZE (1 << PROPERTY_CACHE_LOG2)
#define PROPERTY_CACHE_MASK (PROPERTY_CACHE_SIZE - 1)

typedef struct JSPropertyCacheEntry {
    JSObject *object;
    prword property;  /* JSScopeProperty *, id | 1, or 0 */
} JSPropertyCacheEntry;

/* Negative entries carry the generation of their id's bucket (a hash of
 * the id) when they are made; an object gaining a property moves its id's
 * bucket to a new generation, which turns every negative entry made before
 * for an id of that bucket into a miss at once.  The gain may make such an
 * entry stale: an object that has the gaining one as prototype or as With
 * target would see the property now. */
#define PROPERTY_CACHE_NEGATIVE_BUCKETS 256

/* A name instruction's memo: run at pc with head first on its frame's scope
 * chain, the instruction's name was found as sprop of holder, which is
 * head, or head's parent when head lacked the name (the negative entry of
 * generation `generation` in bucket `bucket` said so).  The instruction
 * still reads sprop's accessors, attributes and slot at each use, since
 * they may change in place. */
typedef struct JSNameMemo {
    const jsbytecode *pc;
    JSObject *head;
    JSObject *holder;
    JSScopeProperty *sprop;
    uint32 epoch;       /* the cache's epoch when made */
    uint32 generation;  /* with holder != head: bucket's generation when made */
    uint32 bucket;
} JSNameMemo;

#define NAME_MEMO_LOG2 9
#define NAME_MEMO_SIZE (1 << NAME_MEMO_LOG2)
/* Name instructions are three bytes or more apart. */
#define NAME_MEMO_HASH(pc) \
    ((((prword)(pc)) ^ ((prword)(pc) >> NAME_MEMO_LOG2)) & (NAME_MEMO_SIZE - 1))
/* A property add's memo: the set of id run at pc on a plain object (of
 * js_ObjectClass, owning its scope) reading layout before (null: an empty
 * scope of its own, which moves to the root) with prototype proto moved it
 * to heir, whose property sprop for id has slot; the chain from proto held
 * protoprop for id (null: nothing), a property with the stub accessors and
 * JSPROP_ENUMERATE alone, while id's bucket was at generation.  So the next
 * set there on an object alike takes the same step without the searches.
 * It holds while the cache's epoch is epoch: a layout that goes, a
 * collection (the only time proto may go), a prototype change and a
 * property destroyed all move it; its user still checks protoprop's
 * accessors and attributes, since they may change in place. */
typedef struct JSAddMemo {
    const jsbytecode *pc;
    jsid id;
    JSScope *before;
    JSScope *heir;
    JSScopeProperty *sprop;
    JSObject *proto;
    JSScopeProperty *protoprop;
    uint32 slot;
    uint32 epoch;       /* the cache's epoch when made */
    uint32 generation;  /* of id's bucket when made */
} JSAddMemo;

#define ADD_MEMO_LOG2 8
#define ADD_MEMO_SIZE (1 << ADD_MEMO_LOG2)
#define ADD_MEMO_HASH(pc) \
    ((((prword)(pc)) ^ ((prword)(pc) >> ADD_MEMO_LOG2)) & (ADD_MEMO_SIZE - 1))

/* Searches of a prototype chain for an id the object searched for lacks,
 * by (prototype, id): a method found one or more links up, or nothing.  An
 * entry holds while the chain from its prototype gains no id of the
 * entry's id bucket (its generation says), its links stay (a prototype
 * change clears the cache) and its property lives as the first symbol's
 * (destroying the property clears its entries); a reader checks that its
 * object lacks the id itself.  Only chains of native objects that resolve
 * nothing, up to what was found, are entered. */
#define PROTO_READ_ENTRIES 256

typedef struct JSProtoReadEntry {
    JSObject *proto;         /* the prototype the search started at; null for
                                a free entry */
    jsid id;
    JSScope *lacking;        /* a layout of plain objects that lacks id, read by
                                an object whose prototype is proto (each entry
                                naming a layout goes with the layout), or null */
    JSObject *holder;        /* the object it found id on, which owns its scope */
    JSScopeProperty *sprop;  /* holder's property under its first symbol: of
                                holder's scope, or of the layout it reads;
                                null when the chain has no property for id */
    uint32 generation;       /* of the id's bucket when it was searched */
} JSProtoReadEntry;

#define PROTO_READ_HASH(proto, id) (PROPERTY_CACHE_HASH(proto, id) & (PROTO_READ_ENTRIES - 1))

struct JSPropertyCache {
    JSPropertyCacheEntry table[PROPERTY_CACHE_SIZE];
    uint16 empty;   /* 1 when no entry is in use */
    uint32 used;    /* entries in use */
    uint32 fills;
    uint32 recycles;
    uint32 tests;
    uint32 misses;
    uint32 flushes;
    uint32 generations[PROPERTY_CACHE_NEGATIVE_BUCKETS]; /* of each id bucket */
    uint32 entryGenerations[PROPERTY_CACHE_SIZE];       /* of each negative entry */
    uint32 epoch;   /* moved by each change that could make a name memo stale */
    uint64 elementStamp; /* moved whenever a scope may come to hold an element
                            (its first symbol of an integer id, a new run)
                            and at each clear, which every change of an
                            object's prototype makes: a chain found to hold
                            no element holds none while it stays (64 bits, so
                            that it never comes round) */
    JSNameMemo nameMemos[NAME_MEMO_SIZE];
    JSAddMemo addMemos[ADD_MEMO_SIZE];
    const jsbytecode *addPc;  /* the property set whose write runs now, else
                                 null: an add it makes fills its add memo */
    JSProtoReadEntry protoReads[PROTO_READ_ENTRIES];    /* counted in used */
};

#define PROPERTY_CACHE_NEGATIVE(id) ((prword)(id) | 1)

/* An atom's id is its address, a multiple of 8: its bits from the third on
 * are spread over the low bits too, so that one object's many names take
 * every entry and not one in eight. */
#define PROPERTY_CACHE_HASH(obj, id) \
    ((((prword)(obj) >> 3) ^ (prword)(id) ^ ((prword)(id) >> 3)) & PROPERTY_CACHE_MASK)
#define PROPERTY_CACHE_BUCKET(id) \
    ((((prword)(id) >> 3) ^ ((prword)(id) >> 11)) & (PROPERTY_CACHE_NEGATIVE_BUCKETS - 1))

/* Probe (obj, id): the entry's property field on a hit (possibly a negative
 * entry), else 0. */
JS_FRIEND_API(prword) js_PropertyCacheTest(JSContext *cx, JSObject *obj, jsid id);
/* Fill the entry of (obj, the id the field stands for) with the field. */
JS_FRIEND_API(void) js_PropertyCacheFill(JSContext *cx, JSObject *obj, prword property);
/* Fill the prototype search of (proto, id) with what it found: sprop on
 * holder, or nothing (both null); lacking as the entry's field. */
JS_FRIEND_API(void) js_PropertyCacheFillProtoRead(JSContext *cx, JSObject *proto, jsid id,
                                                  JSScope *lacking, JSObject *holder,
                                                  JSScopeProperty *sprop);
/* Frees the prototype searches that name layout as lacking their id (it
 * is being destroyed). */
JS_FRIEND_API(void) js_PropertyCacheForgetLayout(JSContext *cx, JSScope *layout);
JS_FRIEND_API(void) js_ClearPropertyCache(JSContext *cx);
/* A scope may hold an element where it held none: chains found to hold
 * none are to be searched again. */
static inline void js_PropertyCacheElementsMayGain(JSPropertyCache *cache)
{
    cache->elementStamp++;
}
/* An object gained a property named id: every negative entry for id goes,
 * since the objects it was made for may see the property now. */
JS_FRIEND_API(void) js_PropertyCacheIdAdded(JSContext *cx, jsid id);
static inline void js_PropertyCacheBucketAdded(JSPropertyCache *cache, jsid id)
{
    cache->generations[PROPERTY_CACHE_BUCKET(id)]++;
}
JS_FRIEND_API(void) js_ClearPropertyCacheEntries(JSContext *cx, JSScopeProperty *sprop);
/* Frees the entry of (obj, id) when it holds one of obj's. */
JS_FRIEND_API(void) js_PropertyCacheForget(JSContext *cx, JSObject *obj, jsid id);
/* Makes every name memo and add memo stale (the epoch moves; when it comes
 * round to an epoch old memos may carry, they are wiped). */
JS_FRIEND_API(void) js_PropertyCacheForgetMemos(JSPropertyCache *cache);

#endif
