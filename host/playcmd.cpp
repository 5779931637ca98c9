// playcmd.cpp: `corvane play`: its command line, and the play itself: the
// plug-in's stream, input script and frames on the driven clock.
#include "playcmd.h"
#include "cmdwords.h"
#include "usage.h"
#include "inputscript.h"
#include "plughost.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "win16/clock.h"
#include "win16/dosfile.h"
#include "win16/gdi.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/mci.h"
#include "win16/msgbox.h"
#include "win16/waverec.h"

namespace {

// Plays one file in a plug-in on simulated time, following an input script and saving frames,
// sound and a log. The command line is read through an option table, and prepare() then checks
// what can fail before the start: the plug-in choice, script, served files and output places.
// corvane_RunPlay sets up the screen, clock and wave device and hands over to Play, whose loop
// performs due script events, feeds the stream, paints, logs and advances the clock by a
// millisecond. PlugHost holds the plug-in instance, and Play decides when things happen to it. The
// sound is saved after both are destroyed.
constexpr char kName[] = "play";
// The virtual time a run may take at most, stream, script and --run
// together: an hour.
constexpr uint32_t kLongestRunMs = 3600000;
// A stream the plug-in stopped taking is offered again this often.
constexpr uint32_t kRetryMs = 100;
// The largest area, so that the page fits the stand-in's largest screen.
constexpr long kLargestSide = 4000;
// The driven clock's wall time at the start: 1998-06-01 00:00:00 GMT.
constexpr int64_t kStartWallMicros = 896659200LL * 1000000;

// What the command line asks for; prepare() later replaces plugin with the chosen module's name
// and fills host.served. An attribute without a value differs from one with an empty value, hence
// the optional. An every of 0 means one picture at the end instead of a series.
struct PlayOptions {
  std::string type, plugin;
  PlugArea area;
  std::vector<std::pair<std::string, std::optional<std::string>>> attributes;
  PlugHostOptions host;
  uint32_t chunk = 0, chunkMs = 0;
  std::vector<std::pair<std::string, std::string>> served;
  std::string script, png, wav, log;
  uint32_t run = 1000, every = 0;
  std::string file;
};

// The bounds are long values, so an accepted number fits the narrower type. On failure *value is
// left alone.
bool wholeNumber(const char *text, long low, long high, long *value) {
  long long v;
  if (!corvane_WholeNumber(text, low, high, &v)) return false;
  *value = static_cast<long>(v);
  return true;
}

// ---- The options ------------------------------------------------------

// One option: its name, what its value is called (null: it takes none),
// and how it is read into the options (false with *why when the value is
// bad).
struct Option {
  const char *name;
  const char *value;
  bool (*read)(PlayOptions &o, const char *value, std::string *why);
};

// The readers set *why and answer false in one statement through the comma operator: the
// assignment happens first and false is the value returned.
bool readMillis(const char *value, uint32_t *into, std::string *why, const char *option) {
  long v;
  if (!wholeNumber(value, 0, kLongestRunMs, &v))
    return *why = std::string(option) + " takes milliseconds from 0 to " + std::to_string(kLongestRunMs), false;
  *into = static_cast<uint32_t>(v);
  return true;
}

// The upper bound is the largest uint16_t, so the cast below loses nothing.
bool readTableSize(const char *value, uint16_t *into, std::string *why, const char *option) {
  long v;
  if (!wholeNumber(value, 0, 65535, &v)) return *why = std::string(option) + " takes a size from 0 to 65535", false;
  *into = static_cast<uint16_t>(v);
  return true;
}

// The word holds the major version in the high byte and the minor in the low one: 0x000B is major
// 0, minor 11.
bool readVersion(PlayOptions &o, const char *value, std::string *why) {
  long long v;
  if (!corvane_WholeNumber(value, 0, 0xFFFF, &v, true))
    return *why = "--host-version takes a version word 0xMMmm (major, minor), such as 0x000B", false;
  o.host.hostVersion = static_cast<uint16_t>(v);
  return true;
}

// Splits at the first x, so "320x240" gives 320 and 240. With no x the width stays empty and the
// value is refused. The limit of 4000 also keeps both sides within int16_t.
bool readSize(PlayOptions &o, const char *value, std::string *why) {
  const char *x = std::strchr(value, 'x');
  long w, h;
  const std::string width = x != nullptr ? std::string(value, x) : "";
  if (x == nullptr || !wholeNumber(width.c_str(), 1, kLargestSide, &w) || !wholeNumber(x + 1, 1, kLargestSide, &h))
    return *why = "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kLargestSide), false;
  o.area.width = static_cast<int16_t>(w);
  o.area.height = static_cast<int16_t>(h);
  return true;
}

// Picks the switch by name first and then insists on exactly "0" or "1" after the equals sign, so
// "java=yes", "java" and "sound=1" all end in the same message.
bool readValue(PlayOptions &o, const char *value, std::string *why) {
  const char *equals = std::strchr(value, '=');
  const std::string name = equals != nullptr ? std::string(value, equals) : value;
  bool *knob = name == "offline" ? &o.host.offline : name == "javascript" ? &o.host.javascript
               : name == "asd"   ? &o.host.asd
               : name == "java"  ? &o.host.java
                                 : nullptr;
  if (knob == nullptr || equals == nullptr || (std::strcmp(equals + 1, "0") != 0 && std::strcmp(equals + 1, "1") != 0))
    return *why = "--value takes offline=0|1, javascript=0|1, asd=0|1 or java=0|1", false;
  *knob = equals[1] == '1';
  return true;
}

// Splits at the first equals sign: "a=b=c" serves the file b=c under the URL a. Both halves must
// be non-empty. Whether the file can be read is checked later, in prepare().
bool readServe(PlayOptions &o, const char *value, std::string *why) {
  const char *equals = std::strchr(value, '=');
  if (equals == nullptr || equals == value || equals[1] == '\0') return *why = "--serve takes URL=FILE", false;
  o.served.emplace_back(std::string(value, equals), equals + 1);
  return true;
}

// NAME alone is stored without a value, while NAME= is stored with an empty one; corvane_RunPlay
// turns the first into a null pointer. The count is kept within a signed 16-bit number.
bool readAttribute(PlayOptions &o, const char *value, std::string *why) {
  const char *equals = std::strchr(value, '=');
  if (equals == value || *value == '\0') return *why = "--attr takes NAME or NAME=VALUE", false;
  if (o.attributes.size() == INT16_MAX) return *why = "at most 32767 attributes", false;
  if (equals == nullptr) o.attributes.emplace_back(value, std::nullopt);
  else o.attributes.emplace_back(std::string(value, equals), std::string(equals + 1));
  return true;
}

// Accepts exactly one slash with text on both sides, in printable ASCII without spaces.
// "audio/x-wav" passes; "audio", "/x" and "a/b/c" do not.
bool readType(PlayOptions &o, const char *value, std::string *why) {
  const char *slash = std::strchr(value, '/');
  bool plain = slash != nullptr && slash != value && slash[1] != '\0' && std::strchr(slash + 1, '/') == nullptr;
  for (const char *p = value; *p != '\0'; ++p) plain = plain && *p > ' ' && *p < 0x7F;
  if (!plain) return *why = std::string("--type takes a MIME type TYPE/SUBTYPE, not ") + value, false;
  o.type = value;
  return true;
}

// Adding an option takes one row here. A null second field tells readCommandLine not to consume
// the next argument, and the reader is then given an empty string. The second field also appears
// in the message for a missing value.
const Option kOptions[] = {
    {"--type", "MIME", readType},
    {"--plugin", "NAME", [](PlayOptions &o, const char *v, std::string *) { return o.plugin = v, true; }},
    {"--mode", "embed|full",
     [](PlayOptions &o, const char *v, std::string *why) {
       if (std::strcmp(v, "embed") != 0 && std::strcmp(v, "full") != 0)
         return *why = "--mode takes embed or full", false;
       o.area.mode = std::strcmp(v, "full") == 0 ? QX_FULL : QX_EMBED;
       return true;
     }},
    {"--attr", "NAME[=VALUE]", readAttribute},
    {"--size", "WxH", readSize},
    {"--windowless", nullptr, [](PlayOptions &o, const char *, std::string *) { return o.area.windowless = true, true; }},
    {"--host-version", "0xMMmm", readVersion},
    {"--host-size", "N",
     [](PlayOptions &o, const char *v, std::string *why) { return readTableSize(v, &o.host.hostSize, why, "--host-size"); }},
    {"--funcs-size", "N",
     [](PlayOptions &o, const char *v, std::string *why) { return readTableSize(v, &o.host.funcsSize, why, "--funcs-size"); }},
    {"--value", "NAME=0|1", readValue},
    {"--chunk", "N",
     [](PlayOptions &o, const char *v, std::string *why) {
       long n;
       if (!wholeNumber(v, 1, INT32_MAX, &n)) return *why = "--chunk takes a number of bytes from 1", false;
       o.chunk = static_cast<uint32_t>(n);
       return true;
     }},
    {"--chunk-ms", "MS", [](PlayOptions &o, const char *v, std::string *why) { return readMillis(v, &o.chunkMs, why, "--chunk-ms"); }},
    {"--serve", "URL=FILE", readServe},
    {"--script", "FILE", [](PlayOptions &o, const char *v, std::string *) { return o.script = v, true; }},
    {"--run", "MS", [](PlayOptions &o, const char *v, std::string *why) { return readMillis(v, &o.run, why, "--run"); }},
    {"--every", "MS", [](PlayOptions &o, const char *v, std::string *why) { return readMillis(v, &o.every, why, "--every"); }},
    {"--png", "DIR", [](PlayOptions &o, const char *v, std::string *) { return o.png = v, true; }},
    {"--wav", "FILE", [](PlayOptions &o, const char *v, std::string *) { return o.wav = v, true; }},
    {"--log", "FILE|-", [](PlayOptions &o, const char *v, std::string *) { return o.log = v, true; }},
};

// Reads the command line: -1 when it is whole, else the status of the help
// or the bad command line it printed.
int readCommandLine(int argc, char **argv, PlayOptions *o) {
  int i = 1;
  // Options must come before FILE, as the loop stops at the first argument that is not one. A
  // single "-" counts as a FILE, and "--" ends the options so that a file name may begin with a
  // dash.
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    if (corvane_IsHelp(argv[i])) return corvane_Help(kName);
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    const Option *option = nullptr;
    for (const Option &candidate : kOptions)
      if (std::strcmp(argv[i], candidate.name) == 0) option = &candidate;
    if (option == nullptr) return corvane_BadUsage(kName, 2, "unknown option %s", argv[i]);
    const char *value = "";
    if (option->value != nullptr) {
      if (i + 1 >= argc) return corvane_BadUsage(kName, 2, "%s needs %s", option->name, option->value);
      value = argv[++i];
    }
    std::string why;
    // The readers write straight into the options, so a repeated --run or --size replaces the
    // earlier value while --attr and --serve add to a list.
    if (!option->read(*o, value, &why)) return corvane_BadUsage(kName, 2, "%s", why.c_str());
  }
  if (i == argc) return corvane_BadUsage(kName, 2, "no FILE to play");
  if (i + 1 < argc) return corvane_BadUsage(kName, 2, "unexpected argument %s", argv[i + 1]);
  o->file = argv[i];
  return -1;
}

