// Exceptions: raising by name, stack traces and their printing, handler
// search, and the object describer.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "jvalloc.h"
#include "jvclass.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "link_fixture.h"

namespace {

using lt::LinkTest;

// Text gathered by capture() while it is the console hook. It grows with each call, so a test
// empties it before the output it wants to compare.
std::string g_console;
// Appends one formatted message. Anything beyond 1023 characters of a single message is cut, since
// vsnprintf keeps the last byte for the terminator. The stream argument is ignored.
int32 capture(FILE *, const char *format, va_list args) {
  char text[1024];
  vsnprintf(text, sizeof text, format, args);
  g_console += text;
  return 0;
}

// The handle must be non-null and belong to a Throwable or a subclass, because its body is
// reinterpreted without a check.
HArray *backtraceOf(HObject *t) { return static_cast<Classjava_lang_Throwable *>(t->body)->backtrace; }
// A trace entry is a code address held as a 32-bit number, and a cleared entry reads as 0. Copying
// the bytes avoids any demand on the element's type or alignment.
uint32 entry(HArray *a, int32 i) {
  uint32 v;
  std::memcpy(&v, ArrayElementAddress(a, i), 4);
  return v;
}

// Frames pushed on the primordial environment for one test, popped after.
class Frames {
 public:
  // The new frame's arguments start at the current frame's stackTop, or at the start of the first
  // segment when no frame is running. A receiver is written to args[0] before the push, which is
  // how a constructor frame comes to belong to a particular object.
  JavaFrame *Push(MethodBlock *mb, uint32 pcOffset, HObject *receiver = nullptr) {
    ExecEnv *ee = lt::Env();
    JavaFrame *top = ee->currentFrame;
    uint32 *args = top != nullptr ? top->stackTop : ee->firstSegment->data;
    if (receiver != nullptr) args[0] = reinterpret_cast<uint32>(receiver);
    JavaFrame *f = PushJavaFrame(ee, mb, args, top != nullptr ? top->segment : ee->firstSegment);
    EXPECT_NE(f, nullptr);
    // Stack traces record lastPc, so pcOffset decides which address a test later finds in the
    // trace.
    f->lastPc = mb->code + pcOffset;
    ++pushed_;
    return f;
  }
  // Takes the newest frame off and lowers the count with it, so the destructor does not pop the
  // same frame again.
  void Pop() {
    PopJavaFrame(lt::Env());
    --pushed_;
  }
  // Pops whatever is still pushed, also when a failed ASSERT leaves the test early, so the
  // environment gets back the frame it had before.
  ~Frames() {
    while (pushed_ > 0) Pop();
  }

