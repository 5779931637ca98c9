// sndconsole.cpp: the console window's messages: painting by kind and
// state, the mouse on the buttons and the lever, the right button's menu,
// its commands, Save As, and the loops at the end of each play.
#include "sndconsole.h"

#include <cstring>
#include <initializer_list>

#include "sndctl.h"
#include "snddiag.h"
#include "sndgroup.h"
#include "sndplayer.h"
#include "win16/commdlg.h"
#include "win16/dosfile.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/input.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/mmnotify.h"
#include "win16/msgbox.h"
#include "win16/paint.h"
#include "win16/profile.h"
#include "win16/resource.h"
#include "win16/wsprintf.h"

namespace snd {

namespace {

constexpr uint16_t kLoadingConsole = 138;
constexpr uint16_t kLoadingButton = 137;
constexpr uint16_t kSmallConsoleFace = 139;
constexpr uint16_t kLeverFace = 103;
constexpr uint16_t kFaceStopped = 170, kFacePlaying = 171, kFacePaused = 172;
// The volume pictures are numbered in a row from kVolumeFirst, 174 to 192, with silence apart at
// 150; VolumeBitmap counts on this.
constexpr uint16_t kVolumeSilent = 150, kVolumeFirst = 174;
constexpr int16_t kFaceWidthHalf = 72, kFaceHeightHalf = 30;
constexpr int kCopyBlock = 2048;
constexpr UINT kNameRoom = 1024;
constexpr BYTE kSwissFamily = 0x20;
constexpr INT16 kLightWeight = 300;

// Blits a bitmap resource whole at (x, y) through a memory context.
void DrawBitmap(HDC dc, uint16_t number, int16_t x, int16_t y) {
  HBITMAP bitmap = LoadBitmap(ModuleInstance(), MAKEINTRESOURCE(number));
  if (bitmap == 0) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory context before it is deleted, as GDI does not delete a
  // bitmap that is still selected.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

uint16_t VolumeBitmap(uint32_t volume) {
  if (volume == 0) return kVolumeSilent;
  // Nineteen steps over 1 to 65535: 32767 gives 9 and picture 183. Full volume gives 19, which is
  // held at 18 so that the number stays at 192.
  const uint32_t step = 19 * volume / 65535;
  return static_cast<uint16_t>(kVolumeFirst + (step < 18 ? step : 18));
}

// "Loading audio file..." in the desktop's status-bar font, centred on
// the middle of the loading picture.
void DrawLoadingText(HDC dc, int16_t x0, int16_t y0) {
  char text[256];
  if (LoadString(ModuleInstance(), kLoadingString, text, sizeof text) <= 0 || text[0] == 0) return;
  const INT16 points = static_cast<INT16>(GetProfileInt("desktop", "StatusBarFaceHeight", 8));
  LOGFONT font{};
  // The room given is the smaller of 81 and LF_FACESIZE, so a long name in the profile is cut and
  // does not run past lfFaceName.
  GetProfileString("desktop", "StatusBarFaceName", "MS Sans Serif", font.lfFaceName, 81 < LF_FACESIZE ? 81 : LF_FACESIZE);
  // Points to pixels, negative to ask for the height of the characters without the leading: 8
  // points at 96 pixels per inch give -10.
  font.lfHeight = static_cast<INT16>(-(points * GetDeviceCaps(dc, LOGPIXELSY) / 72));
  font.lfWeight = kLightWeight;
  font.lfCharSet = ANSI_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | kSwissFamily;
  HFONT made = CreateFontIndirect(&font);
  if (made == 0) return;
  HGDIOBJ previousFont = SelectObject(dc, made);
  const COLORREF previousColor = SetTextColor(dc, RGB(0, 0, 0));
  const INT16 previousMode = SetBkMode(dc, TRANSPARENT);
  SIZE size{};
  const INT16 length = static_cast<INT16>(std::strlen(text));
  // Measured after the font is selected, since the extent is that of the context's current font.
  GetTextExtentPoint(dc, text, length, &size);
  const int16_t cx = static_cast<int16_t>(x0 + kFaceWidthHalf), cy = static_cast<int16_t>(y0 + kFaceHeightHalf);
  RECT r;
  r.left = static_cast<INT16>(cx - size.cx / 2);
  r.top = static_cast<INT16>(cy - size.cy / 2);
  r.right = static_cast<INT16>(r.left + size.cx);
  r.bottom = static_cast<INT16>(r.top + size.cy);
  DrawText(dc, text, length, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The context goes back to the caller as it came, and the font must be deselected before
  // DeleteObject can free it.
  SetBkMode(dc, previousMode);
  SetTextColor(dc, previousColor);
  SelectObject(dc, previousFont);
  DeleteObject(made);
}

void DrawControls(HDC dc, Console *console) {
  // A console need not have all the controls, so each pointer is tested.
  for (CTovControl *c : {console->play, console->stop, console->pause})
    if (c != nullptr) DrawBitmap(dc, c->GetBitmap(), c->GetLeft(), c->GetTop());
  if (CTovLever *lever = console->lever)
    DrawBitmap(dc, CTovLever::kKnobBitmap, static_cast<int16_t>(lever->KnobX() - 5), lever->GetTop());
}

// Paints in layers: grey ground, face, volume picture, then buttons and knob on top. BeginPaint
// and EndPaint are needed even where nothing is drawn, or Windows would keep sending WM_PAINT.
void Paint(AudioInstance *instance) {
  HWND window = instance->window;
  PAINTSTRUCT ps;
  HDC paintDc = BeginPaint(window, &ps);
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(paintDc, &ps.rcPaint, grey);
  DeleteObject(grey);
  int16_t x0 = 0, y0 = 0;
  if (instance->mode == QX_FULL) {
    RECT r;
    GetWindowRect(window, &r);
    // Only the size is used, since GetWindowRect gives screen coordinates. A window 400 wide puts
    // the face at 200 - 72 = 128; in other modes it stays at the corner.
    x0 = static_cast<int16_t>(((r.right - r.left) >> 1) - kFaceWidthHalf);
    y0 = static_cast<int16_t>(((r.bottom - r.top) >> 1) - kFaceHeightHalf);
  }
  // This context is not clipped to the update area as paintDc is, so the pictures are drawn whole
  // even when a part of the window needed painting.
  HDC dc = GetDC(window);
  Console *console = ConsoleOf(instance);
  const uint16_t kind = instance->controlsKind;
  if (instance->ready) {
    CTovSoundPlayer *player = GroupPlayer(instance);
    if (kind == kConsole) {
      // Pause is asked about only when there is a current player; without one the stopped face is
      // shown.
      const uint16_t face = player == nullptr || !player->IsCurrent() ? kFaceStopped
                            : player->IsPaused()                      ? kFacePaused
                                                                      : kFacePlaying;
      DrawBitmap(dc, face, x0, y0);
      DrawBitmap(dc, VolumeBitmap(MasterOf(instance)->volume), x0, static_cast<int16_t>(y0 + 48));
    } else if (kind == kSmallConsole) {
      DrawBitmap(dc, kSmallConsoleFace, x0, y0);
    } else if (kind == kVolumeLever) {
      DrawBitmap(dc, kLeverFace, x0, y0);
    }
    if (console != nullptr) DrawControls(dc, console);
  } else if (kind == kConsole) {
    DrawBitmap(dc, kLoadingConsole, x0, y0);
    DrawLoadingText(dc, x0, y0);
  } else if (kind == kPlayButton || kind == kPauseButton || kind == kStopButton) {
    DrawBitmap(dc, kLoadingButton, x0, y0);
  }
  ReleaseDC(window, dc);
  EndPaint(window, &ps);
}

// ---- The mouse -------------------------------------------------------------

struct Pressable {
  // Pairs a button with its flag in the Console, so that Press, Track and Release can treat the
  // three buttons in one loop.
  CTovControl *control;
  bool *pressed;
};

void Press(AudioInstance *instance, Console *c, POINT p) {
  // With the capture, moves and the release reach this window even when the pointer has left it;
  // Release gives it back.
  SetCapture(instance->window);
  for (Pressable b : {Pressable{c->play, &c->playPressed}, Pressable{c->pause, &c->pausePressed},
                      Pressable{c->stop, &c->stopPressed}})
    if (b.control != nullptr && b.control->HitTest(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y))) {
      *b.pressed = true;
      // The button just looks pressed here. Its action waits for Release, so the user can still
      // slide off it.
      b.control->SetState(1);
      b.control->Redraw(instance->window);
    }
  if (c->lever != nullptr && c->lever->HitTest(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y))) {
    c->leverDragging = true;
    // Unlike a button, the lever acts at once, and again at each move while leverDragging is set.
    c->lever->Fire(instance->window, &p);
  }
}

void Track(AudioInstance *instance, Console *c, POINT p) {
  for (Pressable b : {Pressable{c->play, &c->playPressed}, Pressable{c->pause, &c->pausePressed},
                      Pressable{c->stop, &c->stopPressed}}) {
    if (!*b.pressed || b.control == nullptr) continue;
    const bool inside = b.control->HitTest(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    // True when look and pointer disagree: inside with state 0, or outside with state 1. Moves
    // that change nothing cause no redraw.
    if (inside == (b.control->GetState() == 0)) {
      b.control->SetState(inside ? 1 : 0);
      b.control->Redraw(instance->window);
    }
    // A held button keeps the mouse to itself: neither the other buttons nor the lever follow the
    // move.
    return;
  }
  if (c->leverDragging && c->lever != nullptr) c->lever->Fire(instance->window, &p);
}

void Release(AudioInstance *instance, Console *c) {
  ReleaseCapture();
  for (Pressable b : {Pressable{c->play, &c->playPressed}, Pressable{c->pause, &c->pausePressed},
                      Pressable{c->stop, &c->stopPressed}}) {
    if (!*b.pressed) continue;
    *b.pressed = false;
    // State 1 means that the pointer was on the button at the last move. Let go outside, Track has
    // set 0 and nothing fires.
    if (b.control != nullptr && b.control->GetState() == 1) {
      b.control->SetState(0);
      b.control->Redraw(instance->window);
      b.control->Fire(instance->window, nullptr);
    }
    return;
  }
  c->leverDragging = false;
}

void PopupMenu(AudioInstance *instance, POINT p) {
  HMENU menu = CreatePopupMenu();
  if (menu == 0) return;
  AppendMenu(menu, MF_STRING, kCommandPlay, "Play");
  AppendMenu(menu, MF_STRING, kCommandPause, "Pause");
  AppendMenu(menu, MF_STRING, kCommandStop, "Stop");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kCommandSaveAs, "Save As...");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kCommandAbout, "About...");
  CTovSoundPlayer *player = GroupPlayer(instance);
  // A paused sound that is still current also has Play greyed and Pause and Stop enabled.
  if (player != nullptr && player->IsCurrent()) {
    EnableMenuItem(menu, kCommandPlay, MF_GRAYED);
  } else {
    EnableMenuItem(menu, kCommandPause, MF_GRAYED);
    EnableMenuItem(menu, kCommandStop, MF_GRAYED);
  }
  // The mouse message gives client coordinates, TrackPopupMenu wants screen ones. The pick comes
  // back to this window as WM_COMMAND and ends in Command.
  ClientToScreen(instance->window, &p);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, static_cast<INT16>(p.x), static_cast<INT16>(p.y), 0, instance->window, nullptr);
  DestroyMenu(menu);
}

