/*
 * Exercises the VM's system layer on the simulated 16-bit runtime: object and system monitors,
 * file descriptors, console output, time, native calls, the debugger start and thread exit. Tests
 * that can raise a Java exception call Start first, which provides an environment and clears the
 * record that Raised reads. Callbacks, natives and spawned threads report through the globals
 * beside them, which the test then compares. Hooks and writers are process-wide, so the tests that
 * install one set it back to null.
 */
#include "beanvm16/jvsys.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "basert16/prclock.h"
#include "basert16/prcmon.h"
#include "basert16/prfile.h"
#include "basert16/prhost.h"
#include "basert16/prmon.h"
#include "basert16/prtime.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvexec.h"
#include "sys_hooks_fixture.h"
#include "vm_fixture.h"
#include "win16/debug.h"
#include "win16/module.h"
#include "beanvm16/jvexcept.h"

namespace {

class Sys : public vt::VmTest {
 protected:
  static void Start() {
    static ExecEnv primordial;
    // The environment is made once and kept; it is static because EE() goes on returning it after
    // Start has ended.
    if (EE() == nullptr) InitializeExecEnv(&primordial, nullptr);
    st::ClearRaised();
  }
  // Gives "class: message" for a pending exception and an empty text for none, so one comparison
  // covers both.
  static std::string Raised() {
    const st::Raised &r = st::LastRaised();
    return r.pending ? r.className + ": " + r.message : "";
  }
};

JHandle g_object;  // any object: monitors are keyed by the handle's address

TEST_F(Sys, ObjectMonitorsRaiseForNonOwnersAndStoppedThreads) {
  vt::RunVm([&] {
    Start();
    EXPECT_EQ(monitorExit(&g_object), -1);  // no cached monitor: nothing raised
    EXPECT_EQ(Raised(), "");
    monitorNotify(&g_object);
    EXPECT_EQ(Raised(), "java/lang/IllegalMonitorStateException: current thread not owner");
    st::ClearRaised();
    monitorWait(&g_object, 10);
    EXPECT_EQ(Raised(), "java/lang/IllegalMonitorStateException: current thread not owner");
    st::ClearRaised();
    ASSERT_EQ(monitorEnter(&g_object), 0);
    monitorNotifyAll(&g_object);
    EXPECT_EQ(Raised(), "");
    // A stopped thread learns it at its next notify or wait ...
    PR_SetPendingException(PR_CurrentThread());
    monitorNotify(&g_object);
    EXPECT_EQ(Raised(), "java/lang/ThreadDeath: thread tried to proceed after being stopped");
    // ... unless an exception is pending already.
    int raisedBefore = st::LastRaised().count;
    monitorWait(&g_object, 1);
    EXPECT_EQ(st::LastRaised().count, raisedBefore);
    // Both marks must go, the runtime's and the Java one, before the exit that balances the enter
    // above.
    PR_ClearPendingException(PR_CurrentThread());
    st::ClearRaised();
    EXPECT_EQ(monitorExit(&g_object), 0);
    EXPECT_EQ(monitorExit(&g_object), -1);
  });
}

int64 g_notifiedAt = 0;

TEST_F(Sys, MonitorWaitsTakeMillisecondsOrNoLimit) {
  vt::RunVm([&] {
    Start();
    ASSERT_EQ(monitorEnter(&g_object), 0);
    int64 start = sysTimeMillis();
    monitorWait(&g_object, 1500);  // nobody notifies: the full 1,500 ms
    // There is no tolerance: the test relies on the waiter waking in the very millisecond its time
    // is up.
    EXPECT_EQ(sysTimeMillis() - start, 1500);
    vt::Spawn("notifier", 10, [] {
      // PR_Sleep takes microseconds: 40,000 × 1,000 is 40 seconds, the 40,000 ms expected below.
      PR_Sleep(int64{40000} * 1000);
      monitorEnter(&g_object);
      // The time is taken while the monitor is held and before the notify, so the waiter cannot
      // return earlier than the value it is compared with.
      g_notifiedAt = sysTimeMillis();
      monitorNotify(&g_object);
      monitorExit(&g_object);
    });
    start = sysTimeMillis();
    monitorWait(&g_object, -1);  // far beyond any limit a wrapped count would give
    EXPECT_EQ(sysTimeMillis(), g_notifiedAt);
    EXPECT_EQ(g_notifiedAt - start, 40000);
    EXPECT_EQ(Raised(), "");
    monitorExit(&g_object);
  });
}

std::vector<std::string> g_steps;

// An object's monitor that one thread alone uses lives without the
// runtime's cache (which has no monitor for it: PR_CNotify answers -1);
// a second thread's enter gives the cached monitor to the holder with its
// count, waits for both exits, and once the last user leaves the object is
// held without the cache again.
TEST_F(Sys, AMonitorMovesToTheCacheWhenASecondThreadEntersIt) {
  vt::RunVm([&] {
    Start();
    g_steps.clear();
    ASSERT_EQ(monitorEnter(&g_object), 0);
    ASSERT_EQ(monitorEnter(&g_object), 0);
    EXPECT_EQ(PR_CNotify(&g_object), -1) << "held without the cache";
    // Spawned at 12 where other threads here get 10: the contender runs up to its blocked enter
    // before Spawn returns, and the next check needs no Settle.
    vt::Spawn("contender", 12, [] {
      g_steps.push_back("contender enters");
      monitorEnter(&g_object);
      g_steps.push_back("contender owns it");
      monitorExit(&g_object);
    });
    EXPECT_EQ(g_steps, std::vector<std::string>{"contender enters"});
    EXPECT_EQ(PR_CNotify(&g_object), 0) << "the cached monitor, owned by this thread";
    EXPECT_EQ(monitorExit(&g_object), 0);
    // The holder entered twice, so after one exit the contender must still be blocked. The second
    // exit hands the monitor over, and the contender's last step is recorded before that exit
    // returns.
    EXPECT_EQ(g_steps.size(), 1u) << "one entry left";
    EXPECT_EQ(monitorExit(&g_object), 0);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"contender enters", "contender owns it"}));
    EXPECT_EQ(monitorExit(&g_object), -1);
    // With the contender gone, a fresh enter is held without the cache, which the -1 on the next
    // line shows.
    ASSERT_EQ(monitorEnter(&g_object), 0);
    EXPECT_EQ(PR_CNotify(&g_object), -1) << "without the cache again";
    EXPECT_EQ(monitorExit(&g_object), 0);
  });
}

