/*
 * sndarrive.h: what a sound that has arrived as a local file is: its name
 * in the plug-in's form, whether it is a SoundScript indirection file
 * naming the real sound's URL, and the player that plays it.
 *
 * A SoundScript file begins with exactly "<SCRIPT LANGUAGE=SoundScript>";
 * the URL is what lies between the first "(" after it and the next ")".
 * Nothing after the ")" is read, and a file without one names no URL.
 */
#ifndef SNDPLAY_SNDARRIVE_H
#define SNDPLAY_SNDARRIVE_H

#include "sndplayers.h"
#include "sndstr.h"

namespace snd {

// The host's name in the plug-in's form: "/C|/dir/x.au" becomes
// "c:/dir/x.au"; every name is lower-cased.
CTovString LocalFileName(const char *hostName);

// The URL a SoundScript file names; empty when the file is none, cannot
// be opened or ends before the URL does.
CTovString SoundScriptURL(const CTovString &path);

// The bytes of a file, as SoundScriptURL reads them (for the fuzz target).
CTovString SoundScriptURLOf(const char *bytes, uint32_t length);

// What the arrival needs to build a player.
struct PlayerSite {
  ControlGroup *group;
  HWND window;             // the group master's window
  AudioInstance *master;   // the group master
  void *qxpInstance;       // the host's handle of the master
  UrlRequest request;      // how the script player asks for its sound
};

// The player for a converted name and its SoundScript URL (may be empty):
// the script player for a URL, else by what the name contains (".mid",
// ".wav", ".la", ".lma", ".aif", ".au", the first match winning).  Null
// with *known false for a name of no known kind; null with *known true
// when the heap refused the player.
CTovSoundPlayer *ChoosePlayer(const CTovString &name, const CTovString &url, const PlayerSite &site, bool *known);

}  // namespace snd

#endif
