// commands.cpp: the subcommand table of the host program.
#include "commands.h"

#include "hostservices.h"

#include <cstdio>
#include <cstring>

namespace {

struct Command {
  const char *name;
  const char *usage;
  int (*run)(int argc, char **argv);
};

int run_info(int, char **) {
  std::printf("corvane: runtime host\n");
  return 0;
}

const Command kCommands[] = {
    {"info", "info", run_info},
};

int usage() {
  for (const Command &c : kCommands) std::fprintf(stderr, "usage: corvane %s\n", c.usage);
  return 2;
}

}  // namespace

int corvane_main(int argc, char **argv) {
  HostStart();
  if (argc < 2) return usage();
  for (const Command &c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
  return usage();
}