// A wait needs the cached monitor: the thin holder's entries move there,
// and come back after the notification.
TEST_F(Sys, AWaitOnAMonitorHeldWithoutTheCacheKeepsItsEntries) {
  vt::RunVm([&] {
    Start();
    ASSERT_EQ(monitorEnter(&g_object), 0);
    ASSERT_EQ(monitorEnter(&g_object), 0);
    vt::Spawn("notifier", 10, [] {
      monitorEnter(&g_object);
      monitorNotify(&g_object);
      monitorExit(&g_object);
    });
    // The notifier can enter only because the wait gives up both entries. It returns with both
    // restored: two exits succeed and the third answers -1.
    monitorWait(&g_object, -1);
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(monitorExit(&g_object), 0);
    EXPECT_EQ(monitorExit(&g_object), 0);
    EXPECT_EQ(monitorExit(&g_object), -1);
  });
}

// Two objects of one slot: the second goes through the cache, the first's
// holder with it, and both stay exact.
JHandle g_neighbours[1025];

TEST_F(Sys, ObjectsSharingASlotBothHoldTheirMonitors) {
  vt::RunVm([&] {
    Start();
    HObject *a = &g_neighbours[0], *b = &g_neighbours[1024];
    ASSERT_EQ(monitorEnter(a), 0);
    ASSERT_EQ(monitorEnter(b), 0);
    // The first object's earlier entry has moved to the cache by now. This one must be added to
    // it, so that exactly two exits succeed below.
    ASSERT_EQ(monitorEnter(a), 0);
    EXPECT_EQ(monitorExit(b), 0);
    EXPECT_EQ(monitorExit(b), -1);
    EXPECT_EQ(monitorExit(a), 0);
    EXPECT_EQ(monitorExit(a), 0);
    EXPECT_EQ(monitorExit(a), -1);
    monitorNotify(a);
    EXPECT_EQ(Raised(), "java/lang/IllegalMonitorStateException: current thread not owner");
  });
}

