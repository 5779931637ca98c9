/*
 * sndconsole.h: the console window: what an instance's window does with
 * the messages it gets once the plug-in has subclassed it.
 *
 * It paints the console of the instance's kind by the player's state (or
 * the loading picture until the sound has arrived), turns the left mouse
 * button into presses of the buttons and drags of the lever (the mouse
 * captured from press to release), opens the right button's menu, runs the
 * menu's commands (Save As copies the sound file), and decides at each end
 * notice whether another pass of a loop plays.  Mouse input and commands
 * count only once the instance is ready.
 */
#ifndef SNDPLAY_SNDCONSOLE_H
#define SNDPLAY_SNDCONSOLE_H

#include "sndinst.h"

namespace snd {

// The menu's commands, also sent as WM_COMMAND.
enum ConsoleCommand : uint16_t {
  kCommandPlay = 40001,
  kCommandPause = 40002,
  kCommandStop = 40003,
  kCommandAbout = 40004,
  kCommandSaveAs = 40005,
};

// String resources: the loading text and the about box's text.
constexpr uint16_t kLoadingString = 1;
constexpr uint16_t kAboutString = 2;

// Handles a message of an instance's window; false leaves it to the
// plug-in's window procedure.
bool ConsoleMessage(AudioInstance *instance, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);

// Installs the console's instance and console hooks.
void InstallConsole();

}  // namespace snd

#endif
