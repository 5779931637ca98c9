// prdump.cpp: thread, monitor and monitor-cache dumps, duration text, and
// dumps appended to files.
#include "basert16/prdump.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "basert16/prclock.h"
#include "basert16/prcmon.h"
#include "prkernel.h"
#include "win16/dosfile.h"
#include "printernal.h"

using namespace prk;

namespace {

// Writes readable listings of threads, monitors and the monitor cache to stdio streams. The calls
// that take no stream ask for the diagnostic stream and print nothing when there is none, while
// PR_DumpToFile opens a file for appending and hands it to a callback. Thread and monitor printing
// share small helpers, so a null pointer or a missing name still prints as a marker. The dumps
// that walk kernel lists run between _PR_IntsOff and _PR_IntsOn and give back the saved value at
// the end.
constexpr size_t kDurationSize = 256;
constexpr int kRuleWidth = 79;
constexpr int kHeadingWidth = 80;

const char *nameOr(const char *name) { return name != nullptr ? name : "<null>"; }

// Only for printing: where unsigned long is narrower than a pointer the upper bits are lost, so
// the result must not be turned back into one.
unsigned long addressOf(const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

void rule(FILE *out, char c, int width) {
  for (int i = 0; i < width; ++i) std::fputc(c, out);
}

// "\n" and a heading padded with "-" to 80 characters.
void heading(FILE *out, const char *title) {
  std::fprintf(out, "\n%s", title);
  // The title's own length counts towards the 80 columns: "--Monitors---" has 13 characters and
  // gets 67 dashes. A title over 80 characters gives a negative width, and rule() then writes
  // nothing.
  rule(out, '-', kHeadingWidth - static_cast<int>(std::strlen(title)));
}

void closingRule(FILE *out) {
  std::fputc('\n', out);
  rule(out, '-', kRuleWidth);
  std::fputc('\n', out);
}

// A monitor that some thread holds.
bool active(const PRMonitor *m) {
  // An ownerLink that points at itself is in no list, so such a monitor counts as not held even
  // while owner and entryCount are set.
  return m->owner != nullptr && m->entryCount != 0 && m->ownerLink.next != &m->ownerLink;
}

void printMonitor(FILE *out, PRMonitor *m) {
  if (m == nullptr) {
    std::fputs("[Monitor <null> 0]", out);
  } else if (active(m)) {
    // The owner's name can be read here because active() has already found owner non-null; the
    // short form below has no such guarantee and leaves it out.
    std::fprintf(out, "[Monitor %s count=%d flags=%x owner=%s %lx]", nameOr(m->name), m->entryCount,
                 m->flags, nameOr(m->owner->name), addressOf(m));
  } else {
    std::fprintf(out, "[Monitor %s %lx]", nameOr(m->name), addressOf(m));
  }
}

void printDuration(FILE *out, int64 micros) {
  char text[kDurationSize];
  // The text ends in a space, so the callers print a monitor right after it without a separator,
  // as in "COND_WAIT 5ms [Monitor ...".
  PR_PrintMicrosecondsToBuf(text, sizeof text, micros);
  std::fputs(text, out);
}

void printThread(FILE *out, PRThread *t) {
  if (t == nullptr) {
    std::fputs("[Thread 0]", out);
    return;
  }
  std::fprintf(out, "[Thread %s pri=%d flags=%x state=", nameOr(t->name), t->priority, t->flags);
  switch (t->state) {
    case _PR_UNBORN: std::fputs("UNBORN", out); break;
    case _PR_RUNNING: std::fputs("RUNNING", out); break;
    case _PR_RUNNABLE: std::fputs("RUNNABLE", out); break;
    case _PR_COND_WAIT:
      std::fputs("COND_WAIT ", out);
      printDuration(out, t->sleepDelta);
      printMonitor(out, t->monitor);
      break;
    case _PR_MON_WAIT:
      std::fputs("MON_WAIT ", out);
      printMonitor(out, t->monitor);
      break;
    case _PR_SLEEPING:
      std::fputs("SLEEPING ", out);
      printDuration(out, t->sleepDelta);
      break;
    case _PR_SUSPENDED: std::fputs("SUSPENDED", out); break;
    case _PR_ZOMBIE: std::fputs("ZOMBIE", out); break;
    default: std::fputs("?", out); break;
  }
  std::fprintf(out, " %lx]", addressOf(t));
}

// One thread's line of the thread table, then its own dump routine's lines.
void threadLine(FILE *out, PRThread *t) {
  // The widths match the header in dumpThreads: the address starts at column 23, the priority at
  // 32 and the state at 36, counting from 0. A name over 20 characters is not cut and pushes the
  // rest to the right.
  std::fprintf(out, "  %-20s %8lx %3d ", nameOr(t->name), addressOf(t), t->priority);
  switch (t->state) {
    case _PR_UNBORN: std::fputs("unborn", out); break;
    case _PR_RUNNING: std::fputs("running", out); break;
    case _PR_RUNNABLE: std::fputs("runnable", out); break;
    case _PR_COND_WAIT:
      std::fputs("condwait ", out);
      printDuration(out, t->sleepDelta);
      printMonitor(out, t->monitor);
      break;
    case _PR_MON_WAIT:
      std::fputs("monwait  ", out);
      printMonitor(out, t->monitor);
      break;
    case _PR_SLEEPING:
      std::fputs("sleeping ", out);
      printDuration(out, t->sleepDelta);
      break;
    case _PR_SUSPENDED: std::fputs("suspended", out); break;
    case _PR_ZOMBIE: std::fputs("zombie", out); break;
    default: break;
  }
  std::fputc('\n', out);
  // Both callers have called _PR_IntsOff by now, so the thread's own routine runs inside that
  // section too.
  if (t->dump != nullptr) t->dump(t, out);
}

void queueLines(FILE *out, const char *title, PRCList *head) {
  std::fputs(title, out);
  // The head is a link without a thread, and the walk ends on coming back to it. An empty list
  // therefore prints its title alone, but the head must have been initialised.
  for (PRCList *l = head->next; l != head; l = l->next) {
    PRThread *t = threadOfQueueLink(l);
    if (t->state != _PR_ZOMBIE) threadLine(out, t);
  }
}

void dumpThreads(FILE *out) {
  PRKernel &s = k();
  // The lists are read in place, so the whole walk stays between this call and _PR_IntsOn. A
  // return added in between would have to restore `previous` first.
  intn previous = _PR_IntsOff();
  std::fputs("\n--Thread---------------ID-------Pri-State--------------------------------------\n", out);
  if (s.current != nullptr) {
    std::fputs("Current:\n", out);
    threadLine(out, s.current);
  } else {
    std::fputs("Current: none\n", out);
  }
  std::fputs("RunQ:\n", out);
  // The run queues are separate lists, printed with empty titles so that they appear as one block
  // under "RunQ:".
  for (PRCList &q : s.runQueues) queueLines(out, "", &q);
  queueLines(out, "MonitorQ:\n", &s.monitorQueue);
  queueLines(out, "SleepQ:\n", &s.sleepQueue);
  queueLines(out, "SuspendQ:\n", &s.suspendList);
  rule(out, '-', kRuleWidth);
  std::fputc('\n', out);
  _PR_IntsOn(previous, PR_FALSE);
}

void dumpMonitors(FILE *out) {
  intn previous = _PR_IntsOff();
  heading(out, "--Monitors---");
  PRCList *head = &k().allMonitors;
  // A null next means the list head was never set up; without this test the loop would follow the
  // null pointer, since it stops only at the head.
  if (head->next != nullptr) {
    for (PRCList *l = head->next; l != head; l = l->next) {
      // The link sits inside the monitor, so its offset is subtracted to get back to the start of
      // the PRMonitor.
      auto *m = reinterpret_cast<PRMonitor *>(reinterpret_cast<char *>(l) - offsetof(PRMonitor, allLink));
      if (!active(m)) continue;
      // The line break goes before each entry because closingRule() starts with one of its own.
      std::fputs("\n  ", out);
      printMonitor(out, m);
    }
  }
  closingRule(out);
  _PR_IntsOn(previous, PR_FALSE);
}

// Wider than active(): a monitor without an owner still counts when threads are queued to enter it
// or wait on its condition. printMonitor() then shows it in the short form.
bool busy(const PRMonitor *m) {
  return m->owner != nullptr || !PR_CLIST_IS_EMPTY(&m->entryQueue) || !PR_CLIST_IS_EMPTY(&m->condQueue);
}

void dumpMonitorCache(FILE *out) {
  intn previous = _PR_IntsOff();
  heading(out, "--Monitor-Cache---");
  PRMonitorCache &mc = _pr_mcache;
  // The bucket array is tested along with the index, so a cache without one prints just its
  // heading and closing rule.
  for (uint32 i = 0; mc.buckets != nullptr && i < mc.size; ++i) {
    for (PRCacheEntry *e = mc.buckets[i]; e != nullptr; e = e->next) {
      if (e->monitor == nullptr || !busy(e->monitor)) continue;
      // Only the low 16 bits of the address are shown: 0x12345678 prints as 5678.
      std::fprintf(out, "\n  %0x -> ", static_cast<unsigned>(e->address & 0xFFFF));
      printMonitor(out, e->monitor);
      // The bucket is worked out again from the address and compared with the chain the entry was
      // found on. An entry met in bucket 3 that belongs in 7 is still listed, with the warning
      // after it.
      uint32 home = _PR_MonitorCacheBucket(e->address);
      if (home != i)
        std::fprintf(out, " (Warning: monitor in bucket %d but should be in bucket %d)",
                     static_cast<int16>(i), static_cast<int16>(home));
    }
  }
  closingRule(out);
  _PR_IntsOn(previous, PR_FALSE);
}

// The unused second parameter gives this the shape of a PRDumpProc, so PR_DumpToFile can call it.
// Each dump has its own _PR_IntsOff section, so the three are not one snapshot.
void dumpStuff(FILE *out, void *) {
  dumpThreads(out);
  dumpMonitors(out);
  dumpMonitorCache(out);
}

FILE *diagnostics() { return _PR_DiagnosticStream(); }

}  // namespace

void PR_DumpThreads(void) {
  if (FILE *out = diagnostics()) dumpThreads(out);
}

void PR_DumpMonitors(void) {
  if (FILE *out = diagnostics()) dumpMonitors(out);
}

void PR_DumpMonitorCache(void) {
  if (FILE *out = diagnostics()) dumpMonitorCache(out);
}

void PR_DumpStuff(void) {
  if (FILE *out = diagnostics()) dumpStuff(out, nullptr);
}

void PR_DumpOneThread(PRThread *thread) {
  FILE *out = diagnostics();
  if (out == nullptr || thread == nullptr) return;
  intn previous = _PR_IntsOff();
  threadLine(out, thread);
  _PR_IntsOn(previous, PR_FALSE);
}

void PR_Thread_print(FILE *stream, PRThread *thread) {
  if (stream != nullptr) printThread(stream, thread);
}

void PR_Monitor_print(FILE *stream, PRMonitor *monitor) {
  if (stream != nullptr) printMonitor(stream, monitor);
}

// Prints "### message: [Thread ...], [Monitor ...]" on one line. A null thread still prints as
// "[Thread 0]", but a null monitor is left out together with its comma.
void PR_ThreadFun(const char *message, PRThread *thread, PRMonitor *monitor) {
  FILE *out = diagnostics();
  if (out == nullptr) return;
  std::fprintf(out, "### %s: ", nameOr(message));
  printThread(out, thread);
  if (monitor != nullptr) {
    std::fputs(", ", out);
    printMonitor(out, monitor);
  }
  std::fputc('\n', out);
}

// Divides step by step until the value is below the current unit's limit, dropping the remainder
// each time. 90000000 becomes 90000 ms, then 90 sec, then 1 min, and prints as "1min ".
intn PR_PrintMicrosecondsToBuf(char *buffer, intn length, int64 micros) {
  if (buffer == nullptr || length <= 0) return 0;
  struct Unit {
    const char *format;
    int64 divisor;  // from the unit before
    int64 limit;    // the value stays in this unit below it
  };
  static const Unit kUnits[] = {{"%dus ", 1, 1000},       {"%dms ", 1000, 1000},
                                {"%dsec ", 1000, 60},     {"%dmin ", 60, 60},
                                {"%dhrs ", 60, 24},       {"%ddays ", 24, 365},
                                {"%dyrs ", 365, 1000}};
  int64 v = micros;
  int written = -1;
  for (const Unit &u : kUnits) {
    v /= u.divisor;
    if (v < u.limit) {
      written = std::snprintf(buffer, static_cast<size_t>(length), u.format, static_cast<int16>(v));
      break;
    }
  }
  // Still -1 when no unit fitted, which means 1000 years or more, or when formatting failed.
  if (written < 0) written = std::snprintf(buffer, static_cast<size_t>(length), "inf ");
  // snprintf returns the length it wanted, not what it stored. "250ms " in a 4-byte buffer stores
  // "250", and 3 is returned rather than 6.
  return static_cast<intn>(written < length ? written : length - 1);
}

void PR_PrintMicroseconds(FILE *stream, int64 micros) {
  if (stream != nullptr) printDuration(stream, micros);
}

void PR_DumpToFile(const char *path, const char *message, PRDumpProc dump, void *arg) {
  FILE *out = dos_fopen(path, "a");
  if (out == nullptr) {
    if (FILE *d = diagnostics()) std::fprintf(d, "Can't open \"%s\"\n", nameOr(path));
    return;
  }
  // The clock value is in microseconds, while time_t is taken here as seconds.
  time_t now = static_cast<time_t>(_PR_ClockNow() / 1000000);
  struct tm local = {};
  char date[64];
  localtime_r(&now, &local);
  // asctime_r ends its text with a line break, so the one in the format leaves an empty line below
  // the title.
  std::fprintf(out, "%s on %s\n", nameOr(message), asctime_r(&local, date));
  // The callback borrows the stream and must leave it open, because the separator is still written
  // to it and it is closed below.
  if (dump != nullptr) dump(out, arg);
  std::fputs("\n\n", out);
  rule(out, '=', kHeadingWidth);
  std::fputs("\n\n", out);
  std::fclose(out);
}

void PR_DumpStuffToFile(void) { PR_DumpToFile("memory.out", "Thread Summary", dumpStuff, nullptr); }
