// jcserial.cpp: the serialization natives (see io/jcserial.h).
#include "io/jcserial.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "classes/jcobject.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "thread/jvcompiler.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "jvhooks.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvthread.h"
#include "classes/jcshared.h"

namespace {

// Class names and name-and-signature texts are built in buffers of this
// many bytes, their zero included.
constexpr size_t kTextBuffer = 1024;
// Keeps the low twelve access bits and drops the higher ones before a value goes to Java code:
// 0x8019 becomes 0x0019.
constexpr uint16 kAccessMask = 0x0FFF;
constexpr const char kInvalidClass[] = "java/io/InvalidClassException";

// What a type letter of a field sequence reads and writes with.
struct LetterMethods {
  char letter;
  const char *read, *readSignature;
  const char *write, *writeSignature;
};
// The signatures must match the stream classes' methods exactly. Bytes, chars and shorts are
// written through methods that take an int, hence (I)V, and both reference letters share the
// object methods.
constexpr LetterMethods kLetters[] = {
    {'B', "readByte", "()B", "writeByte", "(I)V"},
    {'C', "readChar", "()C", "writeChar", "(I)V"},
    {'D', "readDouble", "()D", "writeDouble", "(D)V"},
    {'F', "readFloat", "()F", "writeFloat", "(F)V"},
    {'I', "readInt", "()I", "writeInt", "(I)V"},
    {'J', "readLong", "()J", "writeLong", "(J)V"},
    {'S', "readShort", "()S", "writeShort", "(I)V"},
    {'Z', "readBoolean", "()Z", "writeBoolean", "(Z)V"},
    {'L', "readObject", "()Ljava/lang/Object;", "writeObject", "(Ljava/lang/Object;)V"},
    {'[', "readObject", "()Ljava/lang/Object;", "writeObject", "(Ljava/lang/Object;)V"},
};

// Gives null for a letter outside the table; inputPair and outputPair turn that into
// InvalidClassException.
const LetterMethods *methodsOf(char letter) {
  for (const LetterMethods &m : kLetters)
    if (m.letter == letter) return &m;
  return nullptr;
}

// These values fill two 32-bit words, so they are passed and stored differently from the rest.
bool isTwoWordLetter(char letter) { return letter == 'J' || letter == 'D'; }
bool isReferenceLetter(char letter) { return letter == 'L' || letter == '['; }

void raise(const char *className, const char *message) { SignalError(nullptr, className, message); }

// Calls a stream method; floats go as floats.  The result's words: the
// first word of a long or double in *low.
int32 callStream(HObject *stream, const char *name, const char *signature, uint32 *low, ...) {
  va_list args;
  va_start(args, low);
  // Starts at zero, so *low has a defined value even when the call delivers no second word.
  CallInSecondWord second{0};
  const int32 result =
      do_execute_java_method_vararg(EE(), stream, name, signature, nullptr, PR_FALSE, args, &second, PR_TRUE);
  va_end(args);
  *low = second.word;
  return result;
}

// True means refused, with StackOverflowError already raised. Reading or writing an object field
// can lead back into these natives, so deeply nested objects use up native stack as well.
bool stackRefused() {
  if (sysThreadCheckStack()) return false;
  raise("java/lang/StackOverflowError", nullptr);
  return true;
}

// The pair's field, or null with InvalidClassException raised when the
// index or the letter does not fit the class's field.
FieldBlock *pairField(ClassHandle *cb, char letter, int32 index) {
  ClassBlock *c = unhand_class(cb);
  // Only the upper bound is tested, because both callers deal with a negative index first. With 3
  // fields, index 2 passes and 3 is refused.
  if (index >= c->fields_count) {
    raise(kInvalidClass, "Field number too big");
    return nullptr;
  }
  FieldBlock *fb = &c->fields[index];
  // Only the first letter is compared, so any class type passes for 'L'; storeReference checks the
  // actual class later. Static fields are refused because their value does not lie at an offset
  // within the object.
  if (fb->signature[0] != letter || (fb->access & ACC_STATIC) != 0) {
    const std::string message = std::string(c->name) + ": field " + fb->name + " is not a " + letter + " field";
    raise(kInvalidClass, message.c_str());
    return nullptr;
  }
  return fb;
}

// The class a reference field's signature names, or null with an
// exception raised.
ClassHandle *classForSignature(const char *signature, ClassHandle *from) {
  std::string name = signature;
  // "Ljava/lang/String;" loses its first and last characters and becomes "java/lang/String". An
  // array signature such as "[I" is already the array class's name and stays whole.
  if (signature[0] == 'L') name = jc::Slashed(name.substr(1, name.size() - 2));
  // The limit counts the terminating zero, so the longest name let through has 1,023 bytes.
  if (name.size() >= kTextBuffer) {
    raise(kInvalidClass, "Class name too long");
    return nullptr;
  }
  ClassHandle *cb = FindClassFromClass(EE(), name.c_str(), PR_TRUE, from);
  // An exception left by the lookup itself is kept; this one is raised only when there is none.
  if (cb == nullptr && !exceptionOccurred(EE())) raise("java/lang/ClassNotFoundException", name.c_str());
  return cb;
}

bool storeReference(FieldBlock *fb, HObject *object, HObject *value, ClassHandle *from) {
  // Null fits any reference field, so it is stored without loading the field's class.
  if (value != nullptr) {
    ClassHandle *fieldClass = classForSignature(fb->signature, from);
    if (fieldClass == nullptr) return false;
    // The check comes before the store: the value comes from the stream, and a field holding an
    // object of the wrong class would break what compiled Java code assumes about its type.
    if (!is_instance_of(value, fieldClass, EE())) {
      raise("java/lang/ClassCastException", unhand_class(java_lang_Object_getClass(value))->name);
      return false;
    }
  }
  *reinterpret_cast<HObject **>(static_cast<char *>(object->body) + fb->u.offset) = value;
  return true;
}

// Each test raises its own exception, and the short circuit stops at the first, so at most one of
// them is raised here.
bool sequenceRefused(ClassHandle *cb, HArray *sequence) {
  return jc::RefusedAsNull(cb) || jc::RefusedAsNull(sequence) || stackRefused();
}

// True, with InvalidClassException raised, when the object is not one of
// the class: its fields lie elsewhere.
bool notAnInstance(HObject *object, ClassHandle *cb) {
  // A null object passes: inputPair then reads and drops the values, while outputPair raises an
  // exception for it. An instance of a subclass passes too, since it carries the fields of its
  // superclasses.
  if (object == nullptr || (!jc::IsArrayClass(cb) && is_instance_of(object, cb, EE()))) return false;
  const std::string message = std::string(unhand_class(cb)->name) + ": not a class of the object";
  raise(kInvalidClass, message.c_str());
  return true;
}

// Reads one pair's value from the stream into the field (or drops it).
bool inputPair(HObject *stream, HObject *object, ClassHandle *cb, char letter, int32 index) {
  const LetterMethods *m = methodsOf(letter);
  if (m == nullptr) {
    raise(kInvalidClass, unhand_class(cb)->name);
    return false;
  }
  // A negative index means the class has no field for this value. It is still read below, so the
  // stream moves on to the next one. Index and letter are checked before the read, so a mismatch
  // takes nothing from the stream.
  FieldBlock *fb = index >= 0 ? pairField(cb, letter, index) : nullptr;
  if (index >= 0 && fb == nullptr) return false;
  uint32 low = 0;
  const int32 word = callStream(stream, m->read, m->readSignature, &low);
  // Must come before any store, because the returned word means nothing once the stream method has
  // thrown.
  if (exceptionOccurred(EE())) return false;
  if (fb == nullptr || object == nullptr) return true;
  // A reference comes back as one 32-bit word, which is turned back into a pointer here.
  if (isReferenceLetter(letter)) return storeReference(fb, object, reinterpret_cast<HObject *>(word), cb);
  char *place = static_cast<char *>(object->body) + fb->u.offset;
  if (isTwoWordLetter(letter)) {
    // The low word goes first in memory. For the long 0x0000000100000002, low is 2 and word is 1,
    // so the field receives the words 2 and 1.
    const uint32 words[2] = {low, static_cast<uint32>(word)};
    std::memcpy(place, words, sizeof words);
  } else {
    // Smaller types such as byte and boolean also fill a whole 32-bit word in the object, so four
    // bytes are copied for each.
    std::memcpy(place, &word, sizeof word);
  }
  return true;
}

bool outputPair(HObject *stream, HObject *object, ClassHandle *cb, char letter, int32 index) {
  const LetterMethods *m = methodsOf(letter);
  // Unlike reading, writing has no meaning for a value without a field, so a negative index is an
  // error here.
  if (index < 0) {
    raise(kInvalidClass, "Field number too big");
    return false;
  }
  if (m == nullptr) {
    raise(kInvalidClass, unhand_class(cb)->name);
    return false;
  }
  FieldBlock *fb = pairField(cb, letter, index);
  // The null test comes after the field check, so a pair that does not fit the class is reported
  // first even for a null object.
  if (fb == nullptr || jc::RefusedAsNull(object)) return false;
  const char *place = static_cast<const char *>(object->body) + fb->u.offset;
  uint32 low = 0;
  if (isTwoWordLetter(letter)) {
    // The 64 bits are passed unchanged whether the field is a long or a double; the signature
    // tells the callee how to take them.
    uint64 value;
    std::memcpy(&value, place, sizeof value);
    callStream(stream, m->write, m->writeSignature, &low, value);
  } else {
    // A float travels as its bit pattern in an integer. Passed as a float, it would be promoted to
    // double by the variable argument list and no longer fill the single word that callStream
    // announces.
    uint32 value;
    std::memcpy(&value, place, sizeof value);
    callStream(stream, m->write, m->writeSignature, &low, value);
  }
  return !exceptionOccurred(EE());
}

using PairStep = bool (*)(HObject *, HObject *, ClassHandle *, char, int32);

void eachPair(HObject *stream, HObject *object, ClassHandle *cb, HArray *sequence, PairStep step) {
  // Element by element: a long sequence lies in pieces.
  auto word = [sequence](int32 i) { return *static_cast<const int32 *>(ArrayElementAddress(sequence, i)); };
  // The sequence must be an int array of pairs, a letter in the low byte and then a field index:
  // {73, 0, 76, 2} means 'I' for field 0 and 'L' for field 2. A last element without a partner is
  // ignored, so length 5 gives two pairs. The first step that returns false ends the walk, with
  // its exception pending.
  for (int32 i = 0; i + 1 < ArrayLength(sequence); i += 2)
    if (!step(stream, object, cb, static_cast<char>(word(i) & 0xFF), word(i + 1))) return;
}

// The result says whether a method was found and called, not whether it succeeded: an exception
// thrown by the method stays pending while true is returned.
bool invokeSerialMethod(HObject *stream, HObject *object, ClassHandle *cb, bool reader) {
  if (jc::RefusedAsNull(object) || jc::RefusedAsNull(cb) || stackRefused()) return false;
  MethodBlock *mb = FindSerialMethod(cb, reader ? PR_TRUE : PR_FALSE);
  if (mb == nullptr || exceptionOccurred(EE())) return false;
  do_execute_java_method(EE(), object, mb->fb.name, mb->fb.signature, mb, PR_FALSE, stream);
  return true;
}

// Walks the superclass chain from cb itself and compares class pointers, so interfaces are not
// found.
bool isSuperclassOrSelf(ClassHandle *cb, ClassHandle *candidate) {
  for (ClassHandle *c = cb; c != nullptr; c = unhand_class(c)->superclass)
    if (c == candidate) return true;
  return false;
}

// Searches the class's own methods only, since constructors are not inherited. Null means it
// declares none without arguments.
MethodBlock *noArgumentConstructor(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (std::strcmp(mb->fb.name, "<init>") == 0 && std::strcmp(mb->fb.signature, "()V") == 0) return mb;
  }
  return nullptr;
}

