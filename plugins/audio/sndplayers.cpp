// sndplayers.cpp: the players of the four kinds of file, and the module's
// MCI state and current players.
#include "sndplayers.h"

#include "snddiag.h"
#include "sndengine.h"
#include "sndgroup.h"
#include "sndinst.h"
#include "win16/mci.h"
#include "win16/msgbox.h"

#include <new>

namespace snd {

namespace {

// One MCI device kind of the module.
struct MciState {
  const char *errorCaption;
  // Meaningful only while open is true; StopDevice leaves the old number behind.
  MCIDEVICEID id = 0;
  bool open = false;
  DWORD volumeWord;  // last applied, given again after each start
  // StartMci replaces this with the port the sequencer reports at each MIDI start.
  UINT midiPort = MIDI_MAPPER;  // the sequencer's port, where its volume goes
};

MciState g_wave{"Wave Error", 0, false, 5000};
MciState g_midi{"MIDI Error", 0, false, 32767};
CTovSoundPlayer *g_currentWave = nullptr;
CTovSoundPlayer *g_currentMidi = nullptr;
ConsoleHooks g_hooks;

DWORD Param(const void *block) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(block)); }

// Packs volume1 into the high 16 bits and volume2 into the low 16. For example, volume1 = 1 and
// volume2 = 2 give 65536 + 2 = 65538. The mask keeps an oversized volume2 from spilling into
// volume1's half.
DWORD VolumeWord(uint32_t volume1, uint32_t volume2) {
  return (static_cast<DWORD>(volume1) << 16) + static_cast<DWORD>(volume2 & 0xFFFF);
}

// Stores the word before sending it, so the next StartMci can give it again. The state's address
// tells which output call applies.
void ApplyVolume(MciState &state, DWORD word) {
  state.volumeWord = word;
  if (&state == &g_wave)
    waveOutSetVolume(0, word);
  else
    midiOutSetVolume(state.midiPort, word);
}

// MCI_STOP, then MCI_CLOSE when the stop worked.
void StopDevice(MciState &state) {
  if (!state.open) return;
  MCI_GENERIC_PARMS none{};
  if (mciSendCommand(state.id, MCI_STOP, 0, Param(&none)) != 0) return;
  mciSendCommand(state.id, MCI_CLOSE, 0, Param(&none));
  state.open = false;
}

// For a device that was opened but not yet recorded in its MciState, which StopDevice therefore
// cannot close.
void CloseFailed(MCIDEVICEID id) {
  MCI_GENERIC_PARMS none{};
  mciSendCommand(id, MCI_CLOSE, 0, Param(&none));
}

// MCI reads play positions in the device's current time format, so this must succeed before
// PlayDevice passes start and end times in milliseconds.
bool SetMilliseconds(MCIDEVICEID id) {
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  return mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, Param(&set)) == 0;
}

// A null from or to leaves its flag out: the play then begins at the current position, or runs to
// the end of the file. MCI_NOTIFY makes MCI post the end of the play to the window.
bool PlayDevice(MCIDEVICEID id, HWND window, const uint32_t *from, const uint32_t *to) {
  MCI_PLAY_PARMS play{};
  play.dwCallback = window;
  DWORD flags = MCI_NOTIFY;
  if (from != nullptr) {
    flags |= MCI_FROM;
    play.dwFrom = *from;
  }
  if (to != nullptr) {
    flags |= MCI_TO;
    play.dwTo = *to;
  }
  return mciSendCommand(id, MCI_PLAY, flags, Param(&play)) == 0;
}

