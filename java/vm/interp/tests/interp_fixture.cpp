#include "interp_fixture.h"

#include "../../tests/jvscan_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basert16/prgc.h"
#include "basert16/prhost.h"
#include "basert16/prthread.h"
#include "beanvm16/jvalloc.h"
#include "beanvm16/jvbinclass.h"
#include "beanvm16/jvclass.h"
#include "beanvm16/jvexcept.h"
#include "beanvm16/jvfind.h"
#include "beanvm16/jvinterp.h"
#include "beanvm16/jvlink.h"
#include "beanvm16/jvpath.h"
#include "beanvm16/jvstring.h"
#include "beanvm16/jvutf.h"
#include "win16/clock.h"
#include "win16/dosfile.h"

namespace it {
namespace {

const std::string kFixtures = std::string(CV_BINARY_DIR) + "/java/interpfix";
ExecEnv g_env;
bool g_nativeStackRoom = true;
int g_nativeStackChecks = 0;

void markInterned(Hjava_lang_String *s, void *) { PR_GetGCInfo()->rootPointer(s); }

// The Java stacks hold references the collector cannot otherwise see.
void markRoots(void *) {
  for (int32 i = 0; i < nbinclasses; ++i) PR_GetGCInfo()->rootPointer(binclasses[i]);
  ScanInternedStrings(markInterned, nullptr);
  if (g_env.exception != nullptr) PR_GetGCInfo()->rootPointer(g_env.exception);
  for (JavaStack *s = g_env.firstSegment; s != nullptr; s = s->next)
    PR_GetGCInfo()->rootBlock(reinterpret_cast<void **>(s->data), JAVASTACK_CHUNK_SIZE / 4);
}

void require(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "interpreter tests: %s failed\n", what);
  std::exit(2);
}

}  // namespace

void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  w16_DriveClock(int64{1700000000} * 1000000, 0, TRUE);
  PR_Init("main", 10);
  PR_InitGC(0, 16u << 20, 0);
  static VMObjectTypes types;
  jvscan::RegisterScannedTypes(&types);
  PR_RegisterRootFinder(markRoots, "interpreter test roots", nullptr);
  require(InitializeVMLocks(), "InitializeVMLocks");
  InitializeExecEnv(&g_env, nullptr);
  require(w16dos_SetRoot(kFixtures.c_str()), "w16dos_SetRoot");
  const char path[] = "C:\\lib.zip;C:\\fix.zip";
  auto *text = static_cast<char *>(rt_malloc(sizeof path));
  std::memcpy(text, path, sizeof path);
  setCLASSPATH(text);
  InitStaticExceptions();
}

ExecEnv *Env() { return &g_env; }
bool &NativeStackRoom() { return g_nativeStackRoom; }
int &NativeStackChecks() { return g_nativeStackChecks; }

void InterpTest::SetUp() {
  Start();
  exceptionClear(Env());
  g_nativeStackRoom = true;
}

ClassHandle *Class(const char *name) {
  ClassHandle *cb = FindClassFromClass(Env(), name, PR_TRUE, nullptr);
  EXPECT_NE(cb, nullptr) << name << ": " << PendingClass() << " " << PendingMessage();
  return cb;
}

MethodBlock *Method(ClassHandle *cb, const char *name, const char *signature) {
  if (cb == nullptr) return nullptr;
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (std::strcmp(mb->fb.name, name) == 0 && std::strcmp(mb->fb.signature, signature) == 0) return mb;
  }
  ADD_FAILURE() << c->name << "." << name << signature << " not found";
  return nullptr;
}

std::string PendingClass() {
  if (!exceptionOccurred(Env())) return "";
  HObject *e = Env()->exception;
  if (e == nullptr) return "(no object)";
  return unhand_class(reinterpret_cast<MethodTable *>(e->methods)->classdescriptor)->name;
}

std::string PendingMessage() {
  if (!exceptionOccurred(Env()) || Env()->exception == nullptr) return "";
  auto *t = static_cast<Classjava_lang_Throwable *>(Env()->exception->body);
  if (t->detailMessage == nullptr) return "";
  char *text = allocCString(t->detailMessage);
  std::string s = text != nullptr ? text : "";
  rt_free(text);
  return s;
}

std::ostream &operator<<(std::ostream &out, const Outcome &o) {
  if (o.returned) return out << "returned " << static_cast<int32>(o.low) << " (high word " << o.high << ")";
  return out << "raised " << o.error << " \"" << o.message << "\"";
}