TEST_F(Sys, SystemMonitorsAreRuntimeMonitorsInTheCallersRecord) {
  vt::RunVm([&] {
    // A caller sets aside sysMonitorSize() bytes without knowing the type, so the answer has to
    // match the runtime's record exactly.
    ASSERT_EQ(sysMonitorSize(), static_cast<int32>(sizeof(PRMonitor)));
    static PRMonitor record;
    std::memset(&record, 0xA5, sizeof record);  // a used record is made fresh
    EXPECT_EQ(sysMonitorInit(&record, "first lock"), 0);
    EXPECT_STREQ(record.name, "first lock");
    EXPECT_FALSE(sysMonitorEntered(&record));
    // An exit by a thread that does not own the monitor answers -1, and the enter that follows
    // still succeeds.
    EXPECT_EQ(sysMonitorExit(&record), -1);
    EXPECT_EQ(sysMonitorEnter(&record), 0);
    EXPECT_EQ(sysMonitorEnter(&record), 0);
    EXPECT_TRUE(sysMonitorEntered(&record));
    EXPECT_EQ(sysMonitorExit(&record), 0);
    EXPECT_EQ(sysMonitorExit(&record), 0);
    EXPECT_FALSE(sysMonitorEntered(&record));
    sysAttachThreadLock();
    sysAttachThreadLock();  // re-entrant
    sysAttachThreadUnlock();
    sysAttachThreadUnlock();
  });
}

// What the console writer received: handle and bytes of each call.
std::vector<std::pair<int32, std::string>> g_written;
void collectWrite(int32 handle, const char *bytes, int32 count) {
  // The text is built from the count, not from a terminating zero, so zero bytes inside it are
  // kept.
  g_written.emplace_back(handle, std::string(bytes, static_cast<size_t>(count)));
}

TEST_F(Sys, StandardOutputAndErrorReachTheConsoleWriterByteForByte) {
  vt::RunVm([&] {
    Start();
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += static_cast<char>('A' + i % 26);
    // Word 2 stands for handle 1, standard output, and word 3 for handle 2, standard error. The
    // seventy bytes must arrive in a single call. A count of zero or below writes nothing and is
    // returned as it is.
    struct Case {
      int32 word;
      std::string bytes;
      int32 count;
      std::vector<std::pair<int32, std::string>> written;
    } cases[] = {
        {2, seventy, 70, {{1, seventy}}},
        {3, std::string("ab\0cd", 5), 5, {{2, std::string("ab\0cd", 5)}}},  // zero bytes too
        {2, "xyz", 0, {}},
        {3, "xyz", -4, {}},
    };
    sysSetJavaConsoleWriter(collectWrite);
    for (const Case &c : cases) {
      g_written.clear();
      // The call takes the address of the descriptor word, so each case works on a copy.
      int32 fd = c.word;
      EXPECT_EQ(sysFdWrite(&fd, c.bytes.data(), c.count), c.count) << c.word;
      EXPECT_EQ(g_written, c.written);
    }
    // Without a writer the runtime's printf drops the text.
    EXPECT_EQ(sysSetJavaConsoleWriter(nullptr), collectWrite);
    g_written.clear();
    int32 out = 2;
    EXPECT_EQ(sysFdWrite(&out, "dropped", 7), 7);
    EXPECT_TRUE(g_written.empty());
    EXPECT_EQ(Raised(), "");
  });
}

