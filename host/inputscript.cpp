// inputscript.cpp: the reader of timed input scripts and the player of the
// events every command shares.
#include "inputscript.h"
#include "cmdwords.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "win16/commdlg.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/msgbox.h"

// The key names: Windows' own names without "VK_", a few everyday ones
// (ENTER, ESC, PAGEUP ...), the letters and digits.  The grey block's keys
// (arrows, Insert, Delete, Home, End, Page Up, Page Down, the keypad's
// divide) are extended.
const InputKeyName kInputKeyNames[] = {
    {"BACK", VK_BACK, false},      {"BACKSPACE", VK_BACK, false}, {"TAB", VK_TAB, false},
    {"CLEAR", VK_CLEAR, false},    {"RETURN", VK_RETURN, false},  {"ENTER", VK_RETURN, false},
    {"SHIFT", VK_SHIFT, false},    {"CONTROL", VK_CONTROL, false}, {"CTRL", VK_CONTROL, false},
    {"MENU", VK_MENU, false},      {"ALT", VK_MENU, false},       {"PAUSE", VK_PAUSE, false},
    {"CAPITAL", VK_CAPITAL, false}, {"ESCAPE", VK_ESCAPE, false}, {"ESC", VK_ESCAPE, false},
    {"SPACE", VK_SPACE, false},    {"PRIOR", VK_PRIOR, true},     {"PAGEUP", VK_PRIOR, true},
    {"NEXT", VK_NEXT, true},       {"PAGEDOWN", VK_NEXT, true},   {"END", VK_END, true},
    {"HOME", VK_HOME, true},       {"LEFT", VK_LEFT, true},       {"UP", VK_UP, true},
    {"RIGHT", VK_RIGHT, true},     {"DOWN", VK_DOWN, true},       {"INSERT", VK_INSERT, true},
    {"DELETE", VK_DELETE, true},   {"NUMPAD0", VK_NUMPAD0, false}, {"NUMPAD1", VK_NUMPAD1, false},
    {"NUMPAD2", VK_NUMPAD2, false}, {"NUMPAD3", VK_NUMPAD3, false}, {"NUMPAD4", VK_NUMPAD4, false},
    {"NUMPAD5", VK_NUMPAD5, false}, {"NUMPAD6", VK_NUMPAD6, false}, {"NUMPAD7", VK_NUMPAD7, false},
    {"NUMPAD8", VK_NUMPAD8, false}, {"NUMPAD9", VK_NUMPAD9, false}, {"MULTIPLY", VK_MULTIPLY, false},
    {"ADD", VK_ADD, false},        {"SUBTRACT", VK_SUBTRACT, false}, {"DECIMAL", VK_DECIMAL, false},
    {"DIVIDE", VK_DIVIDE, true},   {"F1", VK_F1, false},          {"F2", VK_F2, false},
    {"F3", VK_F3, false},          {"F4", VK_F4, false},          {"F5", VK_F5, false},
    {"F6", VK_F6, false},          {"F7", VK_F7, false},          {"F8", VK_F8, false},
    {"F9", VK_F9, false},          {"F10", VK_F10, false},        {"F11", VK_F11, false},
    {"F12", VK_F12, false},        {"NUMLOCK", VK_NUMLOCK, false}, {"SCROLL", VK_SCROLL, false},
};
const size_t kInputKeyNameCount = sizeof kInputKeyNames / sizeof kInputKeyNames[0];

