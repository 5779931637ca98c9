// mixcmd.cpp: `corvane mix`, the sound channel mixer's client.
#include "mixcmd.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chanblnd/chanblnd.h"  // layers: the mixer's records; its functions come by ordinal from the loaded library
#include "cmdwords.h"
#include "usage.h"
#include "win16/clock.h"
#include "win16/dosfile.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/mmwave.h"
#include "win16/module.h"
#include "win16/waverec.h"

namespace {

// Plays WAV files through the sound channel mixer on simulated time and saves what the wave device
// recorded. The command line becomes a MixOptions; a temporary drive C:, the driven clock and the
// wave device are then set up before the mixer library is loaded. queueAll parses the files and
// hands their samples to the mixer, and the main loop advances the clock one millisecond at a
// time, dispatching messages and giving the mixer idle time. The sample blocks belong to Queued
// and have to outlive the open mixer. The recording is saved after the mixer is closed.
constexpr char kName[] = "mix";
// The driven clock's wall time at the start: 1998-06-01 00:00:00 GMT.
constexpr int64_t kStartWallMicros = 896659200LL * 1000000;

// Hands the status back, so that a caller can report and return, or report and set its status, in
// one statement. Status 0 makes the message a remark that changes nothing.
__attribute__((format(printf, 2, 3))) int report(int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  corvane_ReportV(kName, status, format, args);
  va_end(args);
  return status;
}

// One WAV to play. repeats counts the plays after the first, so 0 plays the sound once.
struct Input {
  std::string path;
  long long channel = 0;
  long long repeats = 0;
};

// The -1 defaults mean "not given": formats then keeps the default device's formats, and runMs
// lets the run end when the sounds do. The version word holds the major number in its high byte,
// so 0x30A is 3.10.
struct MixOptions {
  std::string ini, device, out;
  long long version = 0x30A;
  long long formats = -1;
  long long runMs = -1;
  std::vector<Input> inputs;
  std::vector<std::pair<long long, long long>> volumes;
};

bool readInput(const std::string &word, Input *in) {
  const size_t at = word.rfind('@');
  in->path = word.substr(0, at);
  if (at == std::string::npos) return !in->path.empty();
  const std::vector<std::string> parts = corvane_Split(word.substr(at + 1), 'x');
  if (parts.size() > 2 || !corvane_WholeNumber(parts[0], 0, 65535, &in->channel)) return false;
  return parts.size() == 1 || corvane_WholeNumber(parts[1], 0, 0xFFFFFFFFLL, &in->repeats);
}

// "NAME" or "NAME,MAJOR.MINOR".
bool readDevice(const std::string &word, MixOptions *o) {
  const size_t comma = word.rfind(',');
  o->device = word.substr(0, comma);
  // The name must leave room for its terminating zero in the device's szPname field, which
  // setDevice relies on when it copies the name.
  if (o->device.size() >= MAXPNAMELEN) return false;
  if (comma == std::string::npos) return true;
  const std::vector<std::string> v = corvane_Split(word.substr(comma + 1), '.');
  long long major = 0, minor = 0;
  if (v.size() > 2 || !corvane_WholeNumber(v[0], 0, 255, &major) ||
      (v.size() == 2 && !corvane_WholeNumber(v[1], 0, 255, &minor)))
    return false;
  // "NAME,3.10" gives 3 * 256 + 10 = 778, which is 0x30A; "NAME,4" has no minor part and gives
  // 1024.
  o->version = major * 256 + minor;
  return true;
}

// Answers -1 when the line is complete, else the exit status of the help or the error already
// printed. Volumes and inputs collect in the order given, while the other options keep their last
// value.
int readCommandLine(int argc, char **argv, MixOptions *o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (corvane_IsHelp(argv[i])) return corvane_Help(kName);
    const bool takesValue = a == "--ini" || a == "--device" || a == "--formats" || a == "--volume" ||
                            a == "--run" || a == "--out";
    // Checked once for the options that take a value, so the ++i in the branches below stays
    // inside argv.
    if (takesValue && i + 1 >= argc) return corvane_BadUsage(kName, 2, "%s needs a value", a.c_str());
    if (a == "--ini") {
      o->ini = argv[++i];
    } else if (a == "--device") {
      if (!readDevice(argv[++i], o))
        return corvane_BadUsage(kName, 2, "--device: not NAME[,VERSION] with a name below 32 characters: %s", argv[i]);
    } else if (a == "--formats") {
      if (!corvane_WholeNumber(argv[++i], 0, 0xFFFFFFFFLL, &o->formats, true))
        return corvane_BadUsage(kName, 2, "--formats: not a number: %s", argv[i]);
    } else if (a == "--volume") {
      const std::vector<std::string> p = corvane_Split(argv[++i], '=');
      long long channel = 0, volume = 0;
      if (p.size() != 2 || !corvane_WholeNumber(p[0], 0, 65535, &channel) ||
          !corvane_WholeNumber(p[1], 0, 0xFFFFFFFFLL, &volume, true))
        return corvane_BadUsage(kName, 2, "--volume: not CHANNEL=VOLUME: %s", argv[i]);
      o->volumes.emplace_back(channel, volume);
    } else if (a == "--run") {
      if (!corvane_WholeNumber(argv[++i], 0, 24LL * 3600 * 1000, &o->runMs))
        return corvane_BadUsage(kName, 2, "--run: not a number of milliseconds: %s", argv[i]);
    } else if (a == "--out") {
      o->out = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return corvane_BadUsage(kName, 2, "unknown option %s", a.c_str());
    } else {
      Input in;
      if (!readInput(a, &in)) return corvane_BadUsage(kName, 2, "not WAV[@CHANNEL[xREPEAT]]: %s", a.c_str());
      o->inputs.push_back(in);
    }
  }
  if (o->inputs.empty()) return corvane_BadUsage(kName, 2, "no WAV file to mix");
  if (o->out.empty()) return corvane_BadUsage(kName, 2, "no --out file");
  return -1;
}

