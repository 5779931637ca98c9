// keyboard.cpp: key codes, key state, translation to characters and
// injected key input.
#include "w16user.h"
#include "win16/clock.h"
#include "win16/keyboard.h"

#include <cstring>
#include <iterator>

namespace {

// The United States layout: one row per key.
struct Key {
  BYTE vk;
  BYTE scan;
  char normal;   // the character unshifted, 0 for none
  char shifted;  // with Shift
};

// Lookups take the first row that matches, so order matters where two rows share a scan code: 0x47
// belongs to both VK_HOME and VK_NUMPAD7, and MapVirtualKey's type 1 answers VK_HOME because its
// row is earlier.
constexpr Key kKeys[] = {
    {VK_ESCAPE, 0x01, 27, 27}, {'1', 0x02, '1', '!'}, {'2', 0x03, '2', '@'},
    {'3', 0x04, '3', '#'}, {'4', 0x05, '4', '$'}, {'5', 0x06, '5', '%'},
    {'6', 0x07, '6', '^'}, {'7', 0x08, '7', '&'}, {'8', 0x09, '8', '*'},
    {'9', 0x0A, '9', '('}, {'0', 0x0B, '0', ')'}, {0xBD, 0x0C, '-', '_'},
    {0xBB, 0x0D, '=', '+'}, {VK_BACK, 0x0E, 8, 8}, {VK_TAB, 0x0F, 9, 9},
    {'Q', 0x10, 'q', 'Q'}, {'W', 0x11, 'w', 'W'}, {'E', 0x12, 'e', 'E'},
    {'R', 0x13, 'r', 'R'}, {'T', 0x14, 't', 'T'}, {'Y', 0x15, 'y', 'Y'},
    {'U', 0x16, 'u', 'U'}, {'I', 0x17, 'i', 'I'}, {'O', 0x18, 'o', 'O'},
    {'P', 0x19, 'p', 'P'}, {0xDB, 0x1A, '[', '{'}, {0xDD, 0x1B, ']', '}'},
    {VK_RETURN, 0x1C, 13, 13}, {VK_CONTROL, 0x1D, 0, 0}, {'A', 0x1E, 'a', 'A'},
    {'S', 0x1F, 's', 'S'}, {'D', 0x20, 'd', 'D'}, {'F', 0x21, 'f', 'F'},
    {'G', 0x22, 'g', 'G'}, {'H', 0x23, 'h', 'H'}, {'J', 0x24, 'j', 'J'},
    {'K', 0x25, 'k', 'K'}, {'L', 0x26, 'l', 'L'}, {0xBA, 0x27, ';', ':'},
    {0xDE, 0x28, '\'', '"'}, {0xC0, 0x29, '`', '~'}, {VK_SHIFT, 0x2A, 0, 0},
    {0xDC, 0x2B, '\\', '|'}, {'Z', 0x2C, 'z', 'Z'}, {'X', 0x2D, 'x', 'X'},
    {'C', 0x2E, 'c', 'C'}, {'V', 0x2F, 'v', 'V'}, {'B', 0x30, 'b', 'B'},
    {'N', 0x31, 'n', 'N'}, {'M', 0x32, 'm', 'M'}, {0xBC, 0x33, ',', '<'},
    {0xBE, 0x34, '.', '>'}, {0xBF, 0x35, '/', '?'}, {VK_MULTIPLY, 0x37, '*', '*'},
    {VK_MENU, 0x38, 0, 0}, {VK_SPACE, 0x39, ' ', ' '}, {VK_CAPITAL, 0x3A, 0, 0},
    {VK_F1, 0x3B, 0, 0}, {VK_F2, 0x3C, 0, 0}, {VK_F3, 0x3D, 0, 0},
    {VK_F4, 0x3E, 0, 0}, {VK_F5, 0x3F, 0, 0}, {VK_F6, 0x40, 0, 0},
    {VK_F7, 0x41, 0, 0}, {VK_F8, 0x42, 0, 0}, {VK_F9, 0x43, 0, 0},
    {VK_F10, 0x44, 0, 0}, {VK_NUMLOCK, 0x45, 0, 0}, {VK_SCROLL, 0x46, 0, 0},
    {VK_HOME, 0x47, 0, 0}, {VK_UP, 0x48, 0, 0}, {VK_PRIOR, 0x49, 0, 0},
    {VK_SUBTRACT, 0x4A, '-', '-'}, {VK_LEFT, 0x4B, 0, 0}, {VK_CLEAR, 0x4C, 0, 0},
    {VK_RIGHT, 0x4D, 0, 0}, {VK_ADD, 0x4E, '+', '+'}, {VK_END, 0x4F, 0, 0},
    {VK_DOWN, 0x50, 0, 0}, {VK_NEXT, 0x51, 0, 0}, {VK_INSERT, 0x52, 0, 0},
    {VK_DELETE, 0x53, 0, 0}, {VK_F11, 0x57, 0, 0}, {VK_F12, 0x58, 0, 0},
    {VK_NUMPAD7, 0x47, '7', '7'}, {VK_NUMPAD8, 0x48, '8', '8'}, {VK_NUMPAD9, 0x49, '9', '9'},
    {VK_NUMPAD4, 0x4B, '4', '4'}, {VK_NUMPAD5, 0x4C, '5', '5'}, {VK_NUMPAD6, 0x4D, '6', '6'},
    {VK_NUMPAD1, 0x4F, '1', '1'}, {VK_NUMPAD2, 0x50, '2', '2'}, {VK_NUMPAD3, 0x51, '3', '3'},
    {VK_NUMPAD0, 0x52, '0', '0'}, {VK_DECIMAL, 0x53, '.', '.'}, {VK_DIVIDE, 0x35, '/', '/'},
    {VK_PAUSE, 0x45, 0, 0},
};

// Compares each pair of rows at compile time. keyOf stops at its first match, so a second row for
// the same key would never be found by it.
constexpr bool vksUnique() {
  for (size_t i = 0; i < std::size(kKeys); ++i)
    for (size_t j = i + 1; j < std::size(kKeys); ++j)
      if (kKeys[i].vk == kKeys[j].vk) return false;
  return true;
}
static_assert(vksUnique(), "each virtual key has one row");

// The keypad's navigation keys in digit order: without the extended bit
// they are keypad keys and stand for these digits under Alt.
constexpr BYTE kKeypadNavigation[10] = {VK_INSERT, VK_END,  VK_DOWN, VK_NEXT, VK_LEFT,
                                        VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};

// Key state as of the input made so far, changed at once by setKey and w16_InjectKey. In both
// tables bit 0x80 means down and bit 0x01 is the toggle.
BYTE g_async[256];
// Key state as of the messages retrieved so far, so a key still waiting in the queue doesn't show
// here. TranslateMessage reads this table, which matches a character to the Shift and Ctrl state
// at its own key message.
BYTE g_sync[256];

// Alt + keypad composition in progress.
bool g_composing = false;
// Means something only while g_composing is set; the first digit of a composition overwrites what
// the last one left.
unsigned g_composed = 0;

const Key *keyOf(UINT vk) {
  for (const Key &k : kKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

void setState(BYTE *state, BYTE vk, bool down) {
  // The toggle flips only on a change from up to down, so auto-repeat leaves it alone: from 0x00 a
  // press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next press 0x80.
  if (down && (state[vk] & 0x80) == 0) state[vk] ^= 0x01;
  state[vk] = static_cast<BYTE>(down ? state[vk] | 0x80 : state[vk] & ~0x80);
  // Shift, Ctrl and Alt have no left and right here: one key each.
}

// The digit a key stands for under Alt, or -1.
int keypadDigit(UINT vk, LPARAM lParam) {
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>(vk - VK_NUMPAD0);
  // Bit 24 is the extended-key bit: VK_HOME with it set gives -1, without it 7, its index in the
  // table.
  if ((lParam & (1L << 24)) != 0) return -1;
  for (int d = 0; d < 10; ++d)
    if (kKeypadNavigation[d] == vk) return d;
  return -1;
}

// The range also covers the character messages, for which TranslateMessage returns TRUE without
// posting anything.
bool isKeyMessage(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }

}  // namespace

// ---- Shared with USER's other modules ----

void w16user::setKey(BYTE vk, bool down) { setState(g_async, vk, down); }

void w16user::retrieved(const MSG &msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
    setState(g_sync, static_cast<BYTE>(msg.wParam), true);
  else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
    setState(g_sync, static_cast<BYTE>(msg.wParam), false);
  else if ((msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK) ||
           (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK)) {
    // Either range runs down, up, double-click for the left, right and middle buttons in turn, so
    // m / 3 picks the button and m % 3 == 1 is a release. WM_RBUTTONUP gives m = 4: button 1,
    // VK_RBUTTON, going up.
    UINT m = msg.message >= WM_LBUTTONDOWN ? msg.message - WM_LBUTTONDOWN : msg.message - WM_NCLBUTTONDOWN;
    static constexpr BYTE kButtons[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    setState(g_sync, kButtons[m / 3], m % 3 != 1);
  }
}

// ---- Key state ----

INT16 GetKeyState(INT16 vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = g_sync[vk];
  // Moves the down bit from 0x80 to the sign bit, so callers can test for a negative result; a key
  // that is down and toggled gives 0x8001.
  return static_cast<INT16>(((s & 0x80) != 0 ? 0x8000 : 0) | (s & 0x01));
}

INT16 GetAsyncKeyState(INT16 vk) {
  if (vk < 0 || vk > 255) return 0;
  return static_cast<INT16>((g_async[vk] & 0x80) != 0 ? 0x8000 : 0);
}

void GetKeyboardState(BYTE *state) {
  if (state != nullptr) std::memcpy(state, g_sync, sizeof g_sync);
}

void SetKeyboardState(const BYTE *state) {
  // Only the retrieved state is replaced: GetKeyState and later translations see it,
  // GetAsyncKeyState doesn't.
  if (state != nullptr) std::memcpy(g_sync, state, sizeof g_sync);
}

// ---- Translation ----

INT16 ToAscii(UINT vk, UINT scan, const BYTE *state, DWORD *out, UINT) {
  const Key *k = keyOf(vk);
  // Bit 15 of the scan code marks a key going up, which yields no character.
  if (k == nullptr || state == nullptr || (scan & 0x8000) != 0) return 0;
  bool shift = (state[VK_SHIFT] & 0x80) != 0;
  bool ctrl = (state[VK_CONTROL] & 0x80) != 0;
  bool alt = (state[VK_MENU] & 0x80) != 0;
  bool caps = (state[VK_CAPITAL] & 0x01) != 0;
  int ch = 0;
  if (ctrl && alt) return 0;
  if (ctrl) {
    // Ctrl with a letter gives its control code whatever Shift and Caps Lock say: 'I' gives 9. A
    // key not listed in this chain leaves ch at 0 and so produces nothing.
    if (vk >= 'A' && vk <= 'Z') ch = static_cast<int>(vk - 'A' + 1);
    else if (vk == 0xDB) ch = 27;
    else if (vk == 0xDC) ch = 28;
    else if (vk == 0xDD) ch = 29;
    else if (vk == VK_BACK) ch = 127;
    else if (vk == VK_RETURN) ch = 10;
    else if (vk == VK_SPACE) ch = ' ';
  } else {
    // Caps Lock affects letters only, and Shift undoes it: with both on, 'A' gives "a", while '1'
    // still gives "!".
    bool upper = vk >= 'A' && vk <= 'Z' ? shift != caps : shift;
    ch = static_cast<unsigned char>(upper ? k->shifted : k->normal);
  }
  if (ch == 0) return 0;
  if (out != nullptr) *out = static_cast<DWORD>(ch);
  return 1;
}

// The result holds the key in the low byte and the needed shift state above it, 0x100 for Shift
// and 0x200 for Ctrl: 'a' gives 0x41, 'A' gives 0x141 and '*' gives 0x138, the shifted 8 key.
INT16 VkKeyScan(UINT ch) {
  for (const Key &k : kKeys) {
    if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) continue;  // the main block's keys first
    if (static_cast<unsigned char>(k.normal) == ch) return k.vk;
    if (static_cast<unsigned char>(k.shifted) == ch) return static_cast<INT16>(0x100 | k.vk);
  }
  // Reached only by codes without a key of their own: 3 becomes 0x243, Ctrl+C, while 8, 9 and 13
  // were already matched as Backspace, Tab and Enter.
  if (ch >= 1 && ch <= 26) return static_cast<INT16>(0x200 | ('A' + ch - 1));
  return -1;
}

UINT MapVirtualKey(UINT code, UINT type) {
  for (const Key &k : kKeys) {
    if (type == 0 && k.vk == code) return k.scan;
    if (type == 1 && k.scan == code) return k.vk;
    // Letters answer with their capital, other keys with their unshifted character, or 0 if they
    // have none.
    if (type == 2 && k.vk == code) return static_cast<unsigned char>(k.vk >= 'A' && k.vk <= 'Z' ? k.shifted : k.normal);
  }
  return 0;
}

BOOL TranslateMessage(const MSG *msg) {
  if (msg == nullptr || !isKeyMessage(msg->message)) return FALSE;
  UINT m = msg->message;
  // Alt is tested in the retrieved state, so the message must have passed through
  // w16user::retrieved, or SetKeyboardState must have set it, for a composition to start.
  if (m == WM_SYSKEYDOWN && (g_sync[VK_MENU] & 0x80) != 0) {
    int digit = keypadDigit(msg->wParam, msg->lParam);
    if (digit >= 0) {
      // Digits gather in decimal until Alt goes up: 6 then 5 makes 65. Returning here keeps the
      // digit itself from also being posted as a WM_SYSCHAR.
      g_composed = g_composing ? g_composed * 10 + static_cast<unsigned>(digit) : static_cast<unsigned>(digit);
      g_composing = true;
      return TRUE;
    }
  }
  if ((m == WM_KEYUP || m == WM_SYSKEYUP) && msg->wParam == VK_MENU && g_composing) {
    g_composing = false;
    // Only the low byte of the number counts, so Alt with 3, 2, 1 posts character 65.
    PostMessage(msg->hwnd, WM_CHAR, static_cast<WPARAM>(g_composed & 0xFF), msg->lParam);
    return TRUE;
  }
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return TRUE;
  DWORD ch = 0;
  if (ToAscii(msg->wParam, (static_cast<DWORD>(msg->lParam) >> 16) & 0xFF, g_sync, &ch, 0) == 1)
    PostMessage(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

// ---- Injected key input ----

void w16_InjectKey(UINT vk, BOOL extended, BOOL down) {
  if (vk == 0 || vk > 255) return;
  // Must be read before setState changes the table; it becomes the previous-state bit of lParam.
  bool wasDown = (g_async[vk] & 0x80) != 0;
  setState(g_async, static_cast<BYTE>(vk), down != FALSE);
  // Read after the change, so pressing Alt already carries the Alt bit and releasing it doesn't.
  // The test on VK_MENU below is what keeps Alt's own release a system key.
  bool alt = (g_async[VK_MENU] & 0x80) != 0;
  bool ctrl = (g_async[VK_CONTROL] & 0x80) != 0;
  HWND target = GetFocus();
  bool sys = vk == VK_MENU || vk == VK_F10 || (alt && !ctrl);
  // Without a focus window the key goes to the active window, and then as a system key whatever it
  // is. With neither window the message is dropped, though the key state has already changed.
  if (target == 0) {
    target = GetActiveWindow();
    sys = true;
  }
  if (target == 0) return;
  // Repeat count 1 with the scan code from bit 16 up. Pressing 'A' gives 0x001E0001; its release
  // adds bits 30 and 31 and gives 0xC01E0001.
  DWORD lParam = 1u | (MapVirtualKey(vk, 0) << 16);
  if (extended) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (wasDown) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  POINT pt;
  GetCursorPos(&pt);
  w16msg_PostInput(target, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(lParam), pt);
}

void w16_InjectText(const char *text) {
  if (text == nullptr) return;
  for (const char *p = text; *p != '\0'; ++p) {
    UINT ch = static_cast<unsigned char>(*p);
    INT16 scan = VkKeyScan(ch);
    // A character with no key, or one that would need Ctrl, is posted straight to the focus window
    // as WM_CHAR; without a focus window it is skipped.
    if (scan == -1 || (scan & 0x200) != 0) {
      if (HWND focus = GetFocus()) PostMessage(focus, WM_CHAR, static_cast<WPARAM>(ch), 1);
      continue;
    }
    UINT vk = static_cast<UINT>(scan & 0xFF);
    // Shift is pressed only if it is needed and not already held, so a Shift the caller holds down
    // stays down afterwards.
    bool shift = (scan & 0x100) != 0 && (g_async[VK_SHIFT] & 0x80) == 0;
    if (shift) w16_InjectKey(VK_SHIFT, FALSE, TRUE);
    w16_InjectKey(vk, FALSE, TRUE);
    w16_InjectKey(vk, FALSE, FALSE);
    if (shift) w16_InjectKey(VK_SHIFT, FALSE, FALSE);
  }
}
