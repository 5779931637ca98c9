// commands.cpp: the subcommand table of the host program, its usage texts
// and help.
#include "commands.h"
#include "javacmd.h"
#include "jscommand.h"
#include "runtime.h"

#include "basert16/prclock.h"
#include "basert16/prsystem.h"

#include "hostintl.h"
#include "hostservices.h"
#include "prefscmd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

struct Command {
  const char *name;
  const char *synopsis;  // what follows "corvane NAME" in its usage line
  const char *what;      // the program's usage says it under the line
  const char *details;   // lines under the command's own usage line, or null
  int (*run)(int argc, char **argv);
};

// A command that takes no arguments: -1 when it is to run, else the status
// of its help or of its bad command line.
int noArguments(const char *name, int argc, char **argv) {
  if (argc < 2) return -1;
  if (corvane_IsHelp(argv[1])) return corvane_Help(name);
  return corvane_BadUsage(name, 2, "unexpected argument %s", argv[1]);
}

// `info`: the runtime's system information, one labelled field a line.
struct InfoField {
  const char *label;
  intn selector;
};
const InfoField kInfoFields[] = {
    {"host name", PR_SI_HOSTNAME},
    {"system name", PR_SI_SYSNAME},
    {"system release", PR_SI_RELEASE},
    {"architecture", PR_SI_ARCHITECTURE},
};

int run_info(int argc, char **argv) {
  if (int status = noArguments("info", argc, argv); status >= 0) return status;
  for (const InfoField &f : kInfoFields) {
    char text[256];
    PR_GetSystemInfo(f.selector, text, sizeof text);
    std::printf("%s: %s\n", f.label, text);
  }
  return 0;
}

// `threads`: two runtime threads sleep and count while the host pumps the
// clock's messages, as the shell does.
int g_threadsDone = 0;

void count_down(void *name, void *sleepMs) {
  for (int i = 1; i <= 3; ++i) {
    PR_Sleep(static_cast<int64>(reinterpret_cast<intptr_t>(sleepMs)) * 1000);
    std::printf("%s: %d\n", static_cast<const char *>(name), i);
  }
  ++g_threadsDone;
}

int threads_body(void *) {
  const char *names[] = {"slow", "fast"};
  const intptr_t sleeps[] = {250, 100};
  for (int i = 0; i < 2; ++i) {
    PRThread *t = PR_CreateThread(names[i], 10, 0);
    if (t == nullptr) return 1;
    PR_Start(t, count_down, const_cast<char *>(names[i]), reinterpret_cast<void *>(sleeps[i]));
  }
  corvane_PumpMessages([](void *) { return g_threadsDone == 2; }, nullptr);
  std::printf("threads: done\n");
  return 0;
}

int run_threads(int argc, char **argv) {
  if (int status = noArguments("threads", argc, argv); status >= 0) return status;
  return corvane_RunInRuntime("corvane", threads_body, nullptr);
}

// The rows of the table: a command's usage line is "corvane NAME SYNOPSIS",
// which its help and its bad command lines print with the details under it.
const Command kCommands[] = {
    {"js", "[-v VERSION] [-e TEXT]... [FILE]...", "runs scripts in the script engine",
     "  -v VERSION  the language version: 0 (the default), 100, 110, 120 or 130\n"
     "  -e TEXT     a script run after the files; its value is printed unless undefined\n",
     corvane_RunJs},
    {"java", "[OPTIONS] CLASS [ARGS]...",
     "runs a Java program in the Java VM (corvane java -help lists the options)", nullptr,
     corvane_RunJava},
    {"info", "", "prints the runtime's system information", nullptr, run_info},
    {"threads", "", "runs two runtime threads that sleep and count while the clock is pumped",
     nullptr, run_threads},
    {"prefs", "[--user FILE] [--config FILE]... [--lock FILE] ACTION...",
     "reads, changes and saves preferences",
     "  --user FILE    the user file, read first and written by save (missing: a first start)\n"
     "  --config FILE  a config script, run after the user file\n"
     "  --lock FILE    the administrator's lock file (sealed by preflock), run last\n"
     "actions: get NAME | set NAME VALUE | clear NAME | locked NAME | children BRANCH |\n"
     "         list | save | save-as FILE\n",
     corvane_PrefsCommand},
};

const Command *find(const char *name) {
  for (const Command &c : kCommands)
    if (std::strcmp(name, c.name) == 0) return &c;
  return nullptr;
}

void commandUsage(const Command &c, FILE *to) {
  std::fprintf(to, "usage: corvane %s%s%s\n", c.name, *c.synopsis != '\0' ? " " : "", c.synopsis);
  if (c.details != nullptr) std::fputs(c.details, to);
}

void programUsage(FILE *to) {
  std::fputs("usage: corvane COMMAND [ARGS]...\ncommands:\n", to);
  for (const Command &c : kCommands)
    std::fprintf(to, "  corvane %s%s%s\n      %s\n", c.name, *c.synopsis != '\0' ? " " : "",
                 c.synopsis, c.what);
  std::fputs("  corvane help [COMMAND]\n      this text, or the usage of COMMAND (as corvane COMMAND --help)\n",
             to);
}

// Runs one command; no C++ exception leaves it: what escapes is reported
// with the command's name and ends it with status 2.
int run_command(const Command &c, int argc, char **argv) {
  try {
    return c.run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    std::fprintf(stderr, "corvane %s: out of memory\n", c.name);
  } catch (const std::exception &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "corvane %s: %s\n", c.name, e.what());
  }
  return 2;
}

// `corvane help [COMMAND]`, `corvane --help [COMMAND]`: argv[0] is the help
// word.
int help(int argc, char **argv) {
  if (argc == 1) {
    programUsage(stdout);
    return 0;
  }
  if (argc > 2) return corvane_BadUsage(nullptr, 2, "unexpected argument %s", argv[2]);
  const Command *c = find(argv[1]);
  if (c == nullptr) return corvane_BadUsage(nullptr, 2, "unknown command %s", argv[1]);
  char helpWord[] = "--help";
  char *args[] = {argv[1], helpWord, nullptr};
  return run_command(*c, 2, args);
}

}  // namespace

bool corvane_IsHelp(const char *arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

int corvane_Help(const char *command) {
  commandUsage(*find(command), stdout);
  return 0;
}

int corvane_BadUsage(const char *command, int status, const char *format, ...) {
  std::fflush(stdout);
  std::fprintf(stderr, "corvane%s%s: ", command != nullptr ? " " : "", command != nullptr ? command : "");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  if (command != nullptr) commandUsage(*find(command), stderr);
  else programUsage(stderr);
  return status;
}

int corvane_main(int argc, char **argv) {
  HostStart();
  HostOfferIntlFunctions(true);
  if (argc < 2) return corvane_BadUsage(nullptr, 2, "no command given");
  if (corvane_IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) return help(argc - 1, argv + 1);
  const Command *c = find(argv[1]);
  if (c == nullptr) return corvane_BadUsage(nullptr, 2, "unknown command %s", argv[1]);
  return run_command(*c, argc - 1, argv + 1);
}
