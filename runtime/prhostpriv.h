/*
 * prhostpriv.h: the installed host services table as the runtime's own
 * modules read it (null for none).  A null slot of the table is treated as
 * a missing table for that one service.
 */
#ifndef BASERT16_PRHOSTPRIV_H
#define BASERT16_PRHOSTPRIV_H

#include "basert16/prhost.h"

const PRHostServices *_PR_HostServices(void);

/* Text that is already formatted, to the host's debug output (slot 9), or
 * to OutputDebugString without one. */
void _PR_DebugOutput(const char *text);

/* One slot of the installed table, or null when there is no table or the
 * slot is empty; either way the caller runs the slot's fallback. */
template <typename Slot>
Slot _PR_HostSlot(Slot PRHostServices::*member) {
  const PRHostServices *table = _PR_HostServices();
  return table != nullptr ? table->*member : nullptr;
}

#endif
