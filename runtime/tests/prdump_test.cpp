/*
 * Checks the text that the runtime's dump routines print for durations, threads, monitors and the
 * monitor cache. A test starts a runtime, puts threads into known states such as running, sleeping
 * or blocked on a monitor, calls a dump routine and compares the output with text built by hand.
 * That output comes back through a host file, the captured diagnostic stream or a memory stream.
 * The expected text contains live addresses and thread states, so it has to be built inside the
 * runtime, while the threads are still parked.
 */
#include "basert16/prdump.h"

#include <string>

#include "basert16/prclock.h"
#include "basert16/prcmon.h"
#include "kernel_fixture.h"
#include "services_fixture.h"
#include "printernal.h"

namespace {

using st::Format;
using st::ServicesTest;

class Dump : public ServicesTest {};

// Prints into a zeroed buffer, of which the printer is told it may use `length` bytes, and checks
// that the returned count equals the text's length without its terminator.
std::string duration(int64 micros, intn length = 256) {
  char text[256] = {};
  intn n = PR_PrintMicrosecondsToBuf(text, length, micros);
  EXPECT_EQ(n, static_cast<intn>(std::string(text).size()));
  return text;
}

TEST(Duration, OneWholeUnitTruncated) {
  // A year counts as 365 days, so 400 days print as 1yrs and the remaining 35 are dropped.
  const int64 kSec = 1000000, kMin = 60 * kSec, kHour = 60 * kMin, kDay = 24 * kHour,
              kYear = 365 * kDay;
  // Most rows sit just beside a unit boundary, such as 999999 against a full second. For the last
  // row, -7000000 plus 107 times 65536 is 12352, which is the value left in 16 bits.
  struct Case {
    int64 micros;
    const char *text;
  } cases[] = {
      {0, "0us "},          {999, "999us "},          {1500, "1ms "},
      {999999, "999ms "},   {59 * kSec, "59sec "},    {61 * kSec, "1min "},
      {90 * kMin, "1hrs "}, {47 * kHour, "1days "},   {3 * kDay + 5, "3days "},
      {400 * kDay, "1yrs "}, {999 * kYear, "999yrs "}, {2000 * kYear, "inf "},
      {-5, "-5us "},
      {-7 * kSec, "12352us "},  // below 1000, so microseconds, printed 16 bits wide
  };
  for (const Case &c : cases) EXPECT_EQ(duration(c.micros), c.text) << c.micros;
  // Three bytes hold two characters and the terminator, so "1ms " is cut to "1m" and the count
  // returned is 2.
  EXPECT_EQ(duration(1500, 3), "1m");
}

// The thread table, monitor list and monitor cache of a runtime with a
// thread in every queue, appended to memory.out.
TEST_F(Dump, MemoryOutHoldsEveryQueueTheActiveMonitorsAndTheBusyCacheEntries) {
  kt::RunRuntime([&] {
    // Static, because the thread bodies below are lambdas without captures and could not reach
    // ordinary locals.
    static PRMonitor *held, *waited;
    static int object;
    held = PR_NewNamedMonitor("held");
    waited = PR_NewNamedMonitor("waited");
    // Main keeps this monitor, so the thread "blocked" stops on entry and is listed under
    // MonitorQ.
    PR_EnterMonitor(held);
    PR_CEnterMonitor(&object);
    // Priority 12 is above main's 10, so these threads have reached their blocking call by the
    // time of the dump. The thread "ready" has priority 5 and is still waiting in RunQ.
    PRThread *sleeper = kt::Spawn("sleeper", 12, [] { PR_Sleep(5000 * kt::kMs); });
    PRThread *blocked = kt::Spawn("blocked", 12, [] { PR_EnterMonitor(held); });
    PRThread *waiter = kt::Spawn("waiter", 12, [] {
      PR_EnterMonitor(waited);
      PR_Wait(waited, kt::kForever);
    });
    PRThread *suspended = kt::Spawn("suspended", 12, [] { PR_Suspend(PR_CurrentThread()); });
    PRThread *ready = kt::Spawn("ready", 5, [] {});
    PRThread *me = PR_CurrentThread();
    PRMonitor *cached = _PR_CEnterMonitorGet(&object);
    PR_CExitMonitor(&object);  // the Get entered it once more
    auto line = [](PRThread *t, const std::string &state) {
      return Format("  %-20s %8lx %3d ", t->name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)),
                    t->priority) + state + "\n";
    };
    auto addr = [](const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); };
    std::string heldText = Format("[Monitor held count=1 flags=0 owner=main %lx]", addr(held));
    // The waiter gave up "waited" when it began to wait, so that monitor appears without count or
    // owner and is missing from the Monitors section. Headings are filled up to 80 columns, while
    // the closing rules have 79 dashes.
    std::string expected =
        "Thread Summary on Tue Nov 14 22:13:20 2023\n\n"
        "\n--Thread---------------ID-------Pri-State--------------------------------------\n"
        "Current:\n" + line(me, "running") +
        "RunQ:\n" + line(_pr_kernel.idle, "runnable") + line(ready, "runnable") +
        "MonitorQ:\n" + line(blocked, "monwait  " + heldText) +
        "SleepQ:\n" + line(sleeper, "sleeping 5sec ") +
        line(waiter, Format("condwait inf [Monitor waited %lx]", addr(waited))) +
        "SuspendQ:\n" + line(suspended, "suspended") + std::string(79, '-') + "\n" +
        "\n--Monitors" + std::string(70, '-') +
        // The cache made its monitors at start, before "held".
        Format("\n  [Monitor %s count=1 flags=0 owner=main %lx]", cached->name, addr(cached)) +
        "\n  " + heldText +
        "\n" + std::string(79, '-') + "\n" +
        "\n--Monitor-Cache" + std::string(65, '-') +
        Format("\n  %x -> [Monitor %s count=1 flags=0 owner=main %lx]",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(&object) & 0xFFFF), cached->name,
               addr(cached)) +
        "\n" + std::string(79, '-') + "\n" +
        "\n\n" + std::string(80, '=') + "\n\n";
    PR_DumpStuffToFile();
    EXPECT_EQ(hostBytes("memory.out"), expected);
    PR_DumpStuffToFile();  // appended
    EXPECT_EQ(hostBytes("memory.out"), expected + expected);
  });
}

