// jvtest_standins.cpp: the modules a test program running Java code on
// the real modules may lack (the link tests have their own).
#include "beanvm16/jvhooks.h"

// The routines of modules these programs do not hold: no class loaders,
// and no JNI module (a reference is the handle itself).
extern "C" ClassHandle *ClassLoaderFindClass(ExecEnv *, HObject *, const char *, bool16) { return nullptr; }
extern "C" void jni_OpenLocalFrame(ExecEnv *, JNILocalFrame *saved) { *saved = JNILocalFrame{}; }
extern "C" void jni_CloseLocalFrame(ExecEnv *, const JNILocalFrame *) {}
extern "C" int32 jni_AddRef(ExecEnv *, HObject *object) { return reinterpret_cast<int32>(object); }
extern "C" HObject *jni_RefToObject(ExecEnv *, int32 ref) { return reinterpret_cast<HObject *>(ref); }
