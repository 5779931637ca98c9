/*
 * coserver.h: COMPOBJ's in-process servers: a class's factory from the
 * library its registration names, and the letting go of libraries no
 * object of theirs uses any more.
 *
 * A class is registered as the key "CLSID\{id}\InprocServer" of
 * HKEY_CLASSES_ROOT whose value is the library's module name (a directory
 * before it does not count, the loader takes the base name).  COMPOBJ
 * holds each library it loaded once, until CoFreeUnusedLibraries finds
 * that its DLLCANUNLOADNOW answers S_OK.
 */
#ifndef WIN16_COSERVER_H
#define WIN16_COSERVER_H

#include "win16/compobj.h"

#define CLSCTX_INPROC_SERVER 1
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154UL)

/* A server's class-object export, by name "DLLGETCLASSOBJECT". */
typedef HRESULT (*LPFNGETCLASSOBJECT)(const CLSID *id, const IID *iid, void **out);
/* A server's "DLLCANUNLOADNOW": S_OK when nothing of it is in use. */
typedef HRESULT (*LPFNCANUNLOADNOW)(void);
/* A server's "DLLREGISTERSERVER" and "DLLUNREGISTERSERVER". */
typedef HRESULT (*LPFNREGISTERSERVER)(void);

/* The factory of the class for the interface: the server's answer;
 * REGDB_E_CLASSNOTREG when the class has no registration,
 * CLASS_E_CLASSNOTAVAILABLE when the library it names does not load or has
 * no DLLGETCLASSOBJECT, E_OUTOFMEMORY when the task allocator has no room
 * for the class's text, E_INVALIDARG for a context other than
 * CLSCTX_INPROC_SERVER, E_POINTER for a null out pointer. */
WIN16_API HRESULT CoGetClassObject(const CLSID &id, DWORD context, void *reserved, const IID &iid,
                                   void **out);
/* Frees every library COMPOBJ holds whose DLLCANUNLOADNOW answers S_OK. */
WIN16_API void CoFreeUnusedLibraries(void);
/* The libraries COMPOBJ holds now. */
WIN16_API DWORD w16h_ComServerLibraries(void);

#endif
