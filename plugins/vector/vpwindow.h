/*
 * vpwindow.h: the player's window: the host's window taken over (its
 * procedure replaced and given back), or for a windowless instance the
 * device context the host lends for each paint and a hidden placeholder
 * window that carries the frame timer and the menu commands; the message
 * routing, the popup menus and their commands, the cursors, painting the
 * surface, invalidating what the renderer drew, printing, and the screen
 * palette every instance of the module shares.
 *
 * Invariants: an instance's subclassed window runs PLAYERWNDPROC from
 * SubclassPlayerWindow until another window replaces it or the instance is
 * destroyed, and then has its previous procedure back; the frame timer
 * (id 1) lives on PlayerWindowHandle and only while a window exists; the
 * screen palette is made at its first use and released by a palette
 * change or ReleaseModuleScreenPalette.  The host is reached through a
 * WindowHost, since the modules' static library carries no glue.
 */
#ifndef VECPLAY_VPWINDOW_H
#define VECPLAY_VPWINDOW_H

#include <cstdint>

#include "vpplayer.h"
#include "win16/gdipal.h"
#include "win16/window.h"

namespace vp {

constexpr char kPlaceholderClass[] = "ZRVimbrel_PlaceholderX";

// The popup menus and cursors of the module's resources.
enum PlayerMenu : uint16_t { kMenuFull = 116, kMenuOneFrame = 117, kMenuNotLoaded = 118, kMenuAbout = 119 };
enum PlayerCursor : uint16_t { kCursorZoomed = 102, kCursorButton = 103 };

// The popup commands.
enum PlayerCommand : uint16_t {
  kCmdRewind = 20025,
  kCmdHighQuality = 20028,
  kCmdZoomOut = 20030,
  kCmdShowAll = 20034,
  kCmdPlay = 20039,
  kCmdForward = 20040,
  kCmdBack = 20041,
  kCmdZoomIn = 20042,
  kCmdLoop = 20043,
  kCmdAbout = 20044,
  kCmdNotLoaded = 20045,
};

// The WIN.INI entry ([corvane] vimbrelabout) naming the page About opens,
// and the page without one.
constexpr char kAboutSection[] = "corvane";
constexpr char kAboutKey[] = "vimbrelabout";
constexpr char kAboutDefault[] = "http://home.corvane.example/vimbrel/about.html";

// What the window side asks of the host (a member may be null: nothing asked).
struct WindowHost {
  QXError (*getValue)(QXP *instance, QXHostVariable variable, void *value);
  void (*invalidateRect)(QXP *instance, QXRect *rect);
  void (*forceRedraw)(QXP *instance);
};
void SetWindowHost(const WindowHost *host);

// Fills the window, timer, drawing, cursor, capture, print, windowless and
// palette members of the player's hooks, and gives the screen's surfaces
// the screen palette.
void SetWindowHooks(PlayerHooks &hooks);

// The window procedures: the one put on the host's window, and the
// placeholder class's.
LRESULT PLAYERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DUMMYWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

QXError SetPlayerWindow(PlayerInstance &p, QXWindow *window);
void SubclassPlayerWindow(HWND window, PlayerInstance &p);
LRESULT PlayerWindowMessage(PlayerInstance &p, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int16_t HandleWindowlessEvent(PlayerInstance &p, uint16_t message, uint16_t wParam, uint32_t lParam);
HWND PlayerWindowHandle(const PlayerInstance &p);
// The level-0 movie has no error and its header is parsed.
bool MovieLoaded(const PlayerInstance &p);
void UpdateMenuStates(HMENU menu, PlayerInstance &p);
bool SetPlayerCursor(PlayerInstance &p);

// Painting.
void PaintPlayer(HDC dc, PlayerInstance &p);
// The surface exists (made for the window when it did not) and, with
// render, holds what is dirty; true with the surface locked once for the
// caller, or true without a surface for an empty window.
bool EnsureSurface(PlayerInstance &p, bool render);
void InvalidateDrawnArea(PlayerInstance &p);
void DrawDrawnNow(PlayerInstance &p);
// An embedded print onto the printer context of the record.
void PrintToPrinter(PlayerInstance &p, QXPrint *print);
// The bitmap a printer area of w x h device pixels is rendered at: halved
// together until it needs fewer than 800,000 bytes.
void PrintBitmapSize(bool monochrome, int32_t &width, int32_t &height);

// The screen palette.
HPALETTE GetScreenPalette();
SharedPalette *GetScreenPaletteRecord();
void CheckSystemPalette();
void ReleaseModuleScreenPalette();
HPALETTE CreateForegroundPalette();

}  // namespace vp

#endif
