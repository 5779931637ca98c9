// wave.cpp: MMSYSTEM's wave output over recording devices that play on the
// machine clock, and the MIDI output volumes.
//
// Time on an open device is counted in moments: milliseconds since the
// open times the format's byte rate, so that one byte lasts 1000 moments
// and buffers follow one another exactly, however their lengths divide the
// rate.  `cursor` is the moment up to which the device has played;
// advancing it to the clock plays the head of the queue, returns the head
// once all of it has played and goes on with the next, and counts the
// moments it spends with nothing queued as starved.
#include "win16/mmwave.h"

#include "w16intr.h"
#include "w16wave.h"
#include "win16/clock.h"
#include "win16/intrtime.h"
#include "win16/message.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace {

// At 22050 bytes per second, 10 ms is 220500 moments, or 220.5 bytes. The half byte stays in the
// count instead of being rounded away at each step.
constexpr uint64_t kMomentsPerByte = 1000;
// Handles run from here to kLastHandle. Zero lies outside the range, so freshHandle can answer 0
// for failure.
constexpr HWAVEOUT kFirstHandle = 0x4001;
constexpr HWAVEOUT kLastHandle = 0xFFFE;
constexpr DWORD kFullVolume = 0xFFFFFFFFUL;
constexpr DWORD kStandardRates[] = {11025, 22050, 44100};
// The longest gap piece: whole frames of every width, far below 4 GB.
constexpr uint64_t kLongestGap = 0x7FFF0000ULL;

// The format mask has twelve bits set, one for each combination formatBit can produce: three
// rates, one or two channels, 8 or 16 bits. The rate limits matter only for rates outside
// kStandardRates.
W16WaveOutDevice defaultDevice() {
  W16WaveOutDevice d{};
  std::strcpy(d.caps.szPname, "Stand-in Wave Out");
  d.caps.vDriverVersion = 0x030A;
  d.caps.dwFormats = 0x0FFF;
  d.caps.wChannels = 2;
  d.caps.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
  d.minRate = 5000;
  d.maxRate = 44100;
  return d;
}

struct Device {
  W16WaveOutDevice config;
  DWORD volume;  // what waveOutGetVolume answers
  bool open;     // a handle has it
};

Device makeDevice(const W16WaveOutDevice &config) {
  Device d{config, kFullVolume, false};
  // The name comes from the caller and may fill the whole array, so the last byte is forced to
  // zero.
  d.config.caps.szPname[MAXPNAMELEN - 1] = '\0';
  // A device without separate left and right volumes keeps its one level in the low word, as
  // setVolume does, so its full volume is 0x0000FFFF.
  if ((config.caps.dwSupport & WAVECAPS_LRVOLUME) == 0) d.volume = LOWORD(kFullVolume);
  return d;
}

// A buffer written and not yet returned.
struct Queued {
  // The caller's own header, not a copy. It must stay in place with its length unchanged until
  // returned, because lengthOf reads it again on each advance.
  WAVEHDR *header;
  uint64_t played = 0;  // moments of it that have played
  uint64_t start = 0;   // the moment its first byte played, once begun
  bool begun = false;
};

// A callback call owed to a function, made at the next retrieval.
struct Owed {
  UINT message;
  DWORD param1;
};

struct Open {
  HWAVEOUT handle;
  UINT device;
  PCMWAVEFORMAT format;
  DWORD callbackKind;  // CALLBACK_NULL, CALLBACK_WINDOW or CALLBACK_FUNCTION
  DWORD callback;
  DWORD instance;      // handed back to the function
  // The zero point of all moments on this handle. A pause or reset leaves it alone; only `cursor`
  // moves.
  DWORD openTick;
  uint64_t cursor = 0;
  bool paused = false;
  // A new handle starts out starving at moment 0, so the silence between the open and the first
  // write is recorded as a gap.
  bool starving = true;  // not paused and nothing queued since `starvedSince`
  uint64_t starvedSince = 0;
  std::deque<Queued> queue;
  DWORD positionBytes = 0;  // of the buffers returned since the open or the last reset
  std::deque<Owed> owed;

  DWORD byteRate() const { return format.wf.nAvgBytesPerSec; }
  WORD frameBytes() const { return format.wf.nBlockAlign; }
};

std::vector<Device> g_devices{makeDevice(defaultDevice())};
// A list, because callbacks may open or close other handles while a reference to one Open is in
// use, and list elements do not move when others come and go.
std::list<Open> g_opens;
HWAVEOUT g_lastHandle = kFirstHandle - 1;

