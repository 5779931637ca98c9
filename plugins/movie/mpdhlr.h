/*
 * mpdhlr.h: the fast-start data handler, a component of the movie
 * runtime's component manager through which the runtime reads a movie that
 * is still downloading out of the download cache.
 *
 * The plug-in's library identifies it with THNGIDENTIFY (mp_ThngIdentify):
 * an 18-byte global block holding 0, 1, the count 1, the registration
 * record ("dhlrhndlCVPI", flags 0, mask 0, the dispatcher: 24 bytes) and
 * the two procedures that take the runtime's entry points for the binding.
 * Each open instance keeps a storage block (DhlrStorage) that the component
 * manager hands back with every call.  The dispatcher serves the selectors
 * of its two tables (-1..-3; 8..16, 18, 19, 30); every other selector, and
 * a slot with no function, answers MP_SELECTOR_NOT_SERVED.  Reads never go
 * past what has been written: a short read answers -2046.
 */
#ifndef MPDHLR_H
#define MPDHLR_H

#include "mpcache.h"

#include "appfw/afstr.h"
#include "win16/memory.h"

#define MP_SELECTOR_NOT_SERVED 0x80008002UL

// A call of the dispatcher as the component manager makes it: the header,
// the storage, then the call's own arguments as 32-bit words in order.
constexpr WORD kMpCallArgs = 8;
struct MpComponentCall {
  INT16 selector;
  WORD argCount;
  DWORD instance;
  DWORD storage;
  DWORD args[kMpCallArgs];
};
static_assert(sizeof(MpComponentCall) == 44, "a component call is 44 bytes");

// An instance's storage: a shared global block, zero at first.
struct __attribute__((packed)) DhlrStorage {
  DWORD instance;       // the component instance
  HGLOBAL nameCopy;     // a shared copy of the file name, 0 when none
  INT16 unused;         // -1
  CacheRegistry *registry;
  WORD reference;       // the cache reference open for reading, 0 when none
  CString *fileName;
};

/* THNGIDENTIFY's body: the component record into *where; "thng", or 0
 * when the block cannot be had. */
DWORD mp_ThngIdentify(HGLOBAL *where);
/* The component's dispatcher. */
DWORD mp_DataHandlerDispatch(const MpComponentCall *call);

#endif
