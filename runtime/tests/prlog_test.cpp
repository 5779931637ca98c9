/*
 * Drives the logger through the PRLOG environment variable and compares the exact bytes that reach
 * a log file, standard error or the captured diagnostics. A test sets the variable before its
 * module is initialised or first logs, since that is when the module takes its level. Every line
 * follows the same path: PR_LogEnter writes the header and gives a token, PR_LogPrint adds text,
 * and PR_LogExit ends the line with the token, file and line number. Tests that need threads or
 * captured diagnostics run inside kt::RunRuntime; the others log with no thread.
 */
#include "basert16/prlog.h"

#include <string>
#include <vector>

#include "basert16/prclock.h"
#include "kernel_fixture.h"
#include "services_fixture.h"

namespace {

using st::ServicesTest;

class Log : public ServicesTest {};

// Writes one line of `level` with a message.
intn line(PRLogModule &m, intn level, intn depthChange, const char *message) {
  // A skipped line must get neither text nor an exit. The token goes back to the caller, which can
  // then tell a skipped line from a written one.
  intn token = PR_LogEnter(&m, level, depthChange);
  if (token != PR_LOG_SKIP) {
    PR_LogPrint("%s", message);
    PR_LogExit(token, "f.c", 12);
  }
  return token;
}

TEST_F(Log, BufferedFileLoggingThroughTheSixteenKilobyteBuffer) {
  setEnv("PRLOG", "file:log.txt,sync:0,js:4");
  kt::RunRuntime([&] {
    st::CaptureDiagnostics();
    // Static: the body's locals are on the shared stack, which the worker's
    // own stack image replaces while it runs.
    static PRLogModule js = PR_LOG_MODULE_INIT("JS");  // names match in any case
    kt::Spawn("worker", 12, [&] {
      intn token = PR_LogEnter(&js, PR_LOG_DEBUG, 0);
      EXPECT_NE(token, PR_LOG_SKIP);
      // 70000 - 65536 = 4464, and "hello 4464 there" has the 16 characters that the call returns.
      EXPECT_EQ(PR_LogPrint("hello %d %s", 70000, "there"), 16);  // %d is 16 bits wide
      PR_LogExit(token, "gc.c", 42);
    });
    EXPECT_EQ(js.level, PR_LOG_DEBUG);
    EXPECT_EQ(hostBytes("log.txt"), "");  // still in the buffer
    PR_LogFlush();
    EXPECT_EQ(hostBytes("log.txt"), "worker JS debug:\thello 4464 there\t[gc.c:42]\n");
    EXPECT_EQ(st::Diagnostics(),
              "PRLOG: Logging to \"log.txt\"\n"
              "PRLOG: Logging is asynchronous\n"
              "PRLOG: Enabling JS debug logs\n");
  });
}

TEST_F(Log, AFullBufferIsWrittenOutBeforeTheTextThatDoesNotFit) {
  // Entries may be parted by spaces and use = in place of a colon. The colon inside the path
  // belongs to the value, and the file turns up on the host as out.log.
  setEnv("PRLOG", "sync=0 file=C:\\out.log m=dbg");
  kt::RunRuntime([&] {
    PRLogModule m = PR_LOG_MODULE_INIT("m");
    // Each line is "main m debug:\t" (14) + 80 + "\t[f.c:12]\n" (10) = 104 bytes.
    std::string message(80, 'x');
    // 157 * 104 = 16328 bytes, which leaves 56 free: enough for the next 14-byte header, but not
    // for the 80-byte message after it.
    const size_t kLine = 104, kFit = 16384 / kLine;  // 157 lines fit
    for (size_t i = 0; i < kFit; ++i) line(m, PR_LOG_DEBUG, 0, message.c_str());
    EXPECT_EQ(hostBytes("out.log"), "");
    // The next header still fits; its message doesn't, so the buffer goes
    // out with that header in it.
    line(m, PR_LOG_DEBUG, 0, message.c_str());
    EXPECT_EQ(hostBytes("out.log").size(), kFit * kLine + 14);
    PR_Shutdown();  // flushes the rest
    EXPECT_EQ(hostBytes("out.log").size(), (kFit + 1) * kLine);
  });
}

TEST_F(Log, SynchronousLinesGoToStandardErrorAtOnceAndOtherModulesStaySilent) {
  setEnv("PRLOG", "js=debug");
  PRLogModule js = PR_LOG_MODULE_INIT("js");
  PRLogModule other = PR_LOG_MODULE_INIT("other");
  ::testing::internal::CaptureStderr();
  intn token = PR_LogEnter(&js, PR_LOG_DEBUG, 0);
  // The header is already out before any text is printed, because without sync:0 nothing is held
  // back in a buffer.
  EXPECT_EQ(token, 0);
  std::string header = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(header, "main js debug:\t");  // no thread yet: "main"
  ::testing::internal::CaptureStderr();
  PR_LogPrint("%s", "ok");
  PR_LogExit(token, "a.c", 7);
  // A module that the setting doesn't name ends up at PR_LOG_NONE, so even PR_LOG_STDOUT is
  // skipped. Its depth of 0 instead of -1 shows that it was initialised all the same.
  EXPECT_EQ(line(other, PR_LOG_DEBUG, 0, "never"), PR_LOG_SKIP);
  EXPECT_EQ(line(other, PR_LOG_STDOUT, 0, "never"), PR_LOG_SKIP);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ok\t[a.c:7]\n");
  EXPECT_EQ(other.level, PR_LOG_NONE);
  EXPECT_EQ(other.depth, 0);
}

TEST_F(Log, LevelValuesByNumberAndName) {
  struct Case {
    const char *value;
    int16 level;
  } cases[] = {{"1", 1},   {"2", 2},     {"3", 3},     {"4", 4},   {"0", 0},   {"5", 0},
               {"out", 1}, {"STDOUT", 1}, {"err", 2},  {"Error", 2}, {"wrn", 3}, {"warn", 3},
               {"dbg", 4}, {"DeBuG", 4},  {"verbose", 0}, {"4x", 4}};
  // A digit counts by itself, so "4x" is 4, while an unknown name or a number outside 1 to 4 gives
  // level 0. Even then the depth becomes 0, so the module counts as initialised.
  for (const Case &c : cases) {
    setEnv("PRLOG", std::string("mod:") + c.value);
    PRLogModule m = PR_LOG_MODULE_INIT("mod");
    PR_LogInit(&m);
    EXPECT_EQ(m.level, c.level) << c.value;
    EXPECT_EQ(m.depth, 0) << c.value;
  }
}

TEST_F(Log, WithoutPrlogNothingIsSetUpAndTheNextLineTriesAgain) {
  PRLogModule m = PR_LOG_MODULE_INIT("m");
  PR_LogInit(&m);
  // A depth of -1 marks a module as not yet initialised, which is why the later line can still
  // pick up a setting made after this call.
  EXPECT_EQ(m.depth, -1);
  EXPECT_EQ(line(m, PR_LOG_ERROR, 0, "x"), PR_LOG_SKIP);
  setEnv("PRLOG", "m:err");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(line(m, PR_LOG_ERROR, 0, "now"), 0);
  EXPECT_EQ(line(m, PR_LOG_WARN, 0, "too deep"), PR_LOG_SKIP);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "main m error:\tnow\t[f.c:12]\n");
}