UINT g_midiDevices = 1;
std::map<UINT, DWORD> g_midiVolumes;  // devices whose volume was set

// An injected failure: the use `countdown` from now fails, then every
// `every`-th.
struct Fault {
  DWORD countdown;
  DWORD every;
  UINT error;  // 0: the call does not fail
};
Fault g_faults[W16_WAVECALL_COUNT];
std::vector<W16WaveCallRecord> g_calls;

constexpr const char *kCallNames[] = {
#define W16_WAVE_CALL(name) #name,
#include "win16/wavecall.tbl"
#undef W16_WAVE_CALL
};

// The header's address as it travels in a message or callback parameter and in the call record. A
// null header gives 0.
DWORD addressOf(const WAVEHDR *header) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(header)); }

Open *find(HWAVEOUT handle) {
  for (Open &o : g_opens)
    if (o.handle == handle) return &o;
  return nullptr;
}

// Looks through the queues of all open handles, since a header may be offered to one handle while
// it still waits on another.
bool queuedAnywhere(const WAVEHDR *header) {
  for (const Open &o : g_opens)
    for (const Queued &q : o.queue)
      if (q.header == header) return true;
  return false;
}

// Goes on from the last handle given instead of taking the lowest free one, so a closed handle is
// not given out again until the numbers have wrapped round. Answers 0 once all 49150 are taken.
HWAVEOUT freshHandle() {
  for (DWORD tries = 0; tries <= kLastHandle - kFirstHandle; ++tries) {
    g_lastHandle = g_lastHandle >= kLastHandle ? kFirstHandle : static_cast<HWAVEOUT>(g_lastHandle + 1);
    if (find(g_lastHandle) == nullptr) return g_lastHandle;
  }
  return 0;
}

// ---- Time ----

uint64_t momentAt(const Open &o, DWORD tick) { return static_cast<uint64_t>(tick - o.openTick) * o.byteRate(); }
// The tick in which a moment falls, and the first tick at or after it.
DWORD tickOf(const Open &o, uint64_t moment) { return o.openTick + static_cast<DWORD>(moment / o.byteRate()); }
// Rounds up, so that a wake-up at this tick finds the moment already passed. At 11025 bytes per
// second a 100-byte buffer ends at moment 100000: tick 9 reaches only 99225, so the answer is 10
// ticks after the open.
DWORD tickReaching(const Open &o, uint64_t moment) {
  return o.openTick + static_cast<DWORD>((moment + o.byteRate() - 1) / o.byteRate());
}

// The constant is 64 bits wide, which makes the product 64-bit too; a DWORD product would overflow
// for buffers above about 4 MB.
uint64_t lengthOf(const Queued &q) { return q.header->dwBufferLength * kMomentsPerByte; }

// ---- What the device tells its owner ----

void callFunction(DWORD callback, HWAVEOUT handle, UINT message, DWORD instance, DWORD param1) {
  auto function = reinterpret_cast<LPWAVECALLBACK>(static_cast<uintptr_t>(callback));
  // A callback may itself call in here and cause another callback, for instance by closing its
  // handle. Enter and Leave do not nest, so only the outermost call sets and clears the flag.
  bool outer = w16_AtInterruptTime() == FALSE;
  if (outer) w16intr_Enter();
  function(handle, message, instance, param1, 0);
  if (outer) w16intr_Leave();
}

// Window notices are posted at once, but function calls are only queued here and made later by
// pay. No owner code therefore runs while advance or resetDevice is walking a queue.
void tell(Open &o, UINT message, DWORD param1) {
  if (o.callbackKind == CALLBACK_WINDOW)
    PostMessage(LOWORD(o.callback), message, o.handle, static_cast<LPARAM>(param1));
  else if (o.callbackKind == CALLBACK_FUNCTION)
    o.owed.push_back({message, param1});
}

// Makes up to `limit` of the calls a device owes, stopping when a call
// closed it.
void pay(HWAVEOUT handle, size_t limit = SIZE_MAX) {
  for (size_t n = 0; n < limit; ++n) {
    // The handle is looked up again on each round because the previous callback may have closed
    // it, leaving the old pointer dangling.
    Open *o = find(handle);
    if (o == nullptr || o->owed.empty()) return;
    // The entry is copied and removed before the call. If the callback resets or closes the
    // device, the nested pay then goes on with the next entry and does not make this call twice.
    Owed call = o->owed.front();
    o->owed.pop_front();
    callFunction(o->callback, handle, call.message, o->instance, call.param1);
  }
}

