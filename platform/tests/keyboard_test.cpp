// The keyboard: key messages and their lParam, translated characters,
// Alt with keypad digits, the two key states, and the layout's tables.
#include "user_fixture.h"

using Lines = std::vector<std::string>;

// Sets up one visible window, w, and logs the six key messages it gets. A test injects keys and
// then calls typed(), which returns lines such as "w KEYDOWN 65 001e0001": window, message, wParam
// in decimal, lParam in hex.
class KeyboardTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    w16h_Pump();
    record({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR});
  }
  Lines typed() {
    // Injected keys wait in the queue; without the pump the log would still lack them.
    w16h_Pump();
    return take();
  }
  HWND w = 0;
};

TEST_F(KeyboardTest, KeyMessagesCarryScanCodeExtendedBitAndTransitions) {
  // In lParam the low word is the repeat count, the next byte the scan code, and bits 24, 29, 30
  // and 31 mean extended, Alt down, was down and release. So A is 001e0001 when first pressed,
  // 401e0001 while held and c01e0001 on release.
  w16h_KeyDown('A', FALSE);
  w16h_KeyDown('A', FALSE);  // held: the previous-state bit
  w16h_KeyUp('A', FALSE);
  w16h_Key(VK_RIGHT, TRUE);
  w16h_Key(VK_F1, FALSE);
  EXPECT_EQ(typed(), (Lines{"w KEYDOWN 65 001e0001", "w CHAR 97 001e0001", "w KEYDOWN 65 401e0001",
                            "w CHAR 97 401e0001", "w KEYUP 65 c01e0001", "w KEYDOWN 39 014d0001",
                            "w KEYUP 39 c14d0001", "w KEYDOWN 112 003b0001", "w KEYUP 112 c03b0001"}));
  // Alt makes system keys and WM_SYSCHAR.
  w16h_KeyDown(VK_MENU, FALSE);
  // The Alt bit, 20000000, is set for F in both directions: the high word of its release is e021,
  // or 8000 + 4000 + 2000 + 21. Alt's own release has c038, with that bit already clear.
  w16h_Key('F', FALSE);
  w16h_KeyUp(VK_MENU, FALSE);
  EXPECT_EQ(typed(), (Lines{"w SYSKEYDOWN 18 20380001", "w SYSKEYDOWN 70 20210001",
                            "w SYSCHAR 102 20210001", "w SYSKEYUP 70 e0210001", "w SYSKEYUP 18 c0380001"}));
  // F10 is a system key by itself; with no focus, keys go to the active window as system keys.
  w16h_Key(VK_F10, FALSE);
  // Without focus B still reaches w, but as 00300001: a system key whose Alt bit is clear.
  SetFocus(0);
  w16h_Key('B', FALSE);
  EXPECT_EQ(typed(), (Lines{"w SYSKEYDOWN 121 00440001", "w SYSKEYUP 121 c0440001",
                            "w SYSKEYDOWN 66 00300001", "w SYSCHAR 98 00300001", "w SYSKEYUP 66 c0300001"}));
}

TEST_F(KeyboardTest, TypedTextBecomesCharacters) {
  w16h_Type("Hi! a-Z\t");
  Lines chars;
  // "w CHAR " is seven characters, so the code runs from index 7 to the next space; this relies on
  // the one-letter window name. The blank before CHAR keeps SYSCHAR lines out.
  for (const std::string &l : typed())
    if (l.find(" CHAR ") != std::string::npos) chars.push_back(l.substr(7, l.find(' ', 7) - 7));
  EXPECT_EQ(chars, (Lines{"72", "105", "33", "32", "97", "45", "90", "9"}));
  // Ctrl makes control characters; Caps Lock flips letters only.
  w16h_KeyDown(VK_CONTROL, FALSE);
  // Ctrl+C gives 67 - 64 = 3. Under Caps Lock Q gives 81, while 1 stays 49 and doesn't become 33,
  // the exclamation mark.
  w16h_Key('C', FALSE);
  w16h_KeyUp(VK_CONTROL, FALSE);
  w16h_Key(VK_CAPITAL, FALSE);
  w16h_Key('Q', FALSE);
  w16h_Key('1', FALSE);
  chars.clear();
  for (const std::string &l : typed())
    if (l.find(" CHAR ") != std::string::npos) chars.push_back(l.substr(7, l.find(' ', 7) - 7));
  EXPECT_EQ(chars, (Lines{"3", "81", "49"}));
  w16h_Key(VK_CAPITAL, FALSE);  // off again, as the keyboard was
  typed();
}