// ---- Before the play ----------------------------------------------------

bool readFile(const std::string &path, std::vector<uint8_t> *data, std::string *why) {
  // The folder test comes before opening, since a stream can open a folder on some systems and
  // fail only when read; this gives a clear reason instead.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return *why = std::strerror(errno), false;
  if (S_ISDIR(st.st_mode)) return *why = "it is a folder", false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return *why = std::strerror(errno), false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return *why = std::strerror(errno), false;
  return true;
}

std::string extensionOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot in a folder name does not count: "dir.d/song" has no extension, "a.tar.gz" has "gz", and
  // a name ending in a dot has none.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return "";
  return path.substr(dot + 1);
}

// The screen the page needs: its largest size over the play, at least the
// default screen's.
bool setScreen(const PlayOptions &o, const std::vector<InputEvent> &events) {
  // An embedded area gets 16 pixels beyond its own size, a full page none. Embedded at 700x300 the
  // screen is 716 wide, and 480 high because 316 is below the minimum.
  const int margin = o.area.mode == QX_FULL ? 0 : 16;
  int width = o.area.width, height = o.area.height;
  // Later resizes in the script count too, because the screen is set once before the play. A width
  // of 0 takes the window away and asks for no room.
  for (const InputEvent &e : events)
    if (e.verb == InputVerb::SetWindow && e.x != 0) width = std::max<int>(width, e.x), height = std::max<int>(height, e.y);
  W16DisplayConfig screen = w16_DefaultDisplay(24);
  screen.width = static_cast<INT16>(std::max(640, width + margin));
  screen.height = static_cast<INT16>(std::max(480, height + margin));
  return w16_SetDisplay(&screen);
}

