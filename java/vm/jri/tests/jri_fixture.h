// What the JRI tests share: the runtime and environment of the VM main
// creates through JRI_NewRuntime, the console it captures, the pending
// exception as text, handles as JRI references, and JRITEST's exports.
#ifndef JRI_FIXTURE_H
#define JRI_FIXTURE_H

#include <string>

#include "basert16/prhost.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvinvoke.h"
#include "beanvm16/jvstring.h"
#include "jri/jvjri.h"
#include "jvtest_common.h"

#include "beanvm16/jri.h"
#include "win16/module.h"

inline ExecEnv *Env() { return JavaVMPrimordialEnv(); }
// The runtime main made.
JRIRuntimeInstance *Runtime();
// What the VM printed on its console since the last clear.
std::string &Console();
// JRITEST's natives (jritest_fixture.cpp).
extern const W16Export kJriTestExports[];

inline std::string PendingMessage() {
  ExecEnv *ee = Env();
  if (ee->exceptionKind <= 0 || ee->exception == nullptr) return "";
  auto *t = static_cast<Classjava_lang_Throwable *>(ee->exception->body);
  if (t->detailMessage == nullptr) return "";
  char *text = allocCString(t->detailMessage);
  std::string s = text != nullptr ? text : "";
  rt_free(text);
  return s;
}

// "Class: message" of the pending exception, cleared; "" for none.
inline std::string TakePending() {
  ExecEnv *ee = Env();
  if (ee->exceptionKind <= 0) return "";
  std::string s = jt::PendingClass(ee) + ": " + PendingMessage();
  ee->exceptionKind = 0;
  ee->exception = nullptr;
  return s;
}

inline jref R(void *h) { return reinterpret_cast<jref>(h); }
inline HObject *H(jref r) { return reinterpret_cast<HObject *>(r); }

// A JRI reference is a bare handle: an object a test keeps where the
// collector does not look (a fixture member lives on the C++ heap) is held
// by a global reference while the test runs.
class Kept {
 public:
  Kept() = default;
  void hold(jref obj) { ref_ = jri_TableNewRef(Env(), H(obj)); }
  ~Kept() {
    if (ref_ != 0) jri_TableDisposeRef(Env(), ref_);
  }
  Kept(const Kept &) = delete;
  Kept &operator=(const Kept &) = delete;

 private:
  int32 ref_ = 0;
};

#endif
