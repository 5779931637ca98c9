// sndarrive.cpp: the arrived file's name, the SoundScript recogniser and
// the choice of player.
#include "sndarrive.h"

#include "sndstream.h"

#include <cstring>
#include <new>
#include <string>

namespace snd {

namespace {

constexpr char kMarker[] = "<SCRIPT LANGUAGE=SoundScript>";
// The terminating zero is left out: 29 characters are to be matched.
constexpr uint32_t kMarkerLength = sizeof kMarker - 1;

// Reads a SoundScript file piece by piece: the marker, then everything up
// to "(", then the URL up to ")".
class ScriptScanner {
 public:
  // False once the scan has ended (a URL found, or no SoundScript).
  bool Feed(const char *bytes, uint32_t count) {
    // All state lives in the object, so the marker or the URL may be split between two pieces.
    for (uint32_t i = 0; i < count && !ended_; ++i) Take(bytes[i]);
    return !ended_;
  }
  // A URL cut off by the end of the file has no ")" and is given as empty, not in part.
  CTovString Url() const { return found_ ? CTovString(url_.c_str()) : CTovString(); }

 private:
  void Take(char c) {
    // The marker must match from the first byte, case included; one wrong character ends the scan.
    // For the marker followed by " x(a.au)", the " x" is skipped, "(" opens the URL and ")" ends
    // it as "a.au".
    if (seen_ < kMarkerLength) {
      if (c != kMarker[seen_++]) ended_ = true;
    } else if (!open_) {
      open_ = c == '(';
    } else if (c == ')') {
      found_ = true;
      ended_ = true;
    } else if (url_.size() < 0xFFFF) {
      // Past 65535 characters the rest is dropped, which bounds the memory, but the scan still
      // goes on to the ")".
      url_ += c;
    }
  }

  uint32_t seen_ = 0;  // marker characters matched
  bool open_ = false;  // the "(" has come
  bool found_ = false; // the ")" has come
  bool ended_ = false;
  std::string url_;
};

struct Rule {
  const char *part;
  enum Kind { kMidi, kWave, kAuAiff } kind;
};
// Order matters, since a part may stand anywhere in the name: "c:/a.mid/b.wav" gets the MIDI
// player.
constexpr Rule kRules[] = {
    {".mid", Rule::kMidi}, {".wav", Rule::kWave},   {".la", Rule::kWave},
    {".lma", Rule::kWave}, {".aif", Rule::kAuAiff}, {".au", Rule::kAuAiff},
};

constexpr uint32_t kArrivalVolume = 32767;

}  // namespace

CTovString LocalFileName(const char *hostName) {
  CTovString name(hostName);
  // For "/C|/dir/x.au" this joins "C", ":" and "/dir/x.au". The length check comes first so that
  // the characters looked at exist.
  if (name.Length() >= 4 && name.At(0) == '/' && name.At(2) == '|')
    name = CTovString(name.At(1)) + ":" + name.Substring(3, name.Length());
  name.LowerCase();
  return name;
}

CTovString SoundScriptURLOf(const char *bytes, uint32_t length) {
  ScriptScanner scanner;
  scanner.Feed(bytes, length);
  return scanner.Url();
}

CTovString SoundScriptURL(const CTovString &path) {
  SoundStream stream;
  if (!stream.Open(path.Text())) return CTovString();
  ScriptScanner scanner;
  char piece[512];
  // Ends at the end of the file or at the first piece in which the scan is decided, so a large
  // sound file is normally left after one read.
  for (uint32_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
    if (!scanner.Feed(piece, got)) break;
  stream.Close();
  return scanner.Url();
}

CTovSoundPlayer *ChoosePlayer(const CTovString &name, const CTovString &url, const PlayerSite &site, bool *known) {
  *known = true;
  // A URL outranks the name, whatever kind that contains. *known is already true here, so a null
  // from new means a lack of memory. The caller gets the new player to own.
  if (url.Length() > 0)
    return new (std::nothrow) CTovScriptPlayer(url, site.group, site.window, kArrivalVolume, kArrivalVolume,
                                               site.master, site.qxpInstance, site.request);
  for (const Rule &rule : kRules) {
    if (!name.Contains(rule.part)) continue;
    switch (rule.kind) {
      case Rule::kMidi: return new (std::nothrow) CTovMidiPlayer(name, site.group, site.window, kArrivalVolume, kArrivalVolume);
      case Rule::kWave: return new (std::nothrow) CTovWavePlayer(name, site.group, site.window, kArrivalVolume, kArrivalVolume);
      case Rule::kAuAiff:
        return new (std::nothrow) CTovAuAiffPlayer(name, site.group, site.window, kArrivalVolume, kArrivalVolume);
    }
  }
  *known = false;
  return nullptr;
}

}  // namespace snd
