/*
 * jssrcnote.h: source notes and try notes.
 *
 * A note is one byte, kind << 3 | delta (the bytecode distance from the
 * previous note, 0 to 7), then its operands; a byte of 0xC0 or more is an
 * xdelta note carrying a delta of 0 to 63 and no operands.  An operand is
 * one byte (0 to 127) or three: 0x80 | bits 22-16, bits 15-8, bits 7-0.
 * The offset a note annotates is the sum of the deltas up to and including
 * it; a 0 byte ends the stream.  Notes are written into the generator's
 * buffer on the C heap, which js_FinishTakingSrcNotes hands to the script.
 */
#ifndef ECMAVM16_JSSRCNOTE_H
#define ECMAVM16_JSSRCNOTE_H

#include "jsemit.h"

/* The kind table: SRC_NOTE(kind, name, arity), in kind order. */
#define JS_SRC_NOTE_LIST(SRC_NOTE)        \
    SRC_NOTE(SRC_NULL, "null", 0)          \
    SRC_NOTE(SRC_IF, "if", 0)              \
    SRC_NOTE(SRC_IF_ELSE, "if-else", 0)    \
    SRC_NOTE(SRC_WHILE, "while", 0)        \
    SRC_NOTE(SRC_FOR, "for", 3)            \
    SRC_NOTE(SRC_CONTINUE, "continue", 0)  \
    SRC_NOTE(SRC_VAR, "var", 0)            \
    SRC_NOTE(SRC_COMMA, "comma", 1)        \
    SRC_NOTE(SRC_ASSIGNOP, "assignop", 0)  \
    SRC_NOTE(SRC_COND, "cond", 0)          \
    SRC_NOTE(SRC_PAREN, "paren", 0)        \
    SRC_NOTE(SRC_HIDDEN, "hidden", 0)      \
    SRC_NOTE(SRC_PCBASE, "pcbase", 1)      \
    SRC_NOTE(SRC_LABEL, "label", 1)        \
    SRC_NOTE(SRC_LABELBRACE, "labelbrace", 1) \
    SRC_NOTE(SRC_ENDBRACE, "endbrace", 0)  \
    SRC_NOTE(SRC_BREAK2LABEL, "break2label", 1) \
    SRC_NOTE(SRC_CONT2LABEL, "cont2label", 1) \
    SRC_NOTE(SRC_SWITCH, "switch", 1)      \
    SRC_NOTE(SRC_FUNCDEF, "funcdef", 1)    \
    SRC_NOTE(SRC_TRY, "try", 0)            \
    SRC_NOTE(SRC_CATCH, "catch", 0)        \
    SRC_NOTE(SRC_NEWLINE, "newline", 0)    \
    SRC_NOTE(SRC_SETLINE, "setline", 1)    \
    SRC_NOTE(SRC_XDELTA, "xdelta", 0)

typedef enum JSSrcNoteType {
#define SRC_NOTE_ENUM(kind, name, arity) kind,
    JS_SRC_NOTE_LIST(SRC_NOTE_ENUM)
#undef SRC_NOTE_ENUM
    SRC_LIMIT
} JSSrcNoteType;

typedef struct JSSrcNoteSpec {
    const char *name;
    int8 arity;
} JSSrcNoteSpec;

JS_FRIEND_DATA(const JSSrcNoteSpec) js_SrcNoteSpec[SRC_LIMIT];

#define SN_DELTA_BITS 3
#define SN_DELTA_MASK 7
#define SN_XDELTA_MASK 63
#define SN_XDELTA_FLAG 0xC0
#define SN_MAX_OPERAND 0x7FFFFF
#define SN_3BYTE_OFFSET_FLAG 0x80

#define SN_IS_XDELTA(sn) (*(sn) >= SN_XDELTA_FLAG)
#define SN_TYPE(sn) ((JSSrcNoteType)(SN_IS_XDELTA(sn) ? SRC_XDELTA : *(sn) >> SN_DELTA_BITS))
#define SN_DELTA(sn) (SN_IS_XDELTA(sn) ? *(sn) & SN_XDELTA_MASK : *(sn) & SN_DELTA_MASK)
#define SN_IS_TERMINATOR(sn) (*(sn) == 0)
#define SN_NEXT(sn) ((sn) + js_SrcNoteLength(sn))

/* Four values in the order js_NewTryNote was given them; 16 bytes. */
struct JSTryNote {
    int32 values[4];
};

/* Notes and their operands.  The index results are -1 on a reported
 * failure.  Indexes are 32 bits, so a long script's notes are not bound by
 * the 16-bit int of the calls' other numbers. */
JS_FRIEND_API(int32) js_NewSrcNote(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type);
JS_FRIEND_API(int32) js_NewSrcNote2(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type,
                                   int32 offset);
JS_FRIEND_API(int32) js_NewSrcNote3(JSContext *cx, JSCodeGenerator *cg, JSSrcNoteType type,
                                   int32 offset1, int32 offset2);
JS_FRIEND_API(JSBool) js_SetSrcNoteOffset(JSContext *cx, JSCodeGenerator *cg, uint32 index,
                                          uintn which, int32 offset);
JS_FRIEND_API(int32) js_GetSrcNoteOffset(const jssrcnote *sn, uintn which);
JS_FRIEND_API(uintn) js_SrcNoteLength(const jssrcnote *sn);
JS_FRIEND_API(jssrcnote *) js_FinishTakingSrcNotes(JSContext *cx, JSCodeGenerator *cg);

/* Try notes: space for the statement being compiled, one entry per note. */
JS_FRIEND_API(JSBool) js_AllocTryNotes(JSContext *cx, JSCodeGenerator *cg);
JS_FRIEND_API(JSTryNote *) js_NewTryNote(JSContext *cx, JSCodeGenerator *cg, int32 v0, int32 v1,
                                         int32 v2, int32 v3);
JS_FRIEND_API(JSBool) js_FinishTakingTryNotes(JSContext *cx, JSCodeGenerator *cg,
                                              JSTryNote **tryp);

#endif