namespace {

// The verbs, in InputVerb's order, with the words their arguments take.
struct VerbRow {
  const char *name;
  const char *arguments;  // what a message says they are
};
// The row number is the verb: Reader::line casts the index it finds to InputVerb, and
// corvane_InputVerbName indexes with the verb. down, in row 1, thus becomes the InputVerb of value
// 1.
constexpr VerbRow kVerbs[] = {
    {"move", "X Y"},        {"down", "X Y"},        {"up", "X Y"},          {"click", "X Y"},
    {"dblclick", "X Y"},    {"rclick", "X Y"},      {"key", "VK"},          {"char", "C"},
    {"type", "TEXT"},       {"menu", "ID"},         {"box", "BUTTON"},      {"dialog", "ID BUTTON"},
    {"file", "DOSNAME|cancel"}, {"print", "embed|full"}, {"setwindow", "none|WxH"}, {"destroy", ""},
    {"color", "RRGGBB|cancel"},
};
// Stops the build when a verb is added before Color without its row; two rows in the wrong order
// are not noticed, and would swap their verbs.
static_assert(sizeof kVerbs / sizeof kVerbs[0] == static_cast<size_t>(InputVerb::Color) + 1,
              "a row per verb");

// The buttons by name, for box and dialog.
struct ButtonName {
  const char *name;
  uint16_t id;
};
constexpr ButtonName kButtons[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
                                   {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};

// The largest area setwindow takes, as the command's --size does.
constexpr long kLargestSide = 4000;

// A line cut into its time, its verb and the text after the verb.
struct Line {
  std::string time, verb, rest;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks ahead of the time and the verb are skipped, but one alone is dropped after the verb, so
// the argument keeps its own: "100 type  hi" gives 100, type and " hi". Parts that are missing
// stay empty.
Line cut(const std::string &text) {
  Line l;
  size_t at = 0;
  auto word = [&](std::string *out) {
    while (at < text.size() && isBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !isBlank(text[at])) ++at;
    *out = text.substr(start, at - start);
  };
  word(&l.time);
  word(&l.verb);
  if (at < text.size()) l.rest = text.substr(at + 1);  // one blank separates the verb's argument
  return l;
}

std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A whole decimal or 0x hexadecimal number within [low, high].
bool number(const std::string &text, long low, long high, long *value) {
  long long v;
  if (!corvane_WholeNumber(text, low, high, &v, true)) return false;
  *value = static_cast<long>(v);
  return true;
}

// Letter case is ignored. *id is written on a match alone, so Reader::arguments can try the same
// word as a number next.
bool buttonNamed(const std::string &word, uint16_t *id) {
  for (const ButtonName &b : kButtons)
    if (strcasecmp(word.c_str(), b.name) == 0) return (*id = b.id), true;
  return false;
}

// Turns a script into events a line at a time. line() checks the time and the verb, arguments()
// picks the check for the verb, and point(), key(), size() or color() fills in the event where the
// verb needs one of them. One Reader serves one script, as last_ carries the time from line to
// line.
class Reader {
 public:
  Reader(uint32_t verbs, std::string *error) : verbs_(verbs), error_(error) {}

  bool line(int number, std::string text, std::vector<InputEvent> *events);

 private:
  // Always false, so a caller can return it. corvane_ReadInputScriptFile cuts the first five
  // characters, "line ", off this text, so the prefix must keep its form.
  bool fail(const std::string &what) {
    *error_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }
  bool arguments(InputEvent *e, const std::string &rest);
  bool point(InputEvent *e, const std::vector<std::string> &w);
  bool key(InputEvent *e, const std::vector<std::string> &w);
  bool size(InputEvent *e, const std::vector<std::string> &w);
  bool color(InputEvent *e, const std::vector<std::string> &w);

  uint32_t verbs_;
  std::string *error_;
  int line_ = 0;
  uint32_t last_ = 0;  // the time of the line above
};

bool Reader::line(int number, std::string text, std::vector<InputEvent> *events) {
  line_ = number;
  // A script with CR LF line ends would otherwise keep the CR as part of the argument, for type
  // among others.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const Line l = cut(text);
  // Blank lines and remarks count as read but add no event. A # is a remark in front alone: in
  // "100 type #1" it is text.
  if (l.time.empty() || l.time[0] == '#') return true;
  long ms;
  if (!::number(l.time, 0, INT32_MAX, &ms)) return fail("the time \"" + l.time + "\" is not a number of milliseconds");
  // Times may repeat but not go back: 100 after 100 is taken, 99 after 100 is refused.
  if (static_cast<uint32_t>(ms) < last_)
    return fail("the time " + l.time + " comes before the line above's " + std::to_string(last_));
  if (l.verb.empty()) return fail("no verb after the time");
  InputEvent e;
  e.line = number;
  e.ms = static_cast<uint32_t>(ms);
  size_t v = 0;
  while (v < std::size(kVerbs) && l.verb != kVerbs[v].name) ++v;
  if (v == std::size(kVerbs)) return fail("unknown verb " + l.verb);
  e.verb = static_cast<InputVerb>(v);
  if ((verbs_ & inputVerbBit(e.verb)) == 0) return fail(l.verb + " is not a verb of this command");
  if (!arguments(&e, l.rest)) return false;
  last_ = e.ms;
  events->push_back(std::move(e));
  return true;
}

bool Reader::point(InputEvent *e, const std::vector<std::string> &w) {
  long x, y;
  if (w.size() != 2 || !number(w[0], INT16_MIN, INT16_MAX, &x) || !number(w[1], INT16_MIN, INT16_MAX, &y))
    return fail(std::string(kVerbs[static_cast<size_t>(e->verb)].name) + " takes X Y, two numbers from -32768 to 32767");
  e->x = static_cast<int16_t>(x);
  e->y = static_cast<int16_t>(y);
  return true;
}

// The order of the tries settles what a word means: a single letter or digit first, then a name,
// then a number. So 5 is the digit key, code 53, and the code 5 has to be written 0x5.
bool Reader::key(InputEvent *e, const std::vector<std::string> &w) {
  if (w.size() != 1) return fail("key takes one key: a name such as F1, ENTER or A, or a number");
  const std::string &k = w[0];
  if (k.size() == 1 && (std::isalpha(static_cast<unsigned char>(k[0])) || std::isdigit(static_cast<unsigned char>(k[0])))) {
    e->code = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(k[0])));
    return true;
  }
  for (size_t i = 0; i < kInputKeyNameCount; ++i)
    if (strcasecmp(k.c_str(), kInputKeyNames[i].name) == 0) {
      e->code = kInputKeyNames[i].vk;
      e->extended = kInputKeyNames[i].extended;
      return true;
    }
  long vk;
  // A key given by number leaves extended alone; an arrow needs its name to be marked as extended.
  if (number(k, 1, 254, &vk)) {
    e->code = static_cast<uint16_t>(vk);
    return true;
  }
  return fail("unknown key " + k);
}

bool Reader::size(InputEvent *e, const std::vector<std::string> &w) {
  if (w.size() == 1 && w[0] == "none") return true;
  const std::string bad = "setwindow takes none or WxH, each from 1 to " + std::to_string(kLargestSide);
  if (w.size() != 1) return fail(bad);
  // 640x480 is cut at its first x into 640 and 480. A width in hexadecimal is thus refused:
  // 0x10x20 gives the width 0.
  const size_t x = w[0].find('x');
  long width, height;
  if (x == std::string::npos || !number(w[0].substr(0, x), 1, kLargestSide, &width) ||
      !number(w[0].substr(x + 1), 1, kLargestSide, &height))
    return fail(bad);
  e->x = static_cast<int16_t>(width);
  e->y = static_cast<int16_t>(height);
  return true;
}

bool Reader::color(InputEvent *e, const std::vector<std::string> &w) {
  if (w.size() == 1 && strcasecmp(w[0].c_str(), "cancel") == 0) return true;
  // strtoul would take a sign, a 0x or a shorter number, so the six digits are checked first.
  const bool hex = w.size() == 1 && w[0].size() == 6 &&
                   w[0].find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex) return fail("color takes RRGGBB, six hexadecimal digits of red, green and blue, or cancel");
  const unsigned long rgb = std::strtoul(w[0].c_str(), nullptr, 16);
  // Tells black, whose color is 0, from cancel, which returns above without setting it.
  e->chosen = true;
  // Red and blue change places, as a COLORREF has red in its low byte: FF8000 becomes 0x0080FF.
  e->color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

// char and type take rest as it stands, since blanks in it are part of what is typed; the other
// verbs use the words in w.
bool Reader::arguments(InputEvent *e, const std::string &rest) {
  const std::vector<std::string> w = words(rest);
  long id;
  switch (e->verb) {
    case InputVerb::Move:
    case InputVerb::Down:
    case InputVerb::Up:
    case InputVerb::Click:
    case InputVerb::DoubleClick:
    case InputVerb::RightClick: return point(e, w);
    case InputVerb::Key: return key(e, w);
    case InputVerb::Char:
      if (rest.size() != 1) return fail("char takes one character (type takes text)");
      // Through unsigned char, so that a byte such as 0xE9 gives 233 and not a sign-extended
      // 0xFFE9.
      e->code = static_cast<unsigned char>(rest[0]);
      return true;
    case InputVerb::Type:
      if (rest.empty()) return fail("type takes the text to type");
      e->text = rest;
      return true;
    case InputVerb::Menu:
      if (w.size() != 1 || !number(w[0], 1, 65535, &id)) return fail("menu takes a command id from 1 to 65535");
      e->code = static_cast<uint16_t>(id);
      return true;
    case InputVerb::Box:
      if (w.size() != 1 || !buttonNamed(w[0], &e->code))
        return fail("box takes a button: OK, CANCEL, ABORT, RETRY, IGNORE, YES or NO");
      return true;
    case InputVerb::Dialog:
      if (w.size() != 2 || !number(w[0], 1, 65535, &id))
        return fail("dialog takes a template id from 1 to 65535 and a button");
      e->code = static_cast<uint16_t>(id);
      // The template id is already in code, so id can be used again for a button given by its
      // control id.
      if (buttonNamed(w[1], &e->button)) return true;
      if (!number(w[1], 1, 65535, &id)) return fail("dialog's button is a name as for box or a control id");
      e->button = static_cast<uint16_t>(id);
      return true;
    case InputVerb::File:
      if (w.size() != 1) return fail("file takes one DOS file name, or cancel");
      // The empty text stands for cancel, and play() turns it into a null name.
      e->text = strcasecmp(w[0].c_str(), "cancel") == 0 ? "" : w[0];
      return true;
    case InputVerb::Print:
      if (w.size() != 1 || (w[0] != "embed" && w[0] != "full")) return fail("print takes embed or full");
      e->text = w[0];
      return true;
    case InputVerb::SetWindow: return size(e, w);
    case InputVerb::Destroy:
      if (!w.empty()) return fail("destroy takes nothing");
      return true;
    case InputVerb::Color: return color(e, w);
  }
  return fail("unknown verb");
}

}  // namespace