 private:
  // Frames pushed through this object and not yet popped. The count keeps the destructor from
  // popping frames that lay below.
  int pushed_ = 0;
};

// An unknown or empty class name still raises something: "java/lang/NoSuchThing" with the message
// "kept" ends as an UnknownError whose text is "kept", so the caller's message survives the change
// of class.
TEST_F(LinkTest, SignalErrorRaisesTheNamedClassOrUnknownError) {
  struct Case {
    const char *name, *message, *raised, *text;
  } cases[] = {
      {"java/lang/NoSuchFieldError", "what", "java/lang/NoSuchFieldError", "what"},
      {"java/lang/ClassFormatError", nullptr, "java/lang/ClassFormatError", ""},
      {"java/lang/NoSuchThing", "kept", "java/lang/UnknownError", "kept"},
      {"", "empty", "java/lang/UnknownError", "empty"},
  };
  for (const Case &c : cases) {
    lt::Clear();
    // The environment passed is null, yet the exception is expected to be pending in the
    // environment the checks read.
    SignalError(nullptr, c.name, c.message);
    EXPECT_EQ(lt::PendingClass(), c.raised) << c.name;
    EXPECT_EQ(lt::PendingMessage(), c.text) << c.name;
    if (c.message == nullptr) {
      // An empty text alone could not tell a null detailMessage from an empty String, so the field
      // itself is read.
      EXPECT_EQ(static_cast<Classjava_lang_Throwable *>(lt::Env()->exception->body)->detailMessage, nullptr);
    }
  }
  lt::Clear();
  // A new exception replaces the pending one.
  SignalError(lt::Env(), "java/lang/NoSuchFieldError", "first");
  SignalOutOfMemory();
  EXPECT_EQ(lt::PendingClass(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(lt::PendingMessage(), "");
  lt::Clear();
  // The refusal to support debugging is reported as a pending exception, so it is read back like
  // any other.
  set_debugger_hooks();
  EXPECT_EQ(lt::PendingClass(), "java/lang/IllegalAccessError");
  EXPECT_EQ(lt::PendingMessage(), "this interpreter doesn't support debugging");
}

// The objects are made by InitStaticExceptions, before anything is thrown, and so carry neither a
// trace nor a message.
TEST_F(LinkTest, TheStaticExceptionsStandReady) {
  InitStaticExceptions();
  struct Case {
    int32 index;
    const char *name;
  } cases[] = {{STATIC_NO_CLASS_DEF, "java/lang/NoClassDefFoundError"}, {STATIC_OUT_OF_MEMORY, "java/lang/OutOfMemoryError"}};
  for (const Case &c : cases) {
    HObject *e = GetStaticException(c.index);
    ASSERT_NE(e, nullptr);
    // An ordinary object's methods word points to its method table, whose classdescriptor leads
    // back to the class.
    const MethodTable *t = reinterpret_cast<const MethodTable *>(e->methods);
    EXPECT_STREQ(unhand_class(t->classdescriptor)->name, c.name);
    EXPECT_EQ(backtraceOf(e), nullptr);
    EXPECT_EQ(static_cast<Classjava_lang_Throwable *>(e->body)->detailMessage, nullptr);
  }
  // An index that has no exception gives null.
  EXPECT_EQ(GetStaticException(0), nullptr);
  EXPECT_EQ(GetStaticException(3), nullptr);
}

// Three frames run, outermost first: run, shared, then Throwable's constructor working on t. The
// constructor frame belongs to making the exception, not to the code that raised it, so t's trace
// has two entries.
TEST_F(LinkTest, TracesSkipTheThrowablesConstructorsAndReuseLongEnoughArrays) {
  ClassHandle *texts = lt::System("lk/Texts"), *noSource = lt::System("gen/NoSource");
  ClassHandle *throwable = lt::System("java/lang/Throwable");
  ASSERT_NE(texts, nullptr);
  ASSERT_NE(noSource, nullptr);
  MethodBlock *run = lt::MethodNamed(noSource, "run"), *shared = lt::MethodNamed(texts, "shared");
  MethodBlock *init = lt::MethodNamed(throwable, "<init>");
  HObject *t = ObjectAlloc(lt::System("java/lang/Exception"));
  ASSERT_NE(t, nullptr);
  Frames frames;
  frames.Push(run, 2);
  frames.Push(shared, 1);
  // Passing t as the receiver is what lets this frame be left out of t's trace. The same frame
  // counts for any other exception object.
  frames.Push(init, 0, t);
  FillInStackTrace(t, lt::Env());
  HArray *trace = backtraceOf(t);
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(ArrayLength(trace), 2);
  // Entry 0 is the innermost frame that is kept. Each entry is the frame's lastPc, here code + 1
  // for shared and code + 2 for run.
  EXPECT_EQ(entry(trace, 0), reinterpret_cast<uint32>(shared->code + 1));
  EXPECT_EQ(entry(trace, 1), reinterpret_cast<uint32>(run->code + 2));
  // The frame count includes the constructor, so it is 3 where the trace length is 2.
  EXPECT_EQ(CountJavaFrames(lt::Env()->currentFrame), 3);
  // A constructor frame of another object is part of the trace.
  HObject *other = ObjectAlloc(lt::System("java/lang/Exception"));
  FillInStackTrace(other, lt::Env());
  EXPECT_EQ(ArrayLength(backtraceOf(other)), 3);
  // A longer array is reused, its extra entries cleared.
  HArray *longer = ArrayAlloc(T_INT, 5);
  // A nonzero pattern in each entry makes any entry that is not cleared show up in the check
  // below.
  for (int32 i = 0; i < 5; ++i) std::memset(ArrayElementAddress(longer, i), 0x55, 4);
  static_cast<Classjava_lang_Throwable *>(t->body)->backtrace = longer;
  // Two entries are written into the array of five, and entries 2 to 4 must become 0, or old
  // addresses would be taken for frames.
  java_lang_Throwable_fillInStackTrace(t);
  EXPECT_EQ(backtraceOf(t), longer);
  EXPECT_EQ(entry(longer, 0), reinterpret_cast<uint32>(shared->code + 1));
  for (int32 i = 2; i < 5; ++i) EXPECT_EQ(entry(longer, i), 0u) << i;
  // A shorter one is replaced.
  HArray *shorter = ArrayAlloc(T_INT, 1);
  static_cast<Classjava_lang_Throwable *>(t->body)->backtrace = shorter;
  FillInStackTrace(t, lt::Env());
  // One entry cannot hold two frames, so a new array takes its place, with exactly the length
  // needed.
  EXPECT_NE(backtraceOf(t), shorter);
  EXPECT_EQ(ArrayLength(backtraceOf(t)), 2);
  // SignalError records the trace of the running frames.
  lt::Clear();
  SignalError(lt::Env(), "java/lang/RuntimeException", nullptr);
  ASSERT_EQ(lt::PendingClass(), "java/lang/RuntimeException");
  // The object raised here is not the receiver of the pushed constructor frame, so all three
  // frames are recorded.
  EXPECT_EQ(ArrayLength(backtraceOf(lt::Env()->exception)), 3);
}

TEST_F(LinkTest, PrintedTracesNameClassMethodAndSource) {
  ClassHandle *texts = lt::System("lk/Texts"), *noSource = lt::System("gen/NoSource");
  MethodBlock *run = lt::MethodNamed(noSource, "run"), *shared = lt::MethodNamed(texts, "shared");
  HObject *t = ObjectAlloc(lt::System("java/lang/Exception"));
  Frames frames;
  frames.Push(run, 2);
  frames.Push(shared, 1);
  FillInStackTrace(t, lt::Env());
  // What is printed to this object is read back, line by line, through lt::Printed().
  HObject *stream = ObjectAlloc(lt::System("lk/Lines"));
  // The entry as deep as the calling thread's current frame is marked.
  java_lang_Throwable_printStackTrace0(t, stream);
  ASSERT_EQ(lt::Printed().size(), 2u);
  // Two frames are running, so the star is on the innermost entry. Slashes in the class name
  // become dots, and no line number follows the source name because the method has no line table.
  EXPECT_EQ(lt::Printed()[0], "* at lk.Texts.shared(Texts.java)");
  EXPECT_EQ(lt::Printed()[1], "  at gen.NoSource.run(Unknown Source)");
  lt::Printed().clear();
  // With one frame left, the star moves to the entry of depth one. The trace stored in t does not
  // change; only the mark follows the running thread.
  frames.Pop();
  java_lang_Throwable_printStackTrace0(t, stream);
  ASSERT_EQ(lt::Printed().size(), 2u);
  EXPECT_EQ(lt::Printed()[0], "  at lk.Texts.shared(Texts.java)");
  EXPECT_EQ(lt::Printed()[1], "* at gen.NoSource.run(Unknown Source)");
}

TEST_F(LinkTest, LineNumbersAndFrameTextsStayInTheirBounds) {
  ClassHandle *texts = lt::System("lk/Texts");
  MethodBlock *shared = lt::MethodNamed(texts, "shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(PCToLineNumber(shared, 0), -1);  // the parser keeps no line table
  // The length matters below: offset 2 is the last byte of the method and offset 3 is the first
  // one outside it.
  ASSERT_EQ(shared->code_length, 3u);  // ldc, areturn
  LineNumberEntry lines[] = {{1, 10}, {2, 12}};
  shared->line_number_table = lines;
  shared->line_number_table_length = 2;
  struct Case {
    uint32 offset;
    int32 line;
  } cases[] = {{0, -1}, {1, 10}, {2, 12}, {40, 12}};
  for (const Case &c : cases) EXPECT_EQ(PCToLineNumber(shared, c.offset), c.line) << c.offset;
  char text[128];
  // With a null method the formatter finds the method from the address. The text runs from the
  // buffer's start to the returned end, so no terminator is relied on.
  char *end = FormatJavaFrame(shared->code + 2, nullptr, text, text + sizeof text);
  EXPECT_EQ(std::string(text, end), "lk.Texts.shared(Texts.java:12)");
  // Offset 0 has no line in the table, so only the source name is printed.
  end = FormatJavaFrame(shared->code, shared, text, text + sizeof text);
  EXPECT_EQ(std::string(text, end), "lk.Texts.shared(Texts.java)");
  // The table is a local array, so the method must stop pointing to it before the test returns.
  shared->line_number_table = nullptr;
  shared->line_number_table_length = 0;
  // Nothing is written past the end.
  std::memset(text, '#', sizeof text);
  // The limit leaves room for ten characters, exactly "lk.Texts.s". The mark at index 10 shows
  // that not even a terminator goes beyond the limit.
  end = FormatJavaFrame(shared->code, shared, text, text + 10);
  EXPECT_EQ(std::string(text, end), "lk.Texts.s");
  EXPECT_EQ(text[10], '#');
  // A compiled method, and an address in no method.
  shared->fb.access |= ACC_MACHINE_COMPILED;
  end = FormatJavaFrame(shared->code, shared, text, text + sizeof text);
  EXPECT_EQ(std::string(text, end), "lk.Texts.shared(Compiled Code)");
  shared->fb.access &= ~ACC_MACHINE_COMPILED;
  // The address of a local array lies in no method's code. The formatter then returns the start of
  // the buffer, which is an empty text.
  uint8 nowhere[4];
  EXPECT_EQ(FindMethodByPC(nowhere), nullptr);
  EXPECT_EQ(FormatJavaFrame(nowhere, nullptr, text, text + sizeof text), text);
  // A method's range includes its last byte and excludes the one after it. Another method's code
  // may begin there, so the second check only asks for a different result, not for null.
  EXPECT_EQ(FindMethodByPC(shared->code + shared->code_length - 1), shared);
  EXPECT_NE(FindMethodByPC(shared->code + shared->code_length), shared);
}

TEST_F(LinkTest, HandlersMatchByNameAndLoadNothingForAbsentNames) {
  ClassHandle *catcher = lt::OfLoader("jk/Catcher", true, 1);
  ASSERT_NE(catcher, nullptr);
  MethodBlock *run = lt::MethodNamed(catcher, "run");
  // Two classes share one name under different loaders. A handler's class name is looked up for
  // the method's own loader, so only loader 1's class matches the handler at 5.
  ClassHandle *boom1 = lt::OfLoader("lk/Boom", true, 1), *boom2 = lt::OfLoader("lk/Boom", true, 2);
  ASSERT_NE(boom1, nullptr);
  ASSERT_NE(boom2, nullptr);
  // A zeroed frame with its method set is enough for the search, since the pc is passed
  // separately.
  JavaFrame frame{};
  frame.method = run;
  struct Case {
    ClassHandle *thrown;
    uint32 pc;
    int32 handler;  // the handler's offset, -1 none
  } cases[] = {
      {boom1, 0, 5},                                       // lk/Boom of the method's loader
      {boom2, 1, 6},                                       // another loader's lk/Boom: a RuntimeException
      {lt::System("java/lang/IllegalAccessError"), 0, 7},  // an Error
      {lt::System("java/lang/Exception"), 1, 8},           // only the catch-all
      {lt::System("java/lang/Exception"), 2, 8},
      {lt::System("java/lang/Exception"), 3, -1},          // past every range
  };
  for (const Case &c : cases) {
    HObject *e = ObjectAlloc(c.thrown);
    uint8 *found = ExceptionHandlerSearch(lt::Env(), &frame, e, run->code + c.pc);
    // The result is an address in the method's code. Subtracting the start gives the offset, so
    // code + 6 becomes 6, and null becomes -1.
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int32>(found - run->code), c.handler)
        << unhand_class(c.thrown)->name << " at " << c.pc;
    // Looking up a handler's class that does not exist must not raise an error of its own.
    EXPECT_EQ(lt::PendingClass(), "");
  }
  // The search left no class of this name behind, neither for loader 1 nor for the system, whose
  // loader is null.
  EXPECT_EQ(FindLoadedClass("lk/NeverLoaded", lt::Loader(1)), nullptr);
  EXPECT_EQ(FindLoadedClass("lk/NeverLoaded", nullptr), nullptr);
  // Arrays are objects; no exception object and no method match nothing.
  EXPECT_EQ(ExceptionHandlerSearch(lt::Env(), &frame, ArrayAlloc(T_INT, 1), run->code), run->code + 8);
  EXPECT_EQ(ExceptionHandlerSearch(lt::Env(), &frame, nullptr, run->code), nullptr);
  // This frame's method is null, so there is no handler table to search.
  JavaFrame callIn{};
  EXPECT_EQ(ExceptionHandlerSearch(lt::Env(), &callIn, ObjectAlloc(boom1), nullptr), nullptr);
}

// The interpreter searches for a handler while the exception is still
// pending in the environment: a class another loader defined still
// resolves its catch classes, and the exception stays pending afterwards.
TEST_F(LinkTest, APendingExceptionIsCaughtByTheSystemClassALoadersHandlerNames) {
  ClassHandle *catcher = lt::OfLoader("jk/Catcher", true, 2);
  ASSERT_NE(catcher, nullptr);
  MethodBlock *run = lt::MethodNamed(catcher, "run");
  JavaFrame frame{};
  frame.method = run;
  struct Case {
    const char *thrown;
    uint32 pc;
    int32 handler;
  } cases[] = {
      {"java/lang/VerifyError", 0, 7},            // an Error, resolved on the way
      {"java/lang/ArithmeticException", 0, 6},    // a RuntimeException
      {"java/lang/NoSuchFieldError", 1, 7},       // resolved already: Error again
      {"java/lang/Exception", 1, 8},              // only the catch-all
  };
  for (const Case &c : cases) {
    // The exception is made pending before the search and stays so until the end of the row,
    // unlike in the test above.
    SignalError(lt::Env(), c.thrown, "pending");
    HObject *pending = lt::Env()->exception;
    ASSERT_NE(pending, nullptr);
    uint8 *found = ExceptionHandlerSearch(lt::Env(), &frame, pending, run->code + c.pc);
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int32>(found - run->code), c.handler) << c.thrown;
    // Comparing the object catches an exception of the same class raised during the search, which
    // a comparison of names would miss.
    EXPECT_EQ(lt::Env()->exception, pending) << c.thrown;
    EXPECT_EQ(lt::PendingClass(), c.thrown);
    lt::Clear();
  }
}

TEST_F(LinkTest, DescribeObjectNamesEveryKindOfHandle) {
  ClassHandle *fields = lt::System("lk/Fields");
  HObject *object = ObjectAlloc(fields);
  // The handle itself is a valid local object and only the pointer in it is impossible. The
  // describer prints that pointer as a signed decimal number instead of following it.
  JHandle bogus{reinterpret_cast<void *>(-12), 0};
  JHandle low{reinterpret_cast<void *>(999), 0};
  HArray *strings = ArrayAlloc(T_CLASS, 3);
  *ArrayElementClassSlot(strings) = lt::System("java/lang/String");
  // No element class is stored for this array, so the describer has a length but no name to print.
  HArray *unnamed = ArrayAlloc(T_CLASS, 2);
  // A length above 65535 shows that it is not cut to 16 bits, which would print 4464.
  HArray *ints = ArrayAlloc(T_INT, 70000);
  HArray *bytes = ArrayAlloc(T_BYTE, 4);
  const std::u16string hello = u"hello";
  HArray *chars = makeJavaCharArray(reinterpret_cast<const unicode *>(hello.data()), 5);
  // Text is quoted only up to 90 characters, so 200 are enough to show the cut.
  std::u16string many(200, u'x');
  HArray *longChars = makeJavaCharArray(reinterpret_cast<const unicode *>(many.data()), 200);
  char expected[100];
  // The expected form is the class name, the handle's address and the body's address, in uppercase
  // hexadecimal with a single backslash between the addresses.
  std::snprintf(expected, sizeof expected, "lk.Fields@%lX\\%lX", static_cast<unsigned long>(reinterpret_cast<uint32>(object)),
                static_cast<unsigned long>(reinterpret_cast<uint32>(object->body)));
  struct Case {
    HObject *handle;
    std::string text;
  } cases[] = {
      {nullptr, "NULL"},
      {&bogus, "BOGUS-PTR[-12]"},
      {&low, "BOGUS-PTR[999]"},
      {object, expected},
      {strings, "java.lang.String[3]"},
      {unnamed, "*MissingClassName*[2]"},
      {ints, "int[70000]"},
      {bytes, "byte[4]"},
      {chars, "\"hello\""},
      {longChars, "\"" + std::string(90, 'x') + "\""},
  };
  for (const Case &c : cases) EXPECT_EQ(DescribeObject(c.handle), c.text);
}

TEST_F(LinkTest, DescribingAnExceptionPrintsItsTraceUnlessItIsThreadDeath) {
  // The earlier hook is kept and put back at the end, so later console output does not land in
  // g_console.
  ConsoleOutputHook previous = SetConsoleOutputHook(capture);
  struct Case {
    const char *className;
    std::string printed;
    bool traced;
  } cases[] = {
      // The created VM's thread: its name follows.
      {"lk/Traced", "Exception in thread \"main\" ", true},
      {"java/lang/ThreadDeath", "", false},
  };
  for (const Case &c : cases) {
    lt::Clear();
    g_console.clear();
    SignalError(lt::Env(), c.className, nullptr);
    exceptionDescribe(lt::Env());
    EXPECT_EQ(g_console, c.printed) << c.className;
    // The trace is printed by calling the exception's own printStackTrace, which shows as the last
    // method called. The list is tested for being empty first, because back() needs an element.
    EXPECT_EQ(!lt::Called().empty() && lt::Called().back() == "printStackTrace", c.traced) << c.className;
  }
  // Without a Java thread, no name follows.
  lt::Clear();
  g_console.clear();
  HObject *thread = lt::Env()->thread;
  // The thread object is detached only for this one description and restored before the result is
  // compared.
  lt::Env()->thread = nullptr;
  SignalError(lt::Env(), "lk/Traced", nullptr);
  exceptionDescribe(lt::Env());
  lt::Env()->thread = thread;
  EXPECT_EQ(g_console, "Exception  ");
  // A pending state without an object is described as nothing.
  lt::Clear();
  g_console.clear();
  // A nonzero kind alone counts as pending, so the describer also has to look at the object before
  // using it.
  lt::Env()->exceptionKind = 1;
  lt::Env()->exception = nullptr;
  exceptionDescribe(lt::Env());
  EXPECT_EQ(g_console, "");
  EXPECT_TRUE(lt::Called().empty());
  SetConsoleOutputHook(previous);
}

}  // namespace
