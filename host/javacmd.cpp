// javacmd.cpp: `corvane java`, the Java program runner.
#include "javacmd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "beanvm16/jvlaunch.h"
#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "beanvm16/jvsys.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/message.h"
#include "win16/module.h"

namespace {

// The class library's place as the VM sees it: the program's own folder,
// mapped read-only.
constexpr char kLibraryFolder[] = "CORVANE";
constexpr char kLibraryPath[] = "C:\\CORVANE\\BASIS40.JAR";
constexpr char kDefaultClassPath[] = ".;classes";

std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string folder(path, static_cast<size_t>(n));
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

// Drive C: is the working folder, so a class-path entry that names a host
// folder or archive outside it (an absolute path, or one climbing out with
// "..") could never be reached.  Such a folder, or an archive's folder, is
// mapped read-only as C:\CP1, C:\CP2 ... and the entry names it there; an
// entry that names nothing on the host is left as written.
bool reachesOutside(const std::string &entry) {
  return entry[0] == '/' || entry == ".." || entry.rfind("../", 0) == 0;
}

std::string mappedEntry(const std::string &entry, std::vector<std::string> *mapped) {
  char real[PATH_MAX];
  struct stat st;
  if (entry.empty() || !reachesOutside(entry) || realpath(entry.c_str(), real) == nullptr || stat(real, &st) != 0)
    return entry;
  std::string folder = real, leaf;
  if (!S_ISDIR(st.st_mode)) {
    const size_t slash = folder.rfind('/');
    leaf = "\\" + folder.substr(slash + 1);
    folder = slash == 0 ? "/" : folder.substr(0, slash);
  }
  size_t index = 0;
  while (index < mapped->size() && (*mapped)[index] != folder) ++index;
  const std::string name = "CP" + std::to_string(index + 1);
  if (index == mapped->size()) {
    if (!w16dos_MountReadOnly(name.c_str(), folder.c_str())) return entry;
    mapped->push_back(folder);
  }
  return "C:\\" + name + leaf;
}

std::string mappedClassPath(const std::string &path) {
  static std::vector<std::string> mapped;
  std::string result;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(';', start);
    result += mappedEntry(path.substr(start, end - start), &mapped);
    if (end == std::string::npos) return result;
    result += ';';
    start = end + 1;
  }
}

std::string withLibrary(const char *rest) { return std::string(kLibraryPath) + ";" + mappedClassPath(rest); }

// What Java writes to System.out (handle 1) and System.err (handle 2), every
// byte as written.  Standard output is flushed before anything goes to
// standard error, and at once when it is a terminal (a prompt shows before
// the program reads); into a file or pipe it goes in large writes.
bool g_outputIsTerminal = false;

void writeJavaOutput(int32 handle, const char *bytes, int32 count) {
  if (handle == 2) {
    std::fflush(stdout);
    std::fwrite(bytes, 1, static_cast<size_t>(count), stderr);
    return;
  }
  std::fwrite(bytes, 1, static_cast<size_t>(count), stdout);
  if (g_outputIsTerminal) std::fflush(stdout);
}

// The launcher's arguments with the class library put first on the class
// path: a -classpath option before the class name gets it in front of its
// value, else the class path comes from CLASSPATH or the default.
std::vector<std::string> launcherArguments(int argc, char **argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (argc > 1 && std::strcmp(argv[1], "-argfile") == 0) return args;
  for (size_t i = 1; i < args.size() && args[i][0] == '-'; ++i) {
    if (args[i].rfind("-classpath", 0) == 0) {
      if (i + 1 < args.size()) args[i + 1] = withLibrary(args[i + 1].c_str());
      return args;
    }
    if (args[i] == "-addpath") ++i;
  }
  return args;
}

// The shell's side of a toolkit program's end: while the VM still runs, the
// messages waiting are delivered and the toolkit's queue is run, until both
// stay empty a few rounds in a row or the rounds run out (a dispatcher that
// called System.exit cannot run its queue).  This thread drops to the idle
// thread's priority meanwhile, so that each of its yields lets every Java
// thread run until it waits and the idle thread deliver one message; only
// when the queue holds events while nothing can run does it sleep, to the
// clock's next tick.  A program that never made the toolkit pays nothing.
constexpr int kSettleRounds = 2000;
constexpr int kQuietRounds = 3;
constexpr char kScreenVariable[] = "CORVANE_SCREEN";

bool messageWaiting() {
  MSG m;
  return PeekMessage(&m, 0, 0, 0, PM_NOREMOVE) != FALSE;
}

void settleToolkit() {
  HMODULE toolkit = GetModuleHandle("beanui16");
  if (toolkit == 0) return;
  auto made = reinterpret_cast<void *(*)()>(GetProcAddress(toolkit, "AwtToolkit"));
  auto queuedEvents = reinterpret_cast<int32 (*)()>(GetProcAddress(toolkit, "QueuedEventCount"));
  if (made == nullptr || made() == nullptr) return;
  PRThread *self = PR_CurrentThread();
  const intn priority = PR_GetThreadPriority(self);
  PR_SetThreadPriority(self, PR_MINPRIORITY);
  int quiet = 0;
  for (int round = 0; round < kSettleRounds && quiet < kQuietRounds; ++round) {
    const bool messages = messageWaiting();
    const bool events = queuedEvents != nullptr && queuedEvents() > 0;
    quiet = messages || events ? 0 : quiet + 1;
    if (events && !messages) {
      PR_Sleep(0);
    } else {
      PR_Yield();
    }
  }
  PR_SetThreadPriority(self, priority);
}

// CORVANE_SCREEN=FILE.png: the screen as the program left it.
void endOfProgram() {
  settleToolkit();
  const char *path = std::getenv(kScreenVariable);
  if (path == nullptr || *path == '\0') return;
  if (!w16h_SaveWindowPNG(0, path)) std::fprintf(stderr, "corvane java: cannot write the screen to %s\n", path);
}

}  // namespace

int corvane_RunJava(int argc, char **argv) {
  if (!w16dos_MountReadOnly(kLibraryFolder, programFolder().c_str())) {
    std::fprintf(stderr, "corvane java: cannot map the program's folder as C:\\%s\n", kLibraryFolder);
    return 2;
  }
  const char *classPath = std::getenv("CLASSPATH");
  const std::string setting = "CLASSPATH=" + withLibrary(classPath != nullptr ? classPath : kDefaultClassPath);
  rt_putenv(setting.c_str());
  g_outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  sysSetJavaConsoleWriter(writeJavaOutput);
  SetLauncherEndHook(endOfProgram);
  std::vector<std::string> args = launcherArguments(argc, argv);
  std::vector<char *> pointers;
  for (std::string &a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int status = start_java(static_cast<int>(args.size()), pointers.data());
  std::fflush(stdout);
  return status;
}
