// jsjvm.h: what the bridge uses of the Java VM, in one table.
//
// ECMAVM16 does not link BEANVM16: the bridge takes the VM's declarations
// from its public headers and finds each function by name in the VM's
// library, once, when the bridge starts (the shell has made the VM by
// then).  Every call into the VM goes through `jsj_vm`; the JRI
// environment's operations go through the environment's own table with
// their operation numbers (JSJ_JRI).  The records of the VM (environments,
// frames, classes, methods, handles) are read by their public layouts.
#ifndef JSJVM_H
#define JSJVM_H

#include <cstddef>

#include "beanvm16/jri.h"       // layers: the VM's declarations; its exports are looked up by name
#include "beanvm16/jvcallin.h"  // layers: the VM's declarations; its exports are looked up by name
#include "beanvm16/jvexec.h"    // layers: the VM's declarations; its exports are looked up by name
#include "beanvm16/jvexcept.h"  // layers: the VM's declarations; its exports are looked up by name
#include "beanvm16/jvinit.h"    // layers: the VM's declarations; its exports are looked up by name
#include "beanvm16/jvobject.h"  // layers: the VM's declarations; its exports are looked up by name
#include "beanvm16/jvscript.h"  // layers: the pseudo-origin the VM's socket natives refuse
#include "beanvm16/jvtypes.h"   // layers: the VM's declarations; its exports are looked up by name

// The VM's exports the bridge calls.
#define JSJ_VM_EXPORTS(X)            \
  X(JRI_GetCurrentEnv)               \
  X(FindClassFromClass)              \
  X(FindLoadedClass)                 \
  X(MakeClassSticky)                 \
  X(is_subclass_of)                  \
  X(ImplementsInterface)             \
  X(ArrayAlloc)                      \
  X(ArrayElementAddress)             \
  X(ArrayElementClassSlot)           \
  X(PlaceCallInFrame)                \
  X(InitJavaFrame)                   \
  X(CompiledFramePrev)               \
  X(do_execute_java_method)          \
  X(do_execute_java_method_vararg)   \
  X(execute_java_constructor)        \
  X(execute_java_constructor_vararg)

struct JSJVMExports {
#define JSJ_VM_SLOT(name) decltype(&::name) name;
  JSJ_VM_EXPORTS(JSJ_VM_SLOT)
#undef JSJ_VM_SLOT
};

// Filled by jsj_FindVMExports; null slots until then.
extern JSJVMExports jsj_vm;

// Finds every export in the VM's library, which must be loaded: null when
// all were found (again after a success), else the name of the first one
// missing (the table stays as it was).
const char *jsj_FindVMExports();
// Whether the VM's library is loaded; the table is filled when it is.
bool jsj_VMLoaded();

// The operation number of a slot of the JRI environment's table.
#define JSJ_JRI_OP(name) static_cast<jint>(offsetof(JRIEnvInterface, name) / sizeof(void *))
// Calls the operation `name` of env's table with its operation number.
#define JSJ_JRI(env, name, ...) ((*(env))->name((env), JSJ_JRI_OP(name), __VA_ARGS__))
#define JSJ_JRI0(env, name) ((*(env))->name((env), JSJ_JRI_OP(name)))

// The environment behind a JRI environment, and the other way round.
inline ExecEnv *jsj_ExecEnv(JRIEnv *env) { return reinterpret_cast<ExecEnv *>(env); }
inline JRIEnv *jsj_JRIEnv(ExecEnv *ee) { return reinterpret_cast<JRIEnv *>(ee); }
// JRI references are handles.
inline jref jsj_Ref(JHandle *h) { return reinterpret_cast<jref>(h); }
inline JHandle *jsj_Handle(jref r) { return reinterpret_cast<JHandle *>(r); }

#endif