// The header shows the deeper side of a change: the new depth on the way in (>), the old one on
// the way out (<). From depth 2 the number is printed, followed by depth - 2 bars: +2 from 3
// prints 5 with three bars, and -2 then prints 5 again and leaves 3. The steps share one module,
// so their order matters.
TEST_F(Log, DepthMarksAndBars) {
  setEnv("PRLOG", "d:4");
  PRLogModule d = PR_LOG_MODULE_INIT("d");
  struct Step {
    intn change;
    const char *header;
    int16 depthAfter;
  } steps[] = {
      {+1, "main d debug>\t", 1},      {+1, "main d debug>\t2 ", 2},
      {+1, "main d debug>\t3 | ", 3},  {0, "main d debug:\t3 | ", 3},
      {+2, "main d debug>\t5 | | | ", 5}, {-2, "main d debug<\t5 | | | ", 3},
      {-1, "main d debug<\t3 | ", 2},  {-1, "main d debug<\t2 ", 1},
      {-1, "main d debug<\t", 0},
  };
  for (const Step &s : steps) {
    ::testing::internal::CaptureStderr();
    intn token = PR_LogEnter(&d, PR_LOG_DEBUG, s.change);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), s.header) << s.change;
    // The depth has already changed when PR_LogEnter returns, before the line is ended.
    EXPECT_EQ(d.depth, s.depthAfter);
    ::testing::internal::CaptureStderr();
    PR_LogExit(token, "x", 1);
    ::testing::internal::GetCapturedStderr();
  }
}