// The element class of a reference array class's name, or null with an
// exception raised.
ClassHandle *elementClass(ClassHandle *arrayClass) {
  const std::string name = unhand_class(arrayClass)->name;
  // "[Ljava/lang/String;" gives "java/lang/String", and "[[I" gives "[I". The caller has already
  // made sure that the second character is 'L' or '['.
  const std::string element = name[1] == 'L' ? name.substr(2, name.size() - 3) : name.substr(1);
  if (element.size() >= kTextBuffer) {
    raise(kInvalidClass, "Class name too long");
    return nullptr;
  }
  ClassHandle *cb = FindClassFromClass(nullptr, element.c_str(), PR_TRUE, arrayClass);
  if (cb == nullptr && !exceptionOccurred(EE())) raise("java/lang/NoClassDefFoundError", element.c_str());
  return cb;
}

// Passes the array through, and makes sure that a null leaves with an exception pending without
// replacing one already there.
HArray *allocated(HArray *array) {
  if (array == nullptr && !exceptionOccurred(EE())) raise("java/lang/OutOfMemoryError", nullptr);
  return array;
}

// Joins the two with a single space, as in "count I" or "add (I)V". memberAccess compares against
// this same form, so both sides must change together.
std::string memberText(const FieldBlock *fb) { return std::string(fb->name) + ' ' + fb->signature; }

