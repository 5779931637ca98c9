// jvcallin.cpp: calls into Java, object creation, static initialisers,
// type tests and multi-dimensional arrays (see beanvm16/jvcallin.h).

#include "beanvm16/jvcallin.h"

#include <cstring>

#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "jvsig.h"
#include "link/jvlink.h"
#include "beanvm16/jvnative.h"
#include "jvpool.h"

namespace {

// Largest dimension count MultiArrayAlloc accepts, which is also the size of its on-stack table of
// level classes. It matches the one-byte dimension operand of multianewarray.
constexpr int32 kMaxDimensions = 255;
constexpr int32 kHeaderWords = JAVAFRAME_HEADER_WORDS;
// Room for a whole constructor signature, including the appended return type and the terminator.
constexpr size_t kConstructorSignature = 256;
constexpr int32 kSignatureMessage = 300;

// The private code and constant pool of one call-in frame.
struct CallInCode {
  // Lives on the C stack of callIn. The frame keeps pointers into it, so it must outlive the
  // ExecuteJava call. pool[0] also points back at its own tags array, so a copy would still refer
  // to the original.
  uint8 code[4];
  uint8 tags[6];
  cp_item pool[6];
};

// Only a positive exceptionKind counts as an exception in flight.
bool pendingIn(const ExecEnv *ee) { return ee->exceptionKind > 0; }

// Enters the signature and the name into the identifier pool, so that
// resolving the call cannot run out of memory half-way.
bool internNameAndType(const char *name, const char *signature) {
  // One lock covers both insertions. A zero identifier means failure, so the name is not tried
  // once the signature has failed, and callIn turns either failure into OutOfMemoryError.
  sysMonitorEnter(nameTypeHashLock);
  const uint16 sig = Str2ID(&nameTypeHash, signature, nullptr, PR_TRUE);
  const uint16 id = sig != 0 ? Str2ID(&nameTypeHash, name, nullptr, PR_TRUE) : 0;
  sysMonitorExit(nameTypeHashLock);
  return id != 0;
}

// Pushes the arguments the signature names; false where no type starts.
bool pushArguments(const char *signature, uint32 *&top, va_list args, bool floatsAsFloats) {
  // Starts after the opening parenthesis, which the caller has already checked. top is a
  // reference, so the caller sees how far it moved: "(IJ)V" advances it by three words, one for
  // the int and two for the long.
  for (const char *p = signature + 1, *next; *p != ')'; p = next) {
    next = jv_SkipSignatureType(p);
    if (next == nullptr) return false;
    // C promotes the narrow integer types to int when they pass through an ellipsis, so they are
    // all fetched as one 32-bit word.
    switch (*p) {
      case 'B':
      case 'C':
      case 'I':
      case 'S':
      case 'Z':
        *top++ = va_arg(args, uint32);
        break;
      case 'J':
      case 'D': {
        // Copied bytewise because an operand slot is only guaranteed the alignment of a 32-bit
        // word. Both halves keep their order in memory.
        const uint64 value = va_arg(args, uint64);
        std::memcpy(top, &value, sizeof value);
        top += 2;
        break;
      }
      case 'F': {
        float value;
        // With floatsAsFloats the argument is the raw 32-bit pattern of the float. Otherwise it
        // came through a C ellipsis, was widened to double, and has to be narrowed again.
        if (floatsAsFloats) {
          const uint32 bits = va_arg(args, uint32);
          std::memcpy(&value, &bits, sizeof value);
        } else {
          value = static_cast<float>(va_arg(args, double));
        }
        std::memcpy(top++, &value, sizeof value);
        break;
      }
      case 'L':
      case '[':
        *top++ = va_arg(args, uint32);
        break;
      default:
        return false;
    }
  }
  return true;
}

// The invoke instruction of the call and its private pool.
void buildCode(CallInCode *c, ClassHandle *clazz, const char *name, const char *signature, MethodBlock *mb,
               bool isStatic) {
  // A known method block takes a quick opcode, whose pool entry already holds the method, so no
  // lookup by name is needed. Without one, an ordinary opcode makes the interpreter resolve the
  // entry first.
  uint8 opcode;
  if (mb != nullptr) {
    opcode = isStatic ? opc_invokestatic_quick : opc_invokenonvirtual_quick;
  } else if (isStatic) {
    opcode = opc_invokestatic;
  } else {
    // A constructor must run exactly as named on the given class, so it cannot go through virtual
    // dispatch.
    opcode = std::strcmp(name, "<init>") == 0 ? opc_invokespecial : opc_invokevirtual;
  }
  // The bytes 0, 1 after the opcode form the big-endian pool index 1, the method reference. The
  // return instruction ends the frame's code once the callee is back.
  const uint8 code[4] = {opcode, 0, 1, opc_return};
  // Entries 1 and 2 start unresolved, since resolving them is the interpreter's job. The class and
  // the two strings are real pointers already and are marked resolved.
  const uint8 tags[6] = {CONSTANT_POOL_ENTRY_RESOLVED, CONSTANT_Methodref, CONSTANT_NameAndType,
                         CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED, CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED,
                         CONSTANT_Utf8 | CONSTANT_POOL_ENTRY_RESOLVED};
  std::memcpy(c->code, code, sizeof code);
  std::memcpy(c->tags, tags, sizeof tags);
  c->pool[0].tags = c->tags;
  // Packs two pool indexes into one word, the first in the high half: 0x00030002 means class at 3,
  // name and type at 2. The next entry likewise names 4 for the name and 5 for the signature.
  c->pool[1].u = (3u << 16) | 2u;
  c->pool[2].u = (4u << 16) | 5u;
  c->pool[3].clazz = clazz;
  c->pool[4].utf8 = const_cast<char *>(name);
  c->pool[5].utf8 = const_cast<char *>(signature);
  if (mb != nullptr) {
    // Replaces the index pair with the method itself. The tag must change with it, or the pointer
    // would be read as two indexes.
    c->pool[1].p = mb;
    c->tags[1] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
  }
}

// For a static call the target is the class itself. For an array the methods word encodes the
// element type instead of pointing to a method table, so its calls are resolved against
// java.lang.Object.
ClassHandle *classOfTarget(void *target, bool isStatic) {
  if (isStatic) return static_cast<ClassHandle *>(target);
  auto *object = static_cast<HObject *>(target);
  return ArrayTypeOfMethods(object->methods) != 0 ? classJavaLangObject
                                                   : reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor;
}

void reportBadSignature(ExecEnv *ee, const char *signature) {
  ConsolePrintf(consoleErrorStream, "Invalid method signature '%s'\n", signature);
  char message[kSignatureMessage];
  vmFormatString(message, sizeof message, "Invalid method signature '%s'", signature);
  SignalError(ee, "java/lang/InternalError", message);
}

// The call-in frame above the current one, holding the receiver and the
// arguments; null with the exception pending (or for an invalid signature,
// with InternalError pending after the message).
JavaFrame *pushCallInFrame(ExecEnv *ee, void *target, const char *signature, MethodBlock *mb, bool isStatic,
                           va_list args, bool floatsAsFloats, CallInCode *code) {
  // The extra word is for the receiver. At least two words are reserved because a long or double
  // result comes back in this same operand area: a static "()J" would otherwise get 0 + 1 = 1
  // word.
  int32 words = mb != nullptr ? mb->args_size : SignatureArgWords(signature) + 1;
  if (words < 2) words = 2;
  JavaStack *segment = nullptr;
  JavaFrame *frame = PlaceCallInFrame(ee, words, &segment, nullptr);
  if (frame == nullptr) return nullptr;
  // Only the addresses of the pool and code matter here. callIn fills them through buildCode after
  // this function returns and before the frame runs.
  InitJavaFrame(ee, frame, code->pool, code->code, nullptr, nullptr, segment);
  uint32 *top = frame->operands;
  if (!isStatic) *top++ = reinterpret_cast<uint32>(target);
  // Bailing out here needs no unwinding, because ee->currentFrame is not switched to the new frame
  // until runCallIn.
  if (signature[0] != '(' || !pushArguments(signature, top, args, floatsAsFloats)) {
    reportBadSignature(ee, signature);
    return nullptr;
  }
  frame->stackTop = top;
  return frame;
}

// Runs the call-in frame's code; the result words it left, when the call
// returned normally.
int32 runCallIn(ExecEnv *ee, JavaFrame *frame, CallInCode *code, const char *signature, CallInSecondWord *secondWord) {
  // Clears any earlier exception, so whatever is pending after the call was raised by it. A caller
  // that still needs the old exception must save it first.
  ee->exceptionKind = 0;
  ee->exception = nullptr;
  JavaFrame *caller = ee->currentFrame;
  ee->currentFrame = frame;
  int32 result = 0;
  // When the call ends abruptly the result stays 0, which a method may also return normally, so
  // callers tell the two apart by looking at the pending exception.
  if (ExecuteJava(code->code, ee)) {
    const char returnType = std::strchr(signature, ')')[1];
    // For a long or double this is the word at the higher address, and the one below it goes out
    // through secondWord. If the result lies as w0, w1, the function returns w1 and stores w0.
    if (returnType != 'V') result = static_cast<int32>(frame->stackTop[-1]);
    if ((returnType == 'J' || returnType == 'D') && secondWord != nullptr) secondWord->word = frame->stackTop[-2];
  }
  // Restored after normal and abrupt completion alike, since the call-in frame is dead from here
  // on.
  ee->currentFrame = caller;
  return result;
}

// The order matters: names are settled first, then the frame is placed and the arguments pushed,
// then the code is built, then it runs. A given method block overrides the name and signature
// passed in, which may then be null.
int32 callIn(ExecEnv *ee, void *target, const char *name, const char *signature, MethodBlock *mb, bool isStatic,
             va_list args, CallInSecondWord *secondWord, bool floatsAsFloats) {
  if (mb != nullptr) {
    name = mb->fb.name;
    signature = mb->fb.signature;
  } else if (!internNameAndType(name, signature)) {
    SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
    return 0;
  }
  CallInCode code;
  JavaFrame *frame = pushCallInFrame(ee, target, signature, mb, isStatic, args, floatsAsFloats, &code);
  if (frame == nullptr) return 0;
  buildCode(&code, classOfTarget(target, isStatic), name, signature, mb, isStatic);
  return runCallIn(ee, frame, &code, signature, secondWord);
}

// The constructor of `cb` whose argument signature is given, checked for
// access; null with the exception pending.
MethodBlock *constructorOf(ExecEnv *ee, ClassHandle *cb, const char *arguments, ClassHandle *current, bool checks) {
  char signature[kConstructorSignature];
  // The two extra characters are the appended V and the terminator, so 254 characters of arguments
  // still fit and 255 are refused.
  if (std::strlen(arguments) + 2 > sizeof signature) {
    SignalError(ee, "java/lang/InternalError", "signature overflow");
    return nullptr;
  }
  vmFormatString(signature, sizeof signature, "%sV", arguments);
  // One identifier stands for name and signature together, so each method needs a single
  // comparison. Only the class's own methods are searched, as constructors are not inherited.
  const uint32 id = NameAndTypeToHash("<init>", signature, nullptr);
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (mb->fb.ID != id) continue;
    if (checks && !VerifyFieldAccess(current, mb->fb.clazz, mb->fb.access, PR_FALSE)) {
      SignalError(ee, "java/lang/IllegalAccessException", nullptr);
      return nullptr;
    }
    return mb;
  }
  SignalError(ee, "java/lang/NoSuchMethodError", nullptr);
  return nullptr;
}

