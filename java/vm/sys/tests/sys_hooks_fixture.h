/*
 * sys_hooks_fixture.h: the routines of the VM's modules that are not built
 * yet, as the system modules' tests supply them.
 *
 * SignalError records the exception it raises in the environment (kind 1)
 * and in Raised(); exceptionOccurred reads the environment's kind (or the
 * record without one).  FindClass finds the classes the test lists, with
 * the pending exception it names when not found; execute_java_static_method
 * records its calls and raises what the test asks.  StartHeap starts the
 * collected heap with five plain VM object types, once.
 */
#ifndef SYS_HOOKS_FIXTURE_H
#define SYS_HOOKS_FIXTURE_H

#include <string>
#include <vector>

#include "beanvm16/jvtypes.h"

namespace st {

struct Raised {
  std::string className, message;
  bool pending = false;
  int count = 0;
};
Raised &LastRaised();
void ClearRaised();

struct Calls {
  std::vector<std::string> findClass, staticCalls, described;  // FindClass and FindStickySystemClass
  std::vector<std::string> knownClasses; // what FindClass finds
  std::string staticRaises;              // the class a static call raises, "" none
  bool notFoundRaises = false;           // a failed FindClass leaves NoClassDefFoundError
};
Calls &HookCalls();

void StartHeap();

/* Installs a host services table whose heap is the C library's, with
 * failures on demand: each entry of failReallocs answers one reallocation
 * (true: it fails), and allocations of refusedSize bytes fail (0: none).
 * Call it after the runtime has started. */
struct HostHeap {
  std::vector<bool> failReallocs;
  uint16 refusedSize = 0;
};
HostHeap &InstallHostHeap();

}  // namespace st

#endif