// A host folder for the files StreamAsFile names, removed with its files.
class CacheFolder {
 public:
  // path_ stays empty when the folder cannot be made; corvane_RunPlay tests for that, and the
  // destructor then removes nothing.
  CacheFolder() {
    char name[] = "/tmp/corvane-play-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~CacheFolder() {
    if (path_.empty()) return;
    // The path comes from the fixed pattern above, so it holds no quote that could end the quoted
    // argument early.
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "corvane play: cannot remove %s\n", path_.c_str());
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// The shell's own folder, C:\CORVANE, where the shell INI file that WIN.INI's
// [corvane] "ini" names by default lies.  The shell's folder always exists,
// so the play makes it in drive C: when it is missing, and removes it at the
// end when it made it and nothing was written into it.  A name it cannot
// make (a file of that name, a drive that takes no writing) is left as it
// is, so that what writes there fails as it would.
class ShellFolder {
 public:
  // made_ is true just when this call created the folder, so one that already existed is left in
  // place at the end.
  ShellFolder() : made_(dos_mkdir(kShellFolder) == 0) {}
  ~ShellFolder() {
    if (made_) dos_rmdir(kShellFolder);
  }
  ShellFolder(const ShellFolder &) = delete;
  ShellFolder &operator=(const ShellFolder &) = delete;

