// mci.cpp: the Media Control Interface over the stand-in's devices.
//
// A device keeps its element, its length in milliseconds and a timeline:
// `position` is where it stands while stopped or paused; while playing it
// stands at `position` plus the ticks since `playTick`, up to `playTo`.
// The end of a play is handled by runDue at a message retrieval, so that
// closing the waveaudio device's wave output and posting the notice never
// happen at interrupt time.  A waveaudio play is one wave buffer holding the
// slice of the data from its start to its end; its end waits for the
// buffer to come back, so the recording holds exactly that slice.
#include "win16/mci.h"

#include "w16mci.h"
#include "w16mciavi.h"
#include "win16/clock.h"
#include "win16/dosfile.h"
#include "win16/intrtime.h"
#include "win16/mciavi.h"
#include "win16/message.h"
#include "win16/mmwave.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDefaultLength = 1000;
constexpr MCIDEVICEID kFirstDevice = 1;

// Only Wave drives a real output; the other two run on the timeline alone. Only Sequencer accepts
// the port requests in set and status.
enum class Kind { Wave, Sequencer, Sonivel };

struct DeviceType {
  const char *name;
  Kind kind;
};
constexpr DeviceType kTypes[] = {
    {"waveaudio", Kind::Wave},
    {"sequencer", Kind::Sequencer},
    {"SonivelFile", Kind::Sonivel},
};
// Kept out of kTypes because w16avi, not a Device here, carries out this type; open treats a
// missing table entry with this name as video.
constexpr const char *kVideoType = "avivideo";

// The device an element's extension names when the open gives no type.
struct Extension {
  const char *extension;
  const char *type;
};
constexpr Extension kExtensions[] = {
    {".avi", kVideoType}, {".wav", "waveaudio"}, {".mid", "sequencer"}, {".rmi", "sequencer"}};

// A waveaudio element: its format and the bytes of its data chunk.
struct WaveData {
  PCMWAVEFORMAT format{};
  std::vector<BYTE> data;
};

struct Device {
  MCIDEVICEID id;
  Kind kind;
  std::string element;
  DWORD length;       // milliseconds
  DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
  DWORD port = MCI_SEQ_MAPPER;
  WaveData wave;
  // The timeline.
  DWORD position = 0;
  bool playing = false;
  // Counts only while `playing` is set: a paused play stays a play, so its end and its notice are
  // still to come.
  bool paused = false;
  // The tick at which the current run began, reset by resume; `position` is where the timeline
  // stood at that tick.
  DWORD playTick = 0;
  DWORD playTo = 0;
  // The pending notice: the window, 0 when none.
  HWND notifyWindow = 0;
  // The waveaudio play's output.
  HWAVEOUT out = 0;
  // The buffer of the current play. lpData points into wave.data, so the data has to outlast the
  // output; runDue and nextDue watch its WHDR_DONE flag.
  WAVEHDR header{};
};

struct Failure {
  // Matching commands left until the next failure, that one included. It is never 0 in the map,
  // since w16_FailMciCommand stores no entry for 0.
  DWORD countdown;
  // Commands from one failure to the next; 0 makes it fail once and then drops the entry.
  DWORD every;
  MCIERROR error;
};

std::vector<Device> g_devices;
MCIDEVICEID g_nextId = kFirstDevice;
std::map<std::string, DWORD> g_lengths;  // upper-cased DOS path -> ms
std::map<UINT, Failure> g_failures;
std::vector<W16MciCommandRecord> g_log;

