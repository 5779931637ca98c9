/*
 * afapp.h: the application framework's application object, CWinApp, and
 * its check of addresses.
 *
 * A library that builds on the framework has one application object, a
 * global of a class derived from CWinApp: made when the library loads,
 * gone when it unloads.  AfxGetApp answers it (null before and after).  Its
 * message map is CWnd's rule for commands routed to it: none here.
 */
#ifndef APPFW_AFAPP_H
#define APPFW_AFAPP_H

#include "win16/win16.h"

#include <cstddef>

class CWinApp {
 public:
  // The application's name, for messages; kept as given (may be null).
  explicit CWinApp(const char *appName = nullptr);
  CWinApp(const CWinApp &) = delete;
  CWinApp &operator=(const CWinApp &) = delete;
  virtual ~CWinApp();

  const char *m_pszAppName;
};

CWinApp *AfxGetApp();

/* TRUE when `size` bytes from `p` are an address range the program may
 * read (and write, with `writable`): not null and not wrapping past the end
 * of the address space.  The stand-in has no way to ask whether memory is
 * mapped, so that is all it can check. */
BOOL AfxIsValidAddress(const void *p, size_t size, BOOL writable = TRUE);

#endif