// The walk stops at the first entry that names the module or can't be read. So "js:2;js:4" gives
// 2, "js:4,*:3" never reaches the bad name, and "x:?,js:4" never reaches js. A name is cut at 64
// characters: of 70, the last six are taken for the start of the value.
TEST_F(Log, UnreadableSettingsEndTheWalkWithTheirMessage) {
  std::string longName(70, 'n');
  struct Case {
    std::string setting;
    int16 level;  // of module "js"
    std::string message;
  } cases[] = {
      {",,; ;", 0, "PRLOG: Disabling js logs\n"},
      {"=4", 0, "PRLOG: Can't parse name =4\nPRLOG: Disabling js logs\n"},
      {"js", 0, "PRLOG: Can't parse value for js: \nPRLOG: Disabling js logs\n"},
      {"x:?,js:4", 0, "PRLOG: Can't parse value for x: ?,js:4\nPRLOG: Disabling js logs\n"},
      {"js:4,*:3", 4, "PRLOG: Enabling js debug logs\n"},
      {"a:1,*:3,js:4", 0, "PRLOG: Can't parse name *:3,js:4\nPRLOG: Disabling js logs\n"},
      {longName + ":4,js:2", 0,
       "PRLOG: Can't parse value for " + longName.substr(0, 64) + ": nnnnnn:4,js:2\n"
       "PRLOG: Disabling js logs\n"},
      {"js \t = 3", 3, "PRLOG: Enabling js warn logs\n"},
      {"js:2;js:4", 2, "PRLOG: Enabling js error logs\n"},
  };
  kt::RunRuntime([&] {
    for (const Case &c : cases) {
      st::CaptureDiagnostics();
      setEnv("PRLOG", c.setting);
      PRLogModule js = PR_LOG_MODULE_INIT("js");
      PR_LogInit(&js);
      EXPECT_EQ(js.level, c.level) << c.setting;
      EXPECT_EQ(st::Diagnostics(), c.message) << c.setting;
    }
  });
}

TEST_F(Log, ALogFileThatCanNotBeMadeLeavesLoggingOnStandardError) {
  setEnv("PRLOG", "file:nodir\\log.txt,js:4");
  PRLogModule js = PR_LOG_MODULE_INIT("js");
  ::testing::internal::CaptureStderr();
  PR_LogInit(&js);
  line(js, PR_LOG_ERROR, 0, "still here");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "PRLOG: unable to create log file \"nodir\\log.txt\"\n"
            "main js error:\tstill here\t[f.c:12]\n");
}

TEST_F(Log, ABufferedLineHoldsOtherThreadsOffUntilItEnds) {
  setEnv("PRLOG", "file:log.txt,sync:0,js:4");
  kt::RunRuntime([&] {
    PRLogModule js = PR_LOG_MODULE_INIT("js");
    intn token = PR_LogEnter(&js, PR_LOG_DEBUG, 0);
    // Priority 20 would run at once, but the open buffered line keeps main running, so "line open"
    // is noted first.
    kt::Spawn("eager", 20, [] { kt::Note("eager ran"); });
    kt::Note("line open");
    PR_LogPrint("text");
    PR_LogExit(token, "f.c", 1);
    // Ending the line lifts the hold without switching threads by itself; the other thread gets
    // its turn at PR_Yield.
    kt::Note("line closed");
    PR_Yield();
    EXPECT_EQ(kt::Trace(), (std::vector<std::string>{"line open", "line closed", "eager ran"}));
  });
}

TEST_F(Log, SynchronousLinesDoNotHoldSwitchingOff) {
  setEnv("PRLOG", "file:log.txt,js:4");
  kt::RunRuntime([&] {
    PRLogModule js = PR_LOG_MODULE_INIT("js");
    intn token = PR_LogEnter(&js, PR_LOG_DEBUG, 0);
    // Here the new thread runs inside Spawn, although the line is still open.
    kt::Spawn("eager", 20, [] { kt::Note("eager ran"); });
    kt::Note("line open");
    PR_LogExit(token, "f.c", 1);
    EXPECT_EQ(kt::Trace(), (std::vector<std::string>{"eager ran", "line open"}));
    EXPECT_EQ(hostBytes("log.txt"), "main js debug:\t\t[f.c:1]\n");
  });
}

}  // namespace
