// bridgehost.cpp: the shell's callbacks of the script-Java bridge over the
// VM (see bridgehost.h).
#include "bridgehost.h"

#include <cstring>
#include <map>

#include "basert16/prhost.h"
#include "basert16/prlink.h"
#include "basert16/prthread.h"
#include "beanvm16/jri.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvinit.h"
#include "beanvm16/jvstring.h"

namespace {

constexpr uint32 kInitialHeap = 16u << 20;
constexpr uint32 kMaxHeap = 64u << 20;
constexpr char kLoaderClass[] = "corvane/applet/AppletClassLoader";
// A Java string made from a C string holds at most this many bytes' worth.
constexpr size_t kLongestCodeBase = 0xFFFF;

std::string g_classPath;
JRIRuntimeInstance *g_runtime = nullptr;
bool g_triedRuntime = false;
// Each code base's loader, held by a JRI global reference.
std::map<std::string, jglobal> g_loaders;

// Loads the VM's library through the registry (the bridge finds the VM's
// exports there) and makes the VM: null when either fails.
JRIRuntimeInstance *makeRuntime() {
  if (PR_LoadLibrary(JAVA_VM_LIBRARY) == nullptr) return nullptr;
  setCLASSPATH(rt_strdup(g_classPath.c_str()));
  JRIRuntimeInitArgs args{};
  args.majorVersion = 1;
  args.minorVersion = 0;
  args.initialHeapSize = kInitialHeap;
  args.maxHeapSize = kMaxHeap;
  args.verifyMode = 1;
  return JRI_NewRuntime(&args);
}

JSBool javaEnabled() { return JS_TRUE; }

JRIEnv *javaEnv(JSContext *) {
  if (!g_triedRuntime) {
    g_triedRuntime = true;
    g_runtime = makeRuntime();
  }
  if (g_runtime == nullptr) return nullptr;
  if (JRIEnv *env = JRI_GetCurrentEnv()) return env;
  return (*g_runtime)->NewEnv(g_runtime, PR_CurrentThread());
}

JSContext *contextOfEnv(JRIEnv *, void *) { return nullptr; }

JSBool enterOrExitScripts() { return JS_TRUE; }

JHandle *classLoader(JSContext *cx, const char *codeBase) {
  JRIEnv *env = javaEnv(cx);
  if (env == nullptr) return nullptr;
  auto found = g_loaders.find(codeBase);
  if (found != g_loaders.end()) return reinterpret_cast<JHandle *>((*env)->GetGlobalRef(env, 0, found->second));
  auto *ee = reinterpret_cast<ExecEnv *>(env);
  const size_t length = std::strlen(codeBase);
  if (length > kLongestCodeBase) return nullptr;
  Hjava_lang_String *name = makeJavaString(codeBase, static_cast<uint16>(length));
  HObject *loader = name != nullptr
                        ? execute_java_constructor(ee, kLoaderClass, nullptr, "(Ljava/lang/String;)", name)
                        : nullptr;
  if (loader != nullptr) g_loaders[codeBase] = (*env)->NewGlobalRef(env, 0, reinterpret_cast<jref>(loader));
  return loader;
}

JSPrincipals *principalsOfJavaCaller(intn, void *) { return nullptr; }

JSJCallbacks g_callbacks = {javaEnabled,        javaEnv,     contextOfEnv,          enterOrExitScripts,
                            enterOrExitScripts, classLoader, principalsOfJavaCaller};

}  // namespace

void corvane_SetBridgeClassPath(const std::string &path) { g_classPath = path; }

JSJCallbacks *corvane_BridgeCallbacks(void) { return &g_callbacks; }