 private:
  static constexpr char kShellFolder[] = "C:\\CORVANE";
  bool made_;
};

// ---- The play -----------------------------------------------------------

const char *answerName(INT16 answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "CANCEL";
    case IDABORT: return "ABORT";
    case IDRETRY: return "RETRY";
    case IDIGNORE: return "IGNORE";
    case IDYES: return "YES";
    case IDNO: return "NO";
    default: return "none";
  }
}

// Runs one play and keeps the log's bookkeeping. It borrows the options, host, log and events,
// which must outlive it, and the callbacks given to the input player capture this, so the object
// has to stay where it was built.
class Play {
 public:
  Play(const PlayOptions &o, PlugHost *host, PlugLog *log, const std::vector<InputEvent> &events)
      : o_(o), host_(host), log_(log), events_(events),
        player_([this](const char *caption, const char *text, INT16 answer) { box(caption, text, answer); }) {
    player_.tellDialogs([this](const W16DialogReport &report) { dialogShown(report); });
  }

  // Runs the play to its end: 0, or 1 when something failed (reported).
  int run(const std::vector<std::pair<std::string, const char *>> &attributes, const std::string &type,
          const std::vector<uint8_t> &data);

 private:
  void box(const char *caption, const char *text, INT16 answer);
  void dialogShown(const W16DialogReport &report);
  void logEndedDialogs();
  void logMciCommands();
  size_t queueOpeningAnswers();
  void playEvent(const InputEvent &e);
  void playWindowless(const InputEvent &e);
  void frame();
  bool due(uint32_t now) const;

  const PlayOptions &o_;
  PlugHost *host_;
  PlugLog *log_;
  const std::vector<InputEvent> &events_;
  InputPlayer player_;
  // Frames, printed pages and dialogs are numbered separately, each series from 0 with its own
  // file name prefix or none.
  int frames_ = 0, pages_ = 0, dialogPictures_ = 0;
  bool destroyed_ = false;
  std::string unplayed_;  // why an event could not be played
  std::vector<bool> endLogged_;  // per dialog shown, whether its end is in the log
  DWORD mciLogged_ = 0;           // the MCI commands already in the log
};

// The MCI commands the plug-in sent since the last look, one a line:
// "MCI MCI_PLAY device=1 flags=0x0005 from=500 -> 0".
void Play::logMciCommands() {
  W16MciCommandRecord r;
  // mciLogged_ is kept between calls, so a command is logged once and in the order sent. The loop
  // ends when there is no record at that index yet.
  for (; w16_MciCommand(mciLogged_, &r); ++mciLogged_) {
    char line[160];
    std::snprintf(line, sizeof line, "MCI %s device=%u flags=0x%04lX", w16_MciCommandName(r.message),
                  static_cast<unsigned>(r.device), static_cast<unsigned long>(r.flags));
    std::string text = line;
    // The positions are printed just when the flag says that the plug-in supplied them.
    if (r.message == MCI_PLAY && (r.flags & MCI_FROM) != 0) text += " from=" + std::to_string(r.from);
    if (r.message == MCI_PLAY && (r.flags & MCI_TO) != 0) text += " to=" + std::to_string(r.to);
    log_->line(text + " -> " + std::to_string(r.result));
  }
}

