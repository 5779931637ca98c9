/*
 * Installs a callback as the debug text sink, sends it strings and a null pointer, then removes it
 * and checks that later text no longer arrives.
 */
#include "win16/debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {
void collect(const char *text, void *closure) {
  static_cast<std::string *>(closure)->append(text);
}
}  // namespace

TEST(DebugOutput, SinkReceivesTextUnchangedUntilRemoved) {
  std::string seen;
  w16_SetDebugSink(collect, &seen);
  OutputDebugString("a %d\n");
  OutputDebugString(nullptr);
  OutputDebugString("b");
  EXPECT_EQ(seen, "a %d\nb");
  EXPECT_EQ(w16_SetDebugSink(nullptr, nullptr), &collect);
  OutputDebugString("to stderr\n");
  EXPECT_EQ(seen, "a %d\nb");
}