// Opens the file on a device of the type and plays it, noticing the window.
bool StartMci(MciState &state, const char *type, const CTovString &file, HWND window, const uint32_t *from,
              const uint32_t *to) {
  // Each kind has one device record, so the earlier device is released before a new one is opened.
  // This happens even when the file then proves to be missing.
  StopDevice(state);
  if (!FileExists(file)) return false;
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = type;
  open.lpstrElementName = file.Text();
  if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, Param(&open)) != 0) return false;
  MCIDEVICEID id = open.wDeviceID;
  bool midi = &state == &g_midi;
  bool ready;
  if (midi) {
    // The port is set first and read back last, so the status names the port in use. That port is
    // what midiOutSetVolume needs later. A failure at any step skips the remaining ones.
    MCI_SEQ_SET_PARMS port{};
    port.dwPort = MCI_SEQ_MAPPER;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_SEQ_STATUS_PORT;
    ready = mciSendCommand(id, MCI_SET, MCI_SEQ_SET_PORT, Param(&port)) == 0 && SetMilliseconds(id) &&
            mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, Param(&status)) == 0;
    if (ready) state.midiPort = static_cast<UINT>(status.dwReturn);
  } else {
    ready = SetMilliseconds(id);
  }
  if (!ready) {
    CloseFailed(id);
    return false;
  }
  if (!PlayDevice(id, window, from, to)) {
    CloseFailed(id);
    if (midi) DebugBox("Unable to start MIDI!", kDebugOk);
    return false;
  }
  // The id is recorded only once the sound is playing, so the failure paths above leave the state
  // marked closed and close the device themselves.
  state.id = id;
  state.open = true;
  ApplyVolume(state, state.volumeWord);
  return true;
}

// Decides by the text after the last dot, ignoring case: "a.b.wav" counts as a wave name,
// "song.la" does not. A name without a dot counts too, but one ending in a dot has an empty
// extension and does not.
bool IsWaveName(const CTovString &name) {
  const char *text = name.Text();
  const char *dot = nullptr;
  for (const char *p = text; *p != '\0'; ++p)
    if (*p == '.') dot = p;
  if (dot == nullptr) return true;
  CTovString extension(dot + 1);
  return extension.CompareNoCase("WAV") == 0;
}

void Box(HWND window, const CTovString &text, const char *caption) { MessageBox(window, text.Text(), caption, MB_OK); }

const char *WaveDeviceType(const CTovString &file) { return IsWaveName(file) ? "waveaudio" : "SonivelFile"; }
const char *WaveStartFailure(const CTovString &file) {
  return IsWaveName(file) ? "Unable to start playing WAV sound" : "Unable to start playing LA sound";
}
const char *MidiDeviceType(const CTovString &) { return "sequencer"; }
const char *MidiStartFailure(const CTovString &) { return "Unable to start playing MIDI"; }

}  // namespace

// One device kind: its MCI state, its current player, and what its boxes say.
struct MciKind {
  MciState &state;
  // A reference to the module's own pointer, so a change made through a kind is seen at once by
  // code that uses g_currentWave or g_currentMidi directly.
  CTovSoundPlayer *&current;
  const char *caption;
  const char *(*deviceType)(const CTovString &file);
  const char *(*startFailure)(const CTovString &file);
};

namespace {

MciKind g_waveKind{g_wave, g_currentWave, "Wave Error", WaveDeviceType, WaveStartFailure};
MciKind g_midiKind{g_midi, g_currentMidi, "MIDI Error", MidiDeviceType, MidiStartFailure};

}  // namespace

void SetConsoleHooks(const ConsoleHooks &hooks) { g_hooks = hooks; }

// A null group is accepted and shows nothing, so players need not check theirs before calling.
void ShowConsoles(ControlGroup *group, ConsoleState state) {
  if (g_hooks.showState != nullptr && group != nullptr) g_hooks.showState(group, state);
}

CTovSoundPlayer *CurrentWavePlayer() { return g_currentWave; }
CTovSoundPlayer *CurrentMidiPlayer() { return g_currentMidi; }

// ---- The base ----

CTovSoundPlayer::CTovSoundPlayer(const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1,
                                 uint32_t volume2)
    : fileName_(fileName), volume1_(volume1), volume2_(volume2), group_(group), window_(window) {}

