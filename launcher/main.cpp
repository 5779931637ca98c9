// main.cpp: the boothook program: its command line is its arguments
// joined by blanks, as Windows handed a program one line; it finds the
// shell on the desktop it shares with the user's other programs; its
// message boxes are printed to standard error as "box [CAPTION] TEXT".
#include "boothook.h"

#include "win16/desktop.h"
#include "win16/msgbox.h"
#include "win16/window.h"

#include <cstdio>
#include <string>

namespace {

INT16 printBox(HWND, const char *text, const char *caption, UINT style, void *) {
  std::fprintf(stderr, "box [%s] %s\n", caption, text);
  return w16_MessageBoxDefault(style);
}

}  // namespace

int main(int argc, char **argv) {
  LauncherStart();
  // The shell runs in a process of its own: meet it on the shared desktop
  // (without it, the launcher starts a shell).
  w16_JoinDesktop(FALSE);
  w16_SetMessageBoxAnswerer(printBox, nullptr);
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  return LauncherWinMain(0, 0, line.c_str(), SW_SHOWNORMAL);
}
