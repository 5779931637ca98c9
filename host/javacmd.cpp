// javacmd.cpp: `corvane java`, the Java program runner.
#include "javacmd.h"
#include "cmdwords.h"
#include "inputscript.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "basert16/prhost.h"
#include "beanvm16/jvlaunch.h"
#include "basert16/prclock.h"
#include "basert16/prthread.h"
#include "hostnames.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvsys.h"
#include "win16/clock.h"
#include "win16/dosfile.h"
#include "win16/gdi.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/keyboard.h"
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

void sendJavaOutput() {
  g_outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  sysSetJavaConsoleWriter(writeJavaOutput);
}

bool mapLibraryFolder(const char *command) {
  if (w16dos_MountReadOnly(kLibraryFolder, programFolder().c_str())) return true;
  std::fprintf(stderr, "corvane %s: cannot map the program's folder as C:\\%s\n", command, kLibraryFolder);
  return false;
}

int runLauncher(std::vector<std::string> args) {
  std::vector<char *> pointers;
  for (std::string &a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return start_java(static_cast<int>(args.size()), pointers.data());
}

// The launcher's usage text, which it prints first for -help, and last
// after the line saying what was wrong with a command line.
constexpr char kUsageStart[] = "Usage: ";
constexpr char kCommandName[] = "java";

// While the launcher only reads its options, the console messages it
// prints are gathered in g_gathered, for the host to place.
std::string *g_gathered = nullptr;

int32 gatherConsole(FILE *, const char *format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return length;
  const size_t at = g_gathered->size();
  g_gathered->resize(at + static_cast<size_t>(length) + 1);
  std::vsnprintf(g_gathered->data() + at, static_cast<size_t>(length) + 1, format, args);
  g_gathered->resize(at + static_cast<size_t>(length));
  return length;
}

int runGathered(const std::vector<std::string> &args, std::string *text) {
  g_gathered = text;
  const ConsoleOutputHook previous = SetConsoleOutputHook(gatherConsole);
  const int status = runLauncher(args);
  SetConsoleOutputHook(previous);
  g_gathered = nullptr;
  return status;
}

// What the host reads of the launcher's command line (argument files it
// leaves to the launcher): the options before the class name.
struct CommandLine {
  std::vector<std::string> args;  // for the launcher, "--help" read as "-help"
  bool namesClass = false;        // an argument follows the options
  bool endsEarly = false;         // a help or version option: no program runs
};

bool endsOptions(const std::string &option) {
  return option == "-help" || option == "-h" || option == "-?" || option == "-version";
}

CommandLine readCommandLine(int argc, char **argv) {
  CommandLine line;
  line.args.assign(argv, argv + argc);
  std::vector<std::string> &args = line.args;
  if (argc > 1 && args[1] == "-argfile") {
    line.namesClass = true;
    return line;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i][0] != '-') {
      line.namesClass = true;
      break;
    }
    if (args[i] == "--help") args[i] = "-help";
    line.endsEarly = line.endsEarly || endsOptions(args[i]);
    if ((args[i].rfind("-classpath", 0) == 0 || args[i] == "-addpath") && i + 1 < args.size()) ++i;
  }
  return line;
}

// The launcher ends before any program runs (help, version, or a command
// line without a class): its text, gathered, goes where a user looks for
// it.  The usage a help option asked for goes to stdout; a usage printed
// with no line before it says only that no class was named.
int runWithoutProgram(const CommandLine &line) {
  std::string text;
  const int status = runGathered(line.args, &text);
  const bool usageFirst = text.rfind(kUsageStart, 0) == 0;
  if (status == 0 && usageFirst) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return status;
  }
  std::fflush(stdout);
  if (usageFirst) std::fprintf(stderr, "corvane java: no class to run\n");
  std::fwrite(text.data(), 1, text.size(), stderr);
  return status;
}

// An entry written with the Unix separator: every piece around its ':'s
// names something on the host (a DOS path's drive letter names nothing).
bool joinsHostPaths(const std::string &entry) {
  if (entry.find(':') == std::string::npos) return false;
  for (const std::string &piece : corvane_Split(entry, ':')) {
    struct stat st;
    if (piece.empty() || stat(piece.c_str(), &st) != 0) return false;
  }
  return true;
}