// A String array of the members' name-and-signature texts.
template <typename Member>
HArray *memberTexts(const Member *members, uint16 count, const FieldBlock *(*fieldOf)(const Member &)) {
  HArray *array = allocated(ArrayAlloc(T_CLASS, count));
  if (array == nullptr) return nullptr;
  *ArrayElementClassSlot(array) = classJavaLangString;
  for (uint16 i = 0; i < count; ++i) {
    Hjava_lang_String *text = makeJavaStringUTF(memberText(fieldOf(members[i])).c_str());
    // The partly filled array is given up, and an exception is pending when null is returned.
    if (text == nullptr) return allocated(nullptr);
    *static_cast<HObject **>(ArrayElementAddress(array, i)) = text;
  }
  return array;
}

// This and fieldOfField let the same templates serve methods and fields, as a method's name,
// signature and access sit in its fb part.
const FieldBlock *fieldOfMethod(const MethodBlock &mb) { return &mb.fb; }
const FieldBlock *fieldOfField(const FieldBlock &fb) { return &fb; }

// The access of the last member whose text is `text`, or 0.
template <typename Member>
int32 memberAccess(const Member *members, uint16 count, Hjava_lang_String *text,
                   const FieldBlock *(*fieldOf)(const Member &)) {
  // A text that is null, too long or without a space matches no member and gives 0 without an
  // exception. A member whose masked access bits are all clear gives 0 as well.
  if (text == nullptr || javaStringUTFLength(text) >= static_cast<int32>(kTextBuffer)) return 0;
  const std::string wanted = jc::Utf8Of(text);
  if (wanted.find(' ') == std::string::npos) return 0;
  // The index is tested before it is lowered, so the unsigned counter ends properly, and a count
  // of 0 runs no turn.
  for (uint16 i = count; i-- > 0;) {
    const FieldBlock *fb = fieldOf(members[i]);
    if (memberText(fb) == wanted) return fb->access & kAccessMask;
  }
  return 0;
}