// The class to construct, found, instantiable and accessible; null with
// the exception pending.
ClassHandle *constructedClass(ExecEnv *ee, const char *name, ClassHandle *cb, ClassHandle *current, bool checks) {
  // The name is looked up only when no class was given.
  if (cb == nullptr) {
    cb = FindClass(nullptr, name, PR_TRUE);
    if (cb == nullptr) {
      // Keeps a more specific exception if the lookup already raised one.
      if (!pendingIn(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", name);
      return nullptr;
    }
  }
  ClassBlock *c = unhand_class(cb);
  if (c->access & (ACC_ABSTRACT | ACC_INTERFACE)) {
    SignalError(ee, "java/lang/InstantiationException", c->name);
    return nullptr;
  }
  if (checks && !VerifyClassAccess(current, cb, PR_FALSE)) {
    SignalError(ee, "java/lang/IllegalAccessException", c->name);
    return nullptr;
  }
  return cb;
}

MethodBlock *staticInitializerOf(ClassHandle *cb) {
  // Computed on first use and kept for later calls; zero marks it as not yet computed.
  static uint32 clinit = 0;
  if (clinit == 0) clinit = NameAndTypeToHash("<clinit>", "()V", nullptr);
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i)
    if (c->methods[i].fb.ID == clinit) return &c->methods[i];
  return nullptr;
}

// An array class keeps {dimensions, base type, base class} in place of a
// constant pool.
struct ArrayShape {
  int32 depth;
  int32 baseType;
  ClassHandle *baseClass; /* null for a primitive base */
};

bool isArrayClass(ClassHandle *cb) { return unhand_class(cb)->name[0] == '['; }

// Valid for array classes only, because an ordinary class has a true constant pool in these slots.
// Slot 3 is read only when the base is a class.
ArrayShape shapeOfClass(ClassHandle *arrayClass) {
  const cp_item *pool = unhand_class(arrayClass)->constantpool;
  ClassHandle *base = pool[2].i == T_CLASS ? pool[3].clazz : nullptr;
  return {pool[1].i, pool[2].i, base};
}

// An array object records just its element type or element class, so its own level is added on
// top. A String[][] has the element class String[] of depth 1, which gives depth 2 with base
// String. A missing element class counts as Object.
ArrayShape shapeOfArray(HArray *array) {
  const int32 type = ArrayTypeOfMethods(array->methods);
  if (type != T_CLASS) return {1, type, nullptr};
  ClassHandle *element = *ArrayElementClassSlot(array);
  if (element == nullptr) return {1, T_CLASS, classJavaLangObject};
  if (!isArrayClass(element)) return {1, T_CLASS, element};
  ArrayShape inner = shapeOfClass(element);
  return {inner.depth + 1, inner.baseType, inner.baseClass};
}

// What every array is an instance of.
bool isArrayInterfaceOrObject(ClassHandle *cb) {
  // The null test matters to ArrayIsInstance, which passes the null base class of a primitive
  // array.
  return cb != nullptr &&
         (cb == classJavaLangObject || cb == interfaceJavaLangCloneable || cb == interfaceJavaIoSerializable);
}

// Must not be used on an array, whose methods word is no method table pointer; test with isArray
// first.
ClassHandle *classOfObject(HObject *object) {
  return reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor;
}

bool isArray(HObject *object) { return ArrayTypeOfMethods(object->methods) != 0; }

// The element class of each level of a multi-dimensional allocation
// (null for a level of primitives).
bool levelClasses(int32 dimensions, ClassHandle *arrayClass, ClassHandle **classes) {
  const ArrayShape shape = shapeOfClass(arrayClass);
  const char *name = unhand_class(arrayClass)->name;
  for (int32 i = 1; i <= dimensions; ++i) {
    ClassHandle *level = nullptr;
    if (i < shape.depth) {
      level = FindClassFromClass(EE(), name + i, PR_FALSE, arrayClass);
      if (level == nullptr) return false;
    } else if (i == shape.depth) {
      level = shape.baseClass;
    }
    classes[i - 1] = level;
  }
  return true;
}

// Recurses once per dimension, moving counts and classes forward together. Counts of 2 and 3 for
// an int[][] give one outer array and two int arrays of length 3. A zero count stops the recursion
// there, and a failure at any depth makes the whole allocation return null.
HArray *allocLevel(int32 dimensions, int32 baseType, int32 *counts, ClassHandle *const *classes) {
  const int32 count = counts[0];
  if (classes[0] == nullptr) return ArrayAlloc(baseType, count);
  HArray *array = ArrayAlloc(T_CLASS, count);
  if (array == nullptr) return nullptr;
  *ArrayElementClassSlot(array) = classes[0];
  // Levels beyond the requested dimensions get no sub-arrays.
  if (dimensions <= 1) return array;
  for (int32 i = 0; i < count; ++i) {
    HArray *element = allocLevel(dimensions - 1, baseType, counts + 1, classes + 1);
    if (element == nullptr) return nullptr;
    *static_cast<HArray **>(ArrayElementAddress(array, i)) = element;
  }
  return array;
}

}  // namespace