bool readFile(const std::string &path, std::vector<BYTE> *data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A WAV file's PCM: the format and the samples; an empty reason when it is one.
struct Wave {
  PCMWAVEFORMAT format{};
  std::vector<BYTE> samples;
};

// The top byte is widened to DWORD before the shift, since shifting a byte of 128 or more by 24
// would overflow a signed int. The bytes 10 01 00 00 (hex) give 0x110, which is 272.
DWORD le32(const BYTE *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD le16(const BYTE *p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Walks the RIFF chunks and answers an empty string on success, else the reason for refusing the
// file. The format chunk must come before the data, other chunks are skipped, and the walk ends at
// the first data chunk.
std::string parseWave(const std::string &path, const std::vector<BYTE> &file, Wave *w) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return "not a RIFF WAVE file";
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= file.size();) {
    const BYTE *chunk = file.data() + at;
    const DWORD size = le32(chunk + 4);
    const size_t body = at + 8, left = file.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Both the claimed size and the bytes really left are checked, because the fields up to
      // offset 15 are read next.
      if (size < 16 || left < 16) return "its format chunk is cut short";
      const BYTE *f = file.data() + body;
      if (le16(f) != WAVE_FORMAT_PCM) return "not PCM (format tag " + std::to_string(le16(f)) + ")";
      w->format = {{le16(f), le16(f + 2), le32(f + 4), le32(f + 8), le16(f + 12)}, le16(f + 14)};
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return "its data comes before its format";
      // A data chunk longer than the file is cut to what is there. The remark has status 0, so the
      // sound is still played and the exit status is unchanged.
      if (size > left)
        report(0, "%s: its data chunk claims %lu bytes; the %lu there are mixed", path.c_str(),
               static_cast<unsigned long>(size), static_cast<unsigned long>(left));
      w->samples.assign(file.begin() + body, file.begin() + body + std::min<size_t>(size, left));
      return "";
    }
    // Chunks are padded to an even length: a chunk of 5 bytes with its body at 20 puts the next
    // header at 20 + 5 + 1 = 26. The check below ends the walk if a huge size wraps the offset.
    at = body + size + (size & 1);
    if (at < body) break;
  }
  return haveFormat ? "it has no data chunk" : "it has no format chunk";
}

// The mixer's exports, by ordinal.
struct Mixer {
  MixerContext *(*open)();
  UINT (*close)(MixerContext *);
  UINT (*add)(MixerContext *, const MixSoundDesc *, MixSound **);
  UINT (*queue)(MixerContext *, MixSound *, UINT, UINT);
  UINT (*status)(MixerContext *, MixSound *);
  UINT (*start)(MixerContext *, UINT);
  UINT (*playing)(MixerContext *, UINT);
  UINT (*volume)(MixerContext *, UINT, DWORD);
  UINT (*idle)(MixerContext *);
  UINT (*serviceNow)(MixerContext *);
  UINT (*settingsModule)(HINSTANCE);

  // Looks the functions up as "#1", "#2" and so on, the form in which GetProcAddress takes an
  // ordinal. The first one not found ends the search with false, leaving later pointers unset, so
  // the table must not be used then.
  bool load(HINSTANCE m) {
    auto take = [&](auto &f, int ordinal) {
      char name[8];
      std::snprintf(name, sizeof name, "#%d", ordinal);
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(GetProcAddress(m, name));
      return f != nullptr;
    };
    return take(open, 1) && take(close, 2) && take(add, 7) && take(queue, 9) && take(status, 10) &&
           take(start, 11) && take(playing, 15) && take(volume, 18) && take(idle, 22) && take(serviceNow, 23) &&
           take(settingsModule, 26);
  }
};