// The class on whose behalf the input stream loads: the first class with a
// loader among the running methods, else the last class seen.
ClassHandle *callerClass() {
  ClassHandle *seen = nullptr;
  // Declared outside the loop so that a caller's frame built in it for compiled code is still
  // there on the next turn.
  JavaFrame scratch;
  for (JavaFrame *f = EE()->currentFrame; f != nullptr;) {
    if (f->method != nullptr) {
      seen = f->method->fb.clazz;
      // Classes without a loader are passed over, so that system code on the stack, such as the
      // stream classes themselves, does not hide the application class that started the read.
      if (unhand_class(seen)->loader != nullptr) return seen;
    }
    // Compiled methods need their caller worked out by CompiledFramePrev; other frames, including
    // those without a method, link to it through prev.
    f = (f->method != nullptr && (f->method->fb.access & ACC_MACHINE_COMPILED) != 0) ? CompiledFramePrev(f, &scratch)
                                                                                      : f->prev;
  }
  return seen;
}

}  // namespace

MethodBlock *FindSerialMethod(ClassHandle *cb, bool16 reader) {
  const char *name = reader ? "readObject" : "writeObject";
  const char *signature = reader ? "(Ljava/io/ObjectInputStream;)V" : "(Ljava/io/ObjectOutputStream;)V";
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = c->methods_count; i-- > 0;) {
    MethodBlock *mb = &c->methods[i];
    // The method must be private and not static: with both bits set the masked value differs from
    // ACC_PRIVATE and the method is passed over. Only cb's own methods are searched, so one
    // declared in a superclass is not reported for a subclass.
    if ((mb->fb.access & (ACC_PRIVATE | ACC_STATIC)) == ACC_PRIVATE && std::strcmp(mb->fb.name, name) == 0 &&
        std::strcmp(mb->fb.signature, signature) == 0)
      return mb;
  }
  return nullptr;
}

