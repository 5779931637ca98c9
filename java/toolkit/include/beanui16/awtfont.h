/*
 * awtfont.h: the font cache shared by every Java font, and the natives of
 * java.awt.Font and basis.awt.windows.WFontMetrics.
 *
 * A FontEntry stands for one Windows font of a face, style and size; the
 * Java fonts whose key ("face-style-size", the face after the face map)
 * is the same share it.  The entry's count holds one reference for every
 * Java font whose native field points at it and one for every other
 * holder; at 0 the Windows font is deleted and the entry unlinked and
 * freed.  Library shut-down frees every entry whatever its count.  The
 * cache list is circular with a bare head, empty from load on.
 *
 * The natives read the Java objects by field position; CheckFieldOffsets
 * compares each position with the one the class itself gives the field,
 * by name, and the toolkit runs the font classes' check when it starts.
 */
#ifndef BEANUI16_AWTFONT_H
#define BEANUI16_AWTFONT_H

#include "beanvm16/jvstring.h"
#include "beanvm16/jvtypes.h"
#include "win16/gdifont.h"

PR_BEGIN_EXTERN_C

/* Key size, terminator included. */
#define AWT_FONT_KEY_SIZE 42

/* The multilingual companion of a font (the shell's text functions). */
typedef struct MultilingualFont MultilingualFont;

typedef struct FontEntry {
  struct FontEntry *next, *prev; /* the cache list */
  int32 refCount;
  HFONT font;                    /* deleted with the entry */
  int16 ascent, descent;         /* the display's, for callers that lay text out */
  char key[AWT_FONT_KEY_SIZE];   /* what two Java fonts share an entry by */
  MultilingualFont *multilingual; /* null while the shell's text functions are absent */
} FontEntry;

/* The entry of a Java font, made (count 1) or found (one reference more)
 * on first use and kept in the font's native field; afterwards the field's
 * entry with no new reference.  Null for a null font or when no memory is
 * left. */
PR_PUBLIC_API(FontEntry *) GetFontEntry(HObject *font);
PR_PUBLIC_API(void) AddFontReference(FontEntry *entry);
/* At 0 the entry goes (its Windows font deleted). */
PR_PUBLIC_API(void) ReleaseFontReference(FontEntry *entry);
/* Shut-down: every entry freed whatever its count. */
PR_PUBLIC_API(void) EmptyFontCache(void);
PR_PUBLIC_API(int32) FontCacheCount(void);
/* The Windows face a Java family name maps to ("Arial" for any other or
 * null name), and the family id handed to the shell's text functions. */
PR_PUBLIC_API(const char *) WindowsFaceOf(const char *javaName);
PR_PUBLIC_API(int16) FontFamilyIdOf(const char *javaName);

/* A field the natives read: class (slash form), name, signature and the
 * byte offset in the body the natives assume. */
typedef struct AwtFieldOffset {
  const char *className;
  const char *field;
  const char *signature;
  uint32 offset;
} AwtFieldOffset;

/* 1 when every row's field exists (in the class or a superclass) at its
 * offset.  0 otherwise, with InternalError pending naming the first class,
 * field or offset that differs (or the class's loading error pending). */
PR_PUBLIC_API(bool16) CheckFieldOffsets(ExecEnv *ee, const AwtFieldOffset *rows, int32 count);
/* The check for Font, FontMetrics and WFontMetrics. */
PR_PUBLIC_API(bool16) CheckFontFieldOffsets(ExecEnv *ee);

/* Natives (receiver first).  Each does nothing and answers 0 for a null
 * receiver, font or required argument, or when no entry can be had. */
PR_PUBLIC_API(void) java_awt_Font_dispose(HObject *self);
PR_PUBLIC_API(void) basis_awt_windows_WFontMetrics_loadFontMetrics(HObject *self);
PR_PUBLIC_API(int32) basis_awt_windows_WFontMetrics_stringWidth(HObject *self, Hjava_lang_String *string);
/* ArrayIndexOutOfBoundsException and 0 when offset or length is negative
 * or the range passes the array's end. */
PR_PUBLIC_API(int32) basis_awt_windows_WFontMetrics_charsWidth(HObject *self, HArray *chars, int32 offset, int32 length);
PR_PUBLIC_API(int32) basis_awt_windows_WFontMetrics_bytesWidth(HObject *self, HArray *bytes, int32 offset, int32 length);

PR_END_EXTERN_C

#endif
