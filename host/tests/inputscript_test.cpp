// Timed input scripts: what the reader makes of every verb's lines, the
// line it names for each bad one, and what the player does through the
// stand-in's harness.
#include "inputscript.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win16/commdlg.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/menu.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// An event as one line of text, to compare whole tables.
std::string shown(const InputEvent &e) {
  // Starts with the script line and the time, so that a wrong line count shows in each comparison
  // as clearly as a wrong argument.
  std::string s = std::to_string(e.line) + ": " + std::to_string(e.ms) + " " + corvane_InputVerbName(e.verb);
  switch (e.verb) {
    case InputVerb::Key: return s + " vk=" + std::to_string(e.code) + (e.extended ? " extended" : "");
    case InputVerb::Char: return s + " code=" + std::to_string(e.code);
    case InputVerb::Type:
    case InputVerb::File:
    case InputVerb::Print: return s + " text=[" + e.text + "]";
    case InputVerb::Menu:
    case InputVerb::Box: return s + " code=" + std::to_string(e.code);
    case InputVerb::Dialog: return s + " code=" + std::to_string(e.code) + " button=" + std::to_string(e.button);
    case InputVerb::Destroy: return s;
    // The mouse verbs and setwindow end here; setwindow carries its width and height in x and y.
    default: return s + " " + std::to_string(e.x) + " " + std::to_string(e.y);
  }
}

std::vector<std::string> read(const std::string &text, uint32_t verbs = kInputPluginVerbs) {
  std::vector<InputEvent> events;
  std::string error;
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. After
  // a refused script the caller's comparison fails as well.
  EXPECT_TRUE(corvane_ReadInputScript(text, verbs, &events, &error)) << error;
  std::vector<std::string> out;
  for (const InputEvent &e : events) out.push_back(shown(e));
  return out;
}

TEST(InputScript, EveryVerbReadsItsArguments) {
  const std::string script =
      "# the user's morning\n"
      "0 move 10 20\n"
      "\n"
      "5 down -3 32767\n"
      "5 up -32768 0\r\n"
      "10 click 1 2\n"
      "  12   dblclick   3   4  \n"
      "20 rclick 0x10 5\n"
      "30 key F1\n"
      "30 key enter\n"
      "31 key a\n"
      "32 key 7\n"
      "33 key LEFT\n"
      "34 key 0x41\n"
      "35 char x\n"
      "36 char  \n"
      "40 type Hello, world  \n"
      "50 menu 101\n"
      "60 box cancel\n"
      "61 box YES\n"
      "70 dialog 300 OK\n"
      "71 dialog 0x12C 1040\n"
      "80 file C:\\DATA\\MOVIE.ZRV\n"
      "81 file CANCEL\n"
      "90 print embed\n"
      "91 print full\n"
      "100 setwindow 200x150\n"
      "101 setwindow none\n"
      "110 destroy\n";
  // Different spellings must end in the same value: `a` and 0x41 are both key 65, and 300 and
  // 0x12C are the same template. Names become numbers, cancel 2 and YES 6. A file line's cancel
  // becomes empty text, and setwindow none becomes 0 0.
  EXPECT_EQ(read(script), (std::vector<std::string>{
                              "2: 0 move 10 20",
                              "4: 5 down -3 32767",
                              "5: 5 up -32768 0",
                              "6: 10 click 1 2",
                              "7: 12 dblclick 3 4",
                              "8: 20 rclick 16 5",
                              "9: 30 key vk=112",
                              "10: 30 key vk=13",
                              "11: 31 key vk=65",
                              "12: 32 key vk=55",
                              "13: 33 key vk=37 extended",
                              "14: 34 key vk=65",
                              "15: 35 char code=120",
                              "16: 36 char code=32",
                              "17: 40 type text=[Hello, world  ]",
                              "18: 50 menu code=101",
                              "19: 60 box code=2",
                              "20: 61 box code=6",
                              "21: 70 dialog code=300 button=1",
                              "22: 71 dialog code=300 button=1040",
                              "23: 80 file text=[C:\\DATA\\MOVIE.ZRV]",
                              "24: 81 file text=[]",
                              "25: 90 print text=[embed]",
                              "26: 91 print text=[full]",
                              "27: 100 setwindow 200 150",
                              "28: 101 setwindow 0 0",
                              "29: 110 destroy",
                          }));
}

