/*
 * jssrcnote.cpp: writing and reading source notes; try-note storage.
 */
#include "jssrcnote.h"

#include <string.h>

#include "jscntxt.h"

// Encodes source notes into a growing byte buffer of the generator, reads them back, and stores
// try notes. js_NewSrcNote appends a note with zeroed operands, js_SetSrcNoteOffset fills them in,
// and the arity in this table tells every walk how many operands to step over. Growth can move the
// buffer, so notes are named by index while they are written. js_AllocTryNotes must come before
// js_NewTryNote, and the two js_FinishTaking functions hand over the results.
const JSSrcNoteSpec js_SrcNoteSpec[SRC_LIMIT] = {
#define SRC_NOTE_SPEC(kind, name, arity) {name, arity},
    JS_SRC_NOTE_LIST(SRC_NOTE_SPEC)
#undef SRC_NOTE_SPEC
};

#define SN_CHUNK 64         /* the first buffer's size; each growth doubles it */
#define SN_MAX_COUNT 0x7FFFFFFF /* note indexes are positive 32-bit numbers */

// Names the innermost open statement for the error message, or "script" outside any statement.
static const char *sn_statement_name(JSCodeGenerator *cg)
{
    JSStmtInfo *stmt = cg->treeContext.topStmt;
    return stmt ? js_StatementNames[stmt->type] : "script";
}

static JS_COLD JSBool sn_report_too_large(JSContext *cx, JSCodeGenerator *cg)
{
    JS_ReportError(cx, "%s too large", sn_statement_name(cg));
    return JS_FALSE;
}

/* Makes room for n more bytes, doubling the buffer as often as needed. */
static JSBool sn_reserve(JSContext *cx, JSCodeGenerator *cg, uintn n)
{
    // Added in 64 bits, so the sum cannot wrap before it is compared.
    if ((uint64)cg->noteCount + n > SN_MAX_COUNT)
        return sn_report_too_large(cx, cg);
    uint32 need = cg->noteCount + n;
    if (cg->notes && need <= cg->noteLimit)
        return JS_TRUE;
    // With a full buffer of 64, one more byte needs 65 and the limit becomes 128. The limit is 64
    // bits wide so that doubling cannot wrap.
    uint64 limit = cg->noteLimit ? cg->noteLimit : SN_CHUNK;
    while (limit < need)
        limit *= 2;
    void *p = js_realloc(cx, cg->notes, (size_t)limit);
    if (!p)
        return JS_FALSE;
    cg->notes = (jssrcnote *)p;
    cg->noteLimit = (uint32)limit;
    return JS_TRUE;
}

/* Appends one byte; its index, or -1. */
static int32 sn_alloc(JSContext *cx, JSCodeGenerator *cg)
{
    if (!sn_reserve(cx, cg, 1))
        return -1;
    return (int32)cg->noteCount++;
}

// Notes must be added in code order, since the unsigned delta from the last note cannot go back.
// The index returned is that of the note itself, after any xdeltas.
int32 js_NewSrcNote(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type)
{
    int32 index = sn_alloc(cx, cg);
    if (index < 0)
        return -1;
    uint32 offset = CG_OFFSET(cg);
    uint32 delta = offset - cg->lastNoteOffset;
    cg->lastNoteOffset = offset;
    // Distances over 7 go into xdeltas first: 70 becomes an xdelta of 63 and a note with delta 7,
    // and 100 becomes xdeltas of 63 and 37 and a note with delta 0.
    while (delta > SN_DELTA_MASK) {
        uint32 x = delta < SN_XDELTA_MASK ? delta : SN_XDELTA_MASK;
        cg->notes[index] = (jssrcnote)(SN_XDELTA_FLAG | x);
        delta -= x;
        index = sn_alloc(cx, cg);
        if (index < 0)
            return -1;
    }
    cg->notes[index] = (jssrcnote)((type << SN_DELTA_BITS) | delta);
    for (intn n = js_SrcNoteSpec[type].arity; n > 0; n--) {
        int32 operand = sn_alloc(cx, cg);
        if (operand < 0)
            return -1;
        // A zero is a valid one-byte operand, so the stream can be walked before the real value is
        // set.
        cg->notes[operand] = 0;
    }
    return index;
}

int32 js_NewSrcNote2(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type, int32 offset)
{
    int32 index = js_NewSrcNote(cx, cg, type);
    if (index >= 0 && !js_SetSrcNoteOffset(cx, cg, (uint32)index, 0, offset))
        return -1;
    return index;
}

// Operand 0 may widen and push operand 1 along; this is harmless, as the second call finds its
// place by walking the operands again.
int32 js_NewSrcNote3(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type, int32 offset1,
                    int32 offset2)
{
    int32 index = js_NewSrcNote(cx, cg, type);
    if (index >= 0 && (!js_SetSrcNoteOffset(cx, cg, (uint32)index, 0, offset1) ||
                       !js_SetSrcNoteOffset(cx, cg, (uint32)index, 1, offset2)))
        return -1;
    return index;
}