void Play::box(const char *caption, const char *text, INT16 answer) {
  const std::string line = std::string("box [") + caption + "] " + text;
  log_->line(line + " -> " + answerName(answer));
  // Without a log file the box would go unseen, so it is also printed on stderr. Flushing stdout
  // first keeps the two outputs in order on a shared terminal.
  if (o_.log.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// A dialog is logged as it is shown, "dialog ID [CAPTION] shown", and
// again once it ended, "dialog ID [CAPTION] -> RESULT".
std::string dialogName(WORD templateId, const char *templateName, const char *caption) {
  // A dialog template is known by number or by name; a number of 0 means that the name is to be
  // used.
  return "dialog " + (templateId != 0 ? std::to_string(templateId) : std::string(templateName)) + " [" + caption + "]";
}

// With --png each dialog is saved as DIR/dialog-00000.png ... once it is
// painted, before the script's answer presses a button.
void Play::dialogShown(const W16DialogReport &report) {
  std::string picture;
  if (!o_.png.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "dialog-%05d.png", dialogPictures_++);
    picture = name;
    w16h_DialogSavePNG(report.dialog, (o_.png + "/" + picture).c_str());
  }
  log_->line(dialogName(report.templateId, report.templateName, report.caption) + " shown" +
             (picture.empty() ? "" : ", saved as " + picture));
}

// Scans the shown dialogs from the first again at each call, because a dialog opened from another
// one ends before it. A flag per dialog keeps a result from being logged twice.
void Play::logEndedDialogs() {
  W16ShownDialog shown;
  for (DWORD i = 0; w16h_ShownDialog(i, &shown); ++i) {
    // i grows by one from 0, so adding a single flag is enough to make endLogged_[i] valid.
    if (i >= endLogged_.size()) endLogged_.push_back(false);
    if (!shown.ended || endLogged_[i]) continue;
    endLogged_[i] = true;
    log_->line(dialogName(shown.templateId, shown.templateName, shown.caption) + " -> " +
               std::to_string(shown.result));
  }
}

// The answers a script opens with at 0 ms (box and dialog lines) are
// queued before the instance is made, so that a box or dialog New or
// SetWindow shows takes them: the number of events so played.
size_t Play::queueOpeningAnswers() {
  // Takes just the unbroken run of answers at the start: with box, click, box at 0 ms it plays the
  // first box and returns 1, and the loop in run() goes on from the click.
  size_t next = 0;
  while (next < events_.size() && events_[next].ms == 0 &&
         (events_[next].verb == InputVerb::Box || events_[next].verb == InputVerb::Dialog))
    playEvent(events_[next++]);
  return next;
}

void Play::frame() {
  // Without --png or a living instance nothing is saved and no number is used up. A failed save
  // does use its number, and the log says so.
  if (o_.png.empty() || !host_->alive()) return;
  char name[32];
  std::snprintf(name, sizeof name, "%05d.png", frames_++);
  const bool saved = host_->saveFrame(o_.png + "/" + name);
  log_->line(std::string("frame ") + name + (saved ? "" : " (could not be saved)"));
}

// Mouse and keys for a windowless instance go through HandleEvent.
void Play::playWindowless(const InputEvent &e) {
  const auto mouse = [&](uint16_t message, uint32_t keys) { host_->sendEvent(message, keys, e.x, e.y); };
  switch (e.verb) {
    case InputVerb::Move: mouse(WM_MOUSEMOVE, 0); break;
    case InputVerb::Down: mouse(WM_LBUTTONDOWN, MK_LBUTTON); break;
    case InputVerb::Up: mouse(WM_LBUTTONUP, 0); break;
    case InputVerb::Click:
      mouse(WM_LBUTTONDOWN, MK_LBUTTON);
      mouse(WM_LBUTTONUP, 0);
      break;
    case InputVerb::DoubleClick:
      // This is the order Windows gives a double click: the second press arrives as
      // WM_LBUTTONDBLCLK instead of a second WM_LBUTTONDOWN.
      mouse(WM_LBUTTONDOWN, MK_LBUTTON);
      mouse(WM_LBUTTONUP, 0);
      mouse(WM_LBUTTONDBLCLK, MK_LBUTTON);
      mouse(WM_LBUTTONUP, 0);
      break;
    case InputVerb::RightClick:
      mouse(WM_RBUTTONDOWN, MK_RBUTTON);
      mouse(WM_RBUTTONUP, 0);
      break;
    case InputVerb::Key:
      host_->sendEvent(WM_KEYDOWN, e.code, 0, 0);
      host_->sendEvent(WM_KEYUP, e.code, 0, 0);
      break;
    case InputVerb::Char: host_->sendEvent(WM_CHAR, e.code, 0, 0); break;
    case InputVerb::Type:
      // One WM_CHAR for each byte of the text. Reading the bytes as unsigned keeps those above
      // 0x7F from becoming negative and being widened into large codes.
      for (unsigned char c : e.text) host_->sendEvent(WM_CHAR, c, 0, 0);
      break;
    default: break;
  }
}

// Logs the event and then tries three ways in turn: the windowless path, the shared input player,
// and the verbs that only a plug-in play knows. The last are recognised by the player's answer
// NotShared.
void Play::playEvent(const InputEvent &e) {
  log_->line(std::string("script line ") + std::to_string(e.line) + ": " + corvane_InputVerbName(e.verb));
  // Relies on the order of the InputVerb values: verbs up to Type are treated as mouse and key
  // input. A new verb placed before Type would be sent to windowless instances as well.
  const bool pointer = e.verb <= InputVerb::Type;
  if (host_->windowless() && pointer) return playWindowless(e);
  const POINT origin = host_->areaScreenOrigin();
  std::string message;
  switch (player_.play(e, origin.x, origin.y, &message)) {
    case InputPlayer::Outcome::Played: return;
    case InputPlayer::Outcome::NotPlayed:
      // The first message is kept for the final report, while each failure goes to the log. The
      // play goes on after it.
      if (unplayed_.empty()) unplayed_ = message;
      log_->line("error: " + message);
      return;
    case InputPlayer::Outcome::NotShared: break;
  }
  if (e.verb == InputVerb::Print) {
    // Without --png the page name stays empty, but the host is still asked to print.
    std::string page;
    if (!o_.png.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "print-%05d.png", pages_++);
      page = o_.png + "/" + name;
    }
    host_->print(e.text == "full", page);
  } else if (e.verb == InputVerb::SetWindow) {
    if (e.x == 0) host_->takeWindowAway();
    else host_->resize(e.x, e.y);
  } else if (e.verb == InputVerb::Destroy) {
    // The picture comes first, since frame() needs a living instance. destroyed_ then ends the
    // loop in run().
    frame();
    host_->destroy();
    destroyed_ = true;
  }
}