// Each bad line is refused with its number and what is wrong, and nothing
// of the script is kept.
TEST(InputScript, ABadLineIsRefusedWithItsNumber) {
  struct Case {
    const char *script;
    const char *error;
  };
  const Case cases[] = {
      {"10 click 1 2\nten click 1 2\n", "line 2: the time \"ten\" is not a number of milliseconds"},
      {"-5 click 1 2\n", "line 1: the time \"-5\" is not a number of milliseconds"},
      {"2147483648 click 1 2\n", "line 1: the time \"2147483648\" is not a number of milliseconds"},
      {"1e3 click 1 2\n", "line 1: the time \"1e3\" is not a number of milliseconds"},
      {"100 click 1 2\n# late\n99 click 1 2\n", "line 3: the time 99 comes before the line above's 100"},
      {"5\n", "line 1: no verb after the time"},
      {"5 jump 1 2\n", "line 1: unknown verb jump"},
      {"5 Click 1 2\n", "line 1: unknown verb Click"},
      {"5 click 1\n", "line 1: click takes X Y, two numbers from -32768 to 32767"},
      {"5 move 1 2 3\n", "line 1: move takes X Y, two numbers from -32768 to 32767"},
      {"5 down 40000 2\n", "line 1: down takes X Y, two numbers from -32768 to 32767"},
      {"5 up x y\n", "line 1: up takes X Y, two numbers from -32768 to 32767"},
      {"5 key\n", "line 1: key takes one key: a name such as F1, ENTER or A, or a number"},
      {"5 key F13\n", "line 1: unknown key F13"},
      {"5 key 255\n", "line 1: unknown key 255"},
      {"5 key ctrl alt\n", "line 1: key takes one key: a name such as F1, ENTER or A, or a number"},
      {"5 char\n", "line 1: char takes one character (type takes text)"},
      {"5 char ab\n", "line 1: char takes one character (type takes text)"},
      {"5 type\n", "line 1: type takes the text to type"},
      {"5 menu 0\n", "line 1: menu takes a command id from 1 to 65535"},
      {"5 menu 65536\n", "line 1: menu takes a command id from 1 to 65535"},
      {"5 box MAYBE\n", "line 1: box takes a button: OK, CANCEL, ABORT, RETRY, IGNORE, YES or NO"},
      {"5 dialog 300\n", "line 1: dialog takes a template id from 1 to 65535 and a button"},
      {"5 dialog 300 MAYBE\n", "line 1: dialog's button is a name as for box or a control id"},
      {"5 file\n", "line 1: file takes one DOS file name, or cancel"},
      {"5 file a b\n", "line 1: file takes one DOS file name, or cancel"},
      {"5 print page\n", "line 1: print takes embed or full"},
      {"5 setwindow 0x10\n", "line 1: setwindow takes none or WxH, each from 1 to 4000"},
      {"5 setwindow 4001x10\n", "line 1: setwindow takes none or WxH, each from 1 to 4000"},
      {"5 setwindow 10\n", "line 1: setwindow takes none or WxH, each from 1 to 4000"},
      {"5 destroy now\n", "line 1: destroy takes nothing"},
  };
  for (const Case &c : cases) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(corvane_ReadInputScript(c.script, kInputPluginVerbs, &events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_TRUE(events.empty()) << c.script;
  }
}

// A command that shows windows takes the shared verbs only.
TEST(InputScript, ACommandRefusesTheVerbsNotItsOwn) {
  // These lines are all well formed and would pass with the plug-in verbs, so the mask alone
  // causes the refusal.
  for (const char *line : {"5 box OK", "5 dialog 1 OK", "5 file A.TXT", "5 print embed", "5 setwindow none",
                           "5 destroy"}) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(corvane_ReadInputScript(line, kInputWindowVerbs, &events, &error)) << line;
    // Takes the word after "5 ". For "5 box OK" the next space is at 5, and 5 - 2 gives the three
    // letters of box. "5 destroy" has no further space, so the count is huge and substr stops at
    // the end of the line.
    const std::string verb = std::string(line).substr(2, std::string(line).find(' ', 2) - 2);
    EXPECT_EQ(error, "line 1: " + verb + " is not a verb of this command");
  }
  EXPECT_EQ(read("1 move 1 1\n2 menu 5\n3 type x\n", kInputWindowVerbs).size(), 3u);
}