// The flag, not the value, says whether a start time exists, so 0 is a real start time. The value
// is read when a play starts; a sound already playing is not moved.
void CTovSoundPlayer::SetStartTime(uint32_t ms) {
  startTime_ = ms;
  noStartTime_ = false;
}
void CTovSoundPlayer::ClearStartTime() { noStartTime_ = true; }
void CTovSoundPlayer::SetEndTime(uint32_t ms) {
  endTime_ = ms;
  noEndTime_ = false;
}
void CTovSoundPlayer::ClearEndTime() { noEndTime_ = true; }
// The MCI players have no wave-output buffers of their own, so the base ignores the message.
void CTovSoundPlayer::OnWOMDone(UINT, HWAVEOUT, WAVEHDR *) {}

// The calls are virtual, so each player's own Pause or Resume runs.
void CTovSoundPlayer::ToggleIfCurrent() {
  if (!IsCurrent()) return;
  if (IsPaused())
    Resume();
  else
    Pause();
}

// Reaches the master through the group's earliest member. With no group, no member or no master,
// nothing is marked.
void CTovSoundPlayer::MarkStoppedByUser() const {
  AudioInstance *member = group_ != nullptr ? group_->Earliest() : nullptr;
  if (member != nullptr && member->masterInstance != nullptr) member->masterInstance->stoppedByUser = true;
}

// ---- WAV and LA/LMA, MIDI: the MCI players ----

CTovMciPlayer::CTovMciPlayer(MciKind *kind, const CTovString &fileName, ControlGroup *group, HWND window,
                             uint32_t volume1, uint32_t volume2)
    : CTovSoundPlayer(fileName, group, window, volume1, volume2), kind_(kind) {}

// Stopping here keeps the kind's current pointer from outliving the player. For an AU/AIFF player
// the derived destructor has already stopped it, so this call finds it not current and does
// nothing.
CTovMciPlayer::~CTovMciPlayer() { CTovMciPlayer::Stop(); }

// Passes only the times that are set. With a start of 2000 and no end, the sound plays from two
// seconds in to the end of the file.
bool CTovMciPlayer::StartDevice() {
  return StartMci(kind_->state, kind_->deviceType(fileName_), fileName_, window_,
                  noStartTime_ ? nullptr : &startTime_, noEndTime_ ? nullptr : &endTime_);
}

int16_t CTovMciPlayer::IsCurrent() { return kind_->current == this ? 1 : 0; }

int16_t CTovMciPlayer::Play() {
  // The current player is never restarted here: it resumes if paused, otherwise the call returns
  // 0.
  if (kind_->current == this) return paused_ ? Resume() : 0;
  // Stop is virtual, so a current AU/AIFF player is shut down through its engine rather than
  // through MCI. It runs before the file check, so a missing file still silences the earlier
  // sound.
  if (kind_->current != nullptr) kind_->current->Stop();
  if (!FileExists(fileName_)) {
    Box(window_, "Unable to find " + fileName_, kind_->caption);
    return 0;
  }
  kind_->current = this;
  paused_ = false;
  if (!StartDevice()) {
    Box(window_, kind_->startFailure(fileName_), kind_->caption);
    return 0;
  }
  // StartMci has just given the kind's last volume word, perhaps another player's; this puts in
  // this player's own. It takes effect only because current was set above.
  SetVolume(volume1_, volume2_);
  ShowConsoles(group_, ConsoleState::kPlaying);
  return 1;
}

// StartMci closes the device left open by the last pass and opens the file afresh. The volume
// returns from the stored word, so SetVolume is not needed.
int16_t CTovMciPlayer::Replay() { return StartDevice() ? 1 : 0; }

int16_t CTovMciPlayer::Stop() {
  if (kind_->current != this) return 0;
  paused_ = false;
  // Marked before the device is stopped, so the flag is already set when the window handles a
  // notice caused by the stop.
  MarkStoppedByUser();
  StopDevice(kind_->state);
  ShowConsoles(group_, ConsoleState::kStopped);
  kind_->current = nullptr;
  return 1;
}

