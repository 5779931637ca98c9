// jcobject.cpp: the natives of java.lang.Object and System's array and
// identity natives (see classes/jcobject.h).
#include "classes/jcobject.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvsys.h"
#include "jvutf.h"
#include "classes/jcshared.h"

namespace {

// Implements object identity, cloning, monitor calls and array copying on top of one idea: a run,
// the stretch of elements that lies in one block. Copy loops ask runFrom or runUpTo how far they
// may go, move that many elements and repeat, so plain and pieced arrays share the same code. The
// exported natives check their arguments and raise Java exceptions; the element copiers below them
// trust positions already checked. An object's methods word tells arrays from instances, and that
// decides how its class is found and how it is cloned.
constexpr int32 kNoLimit = -1;

bool isArrayObject(const HObject *object) { return ArrayTypeOfMethods(object->methods) != 0; }

// Valid only for an object that is not an array, since it reads the methods word as a pointer to a
// method table.
ClassHandle *classOfInstance(const HObject *object) {
  return reinterpret_cast<const MethodTable *>(object->methods)->classdescriptor;
}

// How many elements from `index` on lie in the same block as it.
int32 runFrom(const HArray *array, int32 index, int32 size) {
  if (!IsPiecedMethods(array->methods)) return ArrayLength(array) - index;
  const int32 perPiece = ARRAY_PIECE_BYTES / size;
  // If a piece held 100 elements, index 250 would give 100 - 50 = 50. The result can run past the
  // array's end in its last piece, so callers also limit it by their count.
  return perPiece - index % perPiece;
}

// How many elements up to `index` (included) lie in the same block as it.
int32 runUpTo(const HArray *array, int32 index, int32 size) {
  if (!IsPiecedMethods(array->methods)) return index + 1;
  // With 100 elements to a piece, index 250 gives 51 and index 200 gives 1, so a backward copy
  // stops at the start of the piece.
  return index % (ARRAY_PIECE_BYTES / size) + 1;
}

// Both ranges must lie within one block each. They may overlap when the arrays are the same, hence
// memmove.
void moveRun(HArray *source, int32 from, HArray *destination, int32 to, int32 n, int32 size) {
  memmove(ArrayElementAddress(destination, to), ArrayElementAddress(source, from),
          static_cast<size_t>(n) * static_cast<size_t>(size));
}

void copyAscending(HArray *source, int32 from, HArray *destination, int32 to, int32 count, int32 size) {
  while (count > 0) {
    // The shortest of the three limits keeps the run inside one block on both sides, even when the
    // two positions sit differently within their pieces. It is at least 1 for valid positions, so
    // the loop ends.
    const int32 n = std::min({count, runFrom(source, from, size), runFrom(destination, to, size)});
    moveRun(source, from, destination, to, n, size);
    from += n, to += n, count -= n;
  }
}

void copyDescending(HArray *source, int32 from, HArray *destination, int32 to, int32 count, int32 size) {
  // Both ends are exclusive, so the last element still to copy is at end - 1.
  int32 endFrom = from + count, endTo = to + count;
  while (count > 0) {
    const int32 n =
        std::min({count, runUpTo(source, endFrom - 1, size), runUpTo(destination, endTo - 1, size)});
    // The ends move down first because moveRun takes the start of a run, which is where they then
    // point.
    endFrom -= n, endTo -= n, count -= n;
    moveRun(source, endFrom, destination, endTo, n, size);
  }
}

// The name of the class of an array: "[I" for an int array, "[Lname;" or
// "[" + name for a reference array of that element class.
std::string arrayClassName(HArray *array, ClassHandle **element) {
  // Indexed by the array type code; the empty entries keep the primitive codes, which start at 4,
  // in their places.
  static constexpr char kPrimitiveNames[][3] = {"", "", "", "", "[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};
  const int32 type = ArrayTypeOfMethods(array->methods);
  *element = nullptr;
  if (type != T_CLASS) return kPrimitiveNames[type];
  *element = *ArrayElementClassSlot(array);
  // An empty slot stands for an array of Object.
  if (*element == nullptr) *element = classJavaLangObject;
  const char *name = unhand_class(*element)->name;
  // An element class "[I" gives "[[I", while "java/lang/String" gives "[Ljava/lang/String;".
  if (name[0] == '[') return std::string("[") + name;
  return std::string("[L") + name + ";";
}

HObject *cloneArray(HArray *array) {
  const int32 type = ArrayTypeOfMethods(array->methods);
  const int32 length = ArrayLength(array);
  // A negative size means the array cannot be sized, and is reported as memory running out without
  // trying to allocate.
  HArray *copy = sizearray(type, length) < 0 ? nullptr : ArrayAlloc(type, length);
  if (copy == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", nullptr);
    return nullptr;
  }
  if (length > 0) copyAscending(array, 0, copy, 0, length, ArrayElementSize(type));
  // The element class is kept apart from the elements, so the copy loop does not carry it over;
  // without this line the clone would count as an array of Object in later store checks.
  if (type == T_CLASS) *ArrayElementClassSlot(copy) = *ArrayElementClassSlot(array);
  return copy;
}

HObject *cloneInstance(HObject *object) {
  ClassHandle *cb = classOfInstance(object);
  const char *name = unhand_class(cb)->name;
  if (!is_instance_of(object, interfaceJavaLangCloneable, nullptr)) {
    // The extra byte leaves room for the terminator.
    std::string dotted(strlen(name) + 1, '\0');
    ClassNameToDotted(name, dotted.data(), static_cast<int32>(dotted.size()));
    SignalError(nullptr, "java/lang/CloneNotSupportedException", dotted.c_str());
    return nullptr;
  }
  HObject *copy = ObjectAlloc(cb);
  if (copy == nullptr) {
    SignalError(nullptr, "java/lang/OutOfMemoryError", name);
    return nullptr;
  }
  // The copy is shallow: reference fields of the clone point to the same objects as the
  // original's.
  memcpy(copy->body, object->body, unhand_class(cb)->instance_size);
  return copy;
}

// Element class of a reference array (Object when the slot is empty).
ClassHandle *elementClassOf(HArray *array) {
  ClassHandle *element = *ArrayElementClassSlot(array);
  return element != nullptr ? element : classJavaLangObject;
}

// A reference copy whose every element must pass the destination's store
// check; false (ArrayStoreException raised) at the first that fails.
bool copyCheckedReferences(HArray *source, int32 from, HArray *destination, int32 to, int32 count) {
  // Elements go in ascending order with no care for overlap. That holds because arraycopy comes
  // here only when the element classes differ, so the two arrays cannot be the same one.
  ClassHandle *element = elementClassOf(destination);
  for (int32 i = 0; i < count; i++) {
    HObject *value = *static_cast<HObject **>(ArrayElementAddress(source, from + i));
    // Null passes every store check.
    if (value != nullptr && !is_instance_of(value, element, nullptr)) {
      SignalError(nullptr, "java/lang/ArrayStoreException", nullptr);
      return false;
    }
    *static_cast<HObject **>(ArrayElementAddress(destination, to + i)) = value;
  }
  return true;
}

// Subtracting avoids the overflow that position + count could meet: position 5 and count
// 2147483647 in a length of 10 compare against 5 and fail. A position equal to the length passes
// with a count of 0. The caller must refuse negative counts itself.
bool inRange(int32 position, int32 count, int32 length) {
  return position >= 0 && position <= length && count <= length - position;
}

}  // namespace

void CopyArrayElements(HArray *source, int32 sourcePos, HArray *destination, int32 destinationPos,
                       int32 count, int32 size) {
  if (count <= 0) return;
  // Copying 5 elements from 0 to 2 within one array overlaps ahead. An ascending copy split at a
  // piece boundary could then overwrite elements that a later run has yet to read; memmove
  // protects only a single run.
  const bool overlapsAhead =
      source == destination && destinationPos > sourcePos && destinationPos < sourcePos + count;
  if (overlapsAhead) copyDescending(source, sourcePos, destination, destinationPos, count, size);
  else copyAscending(source, sourcePos, destination, destinationPos, count, size);
}

void CopyFromPiecedArray(void *destination, HArray *array, int32 first, int32 count, int32 size) {
  auto *to = static_cast<char *>(destination);
  while (count > 0) {
    const int32 n = std::min(count, runFrom(array, first, size));
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(size);
    // The outside block must not overlap the array's storage, as memcpy requires.
    memcpy(to, ArrayElementAddress(array, first), bytes);
    to += bytes, first += n, count -= n;
  }
}

void CopyToPiecedArray(HArray *array, int32 first, const void *source, int32 count, int32 size) {
  const auto *from = static_cast<const char *>(source);
  while (count > 0) {
    const int32 n = std::min(count, runFrom(array, first, size));
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(size);
    memcpy(ArrayElementAddress(array, first), from, bytes);
    from += bytes, first += n, count -= n;
  }
}

int32 CopyHugeMemory(HArray *array, const void *source, int32 bytes) {
  const int32 size = ArrayElementSize(ArrayTypeOfMethods(array->methods));
  if (bytes < 0 || bytes > sizearray(ArrayTypeOfMethods(array->methods), ArrayLength(array))) return -1;
  // With 4-byte elements, 10 bytes make 2 whole elements and a tail of 2, which fills the first 2
  // bytes of element 2 and leaves its other bytes as they were.
  const int32 whole = bytes / size, tail = bytes % size;
  CopyToPiecedArray(array, 0, source, whole, size);
  if (tail > 0)
    memcpy(ArrayElementAddress(array, whole), static_cast<const char *>(source) + bytes - tail,
           static_cast<size_t>(tail));
  return 0;
}

ClassHandle *java_lang_Object_getClass(HObject *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  if (!isArrayObject(self)) return classOfInstance(self);
  ClassHandle *element = nullptr;
  const std::string name = arrayClassName(self, &element);
  // The element class goes along as the class the lookup is made from; it is null for a primitive
  // array.
  return FindClassFromClass(nullptr, name.c_str(), PR_FALSE, element);
}

int32 java_lang_Object_hashCode(HObject *self) { return java_lang_System_identityHashCode(nullptr, self); }

HObject *java_lang_Object_clone(HObject *self) {
  if (jc::RefusedAsNull(self)) return nullptr;
  return isArrayObject(self) ? cloneArray(self) : cloneInstance(self);
}

void java_lang_Object_notify(HObject *self) {
  if (self != nullptr) monitorNotify(self);
}

void java_lang_Object_notifyAll(HObject *self) {
  if (self != nullptr) monitorNotifyAll(self);
}

void java_lang_Object_wait(HObject *self, int64 millis) {
  int32 wait;
  if (!jc::WaitTimeOf(millis, &wait)) return;
  // Java's wait(0) means no time limit, which the monitor call is told with -1.
  if (self != nullptr) monitorWait(self, wait == 0 ? kNoLimit : wait);
}

int64 java_lang_System_currentTimeMillis(void *) { return sysTimeMillis(); }

int32 java_lang_System_identityHashCode(void *, HObject *object) {
  // The shift is on an unsigned value, so the hash is never negative: address 0x80000008 gives
  // 0x10000001. Null gives 0. The cast compiles only where pointers fit in 32 bits.
  return static_cast<int32>(reinterpret_cast<uint32>(object) >> 3);
}

void java_lang_System_arraycopy(void *, HArray *source, int32 sourcePos, HArray *destination,
                                int32 destinationPos, int32 count) {
  if (source == nullptr || destination == nullptr) {
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return;
  }
  const int32 type = ArrayTypeOfMethods(source->methods);
  // Type 0 is an object that is not an array. Primitive types must match exactly, so an int array
  // cannot be copied into a float array.
  if (type == 0 || type != ArrayTypeOfMethods(destination->methods)) {
    SignalError(nullptr, "java/lang/ArrayStoreException", nullptr);
    return;
  }
  if (count < 0 || !inRange(sourcePos, count, ArrayLength(source)) ||
      !inRange(destinationPos, count, ArrayLength(destination))) {
    SignalError(nullptr, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
    return;
  }
  if (type == T_CLASS) {
    ClassHandle *to = elementClassOf(destination);
    // Equal element classes, or a destination of Object, accept every element the source can hold,
    // so the fast copy serves. Any other pair is checked element by element, even String to a
    // supertype.
    if (to != elementClassOf(source) && to != classJavaLangObject) {
      copyCheckedReferences(source, sourcePos, destination, destinationPos, count);
      return;
    }
  }
  CopyArrayElements(source, sourcePos, destination, destinationPos, count, ArrayElementSize(type));
}