int Play::run(const std::vector<std::pair<std::string, const char *>> &attributes, const std::string &type,
              const std::vector<uint8_t> &data) {
  // The file is the first stream, offered once the instance has its window.
  host_->beginStream("file:" + o_.file, type, data);
  size_t next = queueOpeningAnswers();
  // create() is tried only if the library loaded. Dialogs shown in either step are logged next,
  // before the result is looked at, so a failed start still leaves its dialogs in the log.
  const bool made = host_->load(o_.plugin) && host_->create(type, o_.area, attributes);
  logEndedDialogs();
  if (!made) {
    host_->end();
    return corvane_Report(kName, 1, "%s: %s", o_.plugin.c_str(), host_->failure().c_str());
  }
  // The script's events are taken to be in time order, so the last one has the latest time; the
  // loop below relies on this as well.
  const uint32_t lastEvent = events_.empty() ? 0 : events_.back().ms;
  uint32_t nextTurn = 0, nextFrame = 0;
  std::optional<uint32_t> streamEnd;
  for (;;) {
    const uint32_t now = GetTickCount();
    // Several events with the same time are played in one turn, in script order. A destroy or a
    // plug-in failure stops the rest.
    while (next < events_.size() && events_[next].ms <= now && !destroyed_ && !host_->failed())
      playEvent(events_[next++]);
    if (host_->streaming() && now >= nextTurn && !destroyed_) {
      // With --chunk-ms the stream gets its next turn after that interval. Otherwise it is offered
      // again after 100 ms while the host still reports streaming, which covers a plug-in that had
      // stopped taking data.
      host_->feedAll(o_.chunk, o_.chunkMs > 0 ? 1 : 0);
      nextTurn = now + (o_.chunkMs > 0 ? o_.chunkMs : kRetryMs);
    }
    // The moment the streams were first found finished is kept and starts the --run time.
    if (!streamEnd && !host_->streaming()) streamEnd = now;
    if (host_->failed() || destroyed_) break;
    // Painting is done on both sides of the message pump, so that areas invalidated by the handled
    // messages are drawn before the frame below is taken.
    host_->paintPending();
    w16h_Pump();
    host_->paintPending();
    logEndedDialogs();
    logMciCommands();
    if (o_.every > 0 && now >= nextFrame) {
      frame();
      // Adding to nextFrame instead of to now keeps pictures on multiples of the interval: with
      // --every 250 they fall at 0, 250, 500 ms and so on.
      nextFrame += o_.every;
    }
    // The latest condition decides: with the stream done at 300 ms, --run 1000 and a last event at
    // 2000 ms, the play ends at 2000 and not at 1300.
    const bool over = streamEnd && now >= *streamEnd + o_.run && now >= lastEvent && next == events_.size();
    if (over) break;
    if (now >= kLongestRunMs) {
      log_->line("error: the play ran past its longest time");
      break;
    }
    w16h_Advance(1);
  }
  // The single final picture is taken while the instance still exists, so it has to come before
  // end(). After a scripted destroy that picture was already taken in playEvent.
  if (o_.every == 0 && !host_->failed()) frame();
  host_->end();
  // Looks again after the end, so that commands the plug-in sent while being shut down are logged
  // too.
  logMciCommands();
  // A plug-in failure is reported ahead of a script event that could not be played, as the first
  // may have caused the second.
  if (host_->failed()) return corvane_Report(kName, 1, "%s: %s", o_.plugin.c_str(), host_->failure().c_str());
  if (!unplayed_.empty()) return corvane_Report(kName, 1, "%s: %s", o_.script.c_str(), unplayed_.c_str());
  return 0;
}

