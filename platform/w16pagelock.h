/*
 * w16pagelock.h: what the global heap tells the page locks (not exported):
 * a freed block's locks go with it.
 */
#ifndef WIN16_W16PAGELOCK_H
#define WIN16_W16PAGELOCK_H

#include "win16/win16.h"

namespace pagelock {
void forget(HGLOBAL mem);
}

#endif
