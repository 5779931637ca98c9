/*
 * jvscan_fixture.h: the collector's view of VM objects for the test
 * programs, until the VM's own scanning exists: every word of a class
 * block, its pool and its static values, and every word of an object or a
 * reference array that may hold a reference, is reported.
 */
#ifndef JVSCAN_FIXTURE_H
#define JVSCAN_FIXTURE_H

#include <string.h>

#include "basert16/prgc.h"
#include "jvalloc.h"
#include "beanvm16/jvtypes.h"

namespace jvscan {

inline void MarkWords(void *first, uint32 count) {
  PR_GetGCInfo()->markBlock(static_cast<void **>(first), static_cast<int32>(count));
}

inline void ScanClassBlock(void *block) {
  auto *cb = reinterpret_cast<ClassBlock *>(static_cast<JHandle *>(block) + 1);
  MarkWords(cb, sizeof(ClassBlock) / 4);
  if (cb->constantpool != nullptr) MarkWords(cb->constantpool, cb->constantpool_count);
  for (uint16 i = 0; i < cb->fields_count; ++i) MarkWords(&cb->fields[i].u, 1);
}

inline void ScanObject(void *block) {
  auto *h = static_cast<JHandle *>(block);
  char *body = static_cast<char *>(h->body);
  const int32 type = ArrayTypeOfMethods(h->methods);
  if (type == 0) {
    ClassBlock *cb = unhand_class(*reinterpret_cast<ClassHandle **>(h->methods));
    MarkWords(body, cb->instance_size / 4u);
  } else if (IsPiecedMethods(h->methods)) {
    int32 n;
    memcpy(&n, body + ARRAY_PIECE_COUNT_OFFSET, 4);
    // The count, the piece handles, the remainder and a class slot.
    MarkWords(body + ARRAY_PIECE_COUNT_OFFSET, static_cast<uint32>(n) + (type == T_CLASS ? 2 : 1));
  } else if (type == T_CLASS) {
    MarkWords(body, static_cast<uint32>(ArrayLength(h)) + 1);
  }
}

/* Registers the five VM object types with the scanners above (objects of
 * reference-free arrays are leaves) and hands them to the VM. */
inline void RegisterScannedTypes(VMObjectTypes *types) {
  PRGCType classes{ScanClassBlock, nullptr, nullptr, nullptr, nullptr, nullptr, 'C'};
  PRGCType objects{ScanObject, nullptr, nullptr, nullptr, nullptr, nullptr, 'O'};
  PRGCType leaves{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 'L'};
  types->classBlock = PR_RegisterType(&classes);
  types->finalizable = PR_RegisterType(&objects);
  types->weakLink = PR_RegisterType(&objects);
  types->ordinary = PR_RegisterType(&objects);
  types->noReference = PR_RegisterType(&leaves);
  SetVMObjectTypes(types);
}

}  // namespace jvscan

#endif