// A drive C: of the command's own, holding the settings file beside the
// mixer's module; removed at the end.
class Drive {
 public:
  ~Drive() {
    // root_ is set as soon as the folder exists, so a drive that make() could not finish is
    // cleaned up too. The drive is detached first, and the folders go from the inside out, as
    // rmdir needs them empty.
    if (root_.empty()) return;
    w16dos_SetRoot(nullptr);
    std::remove((root_ + "/CORVANE/CHANBLND.INI").c_str());
    rmdir((root_ + "/CORVANE").c_str());
    rmdir(root_.c_str());
  }
  bool make(const std::vector<BYTE> &settings) {
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvane-mix-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) return false;
    root_ = templ;
    if (mkdir((root_ + "/CORVANE").c_str(), 0700) != 0) return false;
    if (!settings.empty()) {
      std::ofstream out(root_ + "/CORVANE/CHANBLND.INI", std::ios::binary);
      out.write(reinterpret_cast<const char *>(settings.data()), static_cast<std::streamsize>(settings.size()));
      if (!out) return false;
    }
    return w16dos_SetRoot(root_.c_str());
  }

 private:
  std::string root_;
};

bool setDevice(const MixOptions &o) {
  W16WaveOutDevice d;
  w16_DefaultWaveOutDevice(&d);
  if (!o.device.empty()) {
    // The field is cleared first, so that a shorter name leaves no tail of the default one and
    // ends in a zero.
    std::memset(d.caps.szPname, 0, MAXPNAMELEN);
    std::memcpy(d.caps.szPname, o.device.data(), o.device.size());
  }
  d.caps.vDriverVersion = static_cast<UINT>(o.version);
  if (o.formats >= 0) d.caps.dwFormats = static_cast<DWORD>(o.formats);
  return w16_SetWaveOutDevices(1, &d);
}

void pump() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

bool deviceOpen() {
  // The device counts as open while its latest take is. The test for zero comes first because
  // takes - 1 is unsigned and would wrap.
  const DWORD takes = w16_WaveTakes(0);
  W16WaveTake take;
  return takes != 0 && w16_WaveTake(0, takes - 1, &take) && take.open;
}

// The sounds registered and queued, and the blocks holding their samples.
struct Queued {
  std::vector<MixSound *> sounds;
  std::vector<HGLOBAL> blocks;
  std::vector<bool> channels = std::vector<bool>(65536, false);
  DWORD playingMs = 0;  // every sound's plays one after another
  ~Queued() {
    // Runs after RunMix has closed the mixer, since d.data points straight into these blocks while
    // sounds can play.
    for (HGLOBAL h : blocks) GlobalFree(h);
  }
};

// Registers and queues every readable sound: the status so far.
int queueAll(const MixOptions &o, const Mixer &mx, MixerContext *m, Queued *q) {
  int status = 0;
  int registered = 0;
  for (const Input &in : o.inputs) {
    std::vector<BYTE> file;
    // An unreadable file stops everything with status 2, and nothing is played. A refused sound
    // gives status 1 and the loop goes on to the next file.
    if (!readFile(in.path, &file)) return report(2, "cannot read %s: %s", in.path.c_str(), std::strerror(errno));
    Wave w;
    if (std::string why = parseWave(in.path, file, &w); !why.empty()) {
      status = report(1, "%s: refused: %s", in.path.c_str(), why.c_str());
      continue;
    }
    // The extra byte keeps the size above zero for a WAV with no samples; a movable block of zero
    // bytes would have no memory to lock.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, w.samples.size() + 1);
    BYTE *data = block != 0 ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
    if (data == nullptr) return report(1, "%s: no memory for its samples", in.path.c_str());
    // Queued takes the block over before the mixer sees the sound, so it is freed even when the
    // sound is refused.
    q->blocks.push_back(block);
    std::memcpy(data, w.samples.data(), w.samples.size());
    MixSoundDesc d{};
    d.data = data;
    d.length = static_cast<DWORD>(w.samples.size());
    d.formatTag = w.format.wf.wFormatTag;
    d.channels = w.format.wf.nChannels;
    d.samplesPerSec = w.format.wf.nSamplesPerSec;
    d.bitsPerSample = w.format.wBitsPerSample;
    d.flags = in.repeats != 0 ? MIX_SOUND_REPEAT : 0;
    d.repeats = static_cast<DWORD>(in.repeats);
    MixSound *s = nullptr;
    if (mx.add(m, &d, &s) != 0) {
      status = report(1, "%s: refused: the mixer plays 8- and 16-bit PCM of 1 or 2 channels, not %u bits of %u",
                      in.path.c_str(), d.bitsPerSample, d.channels);
      continue;
    }
    if (++registered % 37 == 0)
      report(0, "%s: the mixer's 36 sound slots were full: it released every sound to take one", in.path.c_str());
    if (mx.queue(m, s, static_cast<UINT>(in.channel), 0) != 0) {
      status = report(1, "%s: refused: the mixer could not queue it on channel %lld", in.path.c_str(), in.channel);
      continue;
    }
    q->sounds.push_back(s);
    // 22050 bytes at 11025 bytes a second with 2 repeats take 22050 * 1000 * 3 / 11025 = 6000 ms.
    // A byte rate of zero in the file is treated as 1 to avoid dividing by zero.
    const uint64_t ms = uint64_t{w.samples.size()} * 1000 * (uint64_t(in.repeats) + 1) /
                        std::max<DWORD>(1, w.format.wf.nAvgBytesPerSec);
    // The cap leaves room for the extra minute that RunMix adds to this sum in a DWORD.
    q->playingMs = static_cast<DWORD>(std::min<uint64_t>(q->playingMs + ms, 0x7FFFFFFF));
    q->channels[static_cast<size_t>(in.channel)] = true;
  }
  return status;
}