JavaFrame *PlaceCallInFrame(ExecEnv *ee, int32 words, JavaStack **segment, const char *message) {
  JavaFrame *current = ee->currentFrame;
  *segment = current != nullptr ? current->segment : ee->firstSegment;
  if (current == nullptr) return reinterpret_cast<JavaFrame *>((*segment)->data);
  // A Java method may still use its operand stack up to maxstack, so the new frame goes above that
  // whole area. A frame without a method has no such limit and is measured from its stackTop.
  uint32 *place = current->method != nullptr ? current->operands + current->method->maxstack : current->stackTop + 3;
  // Header and operand words must both fit before the segment's end. Otherwise the following
  // segment is reused if one exists, or a new one is created.
  if (place + kHeaderWords + words <= (*segment)->end) return reinterpret_cast<JavaFrame *>(place);
  JavaStack *next = (*segment)->next != nullptr ? (*segment)->next : CreateNewJavaStack(ee, *segment);
  if (next == nullptr) {
    SignalError(ee, "java/lang/OutOfMemoryError", message);
    return nullptr;
  }
  *segment = next;
  return reinterpret_cast<JavaFrame *>(next->data);
}

int32 do_execute_java_method_vararg(ExecEnv *ee, void *target, const char *name, const char *signature,
                                    MethodBlock *mb, bool16 isStatic, va_list args, CallInSecondWord *secondWord,
                                    bool16 floatsAsFloats) {
  if (ee == nullptr) ee = EE();
  // Cleared up front, so the caller finds a defined value even if the call fails before running.
  if (secondWord != nullptr) secondWord->word = 0;
  return callIn(ee, target, name, signature, mb, isStatic != 0, args, secondWord, floatsAsFloats != 0);
}