ClassHandle *java_io_ObjectInputStream_loadClass0(HObject *, ClassHandle *from, Hjava_lang_String *name) {
  if (jc::RefusedAsNull(name)) return nullptr;
  if (javaStringUTFLength(name) >= jc::kLongestName + 1) {
    raise("java/lang/ClassNotFoundException", "Class name too long");
    return nullptr;
  }
  const std::string slashed = jc::Slashed(jc::Utf8Of(name));
  // Without a given class, the lookup is done on behalf of the nearest caller that has a loader;
  // otherwise classes known only to an application's loader could not be found.
  ClassHandle *cb = FindClassFromClass(EE(), slashed.c_str(), PR_TRUE, from != nullptr ? from : callerClass());
  if (cb == nullptr && !exceptionOccurred(EE())) raise("java/lang/ClassNotFoundException", slashed.c_str());
  return cb;
}

void java_io_ObjectInputStream_inputClassFields(HObject *self, HObject *object, ClassHandle *cb, HArray *sequence) {
  // The checks cover the whole sequence once, and each refusal leaves its exception pending before
  // anything is read.
  if (!sequenceRefused(cb, sequence) && !notAnInstance(object, cb)) eachPair(self, object, cb, sequence, inputPair);
}

void java_io_ObjectOutputStream_outputClassFields(HObject *self, HObject *object, ClassHandle *cb,
                                                  HArray *sequence) {
  if (!sequenceRefused(cb, sequence) && !notAnInstance(object, cb)) eachPair(self, object, cb, sequence, outputPair);
}

int32 java_io_ObjectInputStream_invokeObjectReader(HObject *self, HObject *object, ClassHandle *cb) {
  return invokeSerialMethod(self, object, cb, true);
}

int32 java_io_ObjectOutputStream_invokeObjectWriter(HObject *self, HObject *object, ClassHandle *cb) {
  return invokeSerialMethod(self, object, cb, false);
}