TEST(InputScript, KeyNamesAreCaseFreeAndTheGreyBlocksAreExtended) {
  struct Case {
    const char *name;
    uint16_t vk;
    bool extended;
  };
  // Several names may stand for one key: esc and Escape, or pageup for VK_PRIOR. The number pad is
  // not all alike: numpad5 is plain while divide is extended.
  const Case cases[] = {{"esc", VK_ESCAPE, false},   {"Escape", VK_ESCAPE, false}, {"pageup", VK_PRIOR, true},
                        {"NEXT", VK_NEXT, true},      {"home", VK_HOME, true},     {"Delete", VK_DELETE, true},
                        {"numpad5", VK_NUMPAD5, false}, {"divide", VK_DIVIDE, true}, {"f12", VK_F12, false},
                        {"z", 'Z', false},            {"space", VK_SPACE, false},  {"backspace", VK_BACK, false}};
  for (const Case &c : cases) {
    std::vector<InputEvent> events;
    std::string error;
    // ASSERT, because events[0] is read next and would not exist after a refusal.
    ASSERT_TRUE(corvane_ReadInputScript(std::string("1 key ") + c.name, kInputWindowVerbs, &events, &error)) << error;
    EXPECT_EQ(events[0].code, c.vk) << c.name;
    EXPECT_EQ(events[0].extended, c.extended) << c.name;
  }
}

TEST(InputScript, AFileNamesItselfInItsMessages) {
  // The process id keeps test runs that share the temporary folder from writing to each other's
  // file.
  const std::string path = ::testing::TempDir() + "script_" + std::to_string(getpid()) + ".txt";
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // reader opens it.
  std::ofstream(path) << "10 click 1 2\n20 clack 1 2\n";
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_FALSE(corvane_ReadInputScriptFile(path, kInputPluginVerbs, &events, &error));
  EXPECT_EQ(error, path + ":2: unknown verb clack");
  // Opening for output empties the file first, so the bad line is gone and one event is left.
  std::ofstream(path) << "10 click 1 2\n";
  EXPECT_TRUE(corvane_ReadInputScriptFile(path, kInputPluginVerbs, &events, &error)) << error;
  EXPECT_EQ(events.size(), 1u);
  unlink(path.c_str());
  EXPECT_FALSE(corvane_ReadInputScriptFile(path, kInputPluginVerbs, &events, &error));
  EXPECT_EQ(error, "cannot read " + path + ": No such file or directory");
}

// ---- The player ---------------------------------------------------------

std::vector<std::string> g_seen;