const char *corvane_InputVerbName(InputVerb verb) { return kVerbs[static_cast<size_t>(verb)].name; }

bool corvane_ReadInputScript(const std::string &text, uint32_t verbs, std::vector<InputEvent> *events,
                             std::string *error) {
  // The caller gets the whole script or nothing: the list is emptied here and again at the first
  // bad line. *error is written in that case alone.
  events->clear();
  Reader reader(verbs, error);
  std::istringstream in(text);
  // Counts blank lines and remarks too, so the number in a message matches the script.
  int number = 0;
  for (std::string line; std::getline(in, line);)
    if (!reader.line(++number, line, events)) {
      events->clear();
      return false;
    }
  return true;
}

bool corvane_ReadInputScriptFile(const std::string &path, uint32_t verbs, std::vector<InputEvent> *events,
                                 std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on text and not the bad bit on in, so it passes as a script
  // with no events.
  if (in.bad()) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (corvane_ReadInputScript(text.str(), verbs, events, error)) return true;
  *error = path + ":" + error->substr(5);  // "line N: ..." becomes "PATH:N: ..."
  return false;
}

// ---- InputPlayer -------------------------------------------------------

InputPlayer::InputPlayer(BoxShown shown) : shown_(std::move(shown)) {
  // The answerer in place is kept for the destructor. The new one holds this, so the player must
  // stay at its address while it is installed.
  previous_ = w16_MessageBoxAnswerer(&previousClosure_);
  w16_SetMessageBoxAnswerer(answer, this);
}