TEST_F(Sys, DescriptorWordsHoldTheHandlePlusOne) {
  WriteFile("in.txt", "0123456789");
  vt::RunVm([&] {
    Start();
    int32 fd = 0;
    // DOS keeps handles 0 to 4 for the standard devices, so a file just opened gets 5 or more.
    ASSERT_GE(sysFdOpen(&fd, "out.bin", DOS_O_RDWR | DOS_O_CREAT, DOS_S_IREAD | DOS_S_IWRITE), 5);
    const int32 handle = fd - 1;
    EXPECT_EQ(sysFdWrite(&fd, "a\nb", 3), 3);  // binary: no CR added
    EXPECT_EQ(sysFdSeek(&fd, 0, 0), 0);
    char buffer[8] = {};
    EXPECT_EQ(sysFdRead(&fd, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "a\nb");
    // Moving to offset 1 of the 3 bytes leaves the 2 that sysFdAvailable reports.
    EXPECT_EQ(sysFdSeek(&fd, 1, 0), 1);
    int32 available = -1;
    EXPECT_EQ(sysFdAvailable(&fd, &available), 0);
    EXPECT_EQ(available, 2);
    EXPECT_EQ(sysFdClose(&fd), 0);
    // Closing sets the word to -1, so later calls through it fail instead of reaching a handle
    // that may have been given out again.
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(ReadFile("out.bin"), "a\nb");
    EXPECT_EQ(Raised(), "");

    // A closed word and one never opened: IOException, close silent.
    for (int32 word : {-1, 0}) {
      SCOPED_TRACE(word);
      int32 dead = word;
      EXPECT_EQ(sysFdRead(&dead, buffer, 1), -1);
      EXPECT_EQ(Raised(), "java/io/IOException: invalid file handle");
      st::ClearRaised();
      EXPECT_EQ(sysFdWrite(&dead, "x", 1), -1);
      EXPECT_EQ(sysFdAvailable(&dead, &available), -1);
      EXPECT_EQ(sysFdSeek(&dead, 0, 0), -1);
      EXPECT_EQ(st::LastRaised().className, "java/io/IOException");
      st::ClearRaised();
      // Closing a dead word answers -1 without an exception, unlike the other calls, and leaves
      // the word at -1.
      EXPECT_EQ(sysFdClose(&dead), -1);
      EXPECT_EQ(dead, -1);
      EXPECT_EQ(Raised(), "");
    }
    int32 missing = 77;
    EXPECT_EQ(sysFdOpen(&missing, "nothere.txt", DOS_O_RDONLY, 0), -1);
    // A failed open must leave the caller's word untouched; 77 is there to show it.
    EXPECT_EQ(missing, 77);
    int32 word;
    // This only stores the number plus one. The handle was closed above, and the call does not
    // open it again.
    sysFdInit(&word, handle);
    EXPECT_EQ(word, handle + 1);
    sysFdSync(&word);
    EXPECT_EQ(Raised(), "java/lang/InternalError: sync not supported");

    W16Stat status;
    // A null path, a null status record and a missing file share the answer -2. On success the
    // result is the bare handle, not a descriptor word, so PR_CLOSE takes it without subtracting
    // one.
    EXPECT_EQ(sysOpenWithStatus(nullptr, 0, 0, &status), -2);
    EXPECT_EQ(sysOpenWithStatus("in.txt", 0, 0, nullptr), -2);
    EXPECT_EQ(sysOpenWithStatus("nothere.txt", 0, 0, &status), -2);
    int32 opened = sysOpenWithStatus("in.txt", 0, 0, &status);
    ASSERT_GE(opened, 5);
    EXPECT_EQ(status.size, 10);
    EXPECT_EQ(PR_CLOSE(static_cast<intn>(opened)), 0);
  });
}

TEST_F(Sys, GmtimeBreaksSecondsIntoTheLibraryRecord) {
  // Months count from 0 and years from 1900. The second and third cases are one second apart,
  // across the end of 28 February 2000: that year has a 29th, so the day of the year goes from 58
  // to 59 and the weekday from Monday to Tuesday. The last case is the largest signed 32-bit time,
  // 03:14:07 on 19 January 2038.
  struct Case {
    int32 seconds;
    SysTm tm;  // sec min hour mday mon year wday yday isdst
  } cases[] = {
      {0, {0, 0, 0, 1, 0, 70, 4, 0, 0}},
      {951782399, {59, 59, 23, 28, 1, 100, 1, 58, 0}},
      {951782400, {0, 0, 0, 29, 1, 100, 2, 59, 0}},
      {2147483647, {7, 14, 3, 19, 0, 138, 2, 18, 0}},
  };
  vt::RunVm([&] {
    for (const Case &c : cases) {
      SysTm tm;
      ASSERT_EQ(sysGmtime(&c.seconds, &tm), &tm);
      EXPECT_EQ(std::memcmp(&tm, &c.tm, sizeof tm), 0) << c.seconds << ": " << tm.tm_year << "-" << tm.tm_mon
                                                     << "-" << tm.tm_mday << " " << tm.tm_hour << ":"
                                                     << tm.tm_min << ":" << tm.tm_sec << " w" << tm.tm_wday
                                                     << " y" << tm.tm_yday;
    }
    int64 now = sysTimeMillis();
    EXPECT_EQ(now, PR_NowMS());
    // The low half of the same millisecond clock; the cast keeps the lower 32 bits.
    EXPECT_EQ(sysMillisLow(), static_cast<uint32>(now));
  });
}

// The test library's functions, called as JNI natives are.
void *g_env, *g_second;
int32 g_sunk;
extern "C" {
int32 addInts(void *env, void *cls, int32 a, int32 b) {
  g_env = env;
  g_second = cls;
  return a + b;
}
int64 mulLong(void *env, void *self, int64 x, int32 y) {
  g_env = env;
  g_second = self;
  return x * y;
}
double mix(void *, void *, double d, float f, int64 l, int32 i) { return d * f + static_cast<double>(l) + i; }
float halve(void *, void *, float f) { return f / 2; }
// 200 has its top bit set: widened without sign it stays 200, while sign extension would give
// 0xFFFFFFC8.
uint8 boolOf(void *, void *, uint8 z) { return z != 0 ? 200 : 0; }
int8 byteBefore(void *, void *, int8 b) { return static_cast<int8>(b - 1); }
uint16 charHigh(void *, void *, uint16 c) { return static_cast<uint16>(c | 0x8000); }
int16 shortTwice(void *, void *, int16 s) { return static_cast<int16>(s * 2); }
void *pickArray(void *, void *, void *, void *array) { return array; }
void sink(void *, void *, int32 x) { g_sunk = x; }
// Each parameter has its own weight, so arguments passed in the wrong order change the sum.
int32 weigh(void *, void *, int32 a, int32 b, int32 c, int32 d, int32 e, int32 f, int32 g, int32 h) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}
}

