// JRITEST: the natives of jr/Probe, written as a native library writes
// them against the client header alone: it finds its environment with
// JRI_GetCurrentEnv and the debugger interface through QueryInterface.
#include <string>

#include "beanvm16/jri.h"
#include "jri_fixture.h"

namespace {

// The debugger interface's identifier, as a library spells it.
const JRIInterfaceID kDebuggerID = {0xb8fac7e0, 0x8c2f, 0x11cf, {0xbb, 0x58, 0x00, 0x80, 0x5f, 0x74, 0x03, 0x79}};

// "Class: message" of the pending exception, cleared; "-" for none.
std::string taken(JRIEnv *env) {
  jref thrown = (*env)->ExceptionOccurred(env, 0);
  if (thrown == nullptr) return "-";
  (*env)->ExceptionClear(env, 0);
  jref cls = (*env)->GetObjectClass(env, 0, thrown);
  jref name = (*env)->CallMethod(env, 0, cls, (*env)->GetMethodID(env, 0, cls, "getName", "()Ljava/lang/String;"));
  jref message = (*env)->CallMethod(env, 0, thrown,
                                    (*env)->GetMethodID(env, 0, cls, "getMessage", "()Ljava/lang/String;"));
  std::string text = (*env)->GetStringUTFChars(env, 0, name);
  return text + ": " + (message != nullptr ? (*env)->GetStringUTFChars(env, 0, message) : "null");
}

std::string frameText(JRIEnv *env, JRIDebuggerEnv *dbg, jint index) {
  jref cls = nullptr;
  jint method = -1, pc = -1, vars = -1;
  if (!(*dbg)->GetFrameInfo(dbg, index, &cls, &method, &pc, &vars)) return "none (" + taken(env) + ")";
  JRIReflectionEnv *refl = reinterpret_cast<JRIReflectionEnv *>(reinterpret_cast<const void **>(env) + 2);
  char *className = (*refl)->GetClassName(refl, cls);
  char *name = nullptr;
  (*refl)->GetClassMethodInfo(refl, cls, method, &name, nullptr, nullptr, nullptr, nullptr);
  std::string text = std::string(className) + "." + name + " pc " + std::to_string(pc) + " vars " + std::to_string(vars);
  rt_free(className);
  rt_free(name);
  return text;
}

}  // namespace

extern "C" {

// Called as a JNI native (the loaded libraries' convention); it leaves its
// text in Probe.seen.
void Java_jr_Probe_frames(void *, void *) {
  JRIEnv *env = JRI_GetCurrentEnv();
  auto *dbg = static_cast<JRIDebuggerEnv *>((*env)->QueryInterface(env, &kDebuggerID));
  std::string text = "count " + std::to_string((*dbg)->GetFrameCount(dbg));
  for (jint i = 0; i < 4; ++i) text += "; " + frameText(env, dbg, i);
  char *name = nullptr;
  (*dbg)->GetVarInfo(dbg, 0, 0, &name, nullptr, nullptr, nullptr, nullptr);
  text += "; var of 0: " + taken(env) + (name == nullptr ? "" : " (named)");
  (*dbg)->GetVarValue(dbg, 1, 0);
  text += "; var of 1: " + taken(env);
  jref probe = (*env)->FindClass(env, 0, "jr/Probe");
  (*env)->SetStaticField(env, 0, probe, (*env)->GetStaticFieldID(env, 0, probe, "seen", "Ljava/lang/String;"),
                         (*env)->NewStringUTF(env, 0, text.data(), static_cast<jint>(text.size())));
}

}  // extern "C"

#define JRITEST_EXPORT(name) {#name, reinterpret_cast<FARPROC>(name)}
extern const W16Export kJriTestExports[] = {JRITEST_EXPORT(Java_jr_Probe_frames), {nullptr, nullptr}};
#undef JRITEST_EXPORT
