// jvcheck.cpp: the class-file format checker: constant-pool tags and
// indexes, legal names and signatures, the interface and superclass rules.
#include "jvcheck.h"

#include <stdarg.h>
#include <string.h>

#include "basert16/prhost.h"
#include "beanvm16/jvconsole.h"
#include "jvhooks.h"
#include "jvutf.h"
#include "jvlettab.h"

namespace {

// Decides whether a parsed class is well formed before its bytecode is verified. Character tests
// feed a name scanner, which feeds a type scanner, and the name and signature checks are built on
// these two. VerifyClass checks the pool's tags and indexes first, because the later passes follow
// those indexes without testing them again. A pool error ends the work at once, while member and
// inheritance errors are collected so that one run reports them together. Success is stored as a
// flag on the class, so a later call returns immediately.
struct LetterBlock {
  unicode first, end; /* characters looked up: first .. end - 1 */
  unicode base;       /* the table's first character */
  const uint32 *bits;
};

constexpr LetterBlock kLetterBlocks[] = {
    {0x0000, 0x0700, 0x0000, jv_LetterBits0000}, {0x0900, 0x0F00, 0x0900, jv_LetterBits0900},
    {0x1080, 0x1200, 0x1080, jv_LetterBits1080}, {0x1E00, 0x2000, 0x1E00, jv_LetterBits1E00},
    {0x3040, 0x3400, 0x3000, jv_LetterBits3000},
};

// The first digit of each run of ten decimal digits besides '0'-'9'.
constexpr unicode kDigitRuns[] = {0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66,
                                  0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0xFF10};

// Bits are packed 32 to a word, lowest first. For 0x3041 in the block based at 0x3000 the offset
// is 0x41, or 65, which is bit 1 of word 2; subtracting the block's first character instead of its
// base would read the wrong bit.
bool bitOf(const uint32 *bits, uint32 offset) { return (bits[offset >> 5] >> (offset & 31)) & 1; }

}  // namespace

bool16 isJavaLetter(unicode c) {
  if (c == '_' || c == '$') return PR_TRUE;
  if ((c >= 0x3400 && c <= 0x9FA5) || (c >= 0xF900 && c <= 0xFA2D)) return PR_TRUE;
  // Everything from 0xFB00 up is settled by its own table, so the blocks below need no entry for
  // it.
  if (c >= 0xFB00) return bitOf(jv_LetterBitsFB00, c - 0xFB00u);
  for (const LetterBlock &b : kLetterBlocks)
    if (c >= b.first && c < b.end) return bitOf(b.bits, uint32{c} - b.base);
  return PR_FALSE;
}

bool16 isJavaDigit(unicode c) {
  if (c >= '0' && c <= '9') return PR_TRUE;
  if (c >= 0x0BE7 && c <= 0x0BEF) return PR_TRUE;  // Tamil has no digit zero
  for (unicode first : kDigitRuns)
    if (c >= first && c <= first + 9) return PR_TRUE;
  return PR_FALSE;
}