// Everything the play needs that can fail before it starts: status 2
// reported, or -1.
struct Prepared {
  // data holds the whole file in memory. choice names the plug-in and the MIME type to play it as.
  // corvane_RunPlay closes log at the end unless it is stdout or null.
  std::vector<uint8_t> data;
  std::vector<InputEvent> events;
  PlugChoice choice;
  std::vector<PlugInfo> plugins;
  FILE *log = nullptr;
};

// Answers -1 when the play can start. The log file is opened last, because opening for writing
// empties it: a bad script or unreadable input then leaves an earlier log untouched.
int prepare(PlayOptions &o, Prepared *p) {
  std::string why;
  p->plugins = corvane_PluginLibraries();
  // The name is compared without regard to case. The loop also gathers the known names for the
  // error message.
  if (!o.plugin.empty()) {
    bool known = false;
    std::string names;
    for (const PlugInfo &info : p->plugins) {
      known = known || strcasecmp(info.module.c_str(), o.plugin.c_str()) == 0;
      names += (names.empty() ? "" : ", ") + info.module;
    }
    if (!known) return corvane_Report(kName, 2, "no plug-in %s (the plug-ins: %s)", o.plugin.c_str(), names.c_str());
  }
  p->choice = corvane_ChoosePlugin(p->plugins, o.plugin, o.type, extensionOf(o.file), &why);
  if (p->choice.plugin == nullptr) return corvane_Report(kName, 2, "%s", why.c_str());
  // From here on the module's own spelling is used, also when the plug-in was chosen by type or
  // extension and not named.
  o.plugin = p->choice.plugin->module;
  if (!o.script.empty() && !corvane_ReadInputScriptFile(o.script, kInputPluginVerbs, &p->events, &why))
    return corvane_Report(kName, 2, "%s", why.c_str());
  // Only the last event may be a destroy. Writing the bound as i + 1 < size keeps an empty script
  // from wrapping the unsigned count.
  for (size_t i = 0; i + 1 < p->events.size(); ++i)
    if (p->events[i].verb == InputVerb::Destroy)
      return corvane_Report(kName, 2, "%s:%d: nothing can follow destroy", o.script.c_str(), p->events[i + 1].line);
  if (!p->events.empty() && p->events.back().ms > kLongestRunMs)
    return corvane_Report(kName, 2, "%s:%d: the time is past the longest run (%u ms)", o.script.c_str(), p->events.back().line,
                  kLongestRunMs);
  for (const auto &[url, file] : o.served) {
    std::vector<uint8_t> served;
    // The content is read just to prove that it can be and is then dropped. The host gets the
    // file's absolute path, or the name as given if that cannot be found.
    if (!readFile(file, &served, &why))
      return corvane_Report(kName, 2, "--serve %s: cannot read %s: %s", url.c_str(), file.c_str(), why.c_str());
    char real[PATH_MAX];
    o.host.served[url] = realpath(file.c_str(), real) != nullptr ? real : file;
  }
  if (!o.png.empty()) {
    struct stat st;
    // The folder is made only if nothing has that name. The second look catches a plain file in
    // its place, which the first one accepts.
    if (stat(o.png.c_str(), &st) != 0 && mkdir(o.png.c_str(), 0777) != 0)
      return corvane_Report(kName, 2, "--png: cannot make the folder %s: %s", o.png.c_str(), std::strerror(errno));
    if (stat(o.png.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return corvane_Report(kName, 2, "--png: %s is not a folder", o.png.c_str());
  }
  if (!readFile(o.file, &p->data, &why)) return corvane_Report(kName, 2, "cannot read %s: %s", o.file.c_str(), why.c_str());
  if (p->data.empty()) return corvane_Report(kName, 2, "%s is empty", o.file.c_str());
  if (o.log == "-") {
    p->log = stdout;
  } else if (!o.log.empty()) {
    p->log = std::fopen(o.log.c_str(), "w");
    if (p->log == nullptr) return corvane_Report(kName, 2, "--log: cannot write %s: %s", o.log.c_str(), std::strerror(errno));
  }
  return -1;
}

// What the wave output played, as WAV files (one a format, waverec.h): the
// status, 1 when a file could not be written.
int saveSound(const std::string &path, int status) {
  const LONG files = w16_SaveWaveRecording(0, path.c_str());
  // A failed write replaces the play's status with 1. Silence is merely mentioned and the status
  // stays as it was.
  if (files < 0) return corvane_Report(kName, 1, "--wav: cannot write %s", path.c_str());
  if (files == 0) corvane_Report(kName, status, "--wav: the plug-in played no sound; %s is not written", path.c_str());
  return status;
}

}  // namespace

int corvane_RunPlay(int argc, char **argv) {
  PlayOptions o;
  if (int status = readCommandLine(argc, argv, &o); status >= 0) return status;
  Prepared p;
  if (int status = prepare(o, &p); status >= 0) return status;
  // Declared outside the block below, so the folder is removed after the host that uses its files
  // is gone.
  CacheFolder cache;
  if (cache.path().empty()) return corvane_Report(kName, 2, "cannot make a folder for the stream files: %s", std::strerror(errno));
  o.host.cacheFolder = cache.path();
  // The screen, the clock and the wave device are set before the host exists, so the plug-in sees
  // them from its first call.
  if (!setScreen(o, p.events)) return corvane_Report(kName, 2, "the stand-in cannot show a page of %dx%d", o.area.width, o.area.height);
  w16_DriveClock(kStartWallMicros, 0, FALSE);
  w16_SetWaveOutDevices(1, nullptr);  // one device, its recording empty
  int status;
  {
    // The block ends the play before the results are written. Its objects go in reverse order:
    // Play, then the host it points to, then the log, and the shell's folder last.
    ShellFolder shellFolder;
    PlugLog log(p.log);
    PlugHost host(o.host, &log);
    std::vector<std::pair<std::string, const char *>> attributes;
    // The pointers lead into the strings of o.attributes, which must not change while the play
    // runs. NAME gives a null pointer and NAME= an empty string.
    for (const auto &[name, value] : o.attributes) attributes.emplace_back(name, value ? value->c_str() : nullptr);
    Play play(o, &host, &log, p.events);
    status = play.run(attributes, p.choice.type, p.data);
  }
  if (!o.wav.empty()) status = saveSound(o.wav, status);
  // Buffered log text may first fail to be written when the file is closed, so the result is
  // checked here. Such a failure sets status 1 even if the play went well.
  if (p.log != nullptr && p.log != stdout && std::fclose(p.log) != 0)
    status = corvane_Report(kName, 1, "--log: cannot write %s: %s", o.log.c_str(), std::strerror(errno));
  std::fflush(stdout);
  return status;
}
