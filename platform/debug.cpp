// debug.cpp: OutputDebugString and its replaceable sink.
#include "win16/debug.h"

#include <cstdio>

namespace {
W16DebugSink g_sink = nullptr;
void *g_closure = nullptr;
}  // namespace

void OutputDebugString(const char *text) {
  if (text == nullptr) return;
  if (g_sink != nullptr) {
    g_sink(text, g_closure);
    return;
  }
  std::fputs(text, stderr);
}

W16DebugSink w16_SetDebugSink(W16DebugSink sink, void *closure) {
  W16DebugSink previous = g_sink;
  // The sink and its closure change as a pair, but only the old sink is returned, so a caller
  // restoring it must supply its closure again.
  g_sink = sink;
  g_closure = closure;
  return previous;
}