// Writes the messages of interest into g_seen, in order of arrival, and passes each message on, so
// the window still behaves as a normal one. A window procedure has no argument for a test's own
// data, hence the global list.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The position is two signed 16-bit halves of lParam; without the INT16 casts, a point left of
  // or above the window would read as a large positive number.
  const int x = static_cast<INT16>(LOWORD(lParam)), y = static_cast<INT16>(HIWORD(lParam));
  switch (message) {
    case WM_LBUTTONDOWN: g_seen.push_back("down " + std::to_string(x) + "," + std::to_string(y)); break;
    case WM_LBUTTONUP: g_seen.push_back("up " + std::to_string(x) + "," + std::to_string(y)); break;
    case WM_LBUTTONDBLCLK: g_seen.push_back("double " + std::to_string(x) + "," + std::to_string(y)); break;
    case WM_RBUTTONDOWN: g_seen.push_back("right " + std::to_string(x) + "," + std::to_string(y)); break;
    case WM_MOUSEMOVE: g_seen.push_back("move " + std::to_string(x) + "," + std::to_string(y)); break;
    // Bit 24 of lParam marks an extended key, such as HOME in the grey block.
    case WM_KEYDOWN: g_seen.push_back("key " + std::to_string(wParam) + ((lParam >> 24) & 1 ? " extended" : "")); break;
    case WM_CHAR: g_seen.push_back(std::string("char ") + static_cast<char>(wParam)); break;
    case WM_COMMAND: g_seen.push_back("command " + std::to_string(wParam)); break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Gives each test a focused window that records its input and an empty g_seen. The window's place
// matches the origin that play() uses, so script coordinates come back unchanged.
class InputPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    WNDCLASS wc{};
    // Without CS_DBLCLKS the second press of a double click would arrive as another
    // WM_LBUTTONDOWN.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "PlayerTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A popup without border or caption has its client area at the window's own corner, here (100,
    // 50). A frame would shift each recorded position.
    window = CreateWindow("PlayerTest", "", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    // Key messages go to the window with the focus, so the key and type lines would not reach this
    // one without it.
    SetFocus(window);
    // Delivers what creation and focus left waiting; the list is cleared after that, or those
    // messages would count as the test's.
    w16h_Pump();
    g_seen.clear();
  }
  void TearDown() override {
    DestroyWindow(window);
    g_seen.clear();
  }

  // Plays a script's events at (100, 50), pumping after each.
  void play(InputPlayer &player, const std::string &script) {
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(corvane_ReadInputScript(script, kInputPluginVerbs, &events, &error)) << error;
    for (const InputEvent &e : events) {
      std::string message;
      // Accepts only Played, so scripts given to this helper must keep to verbs the player carries
      // out itself; print, setwindow and destroy have another outcome.
      EXPECT_EQ(player.play(e, 100, 50, &message), InputPlayer::Outcome::Played) << message;
      w16h_Pump();
    }
  }

  HWND window = 0;
};

TEST_F(InputPlayerTest, TheMouseAndKeysArriveAtTheWindowRelativeToTheOrigin) {
  InputPlayer player(nullptr);
  play(player,
       "0 move 5 6\n"
       "0 click 10 20\n"
       "0 dblclick 30 40\n"
       "0 down 1 2\n"
       "0 up 3 4\n"
       "0 rclick 7 8\n"
       "0 key F2\n"
       "0 key HOME\n"
       "0 char %\n"
       "0 type ok\n");
  // Each button action is preceded by a move to its place. dblclick 30 40 gives a whole single
  // click and then a second press that arrives as "double". The right button's release is not
  // recorded, so rclick shows one entry besides its move. `char` sends the character alone, while
  // `type` sends a key first: 79 is the O key, then the character o.
  std::vector<std::string> wanted = {"move 5,6",    "move 10,20",  "down 10,20", "up 10,20",   "move 30,40",
                                     "down 30,40",  "up 30,40",    "move 30,40", "double 30,40", "up 30,40", "move 1,2",
                                     "down 1,2",    "move 3,4",    "up 3,4",     "move 7,8",   "right 7,8",
                                     "key 113",     "key 36 extended", "char %", "key 79",     "char o",
                                     "key 75",      "char k"};
  EXPECT_EQ(g_seen, wanted);
}