// Each entry of a class path (from `source`, or null when it needs no
// naming) as the VM is to read it: a host folder or archive through a
// folder of whole names (C:\CP1 ...), a DOS path of the working folder as
// written.  False after the line, as `corvane COMMAND`, saying why an entry
// cannot be used: it joins host paths with ':', or DOS would read it, cut
// to 8.3, as another file.
bool mappedClassPath(const char *command, const char *source, const std::string &path, std::string *mapped) {
  const std::vector<std::string> entries = corvane_Split(path, ';');
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string &entry = entries[i];
    std::string dosPath = entry, refusal;
    if (joinsHostPaths(entry)) {
      refusal = "joins host paths with ':'; class path entries are separated by ';'";
    } else if (!entry.empty() && !corvane_DosPathOf(entry, HostNameUse::ClassPath, "CP", &dosPath, &refusal)) {
      refusal = "names " + refusal;
    }
    if (!refusal.empty()) {
      std::fflush(stdout);
      const std::string from = source != nullptr ? std::string(source) + ": " : "";
      std::fprintf(stderr, "corvane %s: %sentry %s %s\n", command, from.c_str(), entry.c_str(), refusal.c_str());
      return false;
    }
    *mapped += (i == 0 ? "" : ";") + dosPath;
  }
  return true;
}

// The launcher's class paths: the class library first (but not before
// what -addpath adds), every entry mapped whole.
char *hostClassPath(const char *source, const char *path) {
  const bool adds = std::strcmp(source, "-addpath") == 0;
  std::string mapped = adds ? "" : std::string(kLibraryPath) + ";";
  if (!mappedClassPath(kCommandName, source, path != nullptr ? path : kDefaultClassPath, &mapped)) return nullptr;
  return rt_strdup(mapped.c_str());
}

// An argument file names a host file, used whole (its folder mapped), or
// a DOS path; one that cannot be used so is refused.
bool mapArgumentFiles(std::vector<std::string> *args) {
  for (size_t i = 2; i < args->size(); ++i) {
    std::string dosPath, refusal;
    if (corvane_DosPathOf((*args)[i], HostNameUse::Read, "AF", &dosPath, &refusal)) {
      (*args)[i] = dosPath;
      continue;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "corvane java: argument file %s %s\n", (*args)[i].c_str(), ("names " + refusal).c_str());
    return false;
  }
  return true;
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

// CORVANE_INPUT=FILE: the user's mouse and keys, a timed input script
// read (and refused with the line at fault) before the program runs, and
// played once the program's own threads are done and its windows have
// settled, at the times it gives: the clock is taken over then and moves
// on to each event's time (counted from that moment), skipping idle time.
// The mouse verbs take screen points; `menu ID` picks a command of the
// active window's menu bar (else of the first shown window that has one).
// Each event's keys are translated into characters, as the shell does,
// and the toolkit settles before the next.
constexpr char kInputVariable[] = "CORVANE_INPUT";
std::vector<InputEvent> g_input;
std::string g_inputPath;  // for the messages of events that cannot be played

// Reads the script CORVANE_INPUT names: 0, or 1 with the message.
int readInput() {
  const char *path = std::getenv(kInputVariable);
  if (path == nullptr || *path == '\0') return 0;
  std::string error;
  g_inputPath = path;
  if (corvane_ReadInputScriptFile(path, kInputWindowVerbs, &g_input, &error)) return 0;
  std::fprintf(stderr, "corvane java: %s: %s\n", kInputVariable, error.c_str());
  return 1;
}

HWND windowWithMenu() {
  HWND active = GetActiveWindow();
  if (active != 0 && GetMenu(active) != 0) return active;
  HWND found = 0;
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        if (!IsWindowVisible(w) || GetMenu(w) == 0) return TRUE;
        *reinterpret_cast<HWND *>(static_cast<uintptr_t>(p)) = w;
        return FALSE;
      },
      static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&found)));
  return found;
}

