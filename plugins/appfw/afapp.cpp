// afapp.cpp: the library's one application object and the address check.
#include "appfw/afapp.h"

#include <cstdint>

namespace {
CWinApp *g_app = nullptr;
}

CWinApp::CWinApp(const char *appName) : m_pszAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp *AfxGetApp() { return g_app; }

BOOL AfxIsValidAddress(const void *p, size_t size, BOOL) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  return p != nullptr && at + size >= at;
}