std::string upper(const char *text) {
  std::string s(text);
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool sameText(const char *a, const char *b) { return upper(a) == upper(b); }

// The pointer leads into g_devices, so an open that adds a device or a close that removes one
// makes it invalid.
Device *find(MCIDEVICEID id) {
  for (Device &d : g_devices)
    if (d.id == id) return &d;
  return nullptr;
}

// ---- The RIFF reader ----

DWORD le32(const BYTE *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }

bool readFile(const char *path, std::vector<BYTE> *bytes) {
  INT16 h = dos_open(path, DOS_O_RDONLY | DOS_O_BINARY, 0);
  if (h < 0) return false;
  BYTE buffer[8192];
  for (LONG got; (got = dos_read(h, buffer, sizeof buffer)) > 0;) bytes->insert(bytes->end(), buffer, buffer + got);
  dos_close(h);
  return true;
}

// The block-align test ties the header's fields together: 16-bit stereo must say 4. That leaves
// only 1, 2 or 4 as values, so the divisions by nBlockAlign in parseWave and byteAt can't meet a
// zero.
bool playable(const PCMWAVEFORMAT &f) {
  const WAVEFORMAT &w = f.wf;
  return w.wFormatTag == WAVE_FORMAT_PCM && (w.nChannels == 1 || w.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && w.nSamplesPerSec != 0 &&
         w.nBlockAlign == w.nChannels * f.wBitsPerSample / 8 && w.nAvgBytesPerSec == w.nSamplesPerSec * w.nBlockAlign;
}

// RIFF WAVE with a PCM "fmt " chunk before its "data" chunk.  Chunk sizes
// that reach past the file are cut at its end; the data is whole frames.
MCIERROR parseWave(const std::vector<BYTE> &file, WaveData *out) {
  size_t n = file.size();
  if (n < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(&file[8], "WAVE", 4) != 0)
    return MCIERR_INVALID_FILE;
  // The RIFF size leaves out its own 8-byte header, hence the 8 added; bytes after that are
  // ignored even when the file goes on.
  size_t end = std::min<size_t>(n, 8 + static_cast<size_t>(le32(&file[4])));
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= end;) {
    size_t size = le32(&file[at + 4]);
    size_t body = at + 8;
    size_t avail = std::min(size, end - body);
    if (std::memcmp(&file[at], "fmt ", 4) == 0) {
      if (avail < sizeof(PCMWAVEFORMAT)) return MCIERR_INVALID_FILE;
      std::memcpy(&out->format, &file[body], sizeof(PCMWAVEFORMAT));
      if (!playable(out->format)) return MCIERR_INVALID_FILE;
      haveFormat = true;
    } else if (std::memcmp(&file[at], "data", 4) == 0) {
      if (!haveFormat) return MCIERR_INVALID_FILE;
      // A cut-off last frame is dropped: 4-byte frames with 1023 bytes available keep 1020.
      avail -= avail % out->format.wf.nBlockAlign;
      out->data.assign(file.begin() + static_cast<long>(body), file.begin() + static_cast<long>(body + avail));
      return 0;
    }
    // A chunk other than "data" that runs past the end leaves nothing to walk to, and the file is
    // then invalid. Leaving here also keeps the step below inside the file.
    if (size > end - body) break;
    // RIFF chunks start on even offsets, so a chunk of 5 bytes is followed by one pad byte.
    at = body + size + (size & 1);
  }
  return MCIERR_INVALID_FILE;
}

DWORD waveLength(const WaveData &w) {
  // Multiplying in 64 bits keeps data over about 4 MB from overflowing. The result rounds down:
  // 100 bytes at 11025 bytes a second make 9 ms.
  return static_cast<DWORD>(static_cast<uint64_t>(w.data.size()) * 1000 / w.format.wf.nAvgBytesPerSec);
}

// The byte of the data at `ms`, on a frame.
size_t byteAt(const WaveData &w, DWORD ms) {
  // For 16-bit stereo at 44100 Hz, 3 ms is byte 529, moved back to 528 so that the slice starts on
  // a whole frame and the channels don't swap.
  uint64_t b = static_cast<uint64_t>(ms) * w.format.wf.nAvgBytesPerSec / 1000;
  b -= b % w.format.wf.nBlockAlign;
  return static_cast<size_t>(std::min<uint64_t>(b, w.data.size()));
}

// ---- The timeline and the notices ----

DWORD currentPosition(const Device &d) {
  if (!d.playing || d.paused) return d.position;
  // The unsigned tick difference stays right when the tick count wraps to 0, and the 64-bit sum
  // can't overflow before it is limited to playTo.
  uint64_t at = static_cast<uint64_t>(d.position) + (GetTickCount() - d.playTick);
  return static_cast<DWORD>(std::min<uint64_t>(at, d.playTo));
}

void notify(Device &d, WPARAM code) {
  if (d.notifyWindow != 0) PostMessage(d.notifyWindow, MM_MCINOTIFY, code, d.id);
  // Clearing the window makes each request good for one notice, so a later stop or close doesn't
  // post a second.
  d.notifyWindow = 0;
}

void closeOutput(Device &d) {
  if (d.out == 0) return;
  // The reset hands a queued buffer back first; a header still in the queue can't be unprepared,
  // nor can the output be closed with buffers pending.
  waveOutReset(d.out);
  waveOutUnprepareHeader(d.out, &d.header, sizeof d.header);
  waveOutClose(d.out);
  d.out = 0;
}

// Stops where it stands; the pending notice is the caller's.
void halt(Device &d) {
  // Has to come before the flags are cleared, because currentPosition counts the running ticks
  // only while `playing` is set.
  d.position = currentPosition(d);
  d.playing = false;
  d.paused = false;
  closeOutput(d);
}

MCIERROR startOutput(Device &d, DWORD from, DWORD to) {
  size_t first = byteAt(d.wave, from);
  // A play to the end takes all the data instead of asking byteAt, since the length was rounded
  // down: for the 9 ms of 100 bytes at 11025 a second, byteAt would stop at 99 and lose the last
  // byte.
  size_t last = to >= d.length ? d.wave.data.size() : byteAt(d.wave, to);
  UINT r = waveOutOpen(&d.out, WAVE_MAPPER, &d.wave.format.wf, 0, 0, CALLBACK_NULL);
  if (r != MMSYSERR_NOERROR) {
    d.out = 0;
    return MCIERR_WAVE_OUTPUTSINUSE;
  }
  d.header = WAVEHDR{};
  d.header.lpData = reinterpret_cast<char *>(d.wave.data.data() + first);
  d.header.dwBufferLength = static_cast<DWORD>(last - first);
  if (waveOutPrepareHeader(d.out, &d.header, sizeof d.header) != MMSYSERR_NOERROR ||
      waveOutWrite(d.out, &d.header, sizeof d.header) != MMSYSERR_NOERROR) {
    closeOutput(d);
    return MCIERR_HARDWARE;
  }
  return 0;
}

// ---- The commands ----

template <typename T>
T *block(DWORD param) {
  // Commands carry their parameter block as a 32-bit number, so a block must lie at an address
  // that fits in 32 bits.
  return reinterpret_cast<T *>(static_cast<uintptr_t>(param));
}

const char *typeOfElement(const char *element) {
  // Only the text from the last dot on is compared, ignoring case, so "SONG.MID" names the
  // sequencer. A name without a dot has no type and fails the open.
  const char *dot = element != nullptr ? std::strrchr(element, '.') : nullptr;
  for (const Extension &e : kExtensions)
    if (dot != nullptr && sameText(dot, e.extension)) return e.type;
  return nullptr;
}

// Steps over 0, which stands for no device, and over ids in use here or in w16avi, so both kinds
// of device share one range of ids.
MCIDEVICEID nextId() {
  while (g_nextId == 0 || find(g_nextId) != nullptr || w16avi::owns(g_nextId)) ++g_nextId;
  return g_nextId++;
}

MCIERROR open(DWORD flags, MCI_OPEN_PARMS *p, MCIDEVICEID *made) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  const char *typeName = (flags & MCI_OPEN_TYPE) != 0 ? p->lpstrDeviceType : typeOfElement(p->lpstrElementName);
  if (typeName == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  const DeviceType *type = nullptr;
  for (const DeviceType &t : kTypes)
    if (sameText(t.name, typeName)) type = &t;
  if (type == nullptr && !sameText(typeName, kVideoType)) return MCIERR_INVALID_DEVICE_NAME;
  if ((flags & MCI_OPEN_ELEMENT) == 0 || p->lpstrElementName == nullptr) return MCIERR_MISSING_PARAMETER;
  std::vector<BYTE> file;
  // The element is read whatever the type, so a sequencer open of a missing file fails too,
  // although its content isn't looked at.
  if (!readFile(p->lpstrElementName, &file)) return MCIERR_FILE_NOT_FOUND;
  if (type == nullptr) {
    MCIDEVICEID id = nextId();
    if (MCIERROR e = w16avi::open(id, flags, static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)), file)) return e;
    p->wDeviceID = id;
    *made = id;
    return 0;
  }
  // The device is built apart and added only as the last step, so a failed open leaves neither a
  // device in the list nor a used id.
  Device d{};
  d.kind = type->kind;
  d.element = p->lpstrElementName;
  if (d.kind == Kind::Wave) {
    if (MCIERROR e = parseWave(file, &d.wave)) return e;
    d.length = waveLength(d.wave);
  } else {
    // The lookup is by the path's text, so the length applies only when the open spells the path
    // as w16_SetMciMediaLength got it, apart from ASCII case.
    auto it = g_lengths.find(upper(p->lpstrElementName));
    d.length = it == g_lengths.end() ? kDefaultLength : it->second;
  }
  d.id = nextId();
  p->wDeviceID = d.id;
  *made = d.id;
  g_devices.push_back(std::move(d));
  return 0;
}