// ---- Save As -----------------------------------------------------------------

struct SaveKind {
  // The extension completes the proposed name and defaultExtension is what the dialog adds to a
  // name typed without one; for AIFF they differ, "aiff" and "aif".
  const char *contains, *extension, *filter, *defaultExtension;
};
// The first the source's name contains decides; the filter is its
// description and pattern with their zeros and the list's end.
constexpr SaveKind kSaveKinds[] = {
    {".mid", "mid", "MIDI Files\0*.mid\0", "mid"}, {".wav", "wav", "WAV Files\0*.wav\0", "wav"},
    {".au", "au", "AU Files\0*.au\0", "au"},       {".aif", "aiff", "AIFF Files\0*.aif\0", "aif"},
    {".la", "la", "LA Files\0*.la\0", "la"},       {".lma", "lma", "LMA Files\0*.lma\0", "lma"},
};

void Copy(const char *source, const char *target) {
  char text[300];
  const INT16 in = dos_open(source, DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (in < 0) {
    // The precision keeps the message inside text: 15 + 255 + 13 characters and the zero make 284
    // of 300.
    wsprintf(text, "Unable to open %.255s for reading!", source);
    return DebugBox(text, kDebugOk);
  }
  const INT16 out = dos_open(target, DOS_O_WRONLY | DOS_O_CREAT | DOS_O_TRUNC | DOS_O_BINARY, DOS_S_IWRITE);
  if (out < 0) {
    dos_close(in);
    wsprintf(text, "Unable to open %.255s for writing!", target);
    return DebugBox(text, kDebugOk);
  }
  char block[kCopyBlock];
  LONG read = 0, written = 0;
  // A full block written means there may be more. 5000 bytes go as 2048, 2048 and 904; 4096 bytes
  // need a third pass that reads and writes 0. A short write leaves the counts unequal, and so
  // does a failed read, -1 against 0.
  do {
    read = dos_read(in, block, kCopyBlock);
    written = dos_write(out, block, static_cast<UINT>(read > 0 ? read : 0));
  } while (written == kCopyBlock);
  if (read != written) DebugBox("Error in write:\nProbably out of disk space", kDebugOk);
  dos_close(in);
  dos_close(out);
}

void SaveAs(AudioInstance *instance) {
  char name[kNameRoom] = "untitled.";
  AudioInstance *master = MasterOf(instance);
  // The kinds are in lower case. This changes the master's stored name itself, not a copy.
  master->sourceFile.LowerCase();
  const SaveKind *kind = nullptr;
  for (const SaveKind &k : kSaveKinds)
    if (master->sourceFile.Contains(k.contains)) {
      kind = &k;
      break;
    }
  // With no known kind the proposal stays "untitled." and the dialog gets neither filter nor
  // default extension.
  if (kind != nullptr) std::strcat(name, kind->extension);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = instance->window;
  ofn.lpstrFilter = kind != nullptr ? kind->filter : nullptr;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = 256;
  ofn.lpstrInitialDir = ".";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  ofn.lpstrDefExt = kind != nullptr ? kind->defaultExtension : nullptr;
  if (GetSaveFileName(&ofn)) return Copy(master->sourceFile.Text(), name);
  // The dialog also returns false when the user cancels; the error is then 0 and nothing is said.
  if (const DWORD error = CommDlgExtendedError(); error != 0) {
    char text[32];
    wsprintf(text, "Bad: %ul", static_cast<UINT>(error));
    DebugBox(text, kDebugOk);
  }
}

void About(AudioInstance *instance) {
  char text[512];
  if (LoadString(ModuleInstance(), kAboutString, text, sizeof text) <= 0) text[0] = 0;
  MessageBox(instance->window, text, "About Sonivel 1.1", MB_OK);
}

// False for an unknown command, so that the caller can pass it on. A known one counts as handled
// even when the console lacks its button.
bool Command(AudioInstance *instance, Console *c, WPARAM id) {
  CTovControl *button = nullptr;
  switch (id) {
    case kCommandPlay: button = c != nullptr ? c->play : nullptr; break;
    case kCommandPause: button = c != nullptr ? c->pause : nullptr; break;
    case kCommandStop: button = c != nullptr ? c->stop : nullptr; break;
    case kCommandAbout: About(instance); return true;
    case kCommandSaveAs: SaveAs(instance); return true;
    default: return false;
  }
  // The menu acts through the button itself, so Play from the menu and Play by mouse run the same
  // code.
  if (button != nullptr) {
    button->SetState(0);
    button->Redraw(instance->window);
    button->Fire(instance->window, nullptr);
  }
  return true;
}

// The end of a play: another pass while loops are left, unless the sound
// paused (the engine's own notice) or the user stopped it.  The notice of
// a play another play replaced (a resume that plays on from the pause) is
// no end.
void EndOfPlay(AudioInstance *instance, WPARAM how) {
  CTovSoundPlayer *player = GroupPlayer(instance);
  AudioInstance *master = MasterOf(instance);
  if (how == MCI_NOTIFY_SUPERSEDED) return;
  // These returns leave loopsLeft as it is, so a pause uses up no pass.
  if (player == nullptr || player->IsPaused() || master->stoppedByUser) return;
  // The pass just ended is counted off first: from 3, two replays follow and then Stop, three
  // plays in all.
  master->loopsLeft = static_cast<uint16_t>(master->loopsLeft - 1);
  if (master->loopsLeft == 0) player->Stop();
  else player->Replay();
}

POINT PointOf(LPARAM lParam) {
  // Each half is signed: under capture the pointer may be left of or above the window, and 0xFFFD
  // must read as -3, not 65533.
  return POINT{static_cast<INT16>(lParam & 0xFFFF), static_cast<INT16>((lParam >> 16) & 0xFFFF)};
}

}  // namespace

