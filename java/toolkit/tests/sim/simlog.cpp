// simlog.cpp: SIM, the native side of corvane.test.Sim, written against
// the JNI client header (and the stand-in's screen, which it reads).  The log is the lines Java logged since the
// fixture last took them (SimTakeLog); Java threads and the fixture run on
// one host thread, so no call interleaves with another.
#include <string>

#include "beanvm16/jni.h"
#include "win16/gdiinspect.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
int g_lines = 0;
}  // namespace

SIM_EXPORT void Java_corvane_test_Sim_log(JNIEnv *env, jclass, jstring line) {
  if (line == 0) {
    g_log += "null\n";
  } else {
    const char *text = (*env)->GetStringUTFChars(env, line, nullptr);
    if (text == nullptr) return;
    g_log += text;
    g_log += '\n';
    (*env)->ReleaseStringUTFChars(env, line, text);
  }
  ++g_lines;
}

SIM_EXPORT jint Java_corvane_test_Sim_screenPixel(JNIEnv *, jclass, jint x, jint y) {
  return static_cast<jint>(w16_PixelRGB(0, static_cast<INT16>(x), static_cast<INT16>(y)));
}

SIM_EXPORT jint Java_corvane_test_Sim_pending(JNIEnv *, jclass) { return g_lines; }

// The fixture's side: the text logged since the last clear.
SIM_EXPORT const char *SimLogText() { return g_log.c_str(); }

SIM_EXPORT void SimClearLog() {
  g_log.clear();
  g_lines = 0;
}