int16_t CTovMciPlayer::SetVolume(uint32_t volume1, uint32_t volume2) {
  volume1_ = volume1;
  volume2_ = volume2;
  // The values are kept even when this player is not current, and its next Play applies them.
  if (kind_->current != this) return 0;
  ApplyVolume(kind_->state, VolumeWord(volume1, volume2));
  return 1;
}

// The device stays open and the player stays current, so Resume can continue on the same device.
int16_t CTovMciPlayer::Pause() {
  if (kind_->current != this || paused_) return 0;
  paused_ = true;
  MCI_GENERIC_PARMS none{};
  mciSendCommand(kind_->state.id, MCI_PAUSE, 0, Param(&none));
  ShowConsoles(group_, ConsoleState::kPaused);
  return 1;
}

// The AU/AIFF player inherits this constructor, so it belongs to the wave kind as well and shares
// the inherited IsCurrent.
CTovWavePlayer::CTovWavePlayer(const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1,
                               uint32_t volume2)
    : CTovMciPlayer(&g_waveKind, fileName, group, window, volume1, volume2) {}

const char *CTovWavePlayer::DeviceType() const { return WaveDeviceType(fileName_); }

int16_t CTovWavePlayer::Resume() {
  if (g_currentWave != this || !paused_) return 0;
  paused_ = false;
  MCI_GENERIC_PARMS none{};
  mciSendCommand(g_wave.id, MCI_RESUME, 0, Param(&none));
  ShowConsoles(group_, ConsoleState::kPlaying);
  return 1;
}

// ---- AU and AIFF ----

CTovAuAiffPlayer::~CTovAuAiffPlayer() { CTovAuAiffPlayer::Stop(); }

int16_t CTovAuAiffPlayer::Play() {
  if (g_currentWave == this) return paused_ ? Resume() : 0;
  if (g_currentWave != nullptr) g_currentWave->Stop();
  if (!FileExists(fileName_)) {
    Box(window_, "Unable to find " + fileName_, "Wave Error");
    return 0;
  }
  g_currentWave = this;
  paused_ = false;
  delete engine_;
  engine_ = new (std::nothrow) CTovAudioPlayer();
  // The window is set before Open and Start, so the engine knows where to send its notice before
  // any sound plays.
  if (engine_ != nullptr) engine_->SetNotifyWindow(window_);
  if (engine_ == nullptr || !engine_->Open(fileName_)) {
    delete engine_;
    engine_ = nullptr;
    // Unlike a started player, one whose file cannot be opened gives up its place, leaving no
    // current wave player.
    g_currentWave = nullptr;
    return 0;
  }
  ShowConsoles(group_, ConsoleState::kPlaying);
  if (!noStartTime_) engine_->SetStart(startTime_);
  if (!noEndTime_) engine_->SetEnd(endTime_);
  engine_->Rewind();
  engine_->Start();
  // Must follow Start, because SetVolume passes the values to the engine only while it is playing.
  SetVolume(volume1_, volume2_);
  return 1;
}

// Starts the engine that Play opened, without reopening the file. After Stop there is no engine
// and the result is 0.
int16_t CTovAuAiffPlayer::Replay() {
  if (engine_ == nullptr) return 0;
  engine_->Start();
  return 1;
}

int16_t CTovAuAiffPlayer::Stop() {
  if (g_currentWave != this) return 0;
  ShowConsoles(group_, ConsoleState::kStopped);
  // Tested before the engine is stopped, since IsPlaying could not tell afterwards. A paused or
  // already finished sound is not marked.
  if (!paused_ && engine_ != nullptr && engine_->IsPlaying()) MarkStoppedByUser();
  if (engine_ != nullptr) engine_->Stop();
  delete engine_;
  engine_ = nullptr;
  paused_ = false;
  g_currentWave = nullptr;
  return 1;
}

