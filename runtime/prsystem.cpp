// prsystem.cpp: page size, abort, assertions and the environment.
#include "basert16/prsystem.h"

#include <cstdio>
#include <cstdlib>

#include "prhostpriv.h"

#include "basert16/prprf.h"
#include "printernal.h"

int32 _pr_pageSize = 0;
int32 _pr_pageShift = 0;

void PR_InitPageStuff(void) {
  if (_pr_pageSize != 0) return;
  _pr_pageSize = 4096;
  _pr_pageShift = 12;
}

void PR_Abort(void) { std::abort(); }

void _PR_Assert(const char *text, const char *file, intn line) {
  // Nothing here switches threads, so the report needs no switching held
  // off; it is cut at 399 characters.
  char report[400];
  std::snprintf(report, sizeof report, "Assertion failure: %s, in file \"%s\" line %d\n",
                text != nullptr ? text : "(null)", file != nullptr ? file : "(null)", line);
  _PR_DebugOutput(report);
}

char *PR_GetEnv(const char *name) { return rt_getenv(name); }

intn PR_PutEnv(const char *text) { return rt_putenv(text); }

namespace {

// The host's name up to its first dot, from the host's get-host-name slot.
intn hostName(char *buffer, uintn length) {
  auto getHostName = _PR_HostSlot(&PRHostServices::getHostName);
  if (getHostName == nullptr) return 0;
  auto room = static_cast<intn>(length > 0x7FFF ? 0x7FFF : length);
  if (getHostName(buffer, room) != 0) return 0;
  intn n = 0;
  while (n < room - 1 && buffer[n] != '\0' && buffer[n] != '.') n++;
  buffer[n] = '\0';  // ends the name at its dot, and always within the buffer
  return n;
}

}  // namespace

intn PR_GetSystemInfo(intn selector, char *buffer, uintn length) {
  if (buffer == nullptr || length == 0) return 0;
  const char *fixed;
  switch (selector) {
    case PR_SI_HOSTNAME: return hostName(buffer, length);
    case PR_SI_SYSNAME: fixed = "16-bit Windows"; break;
    case PR_SI_RELEASE: fixed = "3.1"; break;
    case PR_SI_ARCHITECTURE: fixed = "x86"; break;
    default: return 0;
  }
  return static_cast<intn>(PR_snprintf(buffer, length, "%s", fixed));
}
