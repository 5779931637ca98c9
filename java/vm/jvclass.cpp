// jvclass.cpp: the class-file parser and the class blocks of arrays and
// primitive types.  The parser leaves through the reader's jump buffer, so
// nothing here holds an object with a destructor while it reads.
#include "jvclass.h"

#include <string.h>

#include <algorithm>

#include "basert16/prhost.h"
#include "jvalloc.h"
#include "jvcheck.h"
#include "beanvm16/jvconsole.h"
#include "jvhooks.h"
#include "jvsig.h"

namespace {

// Turns the bytes of a class file into a filled class block, and builds the blocks of array and
// primitive classes, which have no file. ParseClassFile runs the section readers in file order
// over one shared cursor, and the byte readers test the remaining length before moving it. The
// constant pool comes first because later sections refer to it by index and keep pointers to its
// text. An error jumps straight out to the context's jump buffer, so the caller must have set that
// up, and locks and heap blocks must be released before failing.
[[noreturn]] void fail(CICcontext *context, const char *message) {
  context->detail = message;
  longjmp(context->jump, 1);
}

void need(CICcontext *context, uint32 count) {
  // Compares the count with the bytes left instead of adding it to the pointer, so a length near
  // 2^32 read from the file cannot wrap past the end.
  if (static_cast<uint32>(context->end - context->ptr) < count) fail(context, "Truncated class file");
}

ClassBlock *classOf(CICcontext *context) { return unhand_class(context->cb); }

// The memory is zero-filled and belongs to the class's pool, so a parse that jumps out need not
// free it.
void *allocate(CICcontext *context, uint32 size) {
  void *p = classPoolAlloc(classOf(context), size);
  if (p == nullptr) fail(context, "out of memory");
  return p;
}

char *copyBytes(CICcontext *context, uint32 length) {
  // Tested before allocating, so a false length cannot claim memory the file has no bytes for. The
  // extra byte stays zero and ends the string.
  need(context, length);
  auto *text = static_cast<char *>(allocate(context, length + 1));
  getNbytes(context, length, text);
  return text;
}

uint8 tagAt(ClassBlock *cb, uint32 index) { return ConstantPoolTags(cb->constantpool)[index]; }

// Entry 0 is excluded because it holds the tags pointer, and so is the spare entry past the count.
bool inPool(ClassBlock *cb, uint32 index) { return index >= 1 && index < cb->constantpool_count; }

// The Utf8 text at an index read from the file.
char *utf8At(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  uint32 index = get2bytes(context);
  if (!inPool(cb, index) || tagAt(cb, index) != (CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED))
    fail(context, "Illegal constant pool index");
  // The text is shared with the pool, so callers keep the pointer but must not change or free it.
  return cb->constantpool[index].utf8;
}

// The class name of a Class entry at an index read from the file.
char *classNameAt(CICcontext *context, uint32 index) {
  ClassBlock *cb = classOf(context);
  // The tag must be unresolved. By the time the superclass and interfaces are read, the class's
  // own entry is resolved, so a class naming that entry as its superclass fails here.
  if (!inPool(cb, index) || tagAt(cb, index) != CONSTANT_Class) fail(context, "Illegal constant pool index");
  uint32 name = cb->constantpool[index].u;
  if (!inPool(cb, name) || tagAt(cb, name) != (CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED))
    fail(context, "Illegal constant pool index");
  return cb->constantpool[name].utf8;
}

// Modified UTF-8 as class files hold it: no byte 0 (NUL is C0 80), no
// byte F0-FF, every two- and three-byte form whole.
bool isModifiedUtf8(const uint8 *bytes, uint32 length) {
  for (uint32 i = 0; i < length;) {
    const uint8 lead = bytes[i];
    // The lead byte gives the length of the form, and size 0 marks a byte that cannot start one:
    // zero itself, a stray 80-BF, or F0-FF. C0 80 is a form of two bytes.
    uint32 size = lead == 0 ? 0 : lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    // A form cut off by the end of the text is refused before its later bytes are read.
    if (size == 0 || length - i < size) return false;
    for (uint32 k = 1; k < size; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += size;
  }
  return true;
}

void readConstantPool(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  uint32 count = get2bytes(context);
  // The count includes the unused entry 0, so an empty pool has count 1 and 0 is impossible.
  if (count == 0) fail(context, "Illegal constant pool size");
  // One entry more than the count: a Long or Double in the last slot
  // writes its second half there, and the checker reports it.
  auto *pool = static_cast<cp_item *>(allocate(context, (count + 1) * sizeof(cp_item)));
  auto *tags = static_cast<uint8 *>(allocate(context, count + 1));
  // Entry 0 carries the tags, and the tag lookups go through it, so it is set before an entry is
  // read.
  pool[0].tags = tags;
  cb->constantpool = pool;
  cb->constantpool_count = static_cast<uint16>(count);
  for (uint32 i = 1; i < count; ++i) {
    uint32 tag = get1byte(context);
    switch (tag) {
      case CONSTANT_Utf8: {
        const uint32 length = get2bytes(context);
        // The text is checked where it lies in the file, before memory is spent on a copy.
        need(context, length);
        if (!isModifiedUtf8(context->ptr, length)) fail(context, "Illegal UTF8 string in constant pool");
        pool[i].utf8 = copyBytes(context, length);
        tags[i] = CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED;
        break;
      }
      case CONSTANT_Integer:
      case CONSTANT_Float:
        pool[i].u = get4bytes(context);
        tags[i] = static_cast<uint8>(tag | CONSTANT_POOL_ENTRY_RESOLVED);
        break;
      case CONSTANT_Long:
      case CONSTANT_Double: {
        uint32 high = get4bytes(context);
        uint32 low = get4bytes(context);
        // The low word goes first although the file has the high word first, so that the two
        // entries together form a little-endian 64-bit value that wideValue can copy as 8 bytes.
        // The value 1 is stored as 1, 0.
        pool[i].u = low;
        pool[i + 1].u = high;
        tags[i] = static_cast<uint8>(tag | CONSTANT_POOL_ENTRY_RESOLVED);
        // The second half gets a mark without a type, so that no index can pass it off as a
        // constant; the extra step then skips it.
        tags[i + 1] = CONSTANT_POOL_ENTRY_RESOLVED;
        ++i;
        break;
      }
      case CONSTANT_Class:
      case CONSTANT_String: {
        uint32 index = get2bytes(context);
        // Only the range can be tested now, since the entry named may come later in the file. Its
        // tag is tested when the index is used.
        if (index < 1 || index >= count) fail(context, "Illegal index in constant pool");
        pool[i].u = index;
        tags[i] = static_cast<uint8>(tag);
        break;
      }
      case CONSTANT_Fieldref:
      case CONSTANT_Methodref:
      case CONSTANT_InterfaceMethodref:
      case CONSTANT_NameAndType:
        // Two 2-byte indexes kept as one word, the first in the upper half. Their range is left to
        // the format checker.
        pool[i].u = get4bytes(context);
        tags[i] = static_cast<uint8>(tag);
        break;
      default:
        // The length of an unknown entry is unknown too, so reading cannot go on past it.
        fail(context, "Illegal constant pool type");
    }
  }
}

void skipAttribute(CICcontext *context) { getNbytes(context, get4bytes(context), nullptr); }

// The 8 bytes of a static long or double, in class memory.
void *wideValue(CICcontext *context, const cp_item *from) {
  void *p = allocate(context, 8);
  // Takes the low and high words from two neighbouring pool entries. With null the 8 bytes stay
  // zero, as they came from the pool.
  if (from != nullptr) memcpy(p, from, 8);
  return p;
}

// Class files hold the small types as full ints, so the value is cut to the field's range: 200
// becomes -56 for a byte, -1 becomes 65535 for a char, and 2 becomes true for a boolean.
int32 narrowed(char letter, int32 v) {
  switch (letter) {
    case 'B': return static_cast<int8>(v);
    case 'S': return static_cast<int16>(v);
    case 'C': return static_cast<uint16>(v);
    case 'Z': return v != 0;
    default: return v;
  }
}

void constantValue(CICcontext *context, FieldBlock *fb) {
  ClassBlock *cb = classOf(context);
  // The offset holds the constant's index for now and shares its storage with the value, so it is
  // copied out before the value is written.
  uint32 index = fb->u.offset;
  if (index == 0 || index >= cb->constantpool_count) fail(context, "Bad initial value");
  // Numeric constants carry the resolved bit from the moment they are read, so it is masked off to
  // compare the bare type.
  uint8 tag = tagAt(cb, index) & 0x7F;
  cp_item *entry = &cb->constantpool[index];
  auto expect = [&](uint8 wanted) {
    if (tag != wanted) fail(context, "Bad index into constant pool");
  };
  char letter = fb->signature[0];
  switch (letter) {
    case 'B': case 'C': case 'S': case 'Z': case 'I':
      expect(CONSTANT_Integer);
      fb->u.value = narrowed(letter, entry->i);
      return;
    case 'F':
      expect(CONSTANT_Float);
      fb->u.value = entry->i;
      return;
    case 'J':
      expect(CONSTANT_Long);
      fb->u.address = wideValue(context, entry);
      return;
    case 'D':
      expect(CONSTANT_Double);
      fb->u.address = wideValue(context, entry);
      return;
    case 'L': {
      if (strcmp(fb->signature, "Ljava/lang/String;") != 0) fail(context, "Cannot set initial value for object");
      uint32 text = entry->u;
      bool leadsToUtf8 = tagAt(cb, index) == CONSTANT_String && inPool(cb, text) &&
                         tagAt(cb, text) == (CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED);
      // The string is resolved only once its entry is known to lead to text. Resolving replaces
      // the index in the entry, which is why the object is read from it afterwards.
      if (!leadsToUtf8 || !ResolveStringConstant(cb, index, EE())) fail(context, "Unable to resolve string");
      fb->u.address = entry->p;
      return;
    }
    default:
      fail(context, "Unable to set initial value");
  }
}

void initialValue(CICcontext *context, FieldBlock *fb) {
  if (fb->access & ACC_VALKNOWN) {
    constantValue(context, fb);
    return;
  }
  char letter = fb->signature[0];
  // A wide static has only an address in its field block, so it needs storage of its own even
  // without a constant.
  if (letter == 'J' || letter == 'D') fb->u.address = wideValue(context, nullptr);
  else fb->u.value = 0;  // also the bits of 0.0f
}

void readFields(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  uint32 count = get2bytes(context);
  cb->fields = static_cast<FieldBlock *>(allocate(context, count * sizeof(FieldBlock)));
  cb->fields_count = static_cast<uint16>(count);
  for (uint32 i = 0; i < count; ++i) {
    FieldBlock *fb = &cb->fields[i];
    fb->clazz = context->cb;
    fb->access = static_cast<uint16>(get2bytes(context) & 0x0FFF);
    fb->name = utf8At(context);
    fb->signature = utf8At(context);
    bool isStatic = fb->access & ACC_STATIC;
    for (uint32 a = get2bytes(context); a > 0; --a) {
      char *name = utf8At(context);
      // The attribute counts for static fields only; on an instance field it is skipped like an
      // unknown one.
      if (isStatic && strcmp(name, "ConstantValue") == 0) {
        if (get4bytes(context) != 2) fail(context, "Wrong size for VALUE attribute");
        fb->access |= ACC_VALKNOWN;
        // The index is parked here until the attributes are done. If the attribute is repeated,
        // the last one wins.
        fb->u.offset = get2bytes(context);
      } else {
        skipAttribute(context);
      }
    }
    if (isStatic) {
      cb->flags |= CCF_HasStatics;
      // Must follow the attribute loop, which decides whether the value is known.
      initialValue(context, fb);
      PR_CompactArenaPool(&cb->classpool->arena);
    }
  }
}

void warnRaisedLocals(ClassBlock *cb, MethodBlock *mb, uint32 locals) {
  if (!JavaRuntimeGetBoolPref("signed.applets.verbose_security_exception")) return;
  ConsolePrintf(consoleErrorStream,
                "# Warning: Correcting bad class file: %s.class\n"
                "#\tMethod %s%s reports %d argument%s, but only %d local%s.\n",
                cb->name, mb->fb.name, mb->fb.signature, mb->args_size,
                mb->args_size == 1 ? "" : "s", locals, locals == 1 ? "" : "s");
}

void readLineNumbers(CICcontext *context) {
  uint32 length = get4bytes(context);
  need(context, length);
  const uint8 *end = context->ptr + length;
  // The pairs are read and dropped; only the length is checked. Three pairs need 2 + 3 * 4 = 14
  // bytes.
  for (uint32 n = get2bytes(context); n > 0; --n) {
    get2bytes(context);
    get2bytes(context);
  }
  if (context->ptr != end) fail(context, "Line number table was wrong length?");
}

void readCode(CICcontext *context, MethodBlock *mb) {
  ClassBlock *cb = classOf(context);
  uint32 length = get4bytes(context);
  need(context, length);
  const uint8 *end = context->ptr + length;
  // Up to minor version 2 the stack and locals take one byte each and the code length two; later
  // versions use two, two and four.
  bool longForm = cb->minor_version > 2;
  mb->maxstack = static_cast<uint16>(longForm ? get2bytes(context) : get1byte(context));
  uint32 locals = longForm ? get2bytes(context) : get1byte(context);
  mb->code_length = longForm ? get4bytes(context) : get2bytes(context);
  // Arguments are passed in the first locals, so a method needs at least as many locals as
  // argument words. The argument size must therefore be set before this is called.
  if (locals < mb->args_size) {
    warnRaisedLocals(cb, mb, locals);
    locals = mb->args_size;
  }
  mb->nlocals = static_cast<uint16>(locals);
  if (mb->code_length > static_cast<uint32>(end - context->ptr)) fail(context, "Code segment was wrong length");
  // The initialiser's code is a heap block of its own so that FreeClinitCode can release it apart
  // from the class; other code lives in the class pool.
  if (strcmp(mb->fb.name, "<clinit>") == 0) {
    // An empty body still asks for one byte, so that null means only that memory ran out.
    mb->code = static_cast<uint8 *>(rt_malloc(mb->code_length ? mb->code_length : 1));
    if (mb->code == nullptr) {
      // The plain heap call raises nothing by itself, while classPoolAlloc raises this error on
      // its own.
      SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
      fail(context, "Out of memory");
    }
  } else {
    mb->code = static_cast<uint8 *>(allocate(context, mb->code_length));
  }
  getNbytes(context, mb->code_length, reinterpret_cast<char *>(mb->code));
  uint32 catches = get2bytes(context);
  mb->exception_table = static_cast<CatchFrame *>(allocate(context, catches * sizeof(CatchFrame)));
  mb->exception_table_length = catches;
  for (uint32 i = 0; i < catches; ++i) {
    CatchFrame *f = &mb->exception_table[i];
    f->start_pc = get2bytes(context);
    f->end_pc = get2bytes(context);
    f->handler_pc = get2bytes(context);
    f->catchType = static_cast<uint16>(get2bytes(context));
  }
  for (uint32 a = get2bytes(context); a > 0; --a) {
    if (strcmp(utf8At(context), "LineNumberTable") == 0) readLineNumbers(context);
    else skipAttribute(context);
  }
  // The parts must fill the attribute exactly, or the next one would be read from the wrong place.
  if (context->ptr != end) fail(context, "Code segment was wrong length");
}

void checkExceptions(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  uint32 length = get4bytes(context);
  need(context, length);
  const uint8 *end = context->ptr + length;
  for (uint32 n = get2bytes(context); n > 0; --n) {
    uint32 index = get2bytes(context);
    // Nothing is stored, only checked. The lookup takes resolved entries as well, so a method may
    // declare that it throws its own class.
    if (!inPool(cb, index) || ConstantPoolClassName(cb->constantpool, index) == nullptr)
      fail(context, "Illegal constant pool index for Exception");
  }
  if (context->ptr != end) fail(context, "Exceptions attribute has wrong length");
}

// Fails the parse with `message` when two of the members have one name
// and signature.
void checkDistinct(CICcontext *context, const FieldBlock *first, uint32 count, size_t stride, const char *message) {
  if (count < 2) return;
  // Pointers are sorted, not the members, so the order from the file is kept. The stride lets one
  // routine serve both fields and methods, whose field block sits inside a larger record.
  auto **members = static_cast<const FieldBlock **>(rt_malloc(count * sizeof(FieldBlock *)));
  if (members == nullptr) fail(context, "out of memory");
  for (uint32 i = 0; i < count; ++i)
    members[i] = reinterpret_cast<const FieldBlock *>(reinterpret_cast<const char *>(first) + i * stride);
  // Sorting by name and then signature brings equal members side by side, so comparing neighbours
  // is enough. Overloads share a name but differ in signature, and pass.
  auto order = [](const FieldBlock *a, const FieldBlock *b) {
    const int byName = strcmp(a->name, b->name);
    return byName != 0 ? byName < 0 : strcmp(a->signature, b->signature) < 0;
  };
  std::sort(members, members + count, order);
  bool repeated = false;
  for (uint32 i = 1; i < count && !repeated; ++i)
    repeated = strcmp(members[i - 1]->name, members[i]->name) == 0 &&
               strcmp(members[i - 1]->signature, members[i]->signature) == 0;
  // Freed before failing, because the jump out would skip it and leak the block.
  rt_free(members);
  if (repeated) fail(context, message);
}

void readMethods(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  uint32 count = get2bytes(context);
  cb->methods = static_cast<MethodBlock *>(allocate(context, count * sizeof(MethodBlock)));
  cb->methods_count = static_cast<uint16>(count);
  // The table is recorded before the methods are read. Entries not reached by a failed parse are
  // still zero, and FreeClinitCode relies on that to skip them.
  cb->classpool->methods = cb->methods;
  cb->classpool->methods_count = cb->methods_count;
  for (uint32 i = 0; i < count; ++i) {
    MethodBlock *mb = &cb->methods[i];
    mb->fb.clazz = context->cb;
    mb->fb.access = static_cast<uint16>(get2bytes(context) & 0x0FFF);
    mb->fb.name = utf8At(context);
    mb->fb.signature = utf8At(context);
    // An instance method has one more word for its receiver, so "(II)V" takes 3 words there and 2
    // when static.
    int32 words = SignatureArgWords(mb->fb.signature) + ((mb->fb.access & ACC_STATIC) ? 0 : 1);
    if (words > 255) fail(context, "Too many arguments");
    mb->args_size = static_cast<uint16>(words);
    for (uint32 a = get2bytes(context); a > 0; --a) {
      char *name = utf8At(context);
      // The compiler's own attribute is honoured only in classes without a loader; elsewhere it is
      // treated like an unknown one.
      if (compilerHooks.attributeName != nullptr && cb->loader == nullptr &&
          strcmp(name, compilerHooks.attributeName) == 0) {
        compilerHooks.readAttribute(context, mb, get4bytes(context));
      } else if (strcmp(name, "Code") == 0 && !(mb->fb.access & (ACC_NATIVE | ACC_ABSTRACT))) {
        readCode(context, mb);
      } else if (strcmp(name, "Exceptions") == 0) {
        checkExceptions(context);
      } else {
        skipAttribute(context);
      }
    }
  }
}

void readClassAttributes(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  for (uint32 a = get2bytes(context); a > 0; --a) {
    if (strcmp(utf8At(context), "SourceFile") == 0) {
      if (get4bytes(context) != 2) fail(context, "Wrong size for VALUE attribute");
      cb->source_name = utf8At(context);
    } else {
      skipAttribute(context);
    }
  }
}

void checkNotLoaded(CICcontext *context, HObject *loader) {
  const char *name = classOf(context)->name;
  // With a loader, the name must be free both under that loader and under the null loader, so a
  // loader cannot define a second copy of a class the null loader holds.
  bool loaded = loader != nullptr
                    ? FindLoadedClass(name, nullptr) != nullptr || FindLoadedClass(name, loader) != nullptr
                    : LockedPreviouslyLoadedAnywhere(name) != nullptr;
  if (loaded) fail(context, "Class already loaded");
}

void checkLoaderName(CICcontext *context, HObject *loader) {
  const char *name = classOf(context)->name;
  if (!IsLegalClassName(name, PR_FALSE)) fail(context, "Bad name");
  sysMonitorEnter(binClassLock);
  bool duplicate = FindLoadedClass(name, loader) != nullptr;
  // The lock is released before the result is acted on, since failing jumps out and would leave it
  // held.
  sysMonitorExit(binClassLock);
  if (duplicate) fail(context, "Duplicate name");
}

void readThisAndSuper(CICcontext *context, HObject *loader, const char *expectedName) {
  ClassBlock *cb = classOf(context);
  uint32 self = get2bytes(context);
  cb->name = classNameAt(context, self);
  // A null expected name accepts whatever name the file gives.
  if (expectedName != nullptr && strcmp(cb->name, expectedName) != 0)
    fail(context, "Wrong class name inside class file");
  checkNotLoaded(context, loader);
  // The entry changes from a name index to the class itself, so references to the own class need
  // no lookup. Value and tag must change together, and only after the name has been read through
  // the old index.
  cb->constantpool[self].clazz = context->cb;
  ConstantPoolTags(cb->constantpool)[self] |= CONSTANT_POOL_ENTRY_RESOLVED;
  if (loader != nullptr) checkLoaderName(context, loader);
  uint32 super = get2bytes(context);
  // Index 0 means no superclass and leaves the name null. The parser accepts that; the format
  // checker later decides whether it is allowed.
  if (super != 0) {
    cb->super_name = classNameAt(context, super);
    if (!IsLegalClassName(cb->super_name, PR_FALSE)) fail(context, "Bad superclass name");
  }
}

void readInterfaces(CICcontext *context) {
  ClassBlock *cb = classOf(context);
  uint32 count = get2bytes(context);
  cb->implements = static_cast<uint16 *>(allocate(context, count * 2));
  cb->implements_count = static_cast<uint16>(count);
  for (uint32 i = 0; i < count; ++i) {
    uint32 index = get2bytes(context);
    if (!IsLegalClassName(classNameAt(context, index), PR_FALSE)) fail(context, "Bad interface name");
    // Kept as pool indexes, not names, so each interface can be found through its pool entry
    // later.
    cb->implements[i] = static_cast<uint16>(index);
  }
}

}  // namespace

uint32 get1byte(CICcontext *context) {
  need(context, 1);
  return *context->ptr++;
}

uint32 get2bytes(CICcontext *context) {
  need(context, 2);
  const uint8 *p = context->ptr;
  context->ptr += 2;
  // Class files are big-endian: the bytes 01 2C give 300.
  return uint32{p[0]} << 8 | p[1];
}

uint32 get4bytes(CICcontext *context) {
  need(context, 4);
  const uint8 *p = context->ptr;
  context->ptr += 4;
  // The bytes are widened to unsigned first, since shifting one of 0x80 or more by 24 would
  // overflow a signed int.
  return uint32{p[0]} << 24 | uint32{p[1]} << 16 | uint32{p[2]} << 8 | p[3];
}

void getNbytes(CICcontext *context, uint32 count, char *destination) {
  need(context, count);
  // A null destination just moves the cursor, which is how attributes are skipped.
  if (destination != nullptr) memcpy(destination, context->ptr, count);
  context->ptr += count;
}

void ParseClassFile(CICcontext *context, ClassHandle *cb, HObject *loader, const char *expectedName,
                    void *zig, const char *memberName) {
  context->cb = cb;
  ClassBlock *c = unhand_class(cb);
  c->zig = nullptr;
  if (zig != nullptr && memberName != nullptr) {
    // The digest covers the whole file, so it must be taken before the first read moves the
    // cursor.
    c->digest = CallCalcSignatureHook(context->ptr, static_cast<uint32>(context->end - context->ptr));
    // A failed signature does not stop the parse; the class just keeps a null zig.
    if (CallVerifySignatureHook(zig, memberName, c->digest) >= 0) c->zig = zig;
  }
  if (get4bytes(context) != 0xCAFEBABE) fail(context, "Bad magic number");
  c->minor_version = static_cast<uint16>(get2bytes(context));
  c->major_version = static_cast<uint16>(get2bytes(context));
  // Set before the methods are read, because readMethods tests the loader.
  c->loader = loader;
  if (c->major_version != 45) fail(context, "Bad major version number");
  readConstantPool(context);
  c->access = static_cast<uint16>(get2bytes(context) & 0x0FFF);
  readThisAndSuper(context, loader, expectedName);
  readInterfaces(context);
  readFields(context);
  checkDistinct(context, c->fields, c->fields_count, sizeof(FieldBlock), "Duplicate field name and signature");
  readMethods(context);
  checkDistinct(context, &c->methods[0].fb, c->methods_count, sizeof(MethodBlock),
                "Duplicate method name and signature");
  readClassAttributes(context);
}

char *ConstantPoolClassName(cp_item *pool, uint32 index) {
  uint8 *tags = ConstantPoolTags(pool);
  // A resolved entry holds a class handle and an unresolved one the index of its name, so the tag
  // decides how to read it. The index itself is not range-checked here; callers must have done
  // that.
  if (tags[index] == (CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED))
    return unhand_class(pool[index].clazz)->name;
  if (tags[index] != CONSTANT_Class) return nullptr;
  uint32 name = pool[index].u;
  return tags[name] == (CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED) ? pool[name].utf8 : nullptr;
}

namespace {

// A class block without a class file: version 45.3, the name copied,
// superclass name java/lang/Object.
ClassHandle *syntheticClass(const char *name, HObject *loader) {
  ClassHandle *h = AllocClassBlock();
  if (h == nullptr) return nullptr;
  ClassBlock *cb = unhand_class(h);
  size_t n = strlen(name) + 1;
  cb->name = static_cast<char *>(classPoolAlloc(cb, n));
  if (cb->name == nullptr) return nullptr;
  memcpy(cb->name, name, n);
  cb->major_version = 45;
  cb->minor_version = 3;
  // A string constant, unlike the copied name, so it must not be written to or freed.
  cb->super_name = const_cast<char *>("java/lang/Object");
  cb->loader = loader;
  return h;
}

}  // namespace

ClassHandle *MakeArrayClassBlock(const char *name, int32 typeCode, int32 dimensions,
                                 ClassHandle *element, HObject *loader) {
  ClassHandle *h = syntheticClass(name, loader);
  if (h == nullptr) return nullptr;
  ClassBlock *cb = unhand_class(h);
  auto *pool = static_cast<cp_item *>(classPoolAlloc(cb, 4 * sizeof(cp_item)));
  auto *tags = static_cast<uint8 *>(classPoolAlloc(cb, 4));
  if (pool == nullptr || tags == nullptr) return nullptr;
  // This layout is what the array type tests read: "[[Ljava/lang/String;" stores 2, T_CLASS and
  // the String class in entries 1 to 3.
  pool[0].tags = tags;
  pool[1].i = dimensions;
  pool[2].i = typeCode;
  tags[1] = tags[2] = CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED;
  if (typeCode == T_CLASS) {
    pool[3].clazz = element;
    tags[3] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    // An array class is as visible as its base class, so only the public bit is taken over. The
    // element must not be null for T_CLASS.
    cb->access = static_cast<uint16>(ACC_FINAL | ACC_ABSTRACT | (unhand_class(element)->access & ACC_PUBLIC));
  } else {
    tags[3] = CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED;
    cb->access = ACC_PUBLIC | ACC_FINAL | ACC_ABSTRACT;
  }
  cb->constantpool = pool;
  cb->constantpool_count = 4;
  PR_CompactArenaPool(&cb->classpool->arena);
  // Registered last, once the block is complete, so that a lookup does not find it half filled.
  AddBinClass(cb);
  return h;
}

ClassHandle *MakePrimitiveClassBlock(const char *name, char signature, int32 typeCode,
                                     int32 valueSize, int32 elementSize) {
  ClassHandle *h = syntheticClass(name, nullptr);
  if (h == nullptr) return nullptr;
  ClassBlock *cb = unhand_class(h);
  cb->access = ACC_PUBLIC | ACC_FINAL | ACC_ABSTRACT;
  cb->flags |= CCF_IsPrimitive | CCF_Sticky;
  cb->typesig = static_cast<uint8>(signature);
  cb->typecode = static_cast<uint8>(typeCode);
  cb->slotsize = static_cast<uint8>(valueSize);
  cb->elementsize = static_cast<uint8>(elementSize);
  AddBinClass(cb);
  return h;
}

void FreeClinitCode(ClassBlock *cb) {
  // The hook runs first, while the initialiser's code is still there.
  if (compilerHooks.classRelease != nullptr) compilerHooks.classRelease(cb);
  for (uint16 i = 0; i < cb->methods_count; ++i) {
    MethodBlock *mb = &cb->methods[i];
    // A parse that failed may have left later methods unread.
    if (mb->fb.name == nullptr || strcmp(mb->fb.name, "<clinit>") != 0) continue;
    // Other methods' code belongs to the class pool and must not be passed to rt_free. The pointer
    // and length are cleared together so the method does not keep a freed address.
    rt_free(mb->code);
    mb->code = nullptr;
    mb->code_length = 0;
  }
}