MCIERROR play(Device &d, DWORD flags, MCI_PLAY_PARMS *p) {
  DWORD from, to;
  // Checked before anything is touched: a play with a bad range leaves the running play and its
  // pending notice as they were.
  if (MCIERROR e = w16mci::playRange(flags, p, currentPosition(d), d.length, &from, &to)) return e;
  // The earlier play's notice goes out before the new one is recorded; it reads superseded if the
  // new play asks for a notice itself, otherwise aborted.
  notify(d, (flags & MCI_NOTIFY) != 0 ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
  halt(d);
  // If the output can't start, the device stays stopped where halt left it, with no notice
  // pending.
  if (d.kind == Kind::Wave)
    if (MCIERROR e = startOutput(d, from, to)) return e;
  d.position = from;
  d.playTo = to;
  d.playTick = GetTickCount();
  d.playing = true;
  // p can't be null here, since playRange refuses MCI_NOTIFY without a block.
  if ((flags & MCI_NOTIFY) != 0) d.notifyWindow = LOWORD(p->dwCallback);
  return 0;
}

MCIERROR pause(Device &d) {
  if (d.playing && !d.paused) {
    // Taken before `paused` is set, after which currentPosition would return the old start of the
    // run.
    d.position = currentPosition(d);
    d.paused = true;
    if (d.out != 0) waveOutPause(d.out);
  }
  return 0;
}

MCIERROR resume(Device &d) {
  if (d.playing && d.paused) {
    d.paused = false;
    // The time before the pause is already in `position`, so counting restarts now: paused at 300
    // ms, the device stands at 350 ms 50 ticks after the resume, however long the pause was.
    d.playTick = GetTickCount();
    if (d.out != 0) waveOutRestart(d.out);
  }
  return 0;
}

MCIERROR seek(Device &d, DWORD flags, MCI_SEEK_PARMS *p) {
  DWORD to;
  // As with play, a refused target leaves a running play undisturbed; an accepted one ends it and
  // leaves the device stopped at the target.
  if (MCIERROR e = w16mci::seekTarget(flags, p, d.length, &to)) return e;
  notify(d, MCI_NOTIFY_ABORTED);
  halt(d);
  d.position = to;
  return 0;
}

MCIERROR set(Device &d, DWORD flags, DWORD param) {
  if (param == 0) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_SEQ_SET_PORT) != 0) {
    if (d.kind != Kind::Sequencer) return MCIERR_UNSUPPORTED_FUNCTION;
    DWORD port = block<MCI_SEQ_SET_PARMS>(param)->dwPort;
    if (port != MCI_SEQ_MAPPER && port >= midiOutGetNumDevs()) return MCIERR_SEQ_PORT_NONEXISTENT;
    d.port = port;
  }
  if ((flags & MCI_SET_TIME_FORMAT) != 0) {
    DWORD format = block<MCI_SET_PARMS>(param)->dwTimeFormat;
    if (format != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
    d.timeFormat = format;
  }
  return 0;
}

