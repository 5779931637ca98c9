// The JNI tests' shared helpers (jni_fixture.h).

#include "jni_fixture.h"

#include <unistd.h>

#include <utility>

#include "basert16/prgc.h"
#include "basert16/prlink.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "jvhooks.h"

namespace jt {

namespace {

// The body of jn/Natives.run, set by each call; the native itself is
// the test's JNI function.
std::function<jint(JNIEnv *, jint)> g_body;
extern "C" jint jniRun(JNIEnv *e, jclass, jint which) { return g_body(e, which); }

// The link tests' collector has roots of its own; the JNI tables join
// them as the VM's collector has them.
void markJniTables(void *) { jni_MarkRoots(PR_GetGCInfo()->rootPointer); }

}  // namespace

JNIEnv *env() { return reinterpret_cast<JNIEnv *>(&lt::Env()->jniEnv); }
const JNINativeInterface_ *fn() { return &jni_DirectTable; }
const JNIRefTable &locals() { return lt::Env()->jniEnv.localRefs; }

HObject *newObject() { return ObjectAlloc(lt::System("java/lang/Object")); }
jobject local(HObject *object) { return jni_AddRef(lt::Env(), object); }
jclass classRef(const char *name) { return local(lt::System(name)); }

int32 callFromJava(std::function<jint(JNIEnv *, jint)> body, int32 which) {
  static const PRStaticSymbol table[] = {{"Java_jn_Natives_run", reinterpret_cast<void *>(jniRun)},
                                         {nullptr, nullptr}};
  static bool loaded = false;
  if (!loaded) PR_LoadStaticLibrary("jni tests", table);
  loaded = true;
  g_body = std::move(body);
  return execute_java_static_method(lt::Env(), lt::System("jn/Natives"), "call", "(I)I", which);
}

void exitNow(int32 code) {
  std::fflush(nullptr);
  _exit(code);
}

int32 errorsOnly(FILE *stream, const char *format, va_list args) {
  return stream == stderr ? vfprintf(stderr, format, args) : 0;
}

void JniTest::SetUp() {
  lt::LinkTest::SetUp();
  static bool marked = false;
  if (!marked) PR_RegisterRootFinder(markJniTables, "JNI tables of the link tests", nullptr);
  marked = true;
  jni_OpenLocalFrame(lt::Env(), &frame_);
}

void JniTest::TearDown() { jni_CloseLocalFrame(lt::Env(), &frame_); }

}  // namespace jt
