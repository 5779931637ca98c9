// The signature reader: where each type ends, what it weighs, and a walk
// over whole method signatures.  The readers it replaced disagreed: the
// system layer's stopped just past a type and on the terminator of a class
// name cut short; JNI's and JRI's stopped on a type's last character, and
// their callers stepped past it, so past the terminator too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jvsig.h"

namespace {

struct TypeCase {
  const char *text;
  int end;  // where the type ends, -1 when no whole type starts there
  int32 words;
};

TEST(Signatures, EachTypeEndsJustPastItselfAndNeverPastTheTerminator) {
  const TypeCase cases[] = {
      {"I)V", 1, 1},
      {"Z", 1, 1},
      {"J)V", 1, 2},
      {"D", 1, 2},
      {"V", 1, 0},
      {"[[J)V", 3, 1},
      {"[D", 2, 1},
      {"Ljava/lang/String;I)V", 18, 1},
      {"[Ljava/lang/Object;)V", 19, 1},
      {"L;)V", 2, 1},                // names are the format checker's business
      {"Ljava/lang/String", -1, 1},  // cut short: no ';'
      {"[Ljava/lang", -1, 1},
      {"[", -1, 1},                  // an array without element type
      {"[[", -1, 1},
      {"[)V", -1, 1},
      {"[V", -1, 1},                 // an array of void
      {"X)V", -1, 1},                // no type's letter
      {")V", -1, 1},
      {"", -1, 1},
  };
  for (const TypeCase &c : cases) {
    // An exact copy, so a reader stepping past the terminator leaves the block.
    const std::string text(c.text);
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    const char *end = jv_SkipSignatureType(exact.data());
    EXPECT_EQ(end == nullptr ? -1 : static_cast<int>(end - exact.data()), c.end) << c.text;
    if (c.end >= 0) {
      EXPECT_EQ(jv_SignatureTypeWords(exact.data()), c.words) << c.text;
    }
  }
}

struct MethodCase {
  const char *signature;
  std::vector<std::string> parameters;  // empty with `complete` false: stops early
  bool complete;                        // the walk reaches ')'
  int32 argWords;
};

TEST(Signatures, AWalkOverAMethodSignatureVisitsEachParameterOnce) {
  const MethodCase cases[] = {
      {"()V", {}, true, 0},
      {"(IJ[[Ljava/lang/String;D[ZLx;)V", {"I", "J", "[[Ljava/lang/String;", "D", "[Z", "Lx;"}, true, 8},
      {"([J[D)J", {"[J", "[D"}, true, 2},
      {"(ILjava/lang/String", {"I"}, false, 256},
      {"(I[)V", {"I"}, false, 256},
      {"(IV)V", {"I", "V"}, true, 256},  // the walk steps over V; the words refuse it
      {"(I", {"I"}, false, 256},
  };
  for (const MethodCase &c : cases) {
    std::vector<std::string> seen;
    const char *p = c.signature + 1;
    while (*p != ')') {
      const char *next = jv_SkipSignatureType(p);
      if (next == nullptr) break;
      seen.emplace_back(p, next);
      p = next;
    }
    EXPECT_EQ(seen, c.parameters) << c.signature;
    EXPECT_EQ(*p == ')', c.complete) << c.signature;
    EXPECT_EQ(SignatureArgWords(c.signature), c.argWords) << c.signature;
  }
}

}  // namespace