// Puts back what was found, the driver only if tellDialogs() took its place. Players that overlap
// must end in the reverse order of their making, or a dead one is put back.
InputPlayer::~InputPlayer() {
  if (dialogShown_) w16h_SetDialogDriver(previousDriver_, previousDriverClosure_);
  w16_SetMessageBoxAnswerer(previous_, previousClosure_);
}

void InputPlayer::tellDialogs(DialogShown shown) {
  // The driver is taken over once. A second call changes the callback alone; saving again would
  // store this player's own driver as the one to put back.
  if (!dialogShown_) {
    previousDriver_ = w16h_DialogDriver(&previousDriverClosure_);
    w16h_SetDialogDriver(dialogDriver, this);
  }
  dialogShown_ = std::move(shown);
}

void InputPlayer::dialogDriver(const W16DialogReport *report, void *self) {
  static_cast<InputPlayer *>(self)->dialogShown_(*report);
}

// Picks the button for a message box. Each box uses up one queued answer even if it has no such
// button: YES queued for a box with OK alone is dropped and the default is pressed.
INT16 InputPlayer::answer(HWND, const char *text, const char *caption, UINT style, void *self) {
  auto *player = static_cast<InputPlayer *>(self);
  INT16 pressed = w16_MessageBoxDefault(style);
  if (!player->answers_.empty()) {
    const INT16 queued = player->answers_.front();
    player->answers_.erase(player->answers_.begin());
    if (w16_MessageBoxHasButton(style, queued)) pressed = queued;
  }
  if (player->shown_) player->shown_(caption, text, pressed);
  return pressed;
}

