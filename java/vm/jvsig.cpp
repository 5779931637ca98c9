// jvsig.cpp: the reader of field and method signatures (see jvsig.h).
#include "jvsig.h"

#include <cstring>

namespace {

// More argument words than any method may take.
constexpr int32 kTooManyWords = 256;

}  // namespace

const char *jv_SkipSignatureType(const char *p) {
  const char *element = p;
  while (*element == '[') ++element;
  switch (*element) {
    case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z':
      return element + 1;
    case 'V':
      // V counts only with no '[' before it, so "V" is skipped and "[V" answers null.
      return element == p ? element + 1 : nullptr;
    case 'L': {
      const char *end = std::strchr(element + 1, ';');
      return end != nullptr ? end + 1 : nullptr;
    }
    default:
      return nullptr;
  }
}

int32 jv_SignatureTypeWords(const char *p) {
  switch (*p) {
    case 'J': case 'D': return 2;
    case 'V': return 0;
    default: return 1;
  }
}

// For "(IJ[D)V" the words are 1 + 2 + 1 = 4: jv_SignatureTypeWords looks only at the first
// character, so an array of doubles counts as one reference.
int32 SignatureArgWords(const char *signature) {
  if (*signature != '(') return kTooManyWords;
  int32 words = 0;
  for (const char *p = signature + 1; *p != ')';) {
    const char *next = jv_SkipSignatureType(p);
    // The skipper accepts V as a result, so a V parameter is refused here; without a ')' it
    // answers null at the terminator, which stops the loop.
    if (next == nullptr || *p == 'V') return kTooManyWords;
    words += jv_SignatureTypeWords(p);
    if (words >= kTooManyWords) return kTooManyWords;
    p = next;
  }
  return words;
}