int32 do_execute_java_method(ExecEnv *ee, void *target, const char *name, const char *signature, MethodBlock *mb,
                             bool16 isStatic, ...) {
  va_list args;
  va_start(args, isStatic);
  // PR_FALSE because float arguments passed through this ellipsis have been widened to double.
  const int32 result = do_execute_java_method_vararg(ee, target, name, signature, mb, isStatic, args, nullptr, PR_FALSE);
  va_end(args);
  return result;
}

int32 execute_java_static_method(ExecEnv *ee, ClassHandle *cb, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result = do_execute_java_method_vararg(ee, cb, method, signature, nullptr, PR_TRUE, args, nullptr, PR_FALSE);
  va_end(args);
  return result;
}

// With no method block given, the method is picked by the receiver's own class through virtual
// dispatch.
int32 execute_java_dynamic_method(ExecEnv *ee, HObject *object, const char *method, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  const int32 result =
      do_execute_java_method_vararg(ee, object, method, signature, nullptr, PR_FALSE, args, nullptr, PR_FALSE);
  va_end(args);
  return result;
}

HObject *execute_java_constructor_vararg(ExecEnv *ee, const char *className, ClassHandle *cb, const char *signature,
                                         va_list args) {
  // An ee of -1 is a marker, not a pointer: it asks for the current thread with access checks off.
  // It has to be tested before ee is replaced.
  const bool checks = ee != reinterpret_cast<ExecEnv *>(-1);
  if (ee == nullptr || !checks) ee = EE();
  JavaFrame *frame = ee->currentFrame;
  // Access is judged from the class of the running Java method, or from null when the top frame
  // belongs to no method.
  ClassHandle *current = frame != nullptr && frame->method != nullptr ? frame->method->fb.clazz : nullptr;
  cb = constructedClass(ee, className, cb, current, checks);
  if (cb == nullptr) return nullptr;
  MethodBlock *mb = constructorOf(ee, cb, signature, current, checks);
  if (mb == nullptr) return nullptr;
  HObject *object = newobject(cb, nullptr, ee);
  if (object == nullptr) return nullptr;
  // A constructor that throws leaves its exception pending in ee while the object is still
  // returned, so callers must check for the exception as well as for null.
  do_execute_java_method_vararg(ee, object, nullptr, nullptr, mb, PR_FALSE, args, nullptr, PR_FALSE);
  return object;
}

