/*
 * sndinst.h: one audio instance per page element or full page, and the
 * module state the entry points keep.
 *
 * An instance holds what its page attributes asked for, the window it
 * draws in (the host's child window, subclassed, or a 1x1 hidden window of
 * its own), its place in a sound group and, on the group's master
 * instance, the run of plays.  Every instance with a window is in the
 * module's window list, where the window procedure finds it.
 *
 * The console (its controls, their painting and the decision at the end
 * of a play) belongs to the console code (sndconsole.h), which installs
 * InstanceHooks when the plug-in starts.
 */
#ifndef SNDPLAY_SNDINST_H
#define SNDPLAY_SNDINST_H

#include <cstdint>

#include "plugglue/qxapi.h"
#include "sndstr.h"
#include "win16/window.h"

namespace snd {

class ControlGroup;

// The kinds of controls an instance shows.
enum ControlsKind : uint16_t {
  kConsole = 0,
  kSmallConsole = 1,
  kPlayButton = 2,
  kPauseButton = 3,
  kStopButton = 4,
  kVolumeLever = 5,
};

struct AudioInstance {
  QXWindow *windowRecord = nullptr;  // the record last given to SetWindow
  HWND window = 0;                   // where the instance draws; 0 before any
  uint16_t mode = 0;                 // QX_EMBED or QX_FULL
  WNDPROC previousProc = nullptr;    // what the window had before the subclass
  QXSavedData *saved = nullptr;      // New's, handed back by Destroy
  AudioInstance *nextInWindowList = nullptr;
  bool hidden = false;
  bool autostart = false;
  bool groupMaster = false;    // this instance's sound makes the group's player
  bool masterVolume = false;   // its lever drives every group
  bool ready = false;          // the group's player exists
  bool stoppedByUser = false;  // on the master: the next end notice is ignored
  ControlGroup *group = nullptr;
  uint16_t indexInGroup = 0;
  uint16_t controlsKind = kConsole;
  uint32_t volume = 32767;  // 0 to 65535
  bool hasStartTime = false;
  bool hasEndTime = false;
  uint32_t startTime = 0;  // milliseconds
  uint32_t endTime = 0;
  uint16_t loopCount = 1;  // 0: until stopped
  uint16_t loopsLeft = 0;  // on the master: plays still to come
  HWND hiddenWindow = 0;
  AudioInstance *masterInstance = nullptr;  // the member whose sound is loaded
  void *controls = nullptr;                 // the console code's, made by its hook
  CTovString sourceFile;                    // SRC, then the arrived file on the master
  QXP *qxp = nullptr;                       // the host's handle of this instance
};

// What the console code adds.  Every hook may be null.
struct InstanceHooks {
  void (*createControls)(AudioInstance *instance) = nullptr;
  void (*deleteControls)(AudioInstance *instance) = nullptr;
  void (*moveControls)(AudioInstance *instance, int16_t dx, int16_t dy) = nullptr;
  // Sees every message of an instance's window first; true with *result
  // when it handled the message.
  bool (*message)(AudioInstance *instance, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) = nullptr;
};
void SetInstanceHooks(const InstanceHooks &hooks);

// The plug-in's module, where its resources are.
HINSTANCE ModuleInstance();

// The instance whose window this is, null when none.
AudioInstance *InstanceOfWindow(HWND window);

// The generated name of an anonymous group: the counter's digits, the
// filler and the character 0x7F.
CTovString AnonymousGroupName(uint16_t counter);

// A "mm:ss" time in milliseconds; false (nothing changed) for any other text.
bool ParseMinutesSeconds(const CTovString &text, uint32_t *ms);

}  // namespace snd

#endif