TEST_F(Dump, TheDiagnosticStreamGetsTheDumpsAndTheThreadsOwnRoutine) {
  kt::RunRuntime([&] {
    st::CaptureDiagnostics();
    PRThread *me = PR_CurrentThread();
    // The expected text places this routine's output straight after the thread's own line.
    me->dump = [](PRThread *t, FILE *out) { std::fprintf(out, "# java frames of %s\n", t->name); };
    PR_DumpOneThread(me);
    PR_DumpMonitorCache();
    // The label and the thread may both be null: they print as <null> and [Thread 0].
    PR_ThreadFun("waiting", me, nullptr);
    PR_ThreadFun(nullptr, nullptr, nullptr);
    unsigned long self = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(me));
    EXPECT_EQ(st::Diagnostics(),
              Format("  %-20s %8lx %3d running\n", "main", self, 10) + "# java frames of main\n" +
                  "\n--Monitor-Cache" + std::string(65, '-') + "\n" + std::string(79, '-') + "\n" +
                  Format("### waiting: [Thread main pri=10 flags=0 state=RUNNING %lx]\n", self) +
                  "### <null>: [Thread 0]\n");
  });
}

TEST_F(Dump, BracketedFormsOfThreadsAndMonitors) {
  kt::RunRuntime([&] {
    static PRMonitor *m;
    m = PR_NewNamedMonitor("m");
    PRThread *sleeper = kt::Spawn("nap", 12, [] { PR_Sleep(1500); });
    PRThread *waiter = kt::Spawn("w", 13, [] {
      PR_EnterMonitor(m);
      // Two seconds are asked for but 1sec is expected below, since anything short of two whole
      // seconds is truncated.
      PR_Wait(m, 2 * kt::kMs * 1000);
    });
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    auto addr = [](const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); };
    PR_Thread_print(out, sleeper);
    PR_Monitor_print(out, m);
    PR_Thread_print(out, waiter);
    PR_EnterMonitor(m);
    PR_Monitor_print(out, m);
    // The stream must be closed before `text` and `size` are read, because open_memstream brings
    // them up to date on a flush or close. The buffer then belongs to the test, which frees it.
    std::fclose(out);
    EXPECT_EQ(std::string(text, size),
              Format("[Thread nap pri=12 flags=1 state=SLEEPING 1ms  %lx]", addr(sleeper)) +
                  Format("[Monitor m %lx]", addr(m)) +
                  Format("[Thread w pri=13 flags=1 state=COND_WAIT 1sec [Monitor m %lx] %lx]", addr(m),
                         addr(waiter)) +
                  Format("[Monitor m count=1 flags=0 owner=main %lx]", addr(m)));
    std::free(text);
  });
}

TEST_F(Dump, AFileThatCanNotBeOpenedGetsNothing) {
  kt::RunRuntime([&] {
    st::CaptureDiagnostics();
    static int calls = 0;
    // With no file to write to, the callback must not run, and the failure is reported on the
    // diagnostic stream instead.
    PR_DumpToFile("nodir\\x.out", "m", [](FILE *, void *) { ++calls; }, nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(st::Diagnostics(), "Can't open \"nodir\\x.out\"\n");
    PR_DumpToFile("C:\\D.OUT", "Heap", [](FILE *out, void *arg) { std::fputs(static_cast<char *>(arg), out); },
                  const_cast<char *>("body"));
    EXPECT_EQ(hostBytes("D.OUT"),
              "Heap on Tue Nov 14 22:13:20 2023\n\nbody\n\n" + std::string(80, '=') + "\n\n");
  });
}

}  // namespace