// ---- Playing ----

void recordHeard(const Open &o, const Queued &q, DWORD bytes) {
  if (bytes > 0) w16wave::recordSound(o.device, tickOf(o, q.start), reinterpret_cast<const BYTE *>(q.header->lpData), bytes);
}

void returnBuffer(Open &o, const Queued &q) {
  // The flags change before the owner is told, so the header already reads as done and out of the
  // queue when the notice arrives.
  q.header->dwFlags = (q.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  tell(o, WOM_DONE, addressOf(q.header));
}

void returnHead(Open &o) {
  // A copy, because pop_front destroys the element that is still needed below.
  Queued q = o.queue.front();
  o.queue.pop_front();
  o.positionBytes += q.header->dwBufferLength;
  recordHeard(o, q, q.header->dwBufferLength);
  returnBuffer(o, q);
}

void startStarving(Open &o) {
  // Time that is already starving keeps its first start; moving it would lose the silence so far.
  if (o.starving) return;
  o.starving = true;
  o.starvedSince = o.cursor;
}

// Ends starved time at the cursor, recording it as whole frames.
void stopStarving(Open &o) {
  if (!o.starving) return;
  o.starving = false;
  // With 4-byte frames at 44100 bytes per second, 10 ms of silence is 441000 moments, or 441
  // bytes, which is cut to 440 so that the gap ends on a frame boundary.
  uint64_t bytes = (o.cursor - o.starvedSince) / kMomentsPerByte;
  bytes -= bytes % o.frameBytes();
  uint64_t at = o.starvedSince;
  // recordGap takes a DWORD length, so a very long silence goes out in pieces, each stamped with
  // the tick at which it begins.
  while (bytes > 0) {
    uint64_t piece = std::min(bytes, kLongestGap);
    w16wave::recordGap(o.device, tickOf(o, at), static_cast<DWORD>(piece));
    bytes -= piece;
    at += piece * kMomentsPerByte;
  }
}

// For example, two 100-byte buffers wait at moment 0 on an 11025 bytes-per-second device and the
// clock stands at tick 10, moment 110250. The first buffer is returned at moment 100000, the
// second starts exactly there, and 10250 moments of it count as played.
void advance(Open &o, DWORD now) {
  if (o.paused) return;
  // The differences below are unsigned, so the target must never lie before the cursor, even when
  // the tick arithmetic gives a smaller moment.
  uint64_t until = std::max(momentAt(o, now), o.cursor);
  while (!o.queue.empty()) {
    Queued &q = o.queue.front();
    if (!q.begun) {
      q.begun = true;
      q.start = o.cursor;
    }
    uint64_t left = lengthOf(q) - q.played;
    // A buffer ending exactly at the target is not caught here and is returned now. So is an empty
    // buffer, which has nothing left from the start.
    if (until - o.cursor < left) {
      q.played += until - o.cursor;
      o.cursor = until;
      return;
    }
    o.cursor += left;
    q.played += left;
    returnHead(o);
  }
  // This must come before the cursor moves on: the starved time begins where the last buffer
  // ended, not at the present tick.
  startStarving(o);
  o.cursor = until;
}

// All devices advance to one reading of the clock. No callback runs in the loop, so the list
// cannot change under it.
void advanceAll() {
  DWORD now = GetTickCount();
  for (Open &o : g_opens) advance(o, now);
}

// ---- Formats ----

int rateIndex(DWORD rate) {
  for (int i = 0; i < 3; ++i)
    if (kStandardRates[i] == rate) return i;
  return -1;
}

DWORD formatBit(int rate, UINT channels, UINT bits) {
  // Four bits for each rate, in the order 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo.
  // 22050 Hz 16-bit stereo gives 4 + 2 + 1 = 7, so 0x80.
  return 1UL << (rate * 4 + (bits == 16 ? 2 : 0) + (channels == 2 ? 1 : 0));
}

bool plays(const W16WaveOutDevice &d, const PCMWAVEFORMAT &f) {
  UINT channels = f.wf.nChannels, bits = f.wBitsPerSample;
  DWORD rate = f.wf.nSamplesPerSec;
  if (f.wf.wFormatTag != WAVE_FORMAT_PCM || (channels != 1 && channels != 2) || channels > d.caps.wChannels ||
      (bits != 8 && bits != 16))
    return false;
  // The derived fields must agree with the basic ones, because all timing relies on them: 22050 Hz
  // 16-bit stereo needs a block of 4 bytes and 88200 bytes per second. The product is 64-bit so
  // that a huge rate cannot wrap round to a match.
  if (f.wf.nBlockAlign != channels * bits / 8 ||
      f.wf.nAvgBytesPerSec != static_cast<uint64_t>(rate) * f.wf.nBlockAlign)
    return false;
  int standard = rateIndex(rate);
  // A standard rate is decided by its own format bit alone; the device's minimum and maximum rates
  // are not consulted.
  if (standard >= 0) return (d.caps.dwFormats & formatBit(standard, channels, bits)) != 0;
  // Another rate is accepted within the device's limits if the same channels and width are offered
  // at one or more standard rates. The test for zero also keeps the byte rate from being zero, and
  // the tick calculations divide by it.
  DWORD atAnyRate = formatBit(0, channels, bits) | formatBit(1, channels, bits) | formatBit(2, channels, bits);
  return rate > 0 && rate >= d.minRate && rate <= d.maxRate && (d.caps.dwFormats & atAnyRate) != 0;
}

// The caller's format; only a PCM one has the bits field.
PCMWAVEFORMAT readFormat(const WAVEFORMAT *format) {
  PCMWAVEFORMAT f{};
  // The short structure is read first, because the tag in it tells whether the caller's memory
  // holds the longer one.
  std::memcpy(&f.wf, format, sizeof f.wf);
  if (f.wf.wFormatTag == WAVE_FORMAT_PCM) std::memcpy(&f, format, sizeof f);
  return f;
}

// Whether the device would open on the format.
UINT fit(const Device &d, const PCMWAVEFORMAT &f, bool query, bool allowSync) {
  // The format is judged first and a query stops right after it, so a query succeeds on a device
  // that is busy or synchronous.
  if (!plays(d.config, f)) return WAVERR_BADFORMAT;
  if (query) return MMSYSERR_NOERROR;
  if ((d.config.caps.dwSupport & WAVECAPS_SYNC) != 0 && !allowSync) return WAVERR_SYNC;
  if (d.open) return MMSYSERR_ALLOCATED;
  return MMSYSERR_NOERROR;
}

// Which mapper refusal says most: a device that would play the format but
// is busy, then one that is synchronous, then none.
int weight(UINT refusal) { return refusal == MMSYSERR_ALLOCATED ? 2 : refusal == WAVERR_SYNC ? 1 : 0; }

UINT choose(UINT device, const PCMWAVEFORMAT &f, bool query, bool allowSync, UINT *chosen) {
  if (device != WAVE_MAPPER) {
    *chosen = device;
    // The caller must have checked the number already; it indexes the table directly.
    return fit(g_devices[device], f, query, allowSync);
  }
  // The mapper takes the first device that fits. Otherwise it answers the weightiest refusal, so
  // one busy device able to play the format gives MMSYSERR_ALLOCATED even if all the others reject
  // the format.
  UINT refusal = WAVERR_BADFORMAT;
  for (UINT i = 0; i < g_devices.size(); ++i) {
    UINT r = fit(g_devices[i], f, query, allowSync);
    if (r == MMSYSERR_NOERROR) {
      *chosen = i;
      return r;
    }
    if (weight(r) > weight(refusal)) refusal = r;
  }
  return refusal;
}

bool isDevice(UINT device) { return device < g_devices.size(); }

// The mapper offers the formats of all devices together and the largest channel count, but only
// the support flags that every device shares. The flags start as all ones for that, so callers
// must refuse an empty device list first.
WAVEOUTCAPS mapperCaps() {
  WAVEOUTCAPS c{};
  std::strcpy(c.szPname, "Wave Mapper");
  c.vDriverVersion = 0x030A;
  c.dwSupport = ~0UL;
  for (const Device &d : g_devices) {
    c.dwFormats |= d.config.caps.dwFormats;
    c.wChannels = std::max(c.wChannels, d.config.caps.wChannels);
    c.dwSupport &= d.config.caps.dwSupport;
  }
  return c;
}

UINT openDevice(HWAVEOUT *hwo, UINT device, const WAVEFORMAT *format, DWORD callback, DWORD instance,
                DWORD flags) {
  DWORD kind = flags & CALLBACK_TYPEMASK;
  if ((flags & ~(WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC | CALLBACK_TYPEMASK)) != 0 ||
      (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW && kind != CALLBACK_FUNCTION))
    return MMSYSERR_INVALFLAG;
  bool query = (flags & WAVE_FORMAT_QUERY) != 0;
  if (format == nullptr || (!query && hwo == nullptr)) return MMSYSERR_INVALPARAM;
  // A query opens nothing and will call nobody, so its callback and handle pointer are not
  // checked.
  if (!query && ((kind == CALLBACK_WINDOW && !IsWindow(LOWORD(callback))) ||
                 (kind == CALLBACK_FUNCTION && callback == 0)))
    return MMSYSERR_INVALPARAM;
  if (g_devices.empty() || (device != WAVE_MAPPER && !isDevice(device))) return MMSYSERR_BADDEVICEID;
  PCMWAVEFORMAT f = readFormat(format);
  UINT chosen = 0;
  UINT result = choose(device, f, query, (flags & WAVE_ALLOWSYNC) != 0, &chosen);
  if (result != MMSYSERR_NOERROR || query) return result;
  HWAVEOUT handle = freshHandle();
  if (handle == 0) return MMSYSERR_NOMEM;
  Open o{};
  o.handle = handle;
  o.device = chosen;
  o.format = f;
  o.callbackKind = kind;
  o.callback = callback;
  o.instance = instance;
  o.openTick = GetTickCount();
  // The handle is in the list, the device marked busy and the caller's variable filled before the
  // open is announced. A callback function hears of it only at a later pay, not inside this call.
  g_opens.push_back(std::move(o));
  g_devices[chosen].open = true;
  *hwo = handle;
  w16wave::beginTake(chosen, f, GetTickCount());
  tell(g_opens.back(), WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

UINT closeDevice(HWAVEOUT handle) {
  Open *o = find(handle);
  if (o == nullptr) return MMSYSERR_INVALHANDLE;
  // Nothing is cut off by a close: the owner has to wait for its buffers or reset the device
  // first.
  if (!o->queue.empty()) return WAVERR_STILLPLAYING;
  stopStarving(*o);
  // Calls still owed are made first, so the function hears of its finished buffers before
  // WOM_CLOSE.
  pay(handle);
  o = find(handle);
  if (o == nullptr) return MMSYSERR_NOERROR;  // a call it owed closed it
  // The record leaves the list and the device is freed before the owner is told, so a WOM_CLOSE
  // callback can open the same device again.
  Open closing = std::move(*o);
  g_opens.remove_if([handle](const Open &x) { return x.handle == handle; });
  g_devices[closing.device].open = false;
  w16wave::endTake(closing.device, GetTickCount());
  if (closing.callbackKind == CALLBACK_WINDOW) PostMessage(LOWORD(closing.callback), MM_WOM_CLOSE, handle, 0);
  if (closing.callbackKind == CALLBACK_FUNCTION)
    callFunction(closing.callback, handle, WOM_CLOSE, closing.instance, 0);
  return MMSYSERR_NOERROR;
}

UINT resetDevice(Open &o) {
  bool head = true;
  for (const Queued &q : o.queue) {
    // Only the head can have begun. The part of it that was heard is recorded in whole frames; the
    // buffers behind it go back unrecorded.
    if (head && q.begun) {
      DWORD heard = static_cast<DWORD>(q.played / kMomentsPerByte);
      recordHeard(o, q, heard - heard % o.frameBytes());
    }
    head = false;
    returnBuffer(o, q);
  }
  o.queue.clear();
  o.positionBytes = 0;
  // A paused device stays paused through a reset, and paused time does not count as starved.
  if (!o.paused) startStarving(o);
  // Last, because a callback may close the handle and `o` would then be gone.
  pay(o.handle);
  return MMSYSERR_NOERROR;
}

UINT restartDevice(Open &o) {
  if (!o.paused) return MMSYSERR_NOERROR;
  o.paused = false;
  // The cursor jumps over the paused time, which is neither played nor starved. A half-played head
  // keeps its count and goes on from there.
  o.cursor = momentAt(o, GetTickCount());
  if (o.queue.empty()) startStarving(o);
  return MMSYSERR_NOERROR;
}

UINT pauseDevice(Open &o) {
  if (o.paused) return MMSYSERR_NOERROR;
  // The silence so far is recorded before the pause. The caller has just advanced the device, so
  // the gap ends at the current tick.
  stopStarving(o);
  o.paused = true;
  return MMSYSERR_NOERROR;
}

UINT position(const Open &o, MMTIME *time, UINT size) {
  if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  DWORD bytes = o.positionBytes;
  // Returned buffers count in full, and the head adds the whole bytes it has played so far.
  if (!o.queue.empty() && o.queue.front().begun) bytes += static_cast<DWORD>(o.queue.front().played / kMomentsPerByte);
  switch (time->wType) {
    case TIME_SAMPLES:
      time->u.sample = bytes / o.frameBytes();
      break;
    case TIME_MS:
      // Widened first, since a DWORD product would overflow beyond about 4.29 million bytes. 44100
      // bytes at 88200 per second give 500 ms.
      time->u.ms = static_cast<DWORD>(static_cast<uint64_t>(bytes) * 1000 / o.byteRate());
      break;
    default:
      // For any other time format the type is rewritten, so the caller must look at wType again to
      // learn the unit of the answer.
      time->wType = TIME_BYTES;
      time->u.cb = bytes;
  }
  return MMSYSERR_NOERROR;
}

// ---- Headers ----

UINT prepare(WAVEHDR *header) {
  if (queuedAnywhere(header)) return WAVERR_STILLPLAYING;
  // An empty buffer may come without data.
  if (header->lpData == nullptr && header->dwBufferLength > 0) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

UINT unprepare(WAVEHDR *header) {
  if (queuedAnywhere(header)) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

UINT write(Open &o, WAVEHDR *header) {
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  if (queuedAnywhere(header)) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  // The silence is closed off at the cursor, where the new buffer begins if the queue was empty.
  // On a paused device this does nothing and the buffer waits for the restart.
  stopStarving(o);
  o.queue.push_back({header});
  return MMSYSERR_NOERROR;
}

// ---- Volumes ----

UINT volumeOf(const Device &d, DWORD *volume) {
  if ((d.config.caps.dwSupport & WAVECAPS_VOLUME) == 0) return MMSYSERR_NOTSUPPORTED;
  *volume = d.volume;
  return MMSYSERR_NOERROR;
}

UINT setVolume(Device &d, DWORD volume) {
  if ((d.config.caps.dwSupport & WAVECAPS_VOLUME) == 0) return MMSYSERR_NOTSUPPORTED;
  // A device with a single level keeps only the low word: 0x80004000 is stored as 0x00004000.
  d.volume = (d.config.caps.dwSupport & WAVECAPS_LRVOLUME) != 0 ? volume : LOWORD(volume);
  return MMSYSERR_NOERROR;
}

// The mapper counts as a device only while there is at least one real one. Its volume is kept
// under its own number, apart from theirs.
bool isMidiDevice(UINT device) { return device < g_midiDevices || (device == MIDI_MAPPER && g_midiDevices > 0); }

// ---- Every call: the clock, the injected failure, the record ----

UINT injected(UINT call) {
  Fault &f = g_faults[call];
  // The countdown runs only while an error is set. With a first use of 3 and a period of 2, calls
  // 3, 5 and 7 fail; with a period of 0 only call 3 does.
  if (f.error == 0 || --f.countdown != 0) return MMSYSERR_NOERROR;
  UINT error = f.error;
  if (f.every == 0)
    f.error = 0;
  else
    f.countdown = f.every;
  return error;
}

UINT noted(UINT call, UINT target, UINT result, DWORD value) {
  // Recorded after the body has run, so calls made by a callback inside it come earlier in the
  // record than the call that caused them.
  g_calls.push_back({call, GetTickCount(), target, result, value});
  return result;
}

// Runs a call's body unless a failure is injected; `value` is read after it.
template <typename Body>
UINT answer(UINT call, UINT target, const DWORD &value, Body body) {
  // The devices are brought up to the clock first, so the body sees the queues as they stand now.
  // This happens even when a failure is injected, which skips only the body.
  advanceAll();
  UINT result = injected(call);
  if (result == MMSYSERR_NOERROR) result = body();
  return noted(call, target, result, value);
}

// The same for a call on an open handle.
template <typename Body>
UINT onHandle(UINT call, HWAVEOUT handle, DWORD value, Body body) {
  // The handle is looked up inside the body, so an injected failure wins over a bad handle, and
  // calls on bad handles are recorded too.
  return answer(call, handle, value, [&]() -> UINT {
    Open *o = find(handle);
    return o == nullptr ? MMSYSERR_INVALHANDLE : body(*o);
  });
}

// The same for a call on a header.
template <typename Body>
UINT onHeader(UINT call, HWAVEOUT handle, WAVEHDR *header, UINT size, Body body) {
  return onHandle(call, handle, addressOf(header), [&](Open &o) -> UINT {
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return body(o, header);
  });
}

UINT counted(UINT call, UINT count) {
  advanceAll();
  // These calls have no way to return an error, so an injected failure shows as a count of 0.
  return noted(call, 0, injected(call) == MMSYSERR_NOERROR ? count : 0, 0);
}

}  // namespace

// Every row of the call table names a declared call.
#define W16_WAVE_CALL(name) static_assert(sizeof(&name) > 0, #name);
#include "win16/wavecall.tbl"
#undef W16_WAVE_CALL
static_assert(sizeof kCallNames / sizeof kCallNames[0] == W16_WAVECALL_COUNT);

// ---- What the queue and the harness call ----

void w16wave::runDue() {
  // A callback must not run inside another, so at interrupt time the owed calls wait.
  if (w16_AtInterruptTime()) return;
  advanceAll();
  // Only the calls owed now: those the calls themselves cause wait for the
  // next retrieval.
  std::vector<std::pair<HWAVEOUT, size_t>> owed;
  // Handles and counts are noted before any call is made, because the callbacks may open and close
  // devices and so change the list.
  for (const Open &o : g_opens)
    if (!o.owed.empty()) owed.emplace_back(o.handle, o.owed.size());
  for (auto [handle, count] : owed) pay(handle, count);
}

bool w16wave::nextDue(DWORD *due) {
  // runDue does nothing at interrupt time, so announcing a due tick then would only make a wait
  // spin.
  if (w16_AtInterruptTime()) return false;
  DWORD now = GetTickCount();
  bool found = false;
  for (const Open &o : g_opens) {
    if (o.callbackKind == CALLBACK_NULL) continue;
    DWORD at = now;
    if (o.owed.empty()) {
      // A paused device or one with an empty queue will not finish anything by the passing of time
      // alone.
      if (o.paused || o.queue.empty()) continue;
      const Queued &q = o.queue.front();
      // Measured from the cursor, since the head's remaining moments are counted from there; this
      // holds for a head that has not begun as well.
      at = tickReaching(o, o.cursor + lengthOf(q) - q.played);
    }
    // Both ticks are compared by their signed distance from now, which keeps the order right when
    // the tick count wraps.
    if (!found || static_cast<int32_t>(at - now) < static_cast<int32_t>(*due - now)) *due = at;
    found = true;
  }
  return found;
}

UINT w16wave::liveDevices() { return static_cast<UINT>(g_opens.size()); }

// ---- Wave output ----

UINT waveOutGetNumDevs(void) {
  return counted(W16_WAVECALL_waveOutGetNumDevs, static_cast<UINT>(g_devices.size()));
}

UINT waveOutGetDevCaps(UINT device, WAVEOUTCAPS *caps, UINT size) {
  return answer(W16_WAVECALL_waveOutGetDevCaps, device, 0, [&]() -> UINT {
    // With no devices even the mapper is refused, which mapperCaps relies on.
    if (g_devices.empty() || (device != WAVE_MAPPER && !isDevice(device))) return MMSYSERR_BADDEVICEID;
    if (caps == nullptr) return MMSYSERR_INVALPARAM;
    WAVEOUTCAPS c = device == WAVE_MAPPER ? mapperCaps() : g_devices[device].config.caps;
    // A caller with a smaller structure gets just the beginning that fits.
    std::memcpy(caps, &c, std::min<size_t>(size, sizeof c));
    return MMSYSERR_NOERROR;
  });
}

UINT waveOutOpen(HWAVEOUT *hwo, UINT device, const WAVEFORMAT *format, DWORD callback, DWORD instance,
                 DWORD flags) {
  return answer(W16_WAVECALL_waveOutOpen, device, flags,
                [&] { return openDevice(hwo, device, format, callback, instance, flags); });
}

UINT waveOutClose(HWAVEOUT hwo) {
  return answer(W16_WAVECALL_waveOutClose, hwo, 0, [&] { return closeDevice(hwo); });
}

UINT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR *header, UINT size) {
  return onHeader(W16_WAVECALL_waveOutPrepareHeader, hwo, header, size, [](Open &, WAVEHDR *h) { return prepare(h); });
}

UINT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR *header, UINT size) {
  return onHeader(W16_WAVECALL_waveOutUnprepareHeader, hwo, header, size,
                  [](Open &, WAVEHDR *h) { return unprepare(h); });
}

UINT waveOutWrite(HWAVEOUT hwo, WAVEHDR *header, UINT size) {
  return onHeader(W16_WAVECALL_waveOutWrite, hwo, header, size, [](Open &o, WAVEHDR *h) { return write(o, h); });
}

UINT waveOutPause(HWAVEOUT hwo) { return onHandle(W16_WAVECALL_waveOutPause, hwo, 0, pauseDevice); }

UINT waveOutRestart(HWAVEOUT hwo) { return onHandle(W16_WAVECALL_waveOutRestart, hwo, 0, restartDevice); }

UINT waveOutReset(HWAVEOUT hwo) { return onHandle(W16_WAVECALL_waveOutReset, hwo, 0, resetDevice); }

UINT waveOutGetPosition(HWAVEOUT hwo, MMTIME *time, UINT size) {
  return onHandle(W16_WAVECALL_waveOutGetPosition, hwo, 0, [&](Open &o) { return position(o, time, size); });
}

UINT waveOutGetVolume(UINT device, DWORD *volume) {
  // Handed to the record by reference: it holds the volume after a success and stays 0 after a
  // failure.
  DWORD value = 0;
  return answer(W16_WAVECALL_waveOutGetVolume, device, value, [&]() -> UINT {
    if (!isDevice(device)) return MMSYSERR_BADDEVICEID;
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    UINT result = volumeOf(g_devices[device], volume);
    if (result == MMSYSERR_NOERROR) value = *volume;
    return result;
  });
}

UINT waveOutSetVolume(UINT device, DWORD volume) {
  return answer(W16_WAVECALL_waveOutSetVolume, device, volume, [&]() -> UINT {
    return isDevice(device) ? setVolume(g_devices[device], volume) : MMSYSERR_BADDEVICEID;
  });
}

// ---- MIDI output ----

UINT midiOutGetNumDevs(void) { return counted(W16_WAVECALL_midiOutGetNumDevs, g_midiDevices); }

UINT midiOutGetVolume(UINT device, DWORD *volume) {
  DWORD value = 0;
  return answer(W16_WAVECALL_midiOutGetVolume, device, value, [&]() -> UINT {
    if (!isMidiDevice(device)) return MMSYSERR_BADDEVICEID;
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    // A device whose volume was never set answers full volume.
    auto set = g_midiVolumes.find(device);
    *volume = value = set == g_midiVolumes.end() ? kFullVolume : set->second;
    return MMSYSERR_NOERROR;
  });
}

UINT midiOutSetVolume(UINT device, DWORD volume) {
  return answer(W16_WAVECALL_midiOutSetVolume, device, volume, [&]() -> UINT {
    if (!isMidiDevice(device)) return MMSYSERR_BADDEVICEID;
    g_midiVolumes[device] = volume;
    return MMSYSERR_NOERROR;
  });
}

// ---- Settings and checks ----

void w16_DefaultWaveOutDevice(W16WaveOutDevice *device) {
  if (device != nullptr) *device = defaultDevice();
}

BOOL w16_SetWaveOutDevices(UINT count, const W16WaveOutDevice *devices) {
  // Refused while a handle is open, because each open handle refers to its device by index. A
  // count equal to the mapper's number is no usable count.
  if (!g_opens.empty() || count == WAVE_MAPPER) return FALSE;
  g_devices.clear();
  // Each device is made anew, so volumes set earlier go back to full.
  for (UINT i = 0; i < count; ++i) g_devices.push_back(makeDevice(devices != nullptr ? devices[i] : defaultDevice()));
  w16wave::resetRecordings(count);
  return TRUE;
}

void w16_SetMidiOutDevices(UINT count) {
  g_midiDevices = count;
  g_midiVolumes.clear();
}

const char *w16_WaveCallName(UINT call) { return call < W16_WAVECALL_COUNT ? kCallNames[call] : nullptr; }

void w16_FailWaveCall(UINT call, DWORD first, DWORD every, UINT error) {
  // A first use of 0 is raised to 1, since the countdown is lowered before it is tested and would
  // wrap. An error of 0 switches the fault off.
  if (call < W16_WAVECALL_COUNT) g_faults[call] = {std::max<DWORD>(first, 1), every, error};
}

DWORD w16_WaveCallCount(void) { return static_cast<DWORD>(g_calls.size()); }

BOOL w16_WaveCall(DWORD index, W16WaveCallRecord *record) {
  if (index >= g_calls.size() || record == nullptr) return FALSE;
  *record = g_calls[index];
  return TRUE;
}

// Only the record is emptied; failures that are set up keep counting down.
void w16_ClearWaveCalls(void) { g_calls.clear(); }