std::vector<uint8> Code(MethodBlock *mb) { return std::vector<uint8>(mb->code, mb->code + mb->code_length); }

// Runs the method in a call-in frame of the test's own above the current
// frame: no method, a pool whose entry 1 is the method, code that invokes
// it and returns.  The result words land in `result`; an exception stays
// pending.
bool RunInCallInFrame(MethodBlock *mb, const std::vector<uint32> &args, uint32 result[2]) {
  ExecEnv *ee = Env();
  JavaFrame *caller = ee->currentFrame;
  JavaStack *segment = caller != nullptr ? caller->segment : ee->firstSegment;
  uint32 *place = segment->data;
  if (caller != nullptr)
    place = caller->method != nullptr ? caller->operands + caller->method->maxstack : caller->stackTop + 3;
  if (place + JAVAFRAME_HEADER_WORDS + 2 + args.size() > segment->end) {
    ADD_FAILURE() << "no room for the call-in frame";
    return false;
  }
  cp_item pool[2] = {};
  pool[1].p = mb;
  const bool isStatic = (mb->fb.access & ACC_STATIC) != 0;
  uint8 code[4] = {static_cast<uint8>(isStatic ? opc_invokestatic_quick : opc_invokenonvirtual_quick), 0, 1,
                   opc_return};
  auto *frame = reinterpret_cast<JavaFrame *>(place);
  std::memset(frame, 0, sizeof(JavaFrame));
  frame->constantPool = pool;
  frame->prev = caller;
  frame->segment = segment;
  frame->stackTop = frame->operands;
  for (uint32 w : args) *frame->stackTop++ = w;
  ee->exceptionKind = 0;
  ee->currentFrame = frame;
  const bool ok = ExecuteJava(code, ee) != 0;
  const int32 words = static_cast<int32>(frame->stackTop - frame->operands);
  if (ok && words > 0) std::memcpy(result, frame->operands, 4u * static_cast<uint32>(words > 2 ? 2 : words));
  ee->currentFrame = caller;
  return ok;
}

Outcome CallMethod(MethodBlock *mb, const std::vector<uint32> &args) {
  Outcome outcome;
  if (mb == nullptr) return outcome;
  uint32 result[2] = {};
  outcome.returned = RunInCallInFrame(mb, args, result);
  outcome.low = result[0];
  outcome.high = result[1];
  if (!outcome.returned) {
    outcome.error = PendingClass();
    outcome.message = PendingMessage();
    exceptionClear(Env());
  }
  return outcome;
}

Outcome Call(const char *cls, const char *name, const char *signature, const std::vector<uint32> &args) {
  return CallMethod(Method(Class(cls), name, signature), args);
}

}  // namespace it

using namespace it;

// The routines of modules the library does not hold yet.

namespace {

// The bytecode invoker: the callee's frame over the caller's argument
// words; the loop runs it.
bool16 pushFrame(JHandle *, MethodBlock *mb, int32, ExecEnv *ee) {
  JavaFrame *caller = ee->currentFrame;
  return PushJavaFrame(ee, mb, caller->stackTop, caller->segment) != nullptr ? PR_TRUE : PR_FALSE;
}

bool16 abstractMethod(JHandle *, MethodBlock *mb, int32, ExecEnv *ee) {
  SignalError(ee, "java/lang/AbstractMethodError", mb->fb.name);
  return PR_FALSE;
}

// The one native the tests' programs reach: Throwable.fillInStackTrace.
bool16 nativeMethod(JHandle *o, MethodBlock *mb, int32, ExecEnv *ee) {
  if (std::strcmp(mb->fb.name, "fillInStackTrace") != 0) {
    SignalError(ee, "java/lang/UnsatisfiedLinkError", mb->fb.name);
    return PR_FALSE;
  }
  JavaFrame *caller = ee->currentFrame;
  *caller->stackTop++ = reinterpret_cast<uint32>(java_lang_Throwable_fillInStackTrace(o));
  return ee->exceptionKind > 0 ? PR_FALSE : PR_TRUE;
}

}  // namespace

extern "C" void InitMethodInvokers(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    if (mb->fb.access & ACC_ABSTRACT) {
      mb->invoker = abstractMethod;
    } else if (mb->fb.access & ACC_NATIVE) {
      mb->invoker = nativeMethod;
    } else {
      mb->invoker = pushFrame;
    }
  }
}