TEST_F(InputPlayerTest, BoxesTakeTheQueuedAnswersThenTheirDefault) {
  std::vector<std::string> boxes;
  // The callback is told of each answered box, with the answer it really got and not the one the
  // script offered.
  InputPlayer player([&](const char *caption, const char *text, INT16 answer) {
    boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(answer));
  });
  // All three answers are queued before any box opens, and each box uses up one, fitting or not.
  // NO fits the first. RETRY is dropped by the second, which falls back to its default, OK. CANCEL
  // is dropped by the third, whose second button, No, is the default. The fourth finds the queue
  // empty.
  play(player, "0 box NO\n0 box RETRY\n0 box CANCEL\n");
  EXPECT_EQ(MessageBox(window, "Save?", "Editor", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBox(window, "Again?", "Disk", MB_OKCANCEL), IDOK) << "RETRY is no button of this box";
  EXPECT_EQ(MessageBox(window, "Sure?", "Quit", MB_YESNO | MB_DEFBUTTON2), IDNO) << "CANCEL is not there either";
  EXPECT_EQ(MessageBox(window, "Done", "Info", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL) << "nothing queued";
  EXPECT_EQ(boxes, (std::vector<std::string>{"Editor|Save?|7", "Disk|Again?|1", "Quit|Sure?|7", "Info|Done|2"}));
}

// A player answers boxes and tells of dialogs while it lives, then puts
// back the answerer and the driver it found, each with its own closure.
TEST_F(InputPlayerTest, TheAnswererAndDriverBeforeItComeBackWithTheirClosures) {
  struct Outer {
    int boxes = 0;
    int dialogs = 0;
  } outer;
  // A lambda that captures nothing can serve as a plain function pointer, so the counters have to
  // come in through `self`.
  auto outerAnswer = [](HWND, const char *, const char *, UINT, void *self) -> INT16 {
    static_cast<Outer *>(self)->boxes++;
    return IDCANCEL;
  };
  auto outerDriver = [](const W16DialogReport *, void *self) { static_cast<Outer *>(self)->dialogs++; };
  // Both are set before the player is made, as it can only put back what it finds at that moment.
  w16_SetMessageBoxAnswerer(outerAnswer, &outer);
  w16h_SetDialogDriver(outerDriver, &outer);
  {
    int seen = 0;
    // Lives only to the closing brace; its destructor is what restores the outer pair checked
    // below.
    InputPlayer player(nullptr);
    player.tellDialogs([&](const W16DialogReport &) { seen++; });
    void *closure = nullptr;
    EXPECT_NE(w16h_DialogDriver(&closure), nullptr);
    EXPECT_EQ(closure, &player);
    // The outer answerer would say IDCANCEL, so IDOK, the box's default, shows that the player
    // answered with nothing queued.
    EXPECT_EQ(MessageBox(window, "Sure?", "Quit", MB_OKCANCEL), IDOK);
    EXPECT_EQ(outer.boxes, 0);
  }
  void *closure = nullptr;
  // The cast turns the lambda into its function pointer, so that the two can be compared.
  EXPECT_EQ(w16_MessageBoxAnswerer(&closure), static_cast<W16MessageBoxAnswerer>(outerAnswer));
  EXPECT_EQ(closure, &outer);
  closure = nullptr;
  EXPECT_EQ(w16h_DialogDriver(&closure), static_cast<W16DialogDriver>(outerDriver));
  EXPECT_EQ(closure, &outer);
  EXPECT_EQ(MessageBox(window, "Sure?", "Quit", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(outer.boxes, 1) << "the outer answerer reads its own closure again";
  // `outer` is a local of this test. Left in place, the pair would be called by a later test with
  // a closure that no longer exists.
  w16_SetMessageBoxAnswerer(nullptr, nullptr);
  w16h_SetDialogDriver(nullptr, nullptr);
}

TEST_F(InputPlayerTest, AMenuLinePicksTheNextPopUpsCommand) {
  InputPlayer player(nullptr);
  // The choice is queued first because TrackPopupMenu does not return until the menu is done,
  // which leaves no moment to play a line while it is open.
  play(player, "0 menu 202\n");
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 201, "One");
  AppendMenu(menu, MF_STRING, 202, "Two");
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 120, 60, 0, window, nullptr));
  // Lets a posted WM_COMMAND reach the window before g_seen is compared.
  w16h_Pump();
  DestroyMenu(menu);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"command 202"}));
}