/* The operand `which` of the note at sn. */
static jssrcnote *sn_operand(jssrcnote *sn, uintn which)
{
    sn++;
    for (; which > 0; which--)
        sn += (*sn & SN_3BYTE_OFFSET_FLAG) ? 3 : 1;
    return sn;
}

// Widening an operand raises the index of each later note by two, so indexes held for those must
// be adjusted.
JSBool js_SetSrcNoteOffset(JSContext *cx, JSCodeGenerator *cg, uint32 index, uintn which,
                           int32 offset)
{
    // Seen as unsigned, a negative offset is huge and fails here too.
    if ((uint32)offset > SN_MAX_OPERAND)
        return sn_report_too_large(cx, cg);
    jssrcnote *sn = sn_operand(cg->notes + index, which);
    if ((uint32)offset < SN_3BYTE_OFFSET_FLAG) {
        *sn = (jssrcnote)offset;
        return JS_TRUE;
    }
    if (!(*sn & SN_3BYTE_OFFSET_FLAG)) {
        /* Widen a one-byte operand in place: what follows moves up by two. */
        uint32 at = (uint32)(sn - cg->notes);
        // The reserve may move the buffer, so sn is rebuilt from its index afterwards.
        if (!sn_reserve(cx, cg, 2))
            return JS_FALSE;
        sn = cg->notes + at;
        memmove(sn + 3, sn + 1, cg->noteCount - (at + 1));
        cg->noteCount += 2;
    }
    // An offset of 300 is stored as 0x80, 0x01, 0x2C, and js_GetSrcNoteOffset puts it together
    // again.
    sn[0] = (jssrcnote)(SN_3BYTE_OFFSET_FLAG | (offset >> 16));
    sn[1] = (jssrcnote)(offset >> 8);
    sn[2] = (jssrcnote)offset;
    return JS_TRUE;
}

int32 js_GetSrcNoteOffset(const jssrcnote *sn, uintn which)
{
    const jssrcnote *p = sn_operand((jssrcnote *)sn, which);
    if (*p & SN_3BYTE_OFFSET_FLAG)
        return ((int32)(p[0] & 0x7F) << 16) | ((int32)p[1] << 8) | p[2];
    return *p;
}

// An xdelta has arity 0 and so length 1, which lets SN_NEXT step over it like any other note.
uintn js_SrcNoteLength(const jssrcnote *sn)
{
    intn arity = js_SrcNoteSpec[SN_TYPE(sn)].arity;
    const jssrcnote *p = sn + 1;
    for (; arity > 0; arity--)
        p += (*p & SN_3BYTE_OFFSET_FLAG) ? 3 : 1;
    return (uintn)(p - sn);
}

// Room for the final 0 is reserved even when there are no notes, so null means failure only. The
// generator is left empty, ready for a new stream from offset 0.
jssrcnote *js_FinishTakingSrcNotes(JSContext *cx, JSCodeGenerator *cg)
{
    if (!sn_reserve(cx, cg, 1))
        return NULL;
    jssrcnote *notes = cg->notes;
    notes[cg->noteCount] = 0;
    cg->notes = NULL;
    cg->noteCount = cg->noteLimit = 0;
    cg->lastNoteOffset = 0;
    return notes;
}

/* Try notes. */

JSBool js_AllocTryNotes(JSContext *cx, JSCodeGenerator *cg)
{
    uint32 size = (cg->treeContext.tryCount + 1) * (uint32)sizeof(JSTryNote);
    void *p = PR_ARENA_ALLOCATE(&cx->tempPool, size);
    if (!p)
        return JS_FALSE;
    cg->tryBase = cg->tryNext = (JSTryNote *)p;
    cg->tryLimit = (JSTryNote *)((char *)p + size);
    return JS_TRUE;
}

// Takes the next entry without growing the space, so the tryCount given to js_AllocTryNotes must
// cover each note made.
JSTryNote *js_NewTryNote(JSContext *, JSCodeGenerator *cg, int32 v0, int32 v1, int32 v2,
                         int32 v3)
{
    JSTryNote *tn = cg->tryNext++;
    tn->values[0] = v0;
    tn->values[1] = v1;
    tn->values[2] = v2;
    tn->values[3] = v3;
    return tn;
}

// Copies the notes from the arena to the heap, where the script can own them. No notes give null
// and success. Two notes take 32 bytes and are copied into 48, the last 16 being the zero entry
// that ends them.
JSBool js_FinishTakingTryNotes(JSContext *cx, JSCodeGenerator *cg, JSTryNote **tryp)
{
    uint32 size = (uint32)((char *)cg->tryNext - (char *)cg->tryBase);
    if (size < sizeof(JSTryNote)) {
        *tryp = NULL;
        return JS_TRUE;
    }
    JSTryNote *tn = (JSTryNote *)js_malloc(cx, size + sizeof(JSTryNote));
    if (!tn) {
        *tryp = NULL;
        return JS_FALSE;
    }
    memcpy(tn, cg->tryBase, size);
    memset((char *)tn + size, 0, sizeof(JSTryNote));
    *tryp = tn;
    return JS_TRUE;
}