int16_t CTovAuAiffPlayer::SetVolume(uint32_t volume1, uint32_t volume2) {
  volume1_ = volume1;
  volume2_ = volume2;
  if (g_currentWave != this || engine_ == nullptr || !engine_->IsPlaying()) return 0;
  // The engine takes 16-bit volumes, so higher bits are dropped: 65537 arrives as 1.
  engine_->SetVolume(static_cast<uint16_t>(volume1), static_cast<uint16_t>(volume2));
  return 1;
}

// Pausing stops the engine but keeps the object, which Resume starts again without the Rewind that
// Play makes.
int16_t CTovAuAiffPlayer::Pause() {
  if (g_currentWave != this || paused_ || engine_ == nullptr || !engine_->IsPlaying()) return 0;
  paused_ = true;
  ShowConsoles(group_, ConsoleState::kPaused);
  engine_->Stop();
  return 1;
}

int16_t CTovAuAiffPlayer::Resume() {
  if (g_currentWave != this || !paused_ || engine_ == nullptr || engine_->IsPlaying()) return 0;
  paused_ = false;
  ShowConsoles(group_, ConsoleState::kPlaying);
  engine_->Start();
  return 1;
}

// Stop deletes the engine and clears the pointer, so a buffer message arriving later is ignored.
void CTovAuAiffPlayer::OnWOMDone(UINT, HWAVEOUT device, WAVEHDR *header) {
  if (engine_ != nullptr) engine_->OnWOMDone(header, device);
}

// ---- MIDI ----

CTovMidiPlayer::CTovMidiPlayer(const CTovString &fileName, ControlGroup *group, HWND window, uint32_t volume1,
                               uint32_t volume2)
    : CTovMciPlayer(&g_midiKind, fileName, group, window, volume1, volume2) {}

int16_t CTovMidiPlayer::Resume() {
  if (g_currentMidi != this || !paused_) return 0;
  paused_ = false;
  // Continues with a new play command. Without MCI_FROM it goes on from the paused position. The
  // notice and the end time must be given again, or the window would not hear of the end and the
  // sequence would run past the set end.
  MCI_PLAY_PARMS play{};
  play.dwCallback = window_;
  DWORD flags = MCI_NOTIFY;
  if (!noEndTime_) {
    flags |= MCI_TO;
    play.dwTo = endTime_;
  }
  mciSendCommand(g_midi.id, MCI_PLAY, flags, Param(&play));
  ShowConsoles(group_, ConsoleState::kPlaying);
  return 1;
}

// ---- SoundScript ----

CTovScriptPlayer::CTovScriptPlayer(const CTovString &url, ControlGroup *group, HWND window, uint32_t volume1,
                                   uint32_t volume2, AudioInstance *master, void *qxpInstance, UrlRequest request)
    : CTovSoundPlayer(url, group, window, volume1, volume2),
      master_(master),
      qxpInstance_(qxpInstance),
      request_(request) {}

CTovScriptPlayer::~CTovScriptPlayer() { delete inner_; }

int16_t CTovScriptPlayer::Play() {
  if (master_ != nullptr) {
    // The record is filled in before the request, so it already holds autostart and the volume
    // when the host is asked. Only volume1 is handed over.
    master_->autostart = true;
    master_->volume = volume1_;
  }
  if (request_ != nullptr) request_(qxpInstance_, fileName_.Text());
  return 1;
}

int16_t CTovScriptPlayer::Stop() { return inner_ != nullptr ? inner_->Stop() : 0; }
int16_t CTovScriptPlayer::Pause() { return inner_ != nullptr ? inner_->Pause() : 0; }
int16_t CTovScriptPlayer::Resume() { return inner_ != nullptr ? inner_->Resume() : 0; }

// Keeps the values even without an inner player, because Play copies volume1_ to the master's
// record.
int16_t CTovScriptPlayer::SetVolume(uint32_t volume1, uint32_t volume2) {
  volume1_ = volume1;
  volume2_ = volume2;
  return inner_ != nullptr ? inner_->SetVolume(volume1, volume2) : 0;
}

}  // namespace snd
