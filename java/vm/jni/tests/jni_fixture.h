/*
 * jni_fixture.h: what the JNI tests share: the primordial environment's
 * JNIEnv and its direct table, its local references, class references, a
 * Java caller whose native runs a test's body, and the exit routine and
 * console hook of a panic's death test.
 *
 * Each test runs in a local frame of its own, closed when it ends, so the
 * references it makes go with it.
 */
#ifndef JNI_FIXTURE_H
#define JNI_FIXTURE_H

#include <cstdarg>
#include <cstdio>
#include <functional>

#include "jni/jvjnienv.h"
#include "link_fixture.h"
#include "jvhooks.h"

namespace jt {

JNIEnv *env();
const JNINativeInterface_ *fn();
const JNIRefTable &locals();

HObject *newObject();
/* A new local reference to the object, and to the system class. */
jobject local(HObject *object);
jclass classRef(const char *name);

/* Runs jn/Natives.call(which) from Java; its native runs `body`. */
int32 callFromJava(std::function<jint(JNIEnv *, jint)> body, int32 which = 0);

/* The panic's exit routine and the console's error stream, in the child
 * of a death test (the standard output is not the death test's). */
void exitNow(int32 code);
int32 errorsOnly(FILE *stream, const char *format, va_list args);

class JniTest : public lt::LinkTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  JNILocalFrame frame_{};
};

}  // namespace jt

#endif
