// commands.cpp: the subcommand table of the host program.
#include "commands.h"
#include "javacmd.h"
#include "jscommand.h"
#include "runtime.h"

#include "basert16/prclock.h"
#include "basert16/prsystem.h"

#include "hostintl/hostintl.h"
#include "hostsvc/hostservices.h"
#include "prefscmd.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

struct Command {
  const char *name;
  const char *usage;
  int (*run)(int argc, char **argv);
};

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

int run_info(int, char **) {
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

int run_threads(int, char **) { return corvane_RunInRuntime("corvane", threads_body, nullptr); }

const Command kCommands[] = {
    {"js", "js [-v VERSION] [-e TEXT]... [FILE]...", corvane_RunJs},
    {"java", "java [OPTIONS] CLASS [ARGS]...", corvane_RunJava},
    {"info", "info", run_info},
    {"threads", "threads", run_threads},
    {"prefs", "prefs [--user FILE] [--config FILE]... [--lock FILE] ACTION...",
     corvane_PrefsCommand},
};

int usage() {
  for (const Command &c : kCommands) std::fprintf(stderr, "usage: corvane %s\n", c.usage);
  return 2;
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

}  // namespace

int corvane_main(int argc, char **argv) {
  HostStart();
  HostOfferIntlFunctions(true);
  if (argc < 2) return usage();
  for (const Command &c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return run_command(c, argc - 1, argv + 1);
  return usage();
}