TEST_F(KeyboardTest, AltWithKeypadDigitsComposesACharacter) {
  struct Case {
    std::vector<std::pair<UINT, BOOL>> keys;  // keypad keys pressed while Alt is down
    std::string chars;                        // the WM_CHAR values, space-separated
  } cases[] = {
      {{{VK_NUMPAD0, FALSE}, {VK_NUMPAD2, FALSE}, {VK_NUMPAD3, FALSE}, {VK_NUMPAD3, FALSE}}, "233"},
      {{{VK_NUMPAD6, FALSE}, {VK_NUMPAD5, FALSE}}, "65"},
      // The keypad's own navigation keys (no extended bit) are digits too: 1, 2, 8.
      {{{VK_END, FALSE}, {VK_DOWN, FALSE}, {VK_UP, FALSE}}, "128"},
      {{{VK_NUMPAD3, FALSE}, {VK_NUMPAD2, FALSE}, {VK_NUMPAD1, FALSE}}, "65"},  // 321 mod 256
      // The grey block's keys (extended) are not.
      {{{VK_END, TRUE}}, ""},
  };
  // The digits build a decimal number while Alt is held, and the character comes with Alt's
  // release: 0, 2, 3, 3 makes 233. SYSCHAR is gathered too, so a digit that also produced its own
  // system character would show as an extra value.
  for (const Case &c : cases) {
    w16h_KeyDown(VK_MENU, FALSE);
    for (auto [vk, ext] : c.keys) w16h_Key(vk, ext);
    w16h_KeyUp(VK_MENU, FALSE);
    std::string chars;
    for (const std::string &l : typed())
      if (l.find(" CHAR ") != std::string::npos || l.find(" SYSCHAR ") != std::string::npos)
        chars += (chars.empty() ? "" : " ") + l.substr(l.find("CHAR ") + 5, l.rfind(' ') - l.find("CHAR ") - 5);
    EXPECT_EQ(chars, c.chars) << c.keys.size() << " keys";
  }
}

TEST_F(KeyboardTest, KeyStateFollowsTheMessagesTaken) {
  INT16 toggled = GetKeyState(VK_SHIFT) & 1;
  w16h_KeyDown(VK_SHIFT, FALSE);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0) << "the injected state changes at once";
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the message state waits for the message";
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  BYTE state[256];
  GetKeyboardState(state);
  EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
  w16h_KeyUp(VK_SHIFT, FALSE);
  w16h_Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, toggled ^ 1) << "each press toggles";
  w16h_Move(10, 10);
  w16h_Press(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "buttons are keys too";
  w16h_Release(W16_BUTTON_LEFT);
  w16h_Pump();
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  take();
}

TEST(KeyboardTables, LayoutLookups) {
  BYTE state[256] = {};
  struct Case {
    UINT vk;
    bool shift, ctrl;
    INT16 count;
    DWORD ch;
  } cases[] = {
      {'A', false, false, 1, 'a'}, {'A', true, false, 1, 'A'}, {'2', true, false, 1, '@'},
      {0xBA, true, false, 1, ':'}, {0xDE, false, false, 1, '\''}, {VK_RETURN, false, false, 1, 13},
      {VK_NUMPAD7, false, false, 1, '7'}, {VK_DIVIDE, false, false, 1, '/'},
      {'Z', false, true, 1, 26}, {0xDB, false, true, 1, 27}, {VK_LEFT, false, false, 0, 0},
      {VK_SHIFT, true, false, 0, 0}, {'5', false, true, 0, 0},
  };
  for (const Case &c : cases) {
    // Both entries are rewritten for each case, so no modifier carries over from the one before.
    // The high bit, 0x80, means down.
    state[VK_SHIFT] = c.shift ? 0x80 : 0;
    state[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    DWORD out = 0;
    EXPECT_EQ(ToAscii(c.vk, MapVirtualKey(c.vk, 0), state, &out, 0), c.count) << c.vk;
    if (c.count == 1) {
      EXPECT_EQ(out, c.ch) << c.vk;
    }
  }
  // Ctrl is still down from the last case, and Ctrl+A would make a character; bit 15 of the scan
  // code marks a release, and that gives 0.
  EXPECT_EQ(ToAscii('A', 0x801E, state, nullptr, 0), 0) << "a release makes no character";
  EXPECT_EQ(VkKeyScan('a'), 'A');
  // The high byte is the shift state, 1 for Shift and 2 for Ctrl, and the low byte the key: 'A' is
  // 0x141 and character 3 is 0x243.
  EXPECT_EQ(VkKeyScan('A'), 0x100 | 'A');
  EXPECT_EQ(VkKeyScan('?'), 0x100 | 0xBF);
  EXPECT_EQ(VkKeyScan('7'), '7') << "the main block's key, not the keypad's";
  EXPECT_EQ(VkKeyScan(3), 0x200 | 'C');
  EXPECT_EQ(VkKeyScan(200), -1);
  // The second argument picks the direction: 0 is key to scan code, 1 scan code to key, 2 key to
  // character.
  EXPECT_EQ(MapVirtualKey('Q', 0), 0x10u);
  EXPECT_EQ(MapVirtualKey(0x47, 1), static_cast<UINT>(VK_HOME));
  EXPECT_EQ(MapVirtualKey('Q', 2), static_cast<UINT>('Q'));
  EXPECT_EQ(MapVirtualKey(0xFF, 0), 0u);
  EXPECT_FALSE(IsDBCSLeadByte(0x81));
}