bool anythingQueued(const Mixer &mx, MixerContext *m, const Queued &q) {
  for (MixSound *s : q.sounds)
    if (mx.status(m, s) != 0) return true;
  return false;
}

}  // namespace

int corvane_RunMix(int argc, char **argv) {
  MixOptions o;
  if (int status = readCommandLine(argc, argv, &o); status >= 0) return status;
  std::vector<BYTE> settings;
  if (!o.ini.empty() && !readFile(o.ini, &settings))
    return report(2, "--ini: cannot read %s: %s", o.ini.c_str(), std::strerror(errno));
  // Declared before the library is loaded and destroyed after it is freed, so the mixer's drive C:
  // exists for as long as the mixer does.
  Drive drive;
  if (!drive.make(settings)) return report(2, "cannot make a drive C: for the settings: %s", std::strerror(errno));
  w16_DriveClock(kStartWallMicros, 0, FALSE);
  if (!setDevice(o)) return report(2, "the stand-in refuses the wave device");

  HINSTANCE module = LoadLibrary("CHANBLND");
  Mixer mx{};
  if (module < 32 || !mx.load(module)) return report(1, "cannot load the mixer, CHANBLND");
  mx.settingsModule(module);
  int status = 0;
  if (MixerContext *m = mx.open(); m == nullptr) {
    status = report(1, "the mixer did not open: no wave device or no memory");
  } else {
    Queued q;
    // Volumes are set before the sounds are queued and the channels started, so they apply from
    // the first buffer.
    for (const auto &[channel, volume] : o.volumes) mx.volume(m, static_cast<UINT>(channel), static_cast<DWORD>(volume));
    status = queueAll(o, mx, m, &q);
    if (status != 2) {
      // Channels start after the whole queue is built. The flags start a channel once, however
      // many sounds it has.
      for (size_t c = 0; c < q.channels.size(); ++c)
        if (q.channels[c]) mx.start(m, static_cast<UINT>(c));
      mx.serviceNow(m);  // the first buffers go out at once
      // Without --run: until every sound has played and the device closed,
      // or for as long as every sound played in turn, and a minute more.
      const DWORD limit = o.runMs >= 0 ? static_cast<DWORD>(o.runMs) : q.playingMs + 60000;
      DWORD t = 0;
      // With --run the loop lasts exactly that many milliseconds, even if the mixer falls silent.
      // Otherwise it goes on while a sound is queued or the device is still open, up to the limit.
      for (; t < limit && (o.runMs >= 0 || anythingQueued(mx, m, q) || deviceOpen()); ++t) {
        w16_AdvanceClock(1);
        pump();
        mx.idle(m);
      }
      if (o.runMs < 0 && t == limit)
        status = report(1, "the mixer had not played everything after %lu ms", static_cast<unsigned long>(t));
    }
    // Closing comes before q goes out of scope and frees the samples.
    mx.close(m);
  }
  FreeLibrary(module);
  if (status == 2) return status;
  // The answer is the number of files written, or negative on failure. After a refused sound the
  // rest is still saved, and the refusal's status 1 is returned at the end.
  const LONG files = w16_SaveWaveRecording(0, o.out.c_str());
  if (files < 0) return report(1, "--out: cannot write %s", o.out.c_str());
  if (files == 0) return report(1, "nothing was played; %s is not written", o.out.c_str());
  return status;
}
