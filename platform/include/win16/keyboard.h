/*
 * keyboard.h: KEYBOARD and the key half of USER: key codes, key state,
 * translation to characters, injected key input.
 *
 * The layout is the United States one of the keyboard table in
 * keyboard.cpp (virtual key, scan code, character, shifted character); the
 * code page is the single-byte ANSI one, so no byte is a DBCS lead byte
 * unless a test switches to a double-byte code page (ansi.h).
 *
 * Two key states are kept, each a byte per virtual key (bit 7 down, bit 0
 * toggled at every press): the asynchronous one changes as keys and
 * buttons are injected; the one GetKeyState and GetKeyboardState answer
 * changes as each key or button message is taken off the queue, so that it
 * matches the message being handled.
 *
 * An injected key goes to the focus window; with no focus, to the active
 * window as a system key; with neither it is dropped.  It is a system key
 * (WM_SYSKEYDOWN, WM_SYSKEYUP) when it is Alt or F10 itself, when Alt is
 * down and Ctrl is not, or when it goes to the active window for want of a
 * focus.  lParam: repeat count 1, scan code in bits 16-23, the extended bit
 * 24, Alt down in bit 29, the key's previous state in bit 30, release in
 * bit 31.
 *
 * TranslateMessage posts WM_CHAR for a WM_KEYDOWN and WM_SYSCHAR for a
 * WM_SYSKEYDOWN that ToAscii turns into a character, with the key's lParam.
 * Alt with numeric keypad keys composes a character instead: each keypad
 * digit pressed while Alt is down (VK_NUMPAD0 to VK_NUMPAD9, or the keypad's
 * own VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT,
 * VK_HOME, VK_UP, VK_PRIOR without the extended bit) adds a decimal digit,
 * and the release of Alt posts WM_CHAR with the number modulo 256.
 */
#ifndef WIN16_KEYBOARD_H
#define WIN16_KEYBOARD_H

#include "win16/message.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_EXECUTE 0x2B /* no key of the layout makes it */
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106

/* Bit 15 set: down; bit 0: toggled (as of the message being handled). */
WIN16_API INT16 GetKeyState(INT16 vk);
/* The key state now, as injected. */
WIN16_API INT16 GetAsyncKeyState(INT16 vk);
WIN16_API void GetKeyboardState(BYTE *state);
WIN16_API void SetKeyboardState(const BYTE *state);

/* The character a key makes under a key state; 1 and the character in
 * `out`, or 0 for none or a release (bit 15 of `scan` set). */
WIN16_API INT16 ToAscii(UINT vk, UINT scan, const BYTE *state, DWORD *out, UINT flags);
/* The key for a character: the virtual key in the low byte, the shift state
 * in the high byte (1 Shift, 2 Ctrl); -1 when no key makes it. */
WIN16_API INT16 VkKeyScan(UINT ch);
/* Type 0: virtual key to scan code; 1: scan code to virtual key; 2:
 * virtual key to its unshifted character.  0 when there is none. */
WIN16_API UINT MapVirtualKey(UINT code, UINT type);
WIN16_API BOOL IsDBCSLeadByte(BYTE b);

/* Posts the character messages of a key message (see above); TRUE for key
 * messages. */
WIN16_API BOOL TranslateMessage(const MSG *msg);

/* Injects a key press or release (the harness drives this). */
WIN16_API void w16_InjectKey(UINT vk, BOOL extended, BOOL down);
/* Types text: each character as the presses and releases of its key (with
 * Shift as needed); a character no key makes is posted as WM_CHAR. */
WIN16_API void w16_InjectText(const char *text);

#endif