void translateKeys() {
  MSG m;
  while (PeekMessage(&m, 0, WM_KEYDOWN, WM_SYSCHAR, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// Plays the script: false when an event could not be played (reported).
bool playInput() {
  if (g_input.empty()) return true;
  if (!w16_ClockIsDriven()) w16_DriveClock(w16_ClockMicros(), GetTickCount(), TRUE);
  const DWORD start = GetTickCount();
  InputPlayer player(nullptr);
  bool played = true;
  for (const InputEvent &e : g_input) {
    const DWORD now = GetTickCount() - start;
    if (e.ms > now) w16_AdvanceClock(e.ms - now);
    if (e.verb == InputVerb::Menu) player.setMenuFrame(windowWithMenu());
    std::string message;
    if (player.play(e, 0, 0, &message) == InputPlayer::Outcome::NotPlayed) {
      std::fflush(stdout);
      std::fprintf(stderr, "corvane java: %s: %s: %s\n", kInputVariable, g_inputPath.c_str(), message.c_str());
      played = false;
    }
    translateKeys();
    settleToolkit();
  }
  return played;
}

// Stops the toolkit as the VM's end does (its windows and their records
// go), for a run that ends here instead.
void endToolkit() {
  HMODULE toolkit = GetModuleHandle("beanui16");
  if (toolkit == 0) return;
  if (auto shutdown = reinterpret_cast<void (*)()>(GetProcAddress(toolkit, "shutdownDLL"))) shutdown();
}

// CORVANE_SCREEN=FILE.png: the screen as the program left it (after the
// input script), written by the host under its whole name.  A file that cannot be written, or a script event that
// could not be played, ends the run with status 1 at once, whether main
// returned or the program called System.exit (which would end it next).
void endOfProgram() {
  settleToolkit();
  bool sound = playInput();
  const char *path = std::getenv(kScreenVariable);
  if (path != nullptr && *path != '\0') {
    errno = 0;
    if (!w16h_SaveWindowPNG(0, path)) {
      const int error = errno;
      std::fflush(stdout);
      std::fprintf(stderr, "corvane java: cannot write the screen to %s%s%s\n", path, error != 0 ? ": " : "",
                   error != 0 ? std::strerror(error) : "");
      sound = false;
    }
  }
  if (sound) return;
  endToolkit();
  std::fflush(nullptr);
  _MD_Exit(1);
}

// A CORVANE_SCREEN whose folder cannot take the file is refused before the
// program runs, naming the file and why.
bool screenFileUsable() {
  const char *path = std::getenv(kScreenVariable);
  if (path == nullptr || *path == '\0') return true;
  std::string folder = path;
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  struct stat st;
  const char *why = nullptr;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) why = "it is a folder";
  else if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) why = "its folder does not exist";
  else if (access(folder.c_str(), W_OK) != 0) why = std::strerror(errno);
  if (why == nullptr) return true;
  std::fprintf(stderr, "corvane java: %s: cannot write the screen to %s: %s\n", kScreenVariable, path, why);
  return false;
}

// CORVANE_DISPLAY=WIDTHxHEIGHTxDEPTH: the screen the program is shown on
// (640x480x24 unless set).
constexpr char kDisplayVariable[] = "CORVANE_DISPLAY";

// A whole number of at most four digits at *text, moved past it; -1 for
// none or more.
int displayNumber(const char **text) {
  int value = 0, digits = 0;
  for (; **text >= '0' && **text <= '9'; ++*text) {
    if (++digits > 4) return -1;
    value = value * 10 + (**text - '0');
  }
  return digits == 0 ? -1 : value;
}

bool readDisplay(const char *text, W16DisplayConfig *config) {
  const int width = displayNumber(&text);
  if (width < 0 || *text++ != 'x') return false;
  const int height = displayNumber(&text);
  if (height < 0 || *text++ != 'x') return false;
  const int depth = displayNumber(&text);
  if (depth < 0 || *text != '\0' || (depth != 24 && depth != 8 && depth != 4)) return false;
  *config = w16_DefaultDisplay(static_cast<BYTE>(depth));
  config->width = static_cast<INT16>(width);
  config->height = static_cast<INT16>(height);
  return true;
}

// Sets the display a CORVANE_DISPLAY asks for: 0, or 1 with the message.
int setDisplay() {
  const char *text = std::getenv(kDisplayVariable);
  if (text == nullptr || *text == '\0') return 0;
  W16DisplayConfig config;
  if (readDisplay(text, &config) && w16_SetDisplay(&config)) return 0;
  std::fprintf(stderr,
               "corvane java: %s=%s: write WIDTHxHEIGHTxDEPTH (as 640x480x24), each size 1 to 4096, the depth 24, 8 "
               "or 4\n",
               kDisplayVariable, text);
  return 1;
}

}  // namespace

bool corvane_PrepareJava(const char *command, const char *given, std::string *path) {
  if (!mapLibraryFolder(command)) return false;
  const char *rest = given != nullptr ? given : std::getenv("CLASSPATH");
  if (rest == nullptr) rest = kDefaultClassPath;
  std::string mapped = std::string(kLibraryPath) + ";";
  if (!mappedClassPath(command, nullptr, rest, &mapped)) return false;
  *path = mapped;
  sendJavaOutput();
  return true;
}

int corvane_RunJava(int argc, char **argv) {
  if (!mapLibraryFolder("java")) return 2;
  CommandLine line = readCommandLine(argc, argv);
  if (!line.namesClass || line.endsEarly) return runWithoutProgram(line);
  if (line.args.size() > 1 && line.args[1] == "-argfile" && !mapArgumentFiles(&line.args)) return 1;
  if (!screenFileUsable()) return 1;
  if (int status = setDisplay()) return status;
  if (int status = readInput()) return status;
  SetLauncherClassPathHook(hostClassPath);
  sendJavaOutput();
  SetLauncherEndHook(endOfProgram);
  const int status = runLauncher(line.args);
  std::fflush(stdout);
  return status;
}
