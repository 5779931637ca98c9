// commands.cpp: the subcommand table of the host program, the commands it
// holds itself (info, threads) and help.
#include "commands.h"
#include "fontcmd.h"
#include "javacmd.h"
#include "jscommand.h"
#include "mixcmd.h"
#include "playcmd.h"
#include "runtime.h"
#include "usage.h"

#include "basert16/prclock.h"
#include "basert16/prsystem.h"

#include "hostintl/hostintl.h"
#include "hostsvc/hostservices.h"
#include "prefscmd.h"
#include "prefswindowcmd.h"
#include "shellcmd.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

// A command: its name and what runs it (its usage texts are usage.cpp's).
struct Command {
  const char *name;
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

int runInfo(int argc, char **argv) {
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

void countDown(void *name, void *sleepMs) {
  for (int i = 1; i <= 3; ++i) {
    PR_Sleep(static_cast<int64>(reinterpret_cast<intptr_t>(sleepMs)) * 1000);
    std::printf("%s: %d\n", static_cast<const char *>(name), i);
  }
  ++g_threadsDone;
}

int threadsBody(void *) {
  const char *names[] = {"slow", "fast"};
  const intptr_t sleeps[] = {250, 100};
  for (int i = 0; i < 2; ++i) {
    PRThread *t = PR_CreateThread(names[i], 10, 0);
    if (t == nullptr) return 1;
    PR_Start(t, countDown, const_cast<char *>(names[i]), reinterpret_cast<void *>(sleeps[i]));
  }
  corvane_PumpMessages([](void *) { return g_threadsDone == 2; }, nullptr);
  std::printf("threads: done\n");
  return 0;
}

int runThreads(int argc, char **argv) {
  if (int status = noArguments("threads", argc, argv); status >= 0) return status;
  return corvane_RunInRuntime("corvane", threadsBody, nullptr);
}

// The rows of the table, one a row of usage.tbl.
const Command kCommands[] = {
#define CORVANE_COMMAND(name, synopsis, what, details, run) {#name, run},
#include "usage.tbl"
#undef CORVANE_COMMAND
};

const Command *find(const char *name) {
  for (const Command &c : kCommands)
    if (std::strcmp(name, c.name) == 0) return &c;
  return nullptr;
}

// Runs one command; no C++ exception leaves it: what escapes is reported
// with the command's name and ends it with status 2.
int runCommand(const Command &c, int argc, char **argv) {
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
    corvane_ProgramUsage(stdout);
    return 0;
  }
  if (argc > 2) return corvane_BadUsage(nullptr, 2, "unexpected argument %s", argv[2]);
  const Command *c = find(argv[1]);
  if (c == nullptr) return corvane_BadUsage(nullptr, 2, "unknown command %s", argv[1]);
  char helpWord[] = "--help";
  char *args[] = {argv[1], helpWord, nullptr};
  return runCommand(*c, 2, args);
}

}  // namespace

int corvane_main(int argc, char **argv) {
  HostStart();
  HostOfferIntlFunctions(true);
  if (argc < 2) return corvane_BadUsage(nullptr, 2, "no command given");
  if (corvane_IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) return help(argc - 1, argv + 1);
  const Command *c = find(argv[1]);
  if (c == nullptr) return corvane_BadUsage(nullptr, 2, "unknown command %s", argv[1]);
  return runCommand(*c, argc - 1, argv + 1);
}
