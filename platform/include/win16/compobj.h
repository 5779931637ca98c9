/*
 * compobj.h: COMPOBJ, the part of COM the preference dialogs use: the
 * task allocator, the task's process number, identifiers and their text,
 * external locks.
 *
 * Interfaces are C++ objects laid out as COM's vtables are in this 32-bit
 * build: a pointer to a table of functions in declaration order, IUnknown's
 * three first.  The result codes are 16-bit COM's.
 *
 * The task allocator counts its blocks (w16h_LiveComBlocks), so a test sees
 * what a component leaks; a test may make it fail (w16_FailComAllocation)
 * to see that nothing writes through a null block.  Freeing a block the
 * allocator did not give changes nothing and is counted
 * (w16h_ForeignComFrees).
 */
#ifndef WIN16_COMPOBJ_H
#define WIN16_COMPOBJ_H

#include "win16/win16.h"

typedef LONG HRESULT;
typedef DWORD ULONG;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80000001UL)
#define E_OUTOFMEMORY ((HRESULT)0x80000002UL)
#define E_INVALIDARG ((HRESULT)0x80000003UL)
#define E_NOINTERFACE ((HRESULT)0x80000004UL)
#define E_POINTER ((HRESULT)0x80000005UL)
#define E_FAIL ((HRESULT)0x80000008UL)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFUL)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110UL)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111UL)

#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)

/* A 16-byte identifier of a class or an interface. */
typedef struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
static_assert(sizeof(GUID) == 16, "an identifier is 16 bytes");
typedef GUID IID;
typedef GUID CLSID;

/* The one memory context CoGetMalloc knows. */
#define MEMCTX_TASK 1

struct IUnknown {
  virtual HRESULT QueryInterface(const IID &iid, void **out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

/* The task allocator.  Alloc(0) gives a block of no bytes; Realloc of a
 * null block allocates, to 0 bytes frees and answers null; Free of null
 * does nothing; GetSize answers (ULONG)-1 and DidAlloc -1 for null,
 * DidAlloc 1 or 0 for a block it did or did not give. */
struct IMalloc : IUnknown {
  virtual void *Alloc(ULONG size) = 0;
  virtual void *Realloc(void *block, ULONG size) = 0;
  virtual void Free(void *block) = 0;
  virtual ULONG GetSize(void *block) = 0;
  virtual INT16 DidAlloc(void *block) = 0;
  virtual void HeapMinimize() = 0;
};

WIN16_API const IID IID_IUnknown;
WIN16_API const IID IID_IClassFactory;
WIN16_API const IID IID_IMalloc;

/* The task allocator with a reference added (the caller releases it);
 * E_INVALIDARG for a context other than MEMCTX_TASK or a null out, and
 * *out null then. */
WIN16_API HRESULT CoGetMalloc(DWORD context, IMalloc **out);
/* The number of the calling task's process, different for each task the
 * session has run (w16_SetComProcess stands in for another task). */
WIN16_API DWORD CoGetCurrentProcess(void);
WIN16_API BOOL IsEqualGUID(const GUID &a, const GUID &b);
/* The identifier as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case
 * hexadecimal, 39 bytes with its zero, from the task allocator (the caller
 * frees it there); E_OUTOFMEMORY, and *text null, when it has no room. */
WIN16_API HRESULT StringFromCLSID(const CLSID &id, char **text);
/* Takes (lock) or gives back (unlock) an external reference to the
 * object: a lock adds a reference, an unlock of a locked object releases
 * the one its lock took (lastUnlockReleases is recorded, the reference
 * released either way, as the object's last lock may keep it alive
 * alone).  E_INVALIDARG for a null object, E_UNEXPECTED for an unlock
 * without a lock.  Every call is recorded. */
WIN16_API HRESULT CoLockObjectExternal(IUnknown *object, BOOL lock, BOOL lastUnlockReleases);

/* What a test reads and sets. */

/* Blocks of the task allocator not yet freed. */
WIN16_API DWORD w16h_LiveComBlocks(void);
/* Frees of blocks the task allocator did not give. */
WIN16_API DWORD w16h_ForeignComFrees(void);
/* The next `successes` allocations and growths of the task allocator
 * succeed and the one after fails, as does every one after it until the
 * setting changes; 0xFFFFFFFF (the start) never fails. */
WIN16_API void w16_FailComAllocation(DWORD successes);
/* The process number CoGetCurrentProcess answers from now on; 0 goes
 * back to the program's own task. */
WIN16_API void w16_SetComProcess(DWORD process);

/* The record of CoLockObjectExternal's calls. */
typedef struct W16ComLockRecord {
  DWORD calls;          /* since the start */
  IUnknown *lastObject; /* of the latest call */
  BOOL lastLock;
  BOOL lastUnlockReleases;
  DWORD lockedObjects; /* objects holding at least one lock now */
} W16ComLockRecord;
WIN16_API W16ComLockRecord w16_ComLockRecord(void);

#endif
