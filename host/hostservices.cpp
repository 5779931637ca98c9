// hostservices.cpp: the host's services table for the runtime.
#include "hostservices.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "hostsockets.h"
#include "win16/dosfile.h"

// Gives the runtime its way to the host: memory, environment, debug text, exit, time formatting
// and sockets, as one table of functions. HostStart makes the working folder the DOS root and then
// passes the table to PR_MDInit. getEnv and putEnv share a private map, and debugOutput writes to
// stderr unless HostCaptureDebugOutput has set a string to take the text.
extern char **environ;

namespace {

std::string *g_debugCapture = nullptr;

void *allocate(uint16 size) { return std::malloc(size); }
void *reallocate(void *block, uint16 size) { return std::realloc(block, size); }
void *allocateZeroed(uint16 count, uint16 size) { return std::calloc(count, size); }
void release(void *block) { std::free(block); }

// The host's environment: its own copy of every variable.
std::map<std::string, std::string> &environment() {
  // Filled on the first call and never freed; changes through putEnv stay in this map, and the
  // process's own environ is left as it was.
  static auto *env = [] {
    auto *e = new std::map<std::string, std::string>;
    for (char **p = environ; *p != nullptr; p++) {
      const char *eq = std::strchr(*p, '=');
      if (eq != nullptr && eq != *p) (*e)[std::string(*p, static_cast<size_t>(eq - *p))] = eq + 1;
    }
    return e;
  }();
  return *env;
}

// The pointer goes into the map's string, so it holds until putEnv changes or removes that
// variable.
char *getEnv(const char *name) {
  auto &env = environment();
  auto it = env.find(name);
  return it != env.end() ? it->second.data() : nullptr;
}

intn putEnv(const char *text) {
  const char *eq = std::strchr(text, '=');
  if (eq == nullptr || eq == text) return -1;
  std::string name(text, static_cast<size_t>(eq - text));
  // NAME= removes the variable, so an empty value cannot be set here.
  if (eq[1] == '\0') environment().erase(name);
  else environment()[name] = eq + 1;
  return 0;
}

void debugOutput(const char *text) {
  if (g_debugCapture != nullptr) g_debugCapture->append(text);
  else std::fputs(text, stderr);
}

intn exitProcess(intn code) {
  std::fflush(nullptr);
  std::exit(code);
}

uint16 formatTime(char *buffer, uint16 size, const char *format, const struct tm *time) {
  return static_cast<uint16>(std::strftime(buffer, size, format, time));
}

PRHostServices makeTable() {
  PRHostServices t = {};
  t.allocate = allocate;
  t.reallocate = reallocate;
  t.allocateZeroed = allocateZeroed;
  t.release = release;
  t.getEnv = getEnv;
  t.putEnv = putEnv;
  t.debugOutput = debugOutput;
  t.exit = exitProcess;
  t.formatTime = formatTime;
  HostFillSocketSlots(&t);
  return t;
}

}  // namespace

const PRHostServices *HostServices(void) {
  static const PRHostServices table = makeTable();
  return &table;
}

void HostStart(void) {
  w16dos_SetRoot(".");
  PR_MDInit(HostServices());
}

void HostCaptureDebugOutput(std::string *capture) { g_debugCapture = capture; }