FARPROC asProc(const void *f) { return reinterpret_cast<FARPROC>(const_cast<void *>(f)); }

// The pair of nulls at the end closes the list.
const W16Export kNatives[] = {
    {"addInts", asProc(reinterpret_cast<const void *>(addInts))},
    {"mulLong", asProc(reinterpret_cast<const void *>(mulLong))},
    {"mix", asProc(reinterpret_cast<const void *>(mix))},
    {"halve", asProc(reinterpret_cast<const void *>(halve))},
    {"boolOf", asProc(reinterpret_cast<const void *>(boolOf))},
    {"byteBefore", asProc(reinterpret_cast<const void *>(byteBefore))},
    {"charHigh", asProc(reinterpret_cast<const void *>(charHigh))},
    {"shortTwice", asProc(reinterpret_cast<const void *>(shortTwice))},
    {"pickArray", asProc(reinterpret_cast<const void *>(pickArray))},
    {"sink", asProc(reinterpret_cast<const void *>(sink))},
    {"weigh", asProc(reinterpret_cast<const void *>(weigh))},
    {nullptr, nullptr},
};

// Splits each 64-bit value into two words, the low one first on this little-endian layout, and
// puts the 32-bit words after them.
std::vector<uint32> words(std::initializer_list<int64> wide, std::vector<uint32> narrow = {}) {
  std::vector<uint32> out;
  for (int64 v : wide) {
    uint32 two[2];
    std::memcpy(two, &v, 8);
    out.push_back(two[0]);
    out.push_back(two[1]);
  }
  out.insert(out.end(), narrow.begin(), narrow.end());
  return out;
}
// Copies the bit pattern; a cast would convert 2.5 to the integer 2.
uint32 floatWord(float f) {
  uint32 w;
  std::memcpy(&w, &f, 4);
  return w;
}
std::vector<uint32> doubleWords(double d) {
  uint32 two[2];
  std::memcpy(two, &d, 8);
  return {two[0], two[1]};
}