// True means the message is dealt with and *result, 0 throughout, is its answer; false leaves it
// to the caller.
bool ConsoleMessage(AudioInstance *instance, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  *result = 0;
  Console *c = ConsoleOf(instance);
  const bool ready = instance->ready;
  switch (message) {
    case WM_PAINT: Paint(instance); return true;
    // Before the sound is ready every command is swallowed; afterwards Command decides.
    case WM_COMMAND: return !ready || Command(instance, c, wParam);
    case WM_MOUSEMOVE:
      // Mouse messages are taken even when there is nothing to act on, during loading or without a
      // console.
      if (ready && c != nullptr) Track(instance, c, PointOf(lParam));
      return true;
    case WM_LBUTTONDOWN:
      if (ready && c != nullptr) Press(instance, c, PointOf(lParam));
      return true;
    case WM_LBUTTONUP:
      if (ready && c != nullptr) Release(instance, c);
      return true;
    case WM_RBUTTONUP:
      if (ready) PopupMenu(instance, PointOf(lParam));
      return true;
    case WM_PALETTECHANGED:
      InvalidateRect(instance->window, nullptr, TRUE);
      // Makes the repaint happen now instead of when the queue next runs empty.
      UpdateWindow(instance->window);
      return true;
    case MM_MCINOTIFY: EndOfPlay(instance, wParam); return true;
    default: return false;
  }
}

// Connects the console to the instance code, which reaches the functions above through these
// hooks; ConsoleMessage is the one that receives the window's messages.
void InstallConsole() {
  InstanceHooks hooks;
  hooks.createControls = CreateConsole;
  hooks.deleteControls = DeleteConsole;
  hooks.moveControls = MoveConsole;
  hooks.message = ConsoleMessage;
  SetInstanceHooks(hooks);
  SetConsoleHooks(ConsoleHooks{ShowConsoleState});
}

}  // namespace snd