namespace {

// One name from `p`; the position after it, or null.
const char *scanName(const char *p, bool slashes) {
  const char *cursor = p;
  // The first character must be a letter, so an empty name, a leading digit and a leading slash
  // fail here.
  if (*cursor == '\0' || !isJavaLetter(utfNextChar(&cursor))) return nullptr;
  bool lastSlash = false;
  for (;;) {
    // The position is saved before decoding, so that a character which cannot belong to the name
    // is left for the caller to judge, such as the ';' after a class name.
    const char *here = cursor;
    if (*here == '\0') return here;
    unicode c = utfNextChar(&cursor);
    if (c == '/' && slashes) {
      // Two slashes in a row leave an empty package part, as in "a//b".
      if (lastSlash) return nullptr;
      lastSlash = true;
      continue;
    }
    if (!isJavaLetter(c) && !isJavaDigit(c)) return here;
    lastSlash = false;
  }
}

// One field type from `p`; the position after it, or null.
const char *scanFieldType(const char *p, bool voidAllowed) {
  // Each '[' moves on one character and goes round again, so "[[I" is consumed as one type. The
  // end of the string falls to the default case, so the scan cannot run past the terminator.
  for (;; ++p) {
    switch (*p) {
      case 'V':
        return voidAllowed ? p + 1 : nullptr;
      case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z':
        return p + 1;
      case 'L': {
        const char *end = scanName(p + 1, true);
        return end != nullptr && *end == ';' ? end + 1 : nullptr;
      }
      case '[':
        // There are no arrays of void: "[V" fails even where a plain "V" is allowed.
        voidAllowed = false;
        continue;
      default:
        return nullptr;
    }
  }
}

bool isOneFieldType(const char *s, bool voidAllowed) {
  const char *end = scanFieldType(s, voidAllowed);
  return end != nullptr && *end == '\0';
}

bool legalMethodSignature(const char *name, const char *s) {
  if (*s++ != '(') return false;
  // A missing ')' is caught inside the loop, since the type scanner refuses the end of the string.
  // "(I[J)V" takes "I", then "[J", and leaves "V" as the return type.
  while (*s != ')') {
    s = scanFieldType(s, false);
    if (s == nullptr) return false;
  }
  ++s;
  // Names starting with '<' are the constructor and the class initialiser, which must return void.
  if (name[0] == '<') return strcmp(s, "V") == 0;
  return isOneFieldType(s, true);
}

// Slashes are accepted only in class names, and a class name may also be an array type such as
// "[I", because pool entries name array classes that way.
bool legalName(const char *name, LegalNameKind kind) {
  if (name[0] == '<')
    return kind == LegalMethod && (strcmp(name, "<init>") == 0 || strcmp(name, "<clinit>") == 0);
  if (kind == LegalClass && name[0] == '[') return isOneFieldType(name, false);
  const char *end = scanName(name, kind == LegalClass);
  return end != nullptr && *end == '\0';
}

void report(ClassBlock *cb, const char *format, ...) {
  char head[1024];
  vmFormatString(head, sizeof head, "# Verifier error %s:\n", cb->name);
  va_list args;
  va_start(args, format);
  ConsoleReportBlock(head, format, args);
  va_end(args);
}

// Indexed by LegalNameKind, so the order must follow that enum.
const char *const kKindNames[] = {"Class", "Field", "Method"};

}  // namespace

// Unlike CheckLegalName it prints nothing. The parser uses it, with arrays refused, for superclass
// and interface names, where an array can't stand.
bool16 IsLegalClassName(const char *name, bool16 allowArrays) {
  if (name[0] == '[') return allowArrays && isOneFieldType(name, false);
  const char *end = scanName(name, true);
  return end != nullptr && *end == '\0';
}

bool16 CheckLegalName(ClassBlock *cb, const char *name, LegalNameKind kind) {
  if (legalName(name, kind)) return PR_TRUE;
  report(cb, "Illegal %s name \"%s\"", kKindNames[kind], name);
  return PR_FALSE;
}

bool16 CheckFieldSignature(ClassBlock *cb, const char *name, const char *signature) {
  if (isOneFieldType(signature, false)) return PR_TRUE;
  report(cb, "Field \"%s\" has illegal signature \"%s\"", name, signature);
  return PR_FALSE;
}

bool16 CheckMethodSignature(ClassBlock *cb, const char *name, const char *signature) {
  if (legalMethodSignature(name, signature)) return PR_TRUE;
  report(cb, "Method \"%s\" has illegal signature \"%s\"", name, signature);
  return PR_FALSE;
}