TEST_F(Sys, InvokeNativePassesEveryJavaTypeAndStoresTheResultAsWords) {
  static int marker;
  void *const env = &marker, *const cls = &g_object;
  // The words follow the signature (DFJI): two for the double, one for the float, two for the long
  // and one for the int, six together.
  std::vector<uint32> mixArgs = doubleWords(1.5);
  mixArgs.push_back(floatWord(4.0f));
  for (uint32 w : words({int64{1} << 40})) mixArgs.push_back(w);
  mixArgs.push_back(static_cast<uint32>(-3));
  // The arguments are laid out as on the Java stack, and an instance method has its receiver in
  // word 0. Results narrower than a word are widened by type: the byte -4 - 1 = -5 comes back as
  // 0xFFFFFFFB, but the char 0xFFFF gets zeros above. For weigh the sum is 1 + 2 + ... + 7 = 28
  // plus 8 × 10, which is 108.
  struct Case {
    const char *function, *signature;
    std::vector<uint32> args;
    bool isStatic;
    std::vector<uint32> result;
  } cases[] = {
      {"addInts", "(II)I", {40, 2}, true, {42}},
      {"mulLong", "(JI)J", {0 /* receiver */, 0x89ABCDEF, 0x01234567, 16}, false,
       words({int64{0x0123456789ABCDEF} * 16})},
      {"mix", "(DFJI)D", mixArgs, true, doubleWords(1.5 * 4.0 + 1099511627776.0 - 3)},
      {"halve", "(F)F", {floatWord(5.0f)}, true, {floatWord(2.5f)}},
      {"boolOf", "(Z)Z", {1}, true, {200}},                        // zero-extended
      {"byteBefore", "(B)B", {static_cast<uint32>(-4)}, true, {0xFFFFFFFB}},  // sign-extended
      {"charHigh", "(C)C", {0x7FFF}, true, {0xFFFF}},
      {"shortTwice", "(S)S", {static_cast<uint32>(-1)}, true, {0xFFFFFFFE}},
      {"pickArray", "(Ljava/lang/Object;[[I)[I", {0x1234, 0x5678}, true, {0x5678}},
      {"sink", "(I)V", {99}, true, {}},
      {"weigh", "(IIIIIIII)I", {1, 1, 1, 1, 1, 1, 1, 10}, true, {108}},
  };
  vt::RunVm([&] {
    ASSERT_TRUE(w16_RegisterModule("nattest", kNatives));
    // The library is found by the name registered just before; an unknown one gives false.
    ASSERT_TRUE(sysLoadLibrary("nattest"));
    EXPECT_FALSE(sysLoadLibrary("c:\\elsewhere\\nosuchlib.dll"));
    for (const Case &c : cases) {
      SCOPED_TRACE(c.function);
      PRLibrary *library = nullptr;
      void *function = sysFindLibraryEntry(c.function, &library);
      ASSERT_NE(function, nullptr);
      ASSERT_NE(library, nullptr);
      std::vector<uint32> block = c.args;
      // Two spare words after the arguments, with a pattern that would stand out if it turned up
      // in a result.
      block.resize(block.size() + 2, 0xDEADBEEF);
      g_env = g_second = nullptr;
      uint32 *after = sysInvokeNative(env, function, block.data(), c.signature,
                                      static_cast<int32>(c.args.size()), c.isStatic ? cls : nullptr);
      // The result replaces the arguments from word 0 on, and the returned pointer stands just
      // behind it: two words on for a long or double, none for void.
      EXPECT_EQ(after, block.data() + c.result.size());
      EXPECT_EQ(std::vector<uint32>(block.begin(), block.begin() + static_cast<ptrdiff_t>(c.result.size())),
                c.result);
    }
    // A void native leaves no result words, so its side effect is the proof that it ran with its
    // argument.
    EXPECT_EQ(g_sunk, 99);
    // The environment comes first, then the class of a static method or the
    // receiver (word 0) of an instance method.
    uint32 sum[] = {1, 2};
    sysInvokeNative(env, reinterpret_cast<void *>(addInts), sum, "(II)I", 2, cls);
    EXPECT_EQ(g_env, env);
    EXPECT_EQ(g_second, cls);
    // Word 0 is the receiver, words 1 and 2 are the long 3, and word 3 is the int 5. With a null
    // class the receiver becomes the native's second parameter.
    uint32 product[] = {0xCAFE, 3, 0, 5};
    sysInvokeNative(env, reinterpret_cast<void *>(mulLong), product, "(JI)J", 4, nullptr);
    EXPECT_EQ(g_env, env);
    EXPECT_EQ(g_second, reinterpret_cast<void *>(0xCAFE));
    // An unknown name gives null, and the library pointer may be null when the caller does not
    // want it.
    EXPECT_EQ(sysFindLibraryEntry("noSuchNative", nullptr), nullptr);
  });
}