InputPlayer::Outcome InputPlayer::play(const InputEvent &e, INT16 originX, INT16 originY, std::string *message) {
  // Script points are relative to the origin: 10 20 with an origin of 100 50 plays at 110 70.
  const INT16 x = static_cast<INT16>(originX + e.x), y = static_cast<INT16>(originY + e.y);
  switch (e.verb) {
    case InputVerb::Move: w16h_Move(x, y); break;
    case InputVerb::Down:
      w16h_Move(x, y);
      w16h_Press(W16_BUTTON_LEFT);
      break;
    case InputVerb::Up:
      w16h_Move(x, y);
      w16h_Release(W16_BUTTON_LEFT);
      break;
    case InputVerb::Click: w16h_Click(x, y, W16_BUTTON_LEFT); break;
    case InputVerb::DoubleClick:
      w16h_Click(x, y, W16_BUTTON_LEFT);
      w16h_Click(x, y, W16_BUTTON_LEFT);
      break;
    case InputVerb::RightClick: w16h_Click(x, y, W16_BUTTON_RIGHT); break;
    case InputVerb::Key: w16h_Key(e.code, e.extended); break;
    case InputVerb::Char:
      // Posted straight to the focus window with a repeat count of 1, without key-down or key-up;
      // if no window has the focus nothing is posted.
      if (HWND focus = GetFocus(); focus != 0) PostMessage(focus, WM_CHAR, e.code, 1);
      break;
    case InputVerb::Type: w16h_Type(e.text.c_str()); break;
    case InputVerb::Menu:
      if (menuFrame_ == 0) w16h_PickNextPopupCommand(e.code);
      else if (!w16h_PickMenuCommand(menuFrame_, e.code)) {
        *message = "line " + std::to_string(e.line) + ": the menu has no command " + std::to_string(e.code);
        return Outcome::NotPlayed;
      }
      break;
    // Nothing is pressed yet: answer() takes it when a box comes up, so a box line must be played
    // before its box opens.
    case InputVerb::Box: answers_.push_back(static_cast<INT16>(e.code)); break;
    case InputVerb::Dialog: w16h_AnswerDialog(e.code, static_cast<INT16>(e.button)); break;
    case InputVerb::File: w16h_AnswerFileDialog(e.text.empty() ? nullptr : e.text.c_str()); break;
    case InputVerb::Color: w16h_AnswerColorDialog(e.chosen, e.color); break;
    // Left to the calling command, which learns it from NotShared; nothing has been done here.
    case InputVerb::Print:
    case InputVerb::SetWindow:
    case InputVerb::Destroy: return Outcome::NotShared;
  }
  return Outcome::Played;
}