// Runs <clinit>; what it raised stays pending.
extern "C" void RunStaticInitializer(ClassHandle *cb) {
  ClassBlock *c = unhand_class(cb);
  for (uint16 i = 0; i < c->methods_count; ++i) {
    MethodBlock *mb = &c->methods[i];
    uint32 result[2];
    if (std::strcmp(mb->fb.name, "<clinit>") == 0 && mb->code != nullptr) RunInCallInFrame(mb, {}, result);
  }
}

extern "C" ClassHandle *ClassLoaderFindClass(ExecEnv *, HObject *, const char *, bool16) { return nullptr; }
extern "C" bool16 VerifyClassCodes(ClassHandle *) { return PR_TRUE; }

extern "C" HObject *newobject(ClassHandle *cb, uint8 *pc, ExecEnv *ee) {
  HObject *o = ObjectAlloc(cb);
  if (o != nullptr) return o;
  if (ee != nullptr && pc != nullptr) ee->currentFrame->lastPc = pc;
  SignalError(ee, "java/lang/OutOfMemoryError", nullptr);
  return nullptr;
}

namespace {

bool implements(ClassHandle *c, ClassHandle *iface) {
  const auto *table = static_cast<const ImethodTable *>(unhand_class(c)->imethodtable);
  for (uint32 i = 0; table != nullptr && i < table->icount; ++i)
    if (table->itable[i].classdescriptor == iface) return true;
  return false;
}

}  // namespace

// Objects only: an array is an instance of java/lang/Object alone here.
extern "C" bool16 is_instance_of(JHandle *h, ClassHandle *cb, ExecEnv *) {
  if (h == nullptr || cb == classJavaLangObject) return PR_TRUE;
  if (ArrayTypeOfMethods(h->methods) != 0) return PR_FALSE;
  ClassHandle *c = reinterpret_cast<MethodTable *>(h->methods)->classdescriptor;
  if (unhand_class(cb)->access & ACC_INTERFACE) return implements(c, cb) ? PR_TRUE : PR_FALSE;
  for (; c != nullptr; c = unhand_class(c)->superclass)
    if (c == cb) return PR_TRUE;
  return PR_FALSE;
}

extern "C" HArray *MultiArrayAlloc(int32, ClassHandle *, int32 *) {
  SignalError(nullptr, "java/lang/InternalError", "no multi-dimensional arrays in this program yet");
  return nullptr;
}

extern "C" int32 sysThreadCheckStack(void) {
  ++g_nativeStackChecks;
  return g_nativeStackRoom ? 1 : 0;
}

// Strings only, in the three shapes the VM's string code asks for.
extern "C" HObject *execute_java_constructor(ExecEnv *ee, const char *className, ClassHandle *,
                                             const char *signature, ...) {
  if (std::strcmp(className, "java/lang/String") != 0) return nullptr;
  va_list args;
  va_start(args, signature);
  HArray *chars = nullptr;
  int32 offset = 0, count = 0;
  if (std::strcmp(signature, "(II[C)") == 0) {
    offset = va_arg(args, int32);
    count = va_arg(args, int32);
    chars = va_arg(args, HArray *);
  } else if (std::strcmp(signature, "([CII)") == 0) {
    chars = va_arg(args, HArray *);
    offset = va_arg(args, int32);
    count = va_arg(args, int32);
  } else if (std::strcmp(signature, "([C)") == 0) {
    chars = va_arg(args, HArray *);
    count = chars != nullptr ? ArrayLength(chars) : 0;
  }
  va_end(args);
  // The class is resolved first, as a call into Java would.
  ClassHandle *stringClass = classJavaLangString;
  if (stringClass == nullptr) stringClass = FindStickySystemClass(EE(), "java/lang/String", PR_FALSE);
  const char *message = nullptr;
  if (stringClass == nullptr || ResolveClass(stringClass, &message) != nullptr) return nullptr;
  HObject *s = newobject(stringClass, nullptr, ee);
  if (s == nullptr) return nullptr;
  auto *body = static_cast<Classjava_lang_String *>(s->body);
  body->value = chars;
  body->offset = offset;
  body->count = count;
  return s;
}

extern "C" int32 execute_java_static_method(ExecEnv *, ClassHandle *, const char *, const char *, ...) { return 0; }
extern "C" int32 execute_java_dynamic_method(ExecEnv *, HObject *, const char *, const char *, ...) { return 0; }

// The runtime starts here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  it::Start();
  return RUN_ALL_TESTS();
}