TEST_F(Sys, DecoratedNamesCarryTheArgumentBytes) {
  static JHandle klass;
  // The number after @ is the argument words times 4, plus 4 for the environment and, for a static
  // method, 4 for the class: 3 × 4 + 8 = 20. "_abcdefghij@20" needs 15 bytes, yet 17 is refused
  // and 18 accepted, so the check reserves 8 bytes beyond the name, not the exact length. A
  // refusal leaves the name as it was. Modes 1 and 2 leave it alone too, but answer 1 and 0.
  struct Case {
    const char *name;
    int32 size;
    uint16 argWords;
    bool isStatic;
    int32 mode;
    int16 result;
    const char *out;
  } cases[] = {
      {"abcdefghij", 64, 3, true, 0, 1, "_abcdefghij@20"},
      {"abcdefghij", 17, 3, true, 0, 0, "abcdefghij"},
      {"abcdefghij", 18, 3, true, 0, 1, "_abcdefghij@20"},
      {"run", 16, 1, false, 0, 1, "_run@8"},  // `this` and the environment
      {"Java_a_B_c", 64, 250, false, 0, 1, "_Java_a_B_c@1004"},
      {"keep", 64, 2, true, 1, 1, "keep"},
      {"keep", 64, 2, true, 2, 0, "keep"},
  };
  for (const Case &c : cases) {
    MethodBlock mb{};
    mb.fb.clazz = &klass;
    mb.fb.access = c.isStatic ? ACC_STATIC : 0;
    mb.args_size = c.argWords;
    // The buffer has 64 bytes in each case; only the size passed in makes it look smaller.
    char buffer[64];
    std::strcpy(buffer, c.name);
    EXPECT_EQ(sysDecorateNativeName(buffer, c.size, &mb, c.mode), c.result) << c.name << " " << c.size;
    EXPECT_STREQ(buffer, c.out);
  }
}

std::string g_console;
int32 captureConsole(FILE *, const char *format, va_list args) {
  char text[256];
  vsnprintf(text, sizeof text, format, args);
  g_console += text;
  return 0;
}

TEST_F(Sys, StartingTheDebuggerBootsTheAgentClass) {
  vt::RunVm([&] {
    Start();
    SetConsoleOutputHook(captureConsole);
    st::Calls &calls = st::HookCalls();
    // With -1 the call succeeds without looking up a class. 0 is not treated this way: further
    // down it does reach the lookup.
    EXPECT_EQ(sysStartDebugger(-1), 0);
    EXPECT_TRUE(calls.findClass.empty());
    sysSetDebugAgentClass("corvane/debug/Agent");
    calls.knownClasses = {"corvane/debug/Agent"};
    EXPECT_EQ(sysStartDebugger(2502), 0);
    EXPECT_EQ(calls.staticCalls, std::vector<std::string>{"boot(I)V 2502"});
    // The boot method now raises. The call must describe the exception, clear it and answer -1, so
    // that nothing stays pending in the caller's environment.
    calls.staticRaises = "java/net/BindException";
    EXPECT_EQ(sysStartDebugger(2503), -1);
    EXPECT_EQ(calls.described, std::vector<std::string>{"java/net/BindException"});
    EXPECT_FALSE(exceptionOccurred(EE()));
    // Not found: the pending exception is described and cleared.
    calls.knownClasses.clear();
    calls.notFoundRaises = true;
    EXPECT_EQ(sysStartDebugger(0), -1);
    EXPECT_EQ(calls.described.back(), "java/lang/NoClassDefFoundError");
    EXPECT_FALSE(exceptionOccurred(EE()));
    // The whole console text of the test: neither the successful start nor the failed boot printed
    // a line of its own.
    EXPECT_EQ(g_console, "Can't find class corvane/debug/Agent\n");
    SetConsoleOutputHook(nullptr);
  });
}

std::string g_debugText;
void debugSink(const char *text, void *) { g_debugText += text; }
// A hook takes a va_list, which can only be made inside a variadic function, so this wrapper
// builds one for the tests.
int32 viaHook(VfprintfHook hook, FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32 n = hook(stream, format, args);
  va_end(args);
  return n;
}

