// jvcopy.h: texts copied into the runtime's heap, for the system modules.
#ifndef JVCOPY_H
#define JVCOPY_H

#include <cstring>

#include "basert16/prhost.h"

// A copy of `text` from rt_malloc (freed with rt_free), or null when
// memory runs out.
inline char *jv_CopyText(const char *text) {
  auto *copy = static_cast<char *>(rt_malloc(std::strlen(text) + 1));
  if (copy != nullptr) std::strcpy(copy, text);
  return copy;
}

#endif