MCIERROR status(Device &d, DWORD flags, MCI_STATUS_PARMS *p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
  switch (p->dwItem) {
    case MCI_STATUS_LENGTH: p->dwReturn = d.length; return 0;
    case MCI_STATUS_POSITION: p->dwReturn = currentPosition(d); return 0;
    case MCI_STATUS_TIME_FORMAT: p->dwReturn = d.timeFormat; return 0;
    case MCI_STATUS_MODE:
      p->dwReturn = !d.playing ? MCI_MODE_STOP : d.paused ? MCI_MODE_PAUSE : MCI_MODE_PLAY;
      return 0;
    case MCI_SEQ_STATUS_PORT:
      if (d.kind != Kind::Sequencer) return MCIERR_UNSUPPORTED_FUNCTION;
      p->dwReturn = d.port;
      return 0;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MCIERROR close(MCIDEVICEID id) {
  // The id must name a device of this list; command has checked that. The reference is dead once
  // the entry is erased, so the notice and the output are dealt with first.
  Device &d = *find(id);
  notify(d, MCI_NOTIFY_ABORTED);
  halt(d);
  g_devices.erase(g_devices.begin() + (&d - g_devices.data()));
  return 0;
}

MCIERROR command(MCIDEVICEID id, UINT message, DWORD flags, DWORD param, MCIDEVICEID *made) {
  // An open comes first because the id passed with it names no device yet. Video devices are next,
  // as they aren't in g_devices and find would miss them.
  if (message == MCI_OPEN) return open(flags, block<MCI_OPEN_PARMS>(param), made);
  if (w16avi::owns(id)) return w16avi::command(id, message, flags, param);
  Device *d = find(id);
  if (d == nullptr) return MCIERR_INVALID_DEVICE_ID;
  switch (message) {
    case MCI_CLOSE: return close(id);
    case MCI_PLAY: return play(*d, flags, block<MCI_PLAY_PARMS>(param));
    case MCI_STOP:
      notify(*d, MCI_NOTIFY_ABORTED);
      halt(*d);
      return 0;
    case MCI_PAUSE: return pause(*d);
    case MCI_RESUME: return resume(*d);
    case MCI_SEEK: return seek(*d, flags, block<MCI_SEEK_PARMS>(param));
    case MCI_SET: return set(*d, flags, param);
    case MCI_STATUS: return status(*d, flags, block<MCI_STATUS_PARMS>(param));
    default: return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

// A command other than a play or an open that succeeded with MCI_NOTIFY
// has done what it was asked, so its notice is due at once.
void notifyDone(MCIDEVICEID id, UINT message, DWORD flags, DWORD param, MCIERROR result) {
  // A play is left out because its notice waits for the end of the play, when runDue posts it for
  // the devices here.
  if (result != 0 || (flags & MCI_NOTIFY) == 0 || message == MCI_PLAY || param == 0) return;
  PostMessage(LOWORD(block<MCI_GENERIC_PARMS>(param)->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
}

MCIERROR injected(UINT message) {
  auto it = g_failures.find(message);
  if (it == g_failures.end()) return 0;
  Failure &f = it->second;
  // Counts each command sent with this message, whatever its device. With first 3 and every 2, the
  // 3rd, 5th and 7th fail.
  if (--f.countdown != 0) return 0;
  // Copied out because erasing the entry below destroys what f refers to.
  MCIERROR e = f.error;
  if (f.every == 0)
    g_failures.erase(it);
  else
    f.countdown = f.every;
  return e;
}

struct ErrorText {
  MCIERROR error;
  const char *text;
};
constexpr ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
    {MCIERR_HARDWARE, "There is a problem with your media device. Make sure it is working correctly."},
    {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
    {MCIERR_OUT_OF_MEMORY, "Not enough memory available for this task."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The specified device driver will not load properly."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device the system is using does not support the specified command."},
    {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
    {MCIERR_INTERNAL, "A problem occurred in initializing MCI."},
    {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
    {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
    {MCIERR_INVALID_FILE, "The specified file cannot be played on the specified MCI device."},
    {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
    {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
    {MCIERR_WAVE_OUTPUTSINUSE, "All wave devices that can play files in the current format are in use."},
    {MCIERR_SEQ_PORT_NONEXISTENT, "The specified MIDI device is not installed on your system."},
    {MCIERR_NO_WINDOW, "There is no display window."},
    {MCIERR_CREATEWINDOW, "Could not create or use the display window."},
};

struct CommandName {
  UINT message;
  const char *name;
};
constexpr CommandName kCommandNames[] = {
    {MCI_OPEN, "MCI_OPEN"},   {MCI_CLOSE, "MCI_CLOSE"}, {MCI_PLAY, "MCI_PLAY"},     {MCI_SEEK, "MCI_SEEK"},
    {MCI_STOP, "MCI_STOP"},   {MCI_PAUSE, "MCI_PAUSE"}, {MCI_SET, "MCI_SET"},       {MCI_STATUS, "MCI_STATUS"},
    {MCI_RESUME, "MCI_RESUME"},
    {MCI_STEP, "MCI_STEP"},   {MCI_REALIZE, "MCI_REALIZE"}, {MCI_WINDOW, "MCI_WINDOW"}, {MCI_WHERE, "MCI_WHERE"},
    {MCI_UPDATE, "MCI_UPDATE"},
};

}  // namespace

// ---- What the devices share ----

MCIERROR w16mci::playRange(DWORD flags, const MCI_PLAY_PARMS *p, DWORD position, DWORD length, DWORD *from,
                           DWORD *to) {
  if ((flags & (MCI_FROM | MCI_TO | MCI_NOTIFY)) != 0 && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  *from = (flags & MCI_FROM) != 0 ? p->dwFrom : position;
  *to = (flags & MCI_TO) != 0 ? p->dwTo : length;
  // Start and end may be equal, which gives a play of no length. With MCI_TO alone the start is
  // the current position, so an end before it is out of range.
  if (*from > length || *to > length || *from > *to) return MCIERR_OUTOFRANGE;
  return 0;
}

MCIERROR w16mci::seekTarget(DWORD flags, const MCI_SEEK_PARMS *p, DWORD length, DWORD *to) {
  // With several flags given, the start wins over the end and both win over MCI_TO. Only MCI_TO
  // reads the block, so the other two work without one.
  if ((flags & MCI_SEEK_TO_START) != 0) {
    *to = 0;
  } else if ((flags & MCI_SEEK_TO_END) != 0) {
    *to = length;
  } else {
    if ((flags & MCI_TO) == 0) return MCIERR_MISSING_PARAMETER;
    if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if (p->dwTo > length) return MCIERR_OUTOFRANGE;
    *to = p->dwTo;
  }
  return 0;
}

// ---- What the queue calls ----

void w16mci::runDue() {
  if (w16_AtInterruptTime()) return;
  w16avi::runDue();
  DWORD now = GetTickCount();
  for (Device &d : g_devices) {
    if (!d.playing || d.paused) continue;
    // Compares ticks run with ticks needed, which holds across a wrap of the tick count: from 200
    // to 1000, begun at tick 5000, the end is reached at tick 5800.
    bool reached = now - d.playTick >= d.playTo - d.position;
    if (!reached || (d.out != 0 && (d.header.dwFlags & WHDR_DONE) == 0)) continue;
    // Set to the exact end, so a late retrieval doesn't leave the device beyond playTo.
    d.position = d.playTo;
    d.playing = false;
    closeOutput(d);
    notify(d, MCI_NOTIFY_SUCCESSFUL);
  }
}

bool w16mci::nextDue(DWORD *due) {
  if (w16_AtInterruptTime()) return false;
  DWORD now = GetTickCount();
  bool found = false;
  for (const Device &d : g_devices) {
    if (!d.playing || d.paused) continue;
    // The tick of the end. If that has passed but the wave buffer isn't back, the next line asks
    // for one tick from now instead, since runDue can't finish the play yet and an overdue tick
    // would be reported again and again.
    DWORD at = d.playTick + (d.playTo - d.position);
    // A wave buffer may come back a tick after the last millisecond.
    if (static_cast<int32_t>(at - now) <= 0 && d.out != 0 && (d.header.dwFlags & WHDR_DONE) == 0) at = now + 1;
    // Times are compared by their signed distance from now, so an overdue end sorts first and a
    // wrapped tick count still orders rightly. When nothing is due, *due isn't written.
    if (!found || static_cast<int32_t>(at - now) < static_cast<int32_t>(*due - now)) *due = at;
    found = true;
  }
  DWORD video;
  if (w16avi::nextDue(&video) && (!found || static_cast<int32_t>(video - now) < static_cast<int32_t>(*due - now))) {
    *due = video;
    found = true;
  }
  return found;
}

// ---- Exports ----

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, DWORD param) {
  MCIDEVICEID made = 0;
  MCIERROR result = injected(message);
  // An injected failure replaces the command: nothing is carried out, and the caller sees only the
  // error.
  if (result == 0) result = command(device, message, flags, param, &made);
  // Failed commands are logged as well. An open is logged under the id it made, which is 0 if it
  // failed.
  W16MciCommandRecord r{GetTickCount(), message == MCI_OPEN ? made : device, message, flags, result, 0, 0};
  // from and to stay 0 unless their flags are set; the flags kept in the record tell a given 0
  // from an absent value.
  if (message == MCI_PLAY && param != 0) {
    const MCI_PLAY_PARMS *p = block<MCI_PLAY_PARMS>(param);
    if ((flags & MCI_FROM) != 0) r.from = p->dwFrom;
    if ((flags & MCI_TO) != 0) r.to = p->dwTo;
  }
  g_log.push_back(r);
  notifyDone(message == MCI_OPEN ? made : device, message, flags, param, result);
  return result;
}

BOOL mciGetErrorString(MCIERROR error, char *buffer, UINT size) {
  const char *text = nullptr;
  for (const ErrorText &e : kErrorTexts)
    if (e.error == error) text = e.text;
  BOOL known = text != nullptr;
  if (!known) text = "Unknown error";
  if (buffer != nullptr && size > 0) {
    // Cuts the text to leave room for the terminating zero: a size of 5 stores "Unkn". The result
    // says whether the code is known, even when there is no buffer to fill.
    size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
  }
  return known;
}

void w16_SetMciMediaLength(const char *path, DWORD milliseconds) {
  // Zero goes back to the default length. The map is read only when a device is opened, so devices
  // already open keep theirs.
  if (milliseconds == 0)
    g_lengths.erase(upper(path));
  else
    g_lengths[upper(path)] = milliseconds;
}

void w16_FailMciCommand(UINT message, DWORD first, DWORD every, MCIERROR error) {
  // An entry replaces the earlier one for the same message and starts its count afresh; a zero
  // error or first removes it.
  if (error == 0 || first == 0)
    g_failures.erase(message);
  else
    g_failures[message] = Failure{first, every, error};
}

DWORD w16_MciCommandCount(void) { return static_cast<DWORD>(g_log.size()); }

BOOL w16_MciCommand(DWORD index, W16MciCommandRecord *record) {
  if (index >= g_log.size() || record == nullptr) return FALSE;
  *record = g_log[index];
  return TRUE;
}

void w16_ClearMciCommands(void) { g_log.clear(); }

void w16_ResetMciSettings(void) {
  // Open devices and the next id are left alone, so a play in progress goes on.
  g_lengths.clear();
  g_failures.clear();
  g_log.clear();
}

const char *w16_MciCommandName(UINT message) {
  for (const CommandName &c : kCommandNames)
    if (c.message == message) return c.name;
  return "?";
}

UINT w16h_LiveMciDevices(void) { return static_cast<UINT>(g_devices.size() + w16avi::live()); }
