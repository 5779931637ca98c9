// prsystem.cpp: page size, abort, assertions and the environment.
#include "basert16/prsystem.h"

#include <cstdio>
#include <cstdlib>

#include "prhostpriv.h"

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