HObject *execute_java_constructor(ExecEnv *ee, const char *className, ClassHandle *cb, const char *signature, ...) {
  va_list args;
  va_start(args, signature);
  HObject *object = execute_java_constructor_vararg(ee, className, cb, signature, args);
  va_end(args);
  return object;
}

void RunStaticInitializer(ClassHandle *cb) {
  MethodBlock *clinit = staticInitializerOf(cb);
  if (clinit == nullptr || clinit->code == nullptr) return;
  ExecEnv *ee = EE();
  do_execute_java_method(ee, cb, nullptr, nullptr, clinit, PR_TRUE);
  // Done whether or not the initialiser threw. The code is gone from here on, so the invoker is
  // redirected to keep a later call from running it.
  FreeClinitCode(unhand_class(cb));
  clinit->invoker = InvokeAbstractMethod;
  if (!pendingIn(ee)) return;
  HObject *thrown = ee->exception;
  // An Error is passed on unchanged. The null test is needed because is_instance_of answers true
  // for null.
  if (thrown != nullptr && is_instance_of(thrown, classJavaLangError, ee)) return;
  // The throwable was fetched beforehand because clearing, and the constructor call after it, both
  // reset ee->exception.
  exceptionClear(ee);
  // The marker -1 skips access checks. The signature carries no return type because constructorOf
  // appends it.
  HObject *wrapper = execute_java_constructor(reinterpret_cast<ExecEnv *>(-1), "java/lang/ExceptionInInitializerError",
                                              nullptr, "(Ljava/lang/Throwable;)", thrown);
  // If building the wrapper failed, the exception from that attempt is the one left pending.
  if (pendingIn(ee) || wrapper == nullptr) return;
  ee->exceptionKind = 1;
  ee->exception = wrapper;
}