// Creates an instance of cb but runs only constructorClass's constructor. If C extends B and B
// extends A, passing C and A gives a C on which A's constructor has run while B's and C's have
// not; their fields keep default values until the stream fills them.
HObject *java_io_ObjectInputStream_allocateNewObject(void *, ClassHandle *cb, ClassHandle *constructorClass) {
  if (jc::RefusedAsNull(cb) || jc::RefusedAsNull(constructorClass)) return nullptr;
  ClassBlock *c = unhand_class(cb);
  if ((c->access & (ACC_INTERFACE | ACC_ABSTRACT)) != 0 || jc::IsArrayClass(cb) || jc::IsPrimitiveClass(cb)) {
    raise("java/lang/InstantiationException", c->name);
    return nullptr;
  }
  // The constructor is about to run on an object of cb, so its class must be cb or one of its
  // superclasses; otherwise it would write to fields the object does not have.
  if (!isSuperclassOrSelf(cb, constructorClass)) {
    const std::string message = std::string(unhand_class(constructorClass)->name) + " is not a superclass of " + c->name;
    raise(kInvalidClass, message.c_str());
    return nullptr;
  }
  MethodBlock *mb = noArgumentConstructor(constructorClass);
  if (mb == nullptr) {
    raise("java/lang/NoSuchMethodError", nullptr);
    return nullptr;
  }
  // Only a public constructor is accepted; a protected or package-private one is refused as well.
  if ((mb->fb.access & ACC_PUBLIC) == 0) {
    raise("java/lang/IllegalAccessException", nullptr);
    return nullptr;
  }
  HObject *object = newobject(cb, nullptr, EE());
  if (object == nullptr) {
    if (!exceptionOccurred(EE())) raise("java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  do_execute_java_method(EE(), object, "<init>", "()V", mb, PR_FALSE);
  // An object whose constructor threw is not handed out.
  return exceptionOccurred(EE()) ? nullptr : object;
}

HArray *java_io_ObjectInputStream_allocateNewArray(void *, ClassHandle *arrayClass, int32 length) {
  if (jc::RefusedAsNull(arrayClass)) return nullptr;
  const char *name = unhand_class(arrayClass)->name;
  if (name[0] != '[') {
    raise(kInvalidClass, name);
    return nullptr;
  }
  if (length < 0) {
    raise("java/lang/NegativeArraySizeException", nullptr);
    return nullptr;
  }
  // The letter after the first '[' selects the element type: "[I" is allocated at once as an int
  // array, while "[[I" and "[Ljava/lang/String;" go on to have their element class loaded.
  const int32 type = jc::TypeCodeOfSignature(name + 1);
  if (type != T_CLASS && type != T_VOID) return allocated(ArrayAlloc(type, length));
  if (name[1] != 'L' && name[1] != '[') {
    raise(kInvalidClass, "Unknown signature");
    return nullptr;
  }
  ClassHandle *element = elementClass(arrayClass);
  if (element == nullptr) return nullptr;
  HArray *array = allocated(ArrayAlloc(T_CLASS, length));
  // Records the element class, without which the array would not know what its slots may hold: for
  // "[[I" that is the class "[I".
  if (array != nullptr) *ArrayElementClassSlot(array) = element;
  return array;
}

int32 java_io_ObjectStreamClass_getClassAccess(void *, ClassHandle *cb) {
  return jc::RefusedAsNull(cb) ? 0 : unhand_class(cb)->access & kAccessMask;
}

HArray *java_io_ObjectStreamClass_getMethodSignatures(void *, ClassHandle *cb) {
  if (jc::RefusedAsNull(cb)) return nullptr;
  return memberTexts(unhand_class(cb)->methods, unhand_class(cb)->methods_count, fieldOfMethod);
}

HArray *java_io_ObjectStreamClass_getFieldSignatures(void *, ClassHandle *cb) {
  if (jc::RefusedAsNull(cb)) return nullptr;
  return memberTexts(unhand_class(cb)->fields, unhand_class(cb)->fields_count, fieldOfField);
}

// The text must have the form that getMethodSignatures returns, name and signature with one space
// between them.
int32 java_io_ObjectStreamClass_getMethodAccess(void *, ClassHandle *cb, Hjava_lang_String *text) {
  if (jc::RefusedAsNull(cb)) return 0;
  return memberAccess(unhand_class(cb)->methods, unhand_class(cb)->methods_count, text, fieldOfMethod);
}

int32 java_io_ObjectStreamClass_getFieldAccess(void *, ClassHandle *cb, Hjava_lang_String *text) {
  if (jc::RefusedAsNull(cb)) return 0;
  return memberAccess(unhand_class(cb)->fields, unhand_class(cb)->fields_count, text, fieldOfField);
}

HArray *java_io_ObjectStreamClass_getFields0(HObject *self, ClassHandle *cb) {
  if (jc::RefusedAsNull(cb)) return nullptr;
  ClassBlock *c = unhand_class(cb);
  // Used for both the counting and the filling pass, so the array's length and the number of
  // entries stored agree. Static fields and those with the 0x0080 bit are left out.
  auto serializable = [](const FieldBlock &fb) { return (fb.access & (ACC_STATIC | 0x0080)) == 0; };
  int32 count = 0;
  for (uint16 i = 0; i < c->fields_count; ++i) count += serializable(c->fields[i]) ? 1 : 0;
  ClassHandle *fieldClass =
      FindClassFromClass(EE(), "java/io/ObjectStreamField", PR_TRUE, self != nullptr ? jc::ClassOfObject(self) : nullptr);
  if (fieldClass == nullptr) {
    if (!exceptionOccurred(EE())) raise("java/lang/NoClassDefFoundError", "java.io.ObjectStreamField");
    return nullptr;
  }
  HArray *array = allocated(ArrayAlloc(T_CLASS, count));
  if (array == nullptr) return nullptr;
  *ArrayElementClassSlot(array) = fieldClass;
  int32 at = 0;
  for (uint16 i = 0; i < c->fields_count; ++i) {
    const FieldBlock &fb = c->fields[i];
    if (!serializable(fb)) continue;
    Hjava_lang_String *name = makeJavaStringUTF(fb.name);
    Hjava_lang_String *signature = isReferenceLetter(fb.signature[0]) ? makeJavaStringUTF(fb.signature) : nullptr;
    // The third argument is the position in the class's full field table, not in the result,
    // because pairField later indexes that table. For a static field, an int and a String in that
    // order, the result has two entries, with indexes 1 and 2. A primitive field passes a null
    // signature, as its letter says everything.
    HObject *field = execute_java_constructor(EE(), nullptr, fieldClass, "(Ljava/lang/String;CILjava/lang/String;)",
                                              name, static_cast<int32>(fb.signature[0]), static_cast<int32>(i),
                                              signature);
    if (field == nullptr || exceptionOccurred(EE())) return nullptr;
    *static_cast<HObject **>(ArrayElementAddress(array, at++)) = field;
  }
  return array;
}

int64 java_io_ObjectStreamClass_getSerialVersionUID(void *, ClassHandle *cb) {
  if (jc::RefusedAsNull(cb)) return 0;
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = c->fields_count; i-- > 0;) {
    const FieldBlock &fb = c->fields[i];
    // The field counts only when it is static, final and a long; one of the same name without
    // these is passed over.
    if ((fb.access & (ACC_STATIC | ACC_FINAL)) == (ACC_STATIC | ACC_FINAL) && fb.signature[0] == 'J' &&
        std::strcmp(fb.name, "serialVersionUID") == 0) {
      int64 value;
      // A static field keeps the address of its value, so the eight bytes are copied from there
      // and not from an object.
      std::memcpy(&value, fb.u.address, sizeof value);
      return value;
    }
  }
  // No such field gives 0, the same as a declared value of 0.
  return 0;
}

// Answers for cb's own private method only, by the same search that invokeObjectWriter uses, so
// the two agree.
int32 java_io_ObjectStreamClass_hasWriteObject(void *, ClassHandle *cb) {
  if (jc::RefusedAsNull(cb)) return 0;
  return FindSerialMethod(cb, PR_FALSE) != nullptr && !exceptionOccurred(EE());
}