TEST_F(Sys, StartUpDefaultsSendTextWithoutAStreamToTheDebugOutput) {
  vt::RunVm([&] {
    alignas(4) JavaVMInitArgs args;  // its words aligned, as a caller's record is
    // The fill shows which fields the call writes: the three sizes and the hook change, while
    // javaStackSize keeps its 0x5A bytes.
    std::memset(&args, 0x5A, sizeof args);
    EXPECT_EQ(sysGetDefaultJavaVMInitArgs(&args), 0);
    EXPECT_EQ(args.nativeStackSize, 0);
    EXPECT_EQ(args.minHeapSize, 0);
    EXPECT_EQ(args.maxHeapSize, 0);
    EXPECT_EQ(args.vfprintf, DefaultVfprintfHook);
    EXPECT_EQ(args.javaStackSize, 0x5A5A5A5A);  // the rest is the JNI defaults'
    w16_SetDebugSink(debugSink, nullptr);
    // A null stream sends the formatted text to the debug sink; the real file further down
    // receives it directly.
    viaHook(args.vfprintf, nullptr, "%s has %d words\n", "frame", 11);
    w16_SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(g_debugText, "frame has 11 words\n");
    FILE *file = std::tmpfile();
    viaHook(DefaultVfprintfHook, file, "[%d]", 7);
    std::rewind(file);
    char back[8] = {};
    EXPECT_NE(std::fgets(back, sizeof back, file), nullptr);
    std::fclose(file);
    EXPECT_STREQ(back, "[7]");
  });
}

int32 g_exitCode = -1;
bool g_afterExit = false;
void recordExit(int32 code) { g_exitCode = code; }

TEST_F(Sys, ExitCallsTheExitHookThenEndsTheThread) {
  vt::RunVm([&] {
    sysSetExitHook(recordExit);
    // sysExit ends the thread that calls it, so it runs on a spawned one and the test's own thread
    // lives on to check the result.
    vt::Spawn("leaver", 10, [] {
      sysExit(7);
      g_afterExit = true;
    });
    vt::Settle(100);
    EXPECT_EQ(g_exitCode, 7);
    EXPECT_FALSE(g_afterExit);
    sysSetExitHook(nullptr);
    // Reset so that the 7 from the first part cannot hide whether the removed hook was called
    // again.
    g_exitCode = -1;
    vt::Spawn("quiet leaver", 10, [] {
      sysExit(3);
      g_afterExit = true;
    });
    vt::Settle(100);
    EXPECT_EQ(g_exitCode, -1);
    EXPECT_FALSE(g_afterExit);
  });
}

TEST_F(Sys, LibraryNamesPathsAndPointerChecks) {
  vt::RunVm([&] {
    char name[32];
    sysBuildLibName(name, sizeof name, "C:\\LIB", "net");
    EXPECT_STREQ(name, "C:\\LIB\\net.dll");
    char small[8];
    sysBuildLibName(small, sizeof small, "C:\\LIB", "net");
    // The name is cut to fit: "C:\LIB\" has 7 characters and fills the 8 bytes together with its
    // terminating zero.
    EXPECT_STREQ(small, "C:\\LIB\\");
    char *path = sysGetLibraryPath();
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, PR_GetLibraryPath());
    // The result is a copy of the runtime's path, which the caller frees with rt_free.
    EXPECT_NE(path, PR_GetLibraryPath());
    rt_free(path);
    // Values from -999 to 999 are refused and those further from zero accepted. The last case, the
    // smallest 32-bit integer, has no positive counterpart, so a check that simply negates the
    // value would overflow on it.
    struct Case {
      int32 value;
      bool16 valid;
    } cases[] = {{0, 0}, {999, 0}, {-999, 0}, {1000, 1}, {-1000, 1}, {0x7FFFFFFF, 1}, {-0x7FFFFFFF - 1, 1}};
    for (const Case &c : cases) EXPECT_EQ(sysIsValidPointer(c.value), c.valid) << c.value;
    // Unlike the pointer check, this one accepts null.
    EXPECT_EQ(sysIsValidHandle(nullptr), 1);
  });
}

}  // namespace