HObject *newobject(ClassHandle *cb, uint8 *pc, ExecEnv *ee) {
  HObject *object = ObjectAlloc(cb);
  if (object != nullptr) {
    std::memset(object->body, 0, unhand_class(cb)->instance_size);
    return object;
  }
  // Records the program counter in the frame so that the exception is tied to the allocating
  // instruction; callers outside the interpreter loop pass null.
  if (ee != nullptr && pc != nullptr) ee->currentFrame->lastPc = pc;
  ExecEnv *env = ee != nullptr ? ee : EE();
  env->exceptionKind = 1;
  // Uses an exception object that already exists, since there may be no memory to create one.
  env->exception = GetStaticException(STATIC_OUT_OF_MEMORY);
  return nullptr;
}

bool16 ImplementsInterface(ClassHandle *cb, ClassHandle *iface) {
  const auto *table = static_cast<const ImethodTable *>(unhand_class(cb)->imethodtable);
  if (table == nullptr) return PR_FALSE;
  for (uint32 i = table->icount; i-- > 0;)
    if (table->itable[i].classdescriptor == iface) return PR_TRUE;
  return PR_FALSE;
}

bool16 is_subclass_of(ClassHandle *cb, ClassHandle *other, ExecEnv *) {
  // An interface is sought in the interface table of each class up the chain, a class by identity
  // with each link. A null cb yields false.
  const bool isInterface = (unhand_class(other)->access & ACC_INTERFACE) != 0;
  for (ClassHandle *k = cb; k != nullptr; k = unhand_class(k)->superclass) {
    if (isInterface ? ImplementsInterface(k, other) != 0 : k == other) return PR_TRUE;
  }
  return PR_FALSE;
}

bool16 ArrayIsInstance(HArray *array, ClassHandle *arrayClass, ExecEnv *ee) {
  const ArrayShape have = shapeOfArray(array), want = shapeOfClass(arrayClass);
  // A shallower target can still match, since its base then has to hold whole arrays: an int[][]
  // is an Object[], but not a String[]. A deeper target falls to the next test and fails.
  if (want.depth < have.depth) return isArrayInterfaceOrObject(want.baseClass) ? PR_TRUE : PR_FALSE;
  if (want.depth != have.depth || want.baseType != have.baseType) return PR_FALSE;
  // Primitive element types must match exactly, which the previous test has settled; only class
  // bases go on to the subclass check.
  if (want.baseType != T_CLASS) return PR_TRUE;
  return want.baseClass == have.baseClass || is_subclass_of(have.baseClass, want.baseClass, ee);
}

bool16 is_instance_of(JHandle *object, ClassHandle *cb, ExecEnv *ee) {
  // Null passes, as it does for a cast. Callers wanting the meaning of instanceof must test for
  // null themselves.
  if (object == nullptr) return PR_TRUE;
  // Arrays must be sorted out first, because classOfObject below works only on ordinary objects.
  if (isArray(object)) {
    if (isArrayClass(cb)) return ArrayIsInstance(object, cb, ee);
    return isArrayInterfaceOrObject(cb) ? PR_TRUE : PR_FALSE;
  }
  if (isArrayClass(cb)) return PR_FALSE;
  return is_subclass_of(classOfObject(object), cb, ee);
}

HArray *MultiArrayAlloc(int32 dimensions, ClassHandle *arrayClass, int32 *counts) {
  ClassHandle *classes[kMaxDimensions];
  ExecEnv *ee = EE();
  // The range test comes before levelClasses, which writes one entry per dimension into the fixed
  // table.
  if (dimensions < 1 || dimensions > kMaxDimensions || !levelClasses(dimensions, arrayClass, classes)) {
    // A failed class lookup may already have raised its own exception, which is then kept.
    if (!exceptionOccurred(ee)) SignalError(ee, "java/lang/NoClassDefFoundError", unhand_class(arrayClass)->name);
    return nullptr;
  }
  HArray *array = allocLevel(dimensions, shapeOfClass(arrayClass).baseType, counts, classes);
  if (array == nullptr) SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return array;
}
