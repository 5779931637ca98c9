// usage.cpp: the usage texts of the host program and of each command, its
// help and its bad command lines.
#include "usage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Usage {
  const char *name;
  const char *synopsis;  // what follows "corvane NAME" in its usage line
  const char *what;      // the program's usage says it under the line
  const char *details;   // lines under the command's own usage line, or null
};

const Usage kUsages[] = {
#define CORVANE_COMMAND(name, synopsis, what, details, run) {#name, synopsis, what, details},
#include "usage.tbl"
#undef CORVANE_COMMAND
};

const Usage &usageOf(const char *name) {
  for (const Usage &u : kUsages)
    if (std::strcmp(name, u.name) == 0) return u;
  std::fprintf(stderr, "corvane: no usage of a command %s\n", name);
  std::abort();
}

void commandUsage(const Usage &u, FILE *to) {
  std::fprintf(to, "usage: corvane %s%s%s\n", u.name, *u.synopsis != '\0' ? " " : "", u.synopsis);
  if (u.details != nullptr) std::fputs(u.details, to);
}

}  // namespace

bool corvane_IsHelp(const char *arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

int corvane_Help(const char *command) {
  commandUsage(usageOf(command), stdout);
  return 0;
}

void corvane_ProgramUsage(FILE *to) {
  std::fputs("usage: corvane COMMAND [ARGS]...\ncommands:\n", to);
  for (const Usage &u : kUsages)
    std::fprintf(to, "  corvane %s%s%s\n      %s\n", u.name, *u.synopsis != '\0' ? " " : "",
                 u.synopsis, u.what);
  std::fputs("  corvane help [COMMAND]\n      this text, or the usage of COMMAND (as corvane COMMAND --help)\n",
             to);
}

int corvane_ReportV(const char *command, int status, const char *format, va_list args) {
  std::fflush(stdout);
  std::fprintf(stderr, "corvane%s%s: ", command != nullptr ? " " : "", command != nullptr ? command : "");
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  return status;
}

int corvane_Report(const char *command, int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  corvane_ReportV(command, status, format, args);
  va_end(args);
  return status;
}

int corvane_BadUsage(const char *command, int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  corvane_ReportV(command, status, format, args);
  va_end(args);
  if (command != nullptr) commandUsage(usageOf(command), stderr);
  else corvane_ProgramUsage(stderr);
  return status;
}