namespace {

constexpr uint8 kResolved = CONSTANT_POOL_ENTRY_RESOLVED;

// The first pass over the pool: tags and indexes.
bool poolTagsLegal(ClassBlock *cb) {
  cp_item *pool = cb->constantpool;
  uint32 count = cb->constantpool_count;
  const uint8 *tags = pool[0].tags;
  // Entry 0 holds the pointer to the tags, so it is not a valid target.
  auto in = [&](uint32 i) { return i >= 1 && i < count; };
  auto utf8 = [&](uint32 i) { return in(i) && tags[i] == (CONSTANT_Utf8 | kResolved); };
  for (uint32 i = 1; i < count; ++i) {
    uint8 tag = tags[i];
    // The parser stores a pair of 2-byte indexes as one big-endian word, which puts the first in
    // the upper half: 0x0005000A means entries 5 and 10.
    uint32 first = pool[i].u >> 16, second = pool[i].u & 0xFFFF;
    switch (tag) {
      // The parser marks these constants resolved as it reads them, so a bare tag means the pool
      // is inconsistent.
      case CONSTANT_Utf8: case CONSTANT_Integer: case CONSTANT_Float:
      case CONSTANT_Long: case CONSTANT_Double:
        report(cb, "Improperly unresolved constant pool #%d", i);
        return false;
      case CONSTANT_Class: case CONSTANT_String:
        if (utf8(pool[i].u)) break;
        report(cb, "Bad index in constant pool #%d", i);
        return false;
      case CONSTANT_Fieldref: case CONSTANT_Methodref: case CONSTANT_InterfaceMethodref:
        // The resolved bit is masked off for the class because the parser has already resolved the
        // class's own entry; a reference to one of its own members would fail otherwise.
        if (in(first) && (tags[first] & 0x7F) == CONSTANT_Class && in(second) &&
            tags[second] == CONSTANT_NameAndType)
          break;
        report(cb, "Bad index in constant pool #%d", i);
        return false;
      case CONSTANT_NameAndType:
        if (utf8(first) && utf8(second)) break;
        report(cb, "Bad index in constant pool.");
        return false;
      // A resolved class or string has given up its index for the object itself, so there is no
      // index left to test.
      case CONSTANT_Utf8 | kResolved: case CONSTANT_Integer | kResolved:
      case CONSTANT_Float | kResolved: case CONSTANT_Class | kResolved:
      case CONSTANT_String | kResolved:
        break;
      case CONSTANT_Long | kResolved: case CONSTANT_Double | kResolved:
        // The second half must bear the bare resolved mark that the parser gives it. A long in the
        // last slot fails the count test, although the parser had a spare entry for its second
        // half.
        if (i + 1 >= count || tags[i + 1] != kResolved) {
          report(cb, "Improper constant pool long/double #%d", i);
          return false;
        }
        ++i;
        break;
      case CONSTANT_Fieldref | kResolved: case CONSTANT_Methodref | kResolved:
      case CONSTANT_InterfaceMethodref | kResolved: case CONSTANT_NameAndType | kResolved:
        report(cb, "Improperly resolved constant pool #%d", i);
        return false;
      default:
        report(cb, "Illegal constant pool type at #%d", i);
        return false;
    }
  }
  return true;
}

// The second pass: the names and signatures the pool's entries name.
bool poolNamesLegal(ClassBlock *cb) {
  cp_item *pool = cb->constantpool;
  const uint8 *tags = pool[0].tags;
  for (uint32 i = 1; i < cb->constantpool_count; ++i) {
    uint8 tag = tags[i];
    // Only unresolved entries are followed here; a resolved one holds a class handle, which would
    // be misread as an index.
    if (tag == CONSTANT_Class) {
      if (!CheckLegalName(cb, pool[pool[i].u].utf8, LegalClass)) return false;
      continue;
    }
    // A NameAndType entry is judged through the reference that uses it, since only the reference
    // tells whether it describes a field or a method.
    if (tag != CONSTANT_Fieldref && tag != CONSTANT_Methodref && tag != CONSTANT_InterfaceMethodref)
      continue;
    // Two steps: the low half of the reference leads to the NameAndType entry, whose upper half is
    // the name and lower half the signature.
    uint32 nameAndType = pool[pool[i].u & 0xFFFF].u;
    const char *name = pool[nameAndType >> 16].utf8;
    const char *signature = pool[nameAndType & 0xFFFF].utf8;
    bool ok = tag == CONSTANT_Fieldref
                  ? CheckLegalName(cb, name, LegalField) && CheckFieldSignature(cb, name, signature)
                  : CheckLegalName(cb, name, LegalMethod) && CheckMethodSignature(cb, name, signature);
    if (!ok) return false;
  }
  return true;
}

bool membersLegal(ClassBlock *cb) {
  bool ok = true;
  for (uint16 i = 0; i < cb->methods_count; ++i) {
    const FieldBlock &m = cb->methods[i].fb;
    // The &= form runs the check even after an earlier failure, so one pass reports every bad
    // member; && would stop at the first.
    ok &= CheckLegalName(cb, m.name, LegalMethod) != 0;
    ok &= CheckMethodSignature(cb, m.name, m.signature) != 0;
  }
  for (uint16 i = 0; i < cb->fields_count; ++i) {
    const FieldBlock &f = cb->fields[i];
    ok &= CheckLegalName(cb, f.name, LegalField) != 0;
    ok &= CheckFieldSignature(cb, f.name, f.signature) != 0;
  }
  return ok;
}

bool interfaceRulesHold(ClassBlock *cb) {
  bool ok = true;
  if (cb->super_name == nullptr || strcmp(cb->super_name, "java/lang/Object") != 0) {
    report(cb, "Interface %s has bad superclass", cb->name);
    ok = false;
  }
  for (uint16 i = 0; i < cb->methods_count; ++i) {
    const FieldBlock &m = cb->methods[i].fb;
    // The class initialiser is static too, and an interface may have one, so names starting with
    // '<' are let through.
    if ((m.access & ACC_STATIC) && m.name[0] != '<') {
      report(cb, "Illegal static method %s in interface %s", m.name, cb->name);
      ok = false;
    }
  }
  return ok;
}

// Final superclasses and overridden final methods, over the linked chain.
bool finalRulesHold(ClassBlock *cb) {
  // One bit per method table slot, rounded up to whole words: 33 slots need 2 words. At least one
  // word is allocated, so null can only mean that memory ran out.
  uint32 words = (uint32{cb->methodtable_size} + 31) / 32;
  auto *marked = static_cast<uint32 *>(rt_calloc(words ? words : 1, 4));
  if (marked == nullptr) return false;
  bool ok = true;
  for (ClassHandle *s = cb->superclass; s != nullptr; s = unhand_class(s)->superclass) {
    ClassBlock *super = unhand_class(s);
    if (super->access & ACC_FINAL) {
      report(cb, "Class %s is subclass of final class %s", cb->name, super->name);
      ok = false;
    }
    for (uint16 i = 0; i < super->methods_count; ++i) {
      const FieldBlock &m = super->methods[i].fb;
      // The low half of the offset is the method table slot, so the superclasses must be linked by
      // now. A final method in slot 37 sets bit 5 of word 1.
      uint32 slot = m.u.offset & 0xFFFF;
      if ((m.access & ACC_FINAL) && slot < cb->methodtable_size) marked[slot >> 5] |= 1u << (slot & 31);
    }
  }
  for (uint16 i = 0; i < cb->methods_count; ++i) {
    const FieldBlock &m = cb->methods[i].fb;
    uint32 slot = m.u.offset & 0xFFFF;
    // An override sits in the slot of the method it replaces, so a marked slot means a final
    // method was overridden. Slot 0 is not reported.
    if (slot != 0 && slot < cb->methodtable_size && ((marked[slot >> 5] >> (slot & 31)) & 1)) {
      report(cb, "Class %s overrides final method %s.%s", cb->name, m.name, m.signature);
      ok = false;
    }
  }
  rt_free(marked);
  return ok;
}

}  // namespace

bool16 VerifyClass(ClassHandle *h) {
  ClassBlock *cb = unhand_class(h);
  if (cb->flags & CCF_Verified) return PR_TRUE;
  // Must come first: the checks below and the bytecode verifier work from a pool whose indexes are
  // known to be in range.
  if (!poolTagsLegal(cb) || !poolNamesLegal(cb)) return PR_FALSE;
  bool ok = membersLegal(cb);
  if (cb->access & ACC_INTERFACE) {
    ok &= interfaceRulesHold(cb);
  } else if (cb->superclass != nullptr) {
    // Needs the linked superclass chain. Without a linked superclass, the next branch faults a
    // class that names none, unless it is java/lang/Object.
    ok &= finalRulesHold(cb);
  } else if (cb->super_name == nullptr && strcmp(cb->name, "java/lang/Object") != 0) {
    report(cb, "Class %s does not have superclass", cb->name);
    ok = false;
  }
  // The bytecode is looked at only when the format checks have passed. The flag is set last, so a
  // class that failed is checked again on the next call.
  if (!ok || !VerifyClassCodes(h)) return PR_FALSE;
  cb->flags |= CCF_Verified;
  return PR_TRUE;
}
