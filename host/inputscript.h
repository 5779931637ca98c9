/*
 * inputscript.h: timed input scripts, the user's mouse, keys and answers
 * for the commands that show windows (`corvane play --script FILE`, and
 * `corvane java`'s CORVANE_INPUT).
 *
 * A script is text, one event a line: `MS VERB ARGS`, MS the virtual
 * millisecond at which the event happens (counted from the moment the
 * command says, never before the line above's); blank lines and lines
 * whose first word begins with '#' say nothing.  The verbs:
 *
 *   move X Y, down X Y, up X Y, click X Y, dblclick X Y, rclick X Y
 *                     the mouse (the left button; rclick the right) at a
 *                     point of the command's choosing (a window's area, the
 *                     screen)
 *   key VK            a key pressed and released: a name (F1, ENTER, A,
 *                     ESCAPE, LEFT ...: kInputKeyNames) or its number
 *   char C            one character delivered as WM_CHAR to the focus
 *   type TEXT         the rest of the line typed on the keyboard
 *   menu ID           the command the next pop-up menu picks (or, where the
 *                     command names a frame, the frame's menu command)
 *   box BUTTON        the answer of the next message box: OK, CANCEL,
 *                     ABORT, RETRY, IGNORE, YES or NO
 *   dialog ID BUTTON  the button (a name as for box, or a control id) that
 *                     the next dialog of template ID to be shown presses
 *                     (harness.h's w16h_AnswerDialog)
 *   file DOSNAME      the file the next open or save dialog chooses;
 *                     `file cancel` cancels it (commdlg.h)
 *   color RRGGBB      the colour (hexadecimal red, green, blue) the next
 *                     colour dialog chooses; `color cancel` cancels it
 *   print embed|full  a print of the plug-in, embedded or full-page
 *   setwindow WxH     the plug-in's area resized; `setwindow none` takes
 *                     its window away
 *   destroy           the plug-in instance ends
 *
 * The first list (move ... menu) is every command's; the rest (but color)
 * are the plug-in host's; file and color are the common dialogs' answers,
 * for the commands that show them (kInputCommonDialogVerbs).  The reader refuses a bad line with its number and what
 * is wrong with it, before anything runs.
 */
#ifndef CORVANE_INPUTSCRIPT_H
#define CORVANE_INPUTSCRIPT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win16/harness.h"
#include "win16/msgbox.h"

enum class InputVerb : uint8_t {
  Move,
  Down,
  Up,
  Click,
  DoubleClick,
  RightClick,
  Key,
  Char,
  Type,
  Menu,
  Box,
  Dialog,
  File,
  Print,
  SetWindow,
  Destroy,
  Color,
};

/* Sets of verbs, one bit per InputVerb. */
constexpr uint32_t inputVerbBit(InputVerb v) { return 1u << static_cast<unsigned>(v); }
constexpr uint32_t kInputWindowVerbs = (inputVerbBit(InputVerb::Menu) << 1) - 1;  // move ... menu
constexpr uint32_t kInputPluginVerbs = (inputVerbBit(InputVerb::Destroy) << 1) - 1;
constexpr uint32_t kInputCommonDialogVerbs = inputVerbBit(InputVerb::File) | inputVerbBit(InputVerb::Color);

/* One line of a script. */
struct InputEvent {
  int line = 0;        // where it stands in the script, for messages
  uint32_t ms = 0;
  InputVerb verb = InputVerb::Move;
  int16_t x = 0;       // the mouse verbs' point; setwindow's width (0: none)
  int16_t y = 0;       // the mouse verbs' point; setwindow's height
  uint16_t code = 0;   // key: the virtual key; char: the character; menu, dialog: the id;
                       // box: the answer (IDOK ...)
  uint16_t button = 0; // dialog: the button's id (IDOK ... or a control's)
  bool extended = false; // key: one of the grey block's (arrows, Insert, Home ...)
  std::string text;    // type: the text; file: the DOS name ("" for cancel); print: embed or full
  bool chosen = false; // color: a colour chosen (false: cancel)
  uint32_t color = 0;  // color: the colour as a COLORREF (red in the low byte)
};

/* A key name of the scripts and the key it names. */
struct InputKeyName {
  const char *name;
  uint16_t vk;
  bool extended;
};
extern const InputKeyName kInputKeyNames[];
extern const size_t kInputKeyNameCount;

/* The name of a verb as scripts write it. */
const char *corvane_InputVerbName(InputVerb verb);

/* Reads a script's text, taking only the verbs of `verbs`: true with the
 * events in order, or false with *error "line N: what is wrong". */
bool corvane_ReadInputScript(const std::string &text, uint32_t verbs, std::vector<InputEvent> *events,
                             std::string *error);

/* Reads a script file: as above, *error "FILE:N: what is wrong", or "cannot
 * read FILE: reason". */
bool corvane_ReadInputScriptFile(const std::string &path, uint32_t verbs, std::vector<InputEvent> *events,
                                 std::string *error);

/*
 * Plays the events every command shares through the stand-in's harness, as
 * a user would: the mouse at a point relative to an origin on the screen,
 * keys, characters, text, menu picks and message-box answers.  While a
 * player lives it answers every message box: with the next queued `box`
 * answer, else the box's default button, and tells `shown` of each.
 */
class InputPlayer {
 public:
  using BoxShown = std::function<void(const char *caption, const char *text, INT16 answer)>;
  using DialogShown = std::function<void(const W16DialogReport &report)>;

  explicit InputPlayer(BoxShown shown);
  ~InputPlayer();
  InputPlayer(const InputPlayer &) = delete;
  InputPlayer &operator=(const InputPlayer &) = delete;

  enum class Outcome {
    Played,       // done through the harness
    NotShared,    // a verb of the command's own (print, setwindow, destroy)
    NotPlayed,    // it could not be played (no such menu command): *message
                  // says why
  };

  /* Plays one event; (originX, originY) is the screen point the mouse
   * verbs count from. */
  Outcome play(const InputEvent &event, INT16 originX, INT16 originY, std::string *message);

  /* A frame whose menu bar `menu ID` picks from (0: the next pop-up). */
  void setMenuFrame(HWND frame) { menuFrame_ = frame; }

  /* Tells `shown` of every dialog shown while the player lives: the
   * player is the dialog driver then, in place of any other. */
  void tellDialogs(DialogShown shown);

 private:
  static INT16 answer(HWND owner, const char *text, const char *caption, UINT style, void *self);
  static void dialogDriver(const W16DialogReport *report, void *self);

  BoxShown shown_;
  W16MessageBoxAnswerer previous_ = nullptr;  // put back, with its closure, at the end
  void *previousClosure_ = nullptr;
  std::vector<INT16> answers_;  // queued by `box`, the oldest first
  HWND menuFrame_ = 0;
  DialogShown dialogShown_;
  W16DialogDriver previousDriver_ = nullptr;
  void *previousDriverClosure_ = nullptr;
};

#endif