TEST_F(InputPlayerTest, FileAndColorLinesAnswerTheCommonDialogs) {
  InputPlayer player(nullptr);
  std::vector<InputEvent> events;
  std::string error;
  // The script mixes verbs of two sets, color from the common dialogs and print, setwindow and
  // destroy from the plug-in's, so both masks are joined.
  ASSERT_TRUE(corvane_ReadInputScript("1 dialog 300 OK\n2 file A.TXT\n3 file cancel\n4 color 102030\n"
                                      "5 color cancel\n6 print embed\n7 setwindow none\n8 destroy\n",
                                      kInputPluginVerbs | kInputCommonDialogVerbs, &events, &error))
      << error;
  // NotShared is no error: the player leaves the last three verbs to its caller, and the message
  // stays empty for them as for the played ones.
  const InputPlayer::Outcome outcomes[] = {
      InputPlayer::Outcome::Played,    InputPlayer::Outcome::Played,    InputPlayer::Outcome::Played,
      InputPlayer::Outcome::Played,    InputPlayer::Outcome::Played,    InputPlayer::Outcome::NotShared,
      InputPlayer::Outcome::NotShared, InputPlayer::Outcome::NotShared};
  // Guards the loop, which uses one index for both lists.
  ASSERT_EQ(events.size(), std::size(outcomes));
  for (size_t i = 0; i < events.size(); ++i) {
    std::string message;
    EXPECT_EQ(player.play(events[i], 0, 0, &message), outcomes[i]) << i;
    EXPECT_EQ(message, "");
  }
  char file[64] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  EXPECT_TRUE(GetSaveFileName(&ofn));
  // The script said A.TXT; the dialog gives back a full path with the drive, as a program expects
  // from it.
  EXPECT_STREQ(file, "C:\\A.TXT");
  // The second file line was cancel. Answers are taken in script order, one for each dialog,
  // whatever was queued for colors between.
  EXPECT_FALSE(GetSaveFileName(&ofn));
  COLORREF custom[16] = {};
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  EXPECT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(0x10, 0x20, 0x30));
  EXPECT_FALSE(ChooseColor(&cc));
  // A cancelled dialog leaves rgbResult as it was, here still the color chosen the first time.
  EXPECT_EQ(cc.rgbResult, RGB(0x10, 0x20, 0x30));
  EXPECT_TRUE(g_seen.empty());
  w16h_ForgetCommonDialogCalls();
}

TEST(InputScript, ColorTakesSixHexDigitsOrCancel) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(corvane_ReadInputScript("1 color ff8001\n2 color CANCEL\n", kInputCommonDialogVerbs, &events, &error))
      << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].chosen);
  // The script gives red, green, blue, but a COLORREF keeps red in the lowest byte: ff, 80, 01
  // becomes 0x000180FF.
  EXPECT_EQ(events[0].color, 0x000180FFu);
  EXPECT_FALSE(events[1].chosen);
  // No digits, five, seven, a letter past f, and two words: each gives the same message, which
  // states the whole rule.
  for (const char *bad : {"1 color\n", "1 color 12345\n", "1 color 1234567\n", "1 color 12345g\n", "1 color 1 2\n"}) {
    EXPECT_FALSE(corvane_ReadInputScript(bad, kInputCommonDialogVerbs, &events, &error)) << bad;
    EXPECT_EQ(error, "line 1: color takes RRGGBB, six hexadecimal digits of red, green and blue, or cancel") << bad;
  }
  // The argument is good here, so only the missing color verb in the plug-in's mask can cause the
  // refusal.
  EXPECT_FALSE(corvane_ReadInputScript("1 color 000000\n", kInputPluginVerbs, &events, &error));
  EXPECT_EQ(error, "line 1: color is not a verb of this command");
}

}  // namespace
