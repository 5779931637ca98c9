// findwindow.cpp: FindWindow, a search of the top-level windows by class
// and text over EnumWindows.
#include "win16/window.h"

#include <strings.h>

#include <string>

namespace w16find {
namespace {

struct Search {
  const char *className;
  const char *windowName;
  HWND found;
};

// Class names are at most 255 characters; a longer one asked for never
// matches.
constexpr INT16 kClassMax = 257;

bool classMatches(const char *wanted, HWND hwnd) {
  if (wanted == nullptr) return true;
  char name[kClassMax];
  GetClassName(hwnd, name, kClassMax);
  return strcasecmp(name, wanted) == 0;
}

bool textMatches(const char *wanted, HWND hwnd) {
  if (wanted == nullptr) return true;
  std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
  GetWindowText(hwnd, text.data(), static_cast<INT16>(text.size()));
  return strcasecmp(text.c_str(), wanted) == 0;
}

BOOL visit(HWND hwnd, LPARAM lParam) {
  auto *search = reinterpret_cast<Search *>(static_cast<uintptr_t>(lParam));
  if (!classMatches(search->className, hwnd) || !textMatches(search->windowName, hwnd))
    return TRUE;
  search->found = hwnd;
  return FALSE;
}

}  // namespace
}  // namespace w16find

HWND FindWindow(const char *className, const char *windowName) {
  w16find::Search search{className, windowName, 0};
  EnumWindows(w16find::visit, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&search)));
  return search.found;
}
