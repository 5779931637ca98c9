/*
 * Checks a Win16 wave and MIDI output layer on a clock that the tests advance by hand, so callback
 * ticks, byte positions and return codes can be compared exactly. A typical test sets up devices,
 * opens one through the WaveTest fixture, writes buffers, advances time and then compares the
 * strings from take(), such as "done:0@546", with the expected list. The device list, the volumes,
 * the injected failures and the call record belong to the layer and not to a handle, so the order
 * of calls within a test matters. Device lists can only be replaced while no handle is open.
 */
#include "wave_fixture.h"

#include "win16/clock.h"
#include "win16/message.h"
#include "win16/mmtime.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds a device whose caps differ only in what a test cares about. With minRate and maxRate left
// at 0 the device plays just the rates its format bits name, which is why 8000 Hz is refused on
// cards made here without them.
W16WaveOutDevice device(const char *name, DWORD formats, UINT channels, DWORD support, DWORD minRate = 0,
                        DWORD maxRate = 0) {
  // The braces zero the whole record. The copy below leaves out the terminator and takes at most
  // MAXPNAMELEN - 1 characters, so the name ends properly only because the bytes after it are
  // already zero.
  W16WaveOutDevice d{};
  std::memcpy(d.caps.szPname, name, std::min<size_t>(std::strlen(name), MAXPNAMELEN - 1));
  d.caps.wMid = 2;
  d.caps.wPid = static_cast<UINT>(formats & 0xFF);
  d.caps.vDriverVersion = 0x0105;
  d.caps.dwFormats = formats;
  d.caps.wChannels = channels;
  d.caps.dwSupport = support;
  d.minRate = minRate;
  d.maxRate = maxRate;
  return d;
}

// The devices most tables use: the default one, an 8-bit mono card that
// plays only 11025 and 22050 Hz and has no volume, and a synchronous one.
void setThreeDevices() {
  // ASSERT_TRUE compiles only in a function that returns void, which this helper has to stay. The
  // order of the array is the device number the tables use: 0 the default, 1 the 8-bit card, 2 the
  // synchronous one.
  W16WaveOutDevice devices[3];
  w16_DefaultWaveOutDevice(&devices[0]);
  devices[1] = device("Mono Eight", WAVE_FORMAT_1M08 | WAVE_FORMAT_2M08, 1, 0);
  devices[2] = device("Sync Card", 0x0FFF, 2, WAVECAPS_SYNC | WAVECAPS_VOLUME);
  ASSERT_TRUE(w16_SetWaveOutDevices(3, devices));
}

using WaveDevices = WaveTest;

// WaveDevices and WavePlaying are two aliases of one fixture, so the tests share their setup but
// are listed as separate suites. This test goes through device lists of one, three, none and two,
// and each replacement works because nothing is open at that point.
TEST_F(WaveDevices, EachDeviceAnswersItsSettingsAndTheMapperAnswersForAll) {
  W16WaveOutDevice start;
  WAVEOUTCAPS caps;
  ASSERT_EQ(waveOutGetNumDevs(), 1u);
  ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  w16_DefaultWaveOutDevice(&start);
  EXPECT_STREQ(caps.szPname, "Stand-in Wave Out");
  // Compares the record byte for byte, so a field that the loop further down doesn't name is still
  // checked here for the default device.
  EXPECT_EQ(std::memcmp(&caps, &start.caps, sizeof caps), 0);

  W16WaveOutDevice devices[3] = {
      device("Low Card", WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08, 2, WAVECAPS_VOLUME),
      device("Long Name", WAVE_FORMAT_2M16, 1, WAVECAPS_VOLUME | WAVECAPS_SYNC),
      device("High Card", WAVE_FORMAT_4S16 | WAVE_FORMAT_1M08, 2, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME),
  };
  // Fills all 32 bytes of the name with text and leaves no terminator, which device() would not
  // do. The layer has to cut the name to 31 characters and end it itself, as the comparison below
  // expects.
  std::memcpy(devices[1].caps.szPname, "A product name far longer than thirty-two", MAXPNAMELEN);
  ASSERT_TRUE(w16_SetWaveOutDevices(3, devices));
  EXPECT_EQ(waveOutGetNumDevs(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_EQ(waveOutGetDevCaps(i, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.dwFormats, devices[i].caps.dwFormats) << i;
    EXPECT_EQ(caps.wChannels, devices[i].caps.wChannels) << i;
    EXPECT_EQ(caps.dwSupport, devices[i].caps.dwSupport) << i;
    EXPECT_EQ(caps.vDriverVersion, 0x0105u) << i;
  }
  ASSERT_EQ(waveOutGetDevCaps(1, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "A product name far longer than ");  // 31 characters and the end

  // A short record gets only its own bytes.
  std::memset(&caps, 0xCC, sizeof caps);
  // Six bytes reach just past wMid, wPid and vDriverVersion, two bytes each. The name starts right
  // after them and must still hold the 0xCC fill.
  ASSERT_EQ(waveOutGetDevCaps(2, &caps, 6), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.wMid, 2u);
  EXPECT_EQ(caps.vDriverVersion, 0x0105u);
  EXPECT_EQ(static_cast<BYTE>(caps.szPname[0]), 0xCC);

  ASSERT_EQ(waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Wave Mapper");
  // The mapper's caps are put together from the three devices: formats are joined
  // (WAVE_FORMAT_1M08 occurs twice and counts once), channels are the largest of 2, 1 and 2, and
  // support keeps only what all share. SYNC and LRVOLUME are each on one device only, so VOLUME
  // alone is left.
  EXPECT_EQ(caps.dwFormats, WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08 | WAVE_FORMAT_2M16 | WAVE_FORMAT_4S16);
  EXPECT_EQ(caps.wChannels, 2u);
  EXPECT_EQ(caps.dwSupport, static_cast<DWORD>(WAVECAPS_VOLUME));

  EXPECT_EQ(waveOutGetDevCaps(3, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutGetDevCaps(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);

  // No device at all: nothing answers, the mapper neither.
  ASSERT_TRUE(w16_SetWaveOutDevices(0, nullptr));
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutGetDevCaps(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  // With no devices, an open and a query through the mapper give the same answer as a device
  // number past the end. The format is a good one, so BADDEVICEID cannot be due to it.
  HWAVEOUT h = 0;
  PCMWAVEFORMAT f = pcm(22050, 1, 16);
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, formatOf(f), 0, 0, 0), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, formatOf(f), 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);

  // Null devices are default ones; the devices cannot change under an open
  // handle, nor take the mapper's number.
  ASSERT_TRUE(w16_SetWaveOutDevices(2, nullptr));
  ASSERT_EQ(waveOutGetDevCaps(1, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Stand-in Wave Out");
  ASSERT_EQ(waveOutOpen(&h, 1, formatOf(f), 0, 0, 0), MMSYSERR_NOERROR);
  // The refused call must leave the old list whole, so the count stays at 2 and the open handle
  // can still be closed.
  EXPECT_FALSE(w16_SetWaveOutDevices(1, nullptr));
  EXPECT_EQ(waveOutGetNumDevs(), 2u);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_FALSE(w16_SetWaveOutDevices(WAVE_MAPPER, nullptr));
}

// Says what the loop passes as the callback value. kNoCallback and kNullFunction both pass 0 and
// differ only by the flags of their row: with CALLBACK_FUNCTION a 0 is refused, without a callback
// flag it is ignored.
enum Callback { kNoCallback, kWindow, kNoWindow, kFunction, kNullFunction };

// One call of waveOutOpen and its answer. Whether a handle must result is not stored but worked
// out in the loop from expected and the query flag.
struct OpenCase {
  const char *what;
  UINT device;
  PCMWAVEFORMAT format;
  DWORD flags;
  Callback callback;
  UINT expected;
};

// Takes the format by value, so changing one field leaves the caller's good format as it was. The
// change is a plain function pointer, so the lambdas passed in cannot capture anything.
PCMWAVEFORMAT altered(PCMWAVEFORMAT f, void (*change)(PCMWAVEFORMAT &)) {
  change(f);
  return f;
}

TEST_F(WaveDevices, OpenAndQueryAnswerEveryRefusal) {
  setThreeDevices();
  const PCMWAVEFORMAT good = pcm(22050, 1, 16);
  // Most refusal rows spoil one thing in an otherwise playable request, so the answer points to
  // that thing. For instance, good has 2 bytes a sample and 44100 bytes a second, so a block align
  // of 4 or a byte rate of 22050 contradicts the other fields. New rows should keep to this, since
  // a row with two errors would also depend on which check comes first.
  const OpenCase cases[] = {
      {"16-bit mono 22050 Hz", 0, good, 0, kNoCallback, MMSYSERR_NOERROR},
      {"44100 Hz stereo with a window", 0, pcm(44100, 2, 16), CALLBACK_WINDOW, kWindow, MMSYSERR_NOERROR},
      {"an AU file's 8000 Hz, in the other rates", 0, pcm(8000, 1, 8), CALLBACK_FUNCTION, kFunction, MMSYSERR_NOERROR},
      {"4000 Hz, below them", 0, pcm(4000, 1, 16), 0, kNoCallback, WAVERR_BADFORMAT},
      {"48000 Hz, above them", 0, pcm(48000, 2, 16), 0, kNoCallback, WAVERR_BADFORMAT},
      {"0 Hz", 0, pcm(0, 1, 8), 0, kNoCallback, WAVERR_BADFORMAT},
      {"a compressed tag", 0, altered(good, [](PCMWAVEFORMAT &f) { f.wf.wFormatTag = 2; }), 0, kNoCallback,
       WAVERR_BADFORMAT},
      {"12 bits", 0, altered(good, [](PCMWAVEFORMAT &f) { f.wBitsPerSample = 12; }), 0, kNoCallback, WAVERR_BADFORMAT},
      {"three channels", 0, pcm(22050, 3, 8), 0, kNoCallback, WAVERR_BADFORMAT},
      {"a block align that disagrees", 0, altered(good, [](PCMWAVEFORMAT &f) { f.wf.nBlockAlign = 4; }), 0,
       kNoCallback, WAVERR_BADFORMAT},
      {"a byte rate that disagrees", 0, altered(good, [](PCMWAVEFORMAT &f) { f.wf.nAvgBytesPerSec = 22050; }), 0,
       kNoCallback, WAVERR_BADFORMAT},
      {"11025 Hz 8-bit mono on the 8-bit card", 1, pcm(11025, 1, 8), 0, kNoCallback, MMSYSERR_NOERROR},
      {"16 bits on the 8-bit card", 1, pcm(22050, 1, 16), 0, kNoCallback, WAVERR_BADFORMAT},
      {"stereo on the mono card", 1, pcm(11025, 2, 8), 0, kNoCallback, WAVERR_BADFORMAT},
      {"44100 Hz, not among its formats", 1, pcm(44100, 1, 8), 0, kNoCallback, WAVERR_BADFORMAT},
      {"8000 Hz on a card without other rates", 1, pcm(8000, 1, 8), 0, kNoCallback, WAVERR_BADFORMAT},
      {"a query it refuses", 1, pcm(44100, 2, 16), WAVE_FORMAT_QUERY, kNoCallback, WAVERR_BADFORMAT},
      {"a query it takes", 1, pcm(22050, 1, 8), WAVE_FORMAT_QUERY, kNoCallback, MMSYSERR_NOERROR},
      {"the synchronous card without leave", 2, good, 0, kNoCallback, WAVERR_SYNC},
      {"the synchronous card with WAVE_ALLOWSYNC", 2, good, WAVE_ALLOWSYNC, kNoCallback, MMSYSERR_NOERROR},
      {"a query of the synchronous card", 2, good, WAVE_FORMAT_QUERY, kNoCallback, MMSYSERR_NOERROR},
      {"a device past the last", 3, good, 0, kNoCallback, MMSYSERR_BADDEVICEID},
      {"a query past the last", 3, good, WAVE_FORMAT_QUERY, kNoCallback, MMSYSERR_BADDEVICEID},
      {"an unknown flag", 0, good, 0x0004, kNoCallback, MMSYSERR_INVALFLAG},
      {"a task callback", 0, good, 0x00020000, kNoCallback, MMSYSERR_INVALFLAG},
      {"a window callback that is no window", 0, good, CALLBACK_WINDOW, kNoWindow, MMSYSERR_INVALPARAM},
      {"a null callback function", 0, good, CALLBACK_FUNCTION, kNullFunction, MMSYSERR_INVALPARAM},
      {"the mapper on 8-bit mono", WAVE_MAPPER, pcm(11025, 1, 8), 0, kNoCallback, MMSYSERR_NOERROR},
      {"the mapper's query nobody plays", WAVE_MAPPER, pcm(4000, 1, 8), WAVE_FORMAT_QUERY, kNoCallback,
       WAVERR_BADFORMAT},
  };
  auto function = [](HWAVEOUT, UINT, DWORD, DWORD, DWORD) {};
  for (const OpenCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The callback travels as a DWORD whatever its kind, so the function's address has to fit in
    // one. The cast to LPWAVECALLBACK turns the lambda into a plain function first. 999 serves as
    // a number that belongs to no window.
    DWORD callback = c.callback == kWindow     ? sink_
                     : c.callback == kNoWindow ? 999
                     : c.callback == kFunction
                         ? static_cast<DWORD>(reinterpret_cast<uintptr_t>(static_cast<LPWAVECALLBACK>(function)))
                         : 0;
    // A value no open would give here, so a refused open or a query that writes to the handle
    // shows up in the check below.
    HWAVEOUT h = 0x1234;
    handle_ = 0x1234;
    EXPECT_EQ(waveOutOpen(&h, c.device, formatOf(c.format), callback, 0, c.flags), c.expected);
    // A query may answer MMSYSERR_NOERROR and still opens nothing, so the live count has to stay
    // at 0 for it.
    bool opens = c.expected == MMSYSERR_NOERROR && (c.flags & WAVE_FORMAT_QUERY) == 0;
    EXPECT_EQ(w16h_LiveWaveDevices(), opens ? 1u : 0u);
    if (opens) {
      handle_ = h;
      // Handles start far above the device numbers, so the two cannot be confused when a caller
      // mixes them up. A later test passes a handle as a device number and counts on this.
      EXPECT_GE(h, 0x4001u);
      // The close has to come within the row: several rows open device 0, and a handle left open
      // would make the next of them answer MMSYSERR_ALLOCATED.
      EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    } else {
      EXPECT_EQ(h, 0x1234u);  // untouched
    }
    w16h_Pump();
  }
  HWAVEOUT h = 0;
  EXPECT_EQ(waveOutOpen(&h, 0, nullptr, 0, 0, 0), MMSYSERR_INVALPARAM);
  // A null handle pointer is refused only when there would be a handle to store; the query in the
  // next line passes with the same null.
  EXPECT_EQ(waveOutOpen(nullptr, 0, formatOf(good), 0, 0, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutOpen(nullptr, 0, formatOf(good), 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
}

// The mapper tries devices in order of number. Device 0 is opened directly, so the first mapper
// open gets device 1 and the next, with WAVE_ALLOWSYNC, gets device 2. The takes show this, as
// each device has begun exactly one.
TEST_F(WaveDevices, ADeviceOpensToOneHandleAndTheMapperTakesTheFirstFreeThatPlays) {
  setThreeDevices();
  const PCMWAVEFORMAT eight = pcm(11025, 1, 8);
  HWAVEOUT first = 0, second = 0, third = 0, again = 0;
  ASSERT_EQ(waveOutOpen(&first, 0, formatOf(eight), 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutOpen(&again, 0, formatOf(eight), 0, 0, 0), MMSYSERR_ALLOCATED);
  EXPECT_EQ(waveOutOpen(nullptr, 0, formatOf(eight), 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);  // asking is free

  // The mapper passes the open device for the next that plays the format,
  // then finds only the synchronous one, which needs leave.
  ASSERT_EQ(waveOutOpen(&second, WAVE_MAPPER, formatOf(eight), 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_NE(second, first);
  // The answer is ALLOCATED and not WAVERR_SYNC although the synchronous card is still free: two
  // devices could play the format and are busy, and that outweighs the missing leave. WAVERR_SYNC
  // is expected below, where no device that plays the format is busy.
  EXPECT_EQ(waveOutOpen(&again, WAVE_MAPPER, formatOf(eight), 0, 0, 0), MMSYSERR_ALLOCATED);
  ASSERT_EQ(waveOutOpen(&third, WAVE_MAPPER, formatOf(eight), 0, 0, WAVE_ALLOWSYNC), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutOpen(&again, WAVE_MAPPER, formatOf(eight), 0, 0, WAVE_ALLOWSYNC), MMSYSERR_ALLOCATED);
  EXPECT_EQ(w16h_LiveWaveDevices(), 3u);
  // Each open began a take on the device it got.
  for (UINT d = 0; d < 3; ++d) EXPECT_EQ(w16_WaveTakes(d), 1u) << d;

  // A handle passed where a device number belongs is no device.
  DWORD volume = 0;
  EXPECT_EQ(waveOutGetVolume(first, &volume), MMSYSERR_BADDEVICEID);
  WAVEOUTCAPS caps;
  EXPECT_EQ(waveOutGetDevCaps(first, &caps, sizeof caps), MMSYSERR_BADDEVICEID);

  for (HWAVEOUT h : {first, second, third}) EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  // Closed, the device is free again, and its old handle is no handle.
  EXPECT_EQ(waveOutClose(first), MMSYSERR_INVALHANDLE);
  ASSERT_EQ(waveOutOpen(&again, 0, formatOf(eight), 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(again), MMSYSERR_NOERROR);

  // Only the synchronous card plays 16-bit stereo here: the mapper says so.
  W16WaveOutDevice two[2] = {device("Mono Eight", WAVE_FORMAT_1M08, 1, 0),
                             device("Sync Card", 0x0FFF, 2, WAVECAPS_SYNC)};
  ASSERT_TRUE(w16_SetWaveOutDevices(2, two));
  const PCMWAVEFORMAT wide = pcm(44100, 2, 16);
  // The first card plays only 11025 Hz 8-bit mono, so both 44100 Hz formats are left to the
  // synchronous card. At 4000 Hz no card plays, so the answer changes to WAVERR_BADFORMAT and
  // leave would not help.
  EXPECT_EQ(waveOutOpen(&again, WAVE_MAPPER, formatOf(wide), 0, 0, 0), WAVERR_SYNC);
  EXPECT_EQ(waveOutOpen(&again, WAVE_MAPPER, formatOf(pcm(44100, 1, 8)), 0, 0, 0), WAVERR_SYNC);
  EXPECT_EQ(waveOutOpen(&again, WAVE_MAPPER, formatOf(pcm(4000, 1, 8)), 0, 0, 0), WAVERR_BADFORMAT);
}

// The state a header is brought to before the call under test. The queued states count on both
// devices being paused, or the buffer could be returned before the call.
enum HeaderState { kFresh, kPrepared, kPreparedDone, kQueued, kQueuedElsewhere };
enum HeaderCall { kPrepare, kUnprepare, kWrite };

// One header call in one state. flagsAfter is compared with the whole of dwFlags, so a flag left
// over or set too many fails the row as well.
struct HeaderCase {
  const char *what;
  HeaderState state;
  HeaderCall call;
  UINT size;
  UINT expected;
  DWORD flagsAfter;
};

// The flags follow a small set of rules: preparing twice does no harm, unpreparing clears only
// PREPARED and leaves DONE, and writing swaps DONE for INQUEUE. A refused call leaves the flags as
// they were. INQUEUE blocks all three calls, whichever device holds the header.
TEST_F(WaveDevices, HeadersCarryTheirFlagsAndRefuseWhatTheirStateForbids) {
  const DWORD P = WHDR_PREPARED, Q = WHDR_INQUEUE, D = WHDR_DONE;
  const UINT full = sizeof(WAVEHDR);
  const HeaderCase cases[] = {
      {"prepare a fresh header", kFresh, kPrepare, full, MMSYSERR_NOERROR, P},
      {"prepare with a short size", kFresh, kPrepare, full - 1, MMSYSERR_INVALPARAM, 0},
      {"prepare again", kPrepared, kPrepare, full, MMSYSERR_NOERROR, P},
      {"unprepare", kPrepared, kUnprepare, full, MMSYSERR_NOERROR, 0},
      {"unprepare a returned header", kPreparedDone, kUnprepare, full, MMSYSERR_NOERROR, D},
      {"unprepare what is not prepared", kFresh, kUnprepare, full, MMSYSERR_NOERROR, 0},
      {"write an unprepared header", kFresh, kWrite, full, WAVERR_UNPREPARED, 0},
      {"write with a short size", kPrepared, kWrite, 8, MMSYSERR_INVALPARAM, P},
      {"write", kPrepared, kWrite, full, MMSYSERR_NOERROR, P | Q},
      {"write a returned header again", kPreparedDone, kWrite, full, MMSYSERR_NOERROR, P | Q},
      {"write a queued header", kQueued, kWrite, full, WAVERR_STILLPLAYING, P | Q},
      {"prepare a queued header", kQueued, kPrepare, full, WAVERR_STILLPLAYING, P | Q},
      {"unprepare a queued header", kQueued, kUnprepare, full, WAVERR_STILLPLAYING, P | Q},
      {"write a header queued on another device", kQueuedElsewhere, kWrite, full, WAVERR_STILLPLAYING, P | Q},
      {"unprepare a header queued on another device", kQueuedElsewhere, kUnprepare, full, WAVERR_STILLPLAYING,
       P | Q},
  };
  ASSERT_TRUE(w16_SetWaveOutDevices(2, nullptr));
  const PCMWAVEFORMAT f = pcm(22050, 1, 8);
  HWAVEOUT h = 0, other = 0;
  ASSERT_EQ(waveOutOpen(&h, 0, formatOf(f), 0, 0, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutOpen(&other, 1, formatOf(f), 0, 0, 0), MMSYSERR_NOERROR);
  // Paused, a queued header stays queued.
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPause(other), MMSYSERR_NOERROR);
  for (const HeaderCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Each row takes a new header, because the queued ones stay with the paused devices until the
    // resets after the loop.
    WAVEHDR *hdr = buffer(100);
    // dwUser belongs to the application. The checks below make sure that neither it nor the length
    // changes, whether the call succeeds or is refused.
    hdr->dwUser = 77;
    if (c.state != kFresh) {
      // Headers are prepared through h even when they are then written to the other device, so
      // preparing does not tie a header to a handle.
      ASSERT_EQ(waveOutPrepareHeader(h, hdr, full), MMSYSERR_NOERROR);
    }
    // Set by hand, since on a paused device no buffer gets played and returned.
    if (c.state == kPreparedDone) hdr->dwFlags |= WHDR_DONE;
    if (c.state == kQueued) {
      ASSERT_EQ(waveOutWrite(h, hdr, full), MMSYSERR_NOERROR);
    }
    if (c.state == kQueuedElsewhere) {
      ASSERT_EQ(waveOutWrite(other, hdr, full), MMSYSERR_NOERROR);
    }
    UINT result = c.call == kPrepare     ? waveOutPrepareHeader(h, hdr, c.size)
                  : c.call == kUnprepare ? waveOutUnprepareHeader(h, hdr, c.size)
                                         : waveOutWrite(h, hdr, c.size);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(hdr->dwFlags, c.flagsAfter);
    EXPECT_EQ(hdr->dwUser, 77u);
    EXPECT_EQ(hdr->dwBufferLength, 100u);
  }
  // A queued buffer keeps the device from closing; once reset it closes.
  EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(other), WAVERR_STILLPLAYING);
  EXPECT_EQ(w16h_LiveWaveDevices(), 2u);
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutReset(other), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(other), MMSYSERR_NOERROR);

  // Null headers, and null data with bytes to play.
  ASSERT_EQ(waveOutOpen(&h, 0, formatOf(f), 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutPrepareHeader(h, nullptr, full), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutWrite(h, nullptr, full), MMSYSERR_INVALPARAM);
  // Null data is refused only when the length claims bytes to play: 10 fails and 0 passes, with
  // the same null pointer.
  WAVEHDR empty{};
  empty.dwBufferLength = 10;
  EXPECT_EQ(waveOutPrepareHeader(h, &empty, full), MMSYSERR_INVALPARAM);
  empty.dwBufferLength = 0;
  EXPECT_EQ(waveOutPrepareHeader(h, &empty, full), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

// Tries three kinds of bad handle: one that was good until it was closed, zero, and a number that
// was never given out. The header and the time record are valid, so the handle is the only reason
// to refuse, and the header must come out with its flags unchanged.
TEST_F(WaveDevices, EveryCallOnAHandleThatIsNoneAnswersInvalHandle) {
  HWAVEOUT h = openTold(0, pcm(11025, 1, 8), CALLBACK_NULL);
  WAVEHDR *hdr = prepared(h, 10);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  MMTIME t{};
  t.wType = TIME_BYTES;
  for (HWAVEOUT bad : {h, static_cast<HWAVEOUT>(0), static_cast<HWAVEOUT>(0x7777)}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(waveOutClose(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPrepareHeader(bad, hdr, sizeof *hdr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutUnprepareHeader(bad, hdr, sizeof *hdr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(bad, hdr, sizeof *hdr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPause(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutRestart(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetPosition(bad, &t, sizeof t), MMSYSERR_INVALHANDLE);
  }
  EXPECT_EQ(hdr->dwFlags, WHDR_PREPARED);
}

using WavePlaying = WaveTest;

// 11025 Hz 16-bit mono is 22050 bytes a second: a buffer of 1000 bytes
// lasts 45.35 ms, so returns fall on 46, 91, 137, 182 and not on multiples
// of a rounded length.
TEST_F(WavePlaying, BuffersPlayAtTheByteRateAndReturnAtTheTickTheirLastBytePlayed) {
  w16h_Advance(500);  // ticks count from the open, wherever the clock stands
  HWAVEOUT h = openTold(0, pcm(11025, 1, 16), CALLBACK_WINDOW);
  WAVEHDR *hdr[4];
  // The four buffers are queued at one tick and play back to back, 4000 bytes in all. Their ends
  // fall at 45.35, 90.70, 136.05 and 181.41 ms, and a return waits for the first whole tick after
  // its end.
  for (WAVEHDR *&b : hdr) b = written(h, 1000);
  EXPECT_EQ(hdr[0]->dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  w16h_Pump();
  EXPECT_EQ(take(), (std::vector<std::string>{"open@500"}));

  struct Sample {
    DWORD at;  // ticks since the open
    UINT type;
    UINT answeredType;
    DWORD value;
  };
  // Positions are worked out from the time since the open and rounded down: at 150 ms 3307.5 bytes
  // give 3307, which need not be a whole sample. At 45 ms 992 bytes make 496 samples. After the
  // last buffer the position stops at 4000 however far the clock runs. Rows must be in rising
  // order of time, as the loop advances by the difference.
  const Sample samples[] = {
      {20, TIME_BYTES, TIME_BYTES, 441},     // 20 ms of 22.05 bytes
      {45, TIME_SAMPLES, TIME_SAMPLES, 496}, // 992 bytes, two to a sample
      {100, TIME_MS, TIME_MS, 100},          // 2205 bytes
      {150, TIME_SMPTE, TIME_BYTES, 3307},   // asked as SMPTE, answered in bytes
      {181, TIME_BYTES, TIME_BYTES, 3991},
      {190, TIME_BYTES, TIME_BYTES, 4000},   // all played, starved since 181.4
  };
  DWORD now = 0;
  for (const Sample &s : samples) {
    play(s.at - now);
    now = s.at;
    MMTIME t{};
    // The type is a request that the call may overrule. SMPTE is not offered, so the call sets
    // wType to TIME_BYTES, and a caller has to read the type back before using the value.
    t.wType = s.type;
    ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.wType, s.answeredType) << s.at;
    // Milliseconds, samples and bytes share one place in the union, so cb reads the answer for all
    // the types asked here.
    EXPECT_EQ(t.u.cb, s.value) << s.at;
  }
  // These are the ends 46, 91, 137 and 182 counted from the open at tick 500. Adding up a rounded
  // length of 46 would give 92 for the second.
  EXPECT_EQ(take(), (std::vector<std::string>{"done:0@546", "done:1@591", "done:2@637", "done:3@682"}));
  for (WAVEHDR *b : hdr) EXPECT_EQ(b->dwFlags, WHDR_PREPARED | WHDR_DONE);
  MMTIME t{};
  EXPECT_EQ(waveOutGetPosition(h, &t, sizeof t - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutGetPosition(h, nullptr, sizeof t), MMSYSERR_INVALPARAM);

  // A buffer written to the starved device starts at that tick.
  play(18);  // tick 708
  written(h, 2205);  // 100 ms
  play(100);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:4@808"}));
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  w16h_Pump();
  EXPECT_EQ(take(), (std::vector<std::string>{"close@808"}));
}

TEST_F(WavePlaying, FunctionCallbacksComeFromTheRetrievalsAtInterruptTime) {
  const PCMWAVEFORMAT f = pcm(22050, 1, 8);  // 22.05 bytes a millisecond
  HWAVEOUT h = openTold(0, f, CALLBACK_FUNCTION, 0xCAFE);
  EXPECT_TRUE(take().empty());  // owed, not yet made
  w16h_Pump();
  EXPECT_EQ(take(), (std::vector<std::string>{"open@0"}));

  // Refilling from the callback, as a mixer does: waveOutWrite is allowed
  // there; asking the position is not, and is recorded.
  written(h, 2205);
  written(h, 2205);
  int refills = 0;
  // The hook runs inside the callback and gets the header's address in a DWORD. Two buffers are in
  // play, so when one returns the other still has 100 ms left, time enough to write the first
  // again.
  onCall_[WOM_DONE] = [&](DWORD header) {
    WAVEHDR *done = reinterpret_cast<WAVEHDR *>(static_cast<uintptr_t>(header));
    EXPECT_EQ(done->dwFlags, WHDR_PREPARED | WHDR_DONE);
    // The first three returns are written again, which with the two first writes makes five
    // pieces. The counter reaches 2 on the second return only, so the position is asked once and
    // the record of interrupt calls must hold one entry.
    if (refills++ < 3) {
      EXPECT_EQ(waveOutWrite(h, done, sizeof *done), MMSYSERR_NOERROR);
    }
    if (refills == 2) {
      MMTIME t{};
      t.wType = TIME_BYTES;
      waveOutGetPosition(h, &t, sizeof t);
    }
  };
  w16_ClearInterruptCalls();
  play(600);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:0@100", "done:1@200", "done:0@300", "done:1@400", "done:0@500"}));
  EXPECT_TRUE(allAtInterruptTime_);
  ASSERT_EQ(w16_InterruptCallCount(), 1u);
  EXPECT_STREQ(w16_InterruptCall(0), "waveOutGetPosition");
  // No gap: each refill came before the device ran dry.
  ASSERT_EQ(w16_WaveTakes(0), 1u);
  W16WaveTake take0;
  ASSERT_TRUE(w16_WaveTake(0, 0, &take0));
  // The device has been dry since tick 500, but that gap is still running and does not count as a
  // piece yet.
  EXPECT_EQ(take0.pieces, 5u);
  for (DWORD i = 0; i < take0.pieces; ++i) {
    W16WavePiece p;
    ASSERT_TRUE(w16_WavePiece(0, 0, i, &p));
    EXPECT_NE(p.data, nullptr);
    EXPECT_EQ(p.startTick, 100 * i);
  }

  // A retrieval made at interrupt time (a timer event that pumps) makes no
  // wave call; the next retrieval outside it does.
  onCall_.clear();
  // A timer callback is a plain function that gets one DWORD of user data, so the probe passes its
  // own address through it. The probe lives on the test's stack and must outlast the event, which
  // it does because the one-shot fires during play(5).
  struct Probe {
    WaveTest *test;
    HWAVEOUT h;
    WAVEHDR *empty;
    bool quiet;
    static void event(UINT, UINT, DWORD user, DWORD, DWORD) {
      Probe *p = reinterpret_cast<Probe *>(static_cast<uintptr_t>(user));
      // A buffer of no bytes takes no time, so it is returned at the tick it was written, 605.
      // That leaves a call owed while still at interrupt time, which is the situation under test.
      EXPECT_EQ(waveOutWrite(p->h, p->empty, sizeof *p->empty), MMSYSERR_NOERROR);
      MMTIME t{};
      t.wType = TIME_BYTES;
      waveOutGetPosition(p->h, &t, sizeof t);  // the empty buffer is back: its call is owed
      w16h_Pump();
      p->quiet = p->test->take().empty();
    }
  };
  Probe probe{this, h, prepared(h, 0), false};
  ASSERT_NE(timeSetEvent(5, 0, Probe::event, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&probe)), TIME_ONESHOT), 0);
  play(5);
  EXPECT_TRUE(probe.quiet);
  EXPECT_TRUE(take().empty());
  w16h_Pump();
  EXPECT_EQ(take(), (std::vector<std::string>{"done:2@605"}));

  // Reset and close make what they owe before they return.
  written(h, 2205);
  written(h, 2205);
  // Ten ticks are too few for either buffer to end, so both returns come from the reset, oldest
  // first and at the same tick.
  play(10);
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:3@615", "done:4@615"}));
  written(h, 100);  // 4.5 ms
  play(5);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:5@620"}));
  // Ten bytes last under half a millisecond, so one tick ends the buffer. It has left the queue by
  // the time of the close, which therefore succeeds and must make the done call before its own.
  written(h, 10);
  w16h_Advance(1);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);  // brings the device up to the clock: a call is owed
  EXPECT_TRUE(take().empty());
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:6@621", "close@621"}));
  EXPECT_TRUE(allAtInterruptTime_);
  // Entry 0 was the position asked in the refill hook; 1 and 2 are the probe's position and pump.
  // Its waveOutWrite is missing because that call is allowed at interrupt time.
  EXPECT_EQ(std::string(w16_InterruptCall(1)), "waveOutGetPosition");
  EXPECT_EQ(std::string(w16_InterruptCall(2)), "w16h_Pump");
}

TEST_F(WavePlaying, PauseHoldsThePlaceAndRestartPlaysOnFromIt) {
  HWAVEOUT h = openTold(0, pcm(22050, 1, 8), CALLBACK_WINDOW);
  written(h, 2205);
  written(h, 2205);
  play(50);
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);  // again: no change
  MMTIME t{};
  t.wType = TIME_BYTES;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  // 50 ms of 22.05 bytes are 1102.5, rounded down. The same value 100 ticks later shows that the
  // paused time is not counted as played.
  EXPECT_EQ(t.u.cb, 1102u);
  written(h, 2205);  // waits with the others
  play(100);
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.cb, 1102u);
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);  // at 150: 50 ms of the first left
  play(400);
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);  // not paused: no change
  EXPECT_EQ(take(), (std::vector<std::string>{"open@0", "done:0@200", "done:1@300", "done:2@400"}));

  // Paused with nothing queued is not starved: no gap for it.
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  play(100);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  // A piece without data is a gap. The first buffer gives one piece starting at 0 although the
  // pause cut through it, so a pause does not split a piece. The second starts at 200, after the
  // 100 paused ticks.
  std::vector<DWORD> starts, gaps;
  W16WaveTake tk;
  ASSERT_TRUE(w16_WaveTake(0, 0, &tk));
  for (DWORD i = 0; i < tk.pieces; ++i) {
    W16WavePiece p;
    ASSERT_TRUE(w16_WavePiece(0, 0, i, &p));
    (p.data ? starts : gaps).push_back(p.startTick);
  }
  EXPECT_EQ(starts, (std::vector<DWORD>{0, 200, 300}));
  EXPECT_EQ(gaps, (std::vector<DWORD>{400}));  // starved from 400 to the pause at 550
}

// At tick 150 the first buffer has been returned, the second is half played and the third not
// begun. The reset gives back the last two at that tick, sets their flags before any message is
// fetched and puts the position back to 0.
TEST_F(WavePlaying, ResetReturnsEveryBufferAtOnceAndLeavesThePauseAsItWas) {
  HWAVEOUT h = openTold(0, pcm(22050, 1, 8), CALLBACK_WINDOW);
  WAVEHDR *b[3];
  for (WAVEHDR *&x : b) x = written(h, 2205);
  play(150);
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  for (WAVEHDR *x : b) EXPECT_EQ(x->dwFlags, WHDR_PREPARED | WHDR_DONE);
  MMTIME t{};
  t.wType = TIME_BYTES;
  ASSERT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.cb, 0u);
  w16h_Pump();
  EXPECT_EQ(take(), (std::vector<std::string>{"open@0", "done:0@100", "done:1@150", "done:2@150"}));
  // The recording holds the first whole and the heard half of the second.
  W16WavePiece p;
  ASSERT_TRUE(w16_WavePiece(0, 0, 1, &p));
  EXPECT_EQ(p.startTick, 100u);
  // The recording is cut to what was heard, 50 ms or 1102 bytes, and must equal the start of the
  // source buffer.
  EXPECT_EQ(p.bytes, 1102u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(p.data), p.bytes), bufferNumber(1).bytes().substr(0, 1102));

  // Reset while paused: the device stays paused.
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  written(h, 2205);
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  // Nothing returns during the 200 ticks, which shows the pause outlived the reset. The restart
  // comes at tick 350, so this 100 ms buffer is back at 450.
  written(h, 2205);
  play(200);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:3@150"}));
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  play(100);
  EXPECT_EQ(take(), (std::vector<std::string>{"done:4@450"}));
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(WavePlaying, AWaitingRetrievalEndsForTheNextBufferADeviceReturns) {
  HWAVEOUT h = openTold(0, pcm(22050, 1, 8), CALLBACK_WINDOW);
  written(h, 2205);
  MSG m;
  // The clock is not advanced here by the test: the waiting GetMessage must itself run time on to
  // the return at tick 100.
  ASSERT_TRUE(GetMessage(&m, 0, MM_WOM_DONE, MM_WOM_DONE));
  EXPECT_EQ(GetTickCount(), 100u);
  EXPECT_EQ(m.wParam, h);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  w16h_Pump();
  // Empties the list of the first handle's messages, so that the second half compares only its
  // own.
  take();

  // A clock that skips idle time jumps to the return, for a function too.
  w16_DriveClock(0, 1000, TRUE);
  h = openTold(0, pcm(22050, 1, 8), CALLBACK_FUNCTION);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));  // makes the open call, at once
  EXPECT_EQ(GetTickCount(), 1000u);
  // 4410 bytes last 200 ms, so the clock goes from 1000 to 1200. The earlier PeekMessage left it
  // at 1000, as no buffer was queued to wait for. The buffer is number 1 because the numbers run
  // on from the first handle.
  written(h, 4410);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(take(), (std::vector<std::string>{"open@1000", "done:1@1200"}));
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

// The read field is what a variable set to 0 holds after waveOutGetVolume, so 0 in a refused row
// means it was left untouched.
struct VolumeCase {
  const char *what;
  UINT device;
  DWORD set;
  UINT setResult;
  UINT getResult;
  DWORD read;
};

// Volumes belong to the device and not to a handle. With separate left and right, both words are
// kept; with one volume only the low word counts, so full reads 0x0000FFFF and 0x12345678 reads
// back as 0x5678.
TEST_F(WaveDevices, VolumesFollowEachDevicesSupportAndOutliveOpens) {
  W16WaveOutDevice devices[3];
  w16_DefaultWaveOutDevice(&devices[0]);
  devices[1] = device("One Volume", 0x0FFF, 2, WAVECAPS_VOLUME);
  devices[2] = device("No Volume", 0x0FFF, 2, 0);
  ASSERT_TRUE(w16_SetWaveOutDevices(3, devices));
  DWORD v = 0;
  ASSERT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  ASSERT_EQ(waveOutGetVolume(1, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x0000FFFFu);
  const VolumeCase cases[] = {
      {"left and right apart", 0, 0x12345678, MMSYSERR_NOERROR, MMSYSERR_NOERROR, 0x12345678},
      {"one volume keeps the low word", 1, 0x12345678, MMSYSERR_NOERROR, MMSYSERR_NOERROR, 0x00005678},
      {"no volume at all", 2, 0x8000, MMSYSERR_NOTSUPPORTED, MMSYSERR_NOTSUPPORTED, 0},
      {"a device past the last", 3, 0x8000, MMSYSERR_BADDEVICEID, MMSYSERR_BADDEVICEID, 0},
      {"the mapper is no device here", WAVE_MAPPER, 0x8000, MMSYSERR_BADDEVICEID, MMSYSERR_BADDEVICEID, 0},
  };
  for (const VolumeCase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(waveOutSetVolume(c.device, c.set), c.setResult);
    DWORD read = 0;
    EXPECT_EQ(waveOutGetVolume(c.device, &read), c.getResult);
    EXPECT_EQ(read, c.read);
  }
  EXPECT_EQ(waveOutGetVolume(0, nullptr), MMSYSERR_INVALPARAM);
  HWAVEOUT h = openTold(0, pcm(22050, 2, 16), CALLBACK_NULL);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x12345678u);
  // New devices start full again.
  ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));
  ASSERT_EQ(waveOutGetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0xFFFFFFFFu);
}

// MIDI output has its own device count and volumes. The mapper takes a volume here, unlike the
// wave mapper, but only while at least one device exists. Values differ from row to row, so a mere
// leftover from the row before would be noticed.
TEST_F(WaveDevices, MidiOutputCountsItsDevicesAndKeepsTheirVolumes) {
  EXPECT_EQ(midiOutGetNumDevs(), 1u);
  DWORD v = 0;
  ASSERT_EQ(midiOutGetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  w16_SetMidiOutDevices(2);
  EXPECT_EQ(midiOutGetNumDevs(), 2u);
  const struct {
    UINT device;
    DWORD volume;
    UINT result;
  } cases[] = {{0, 0x11112222, MMSYSERR_NOERROR},
               {1, 0x80008000, MMSYSERR_NOERROR},
               {MIDI_MAPPER, 0x40004000, MMSYSERR_NOERROR},
               {2, 0x1234, MMSYSERR_BADDEVICEID}};
  for (const auto &c : cases) {
    EXPECT_EQ(midiOutSetVolume(c.device, c.volume), c.result) << c.device;
    DWORD read = 0;
    EXPECT_EQ(midiOutGetVolume(c.device, &read), c.result) << c.device;
    if (c.result == MMSYSERR_NOERROR) {
      EXPECT_EQ(read, c.volume) << c.device;
    }
  }
  EXPECT_EQ(midiOutGetVolume(0, nullptr), MMSYSERR_INVALPARAM);
  w16_SetMidiOutDevices(0);
  EXPECT_EQ(midiOutGetNumDevs(), 0u);
  EXPECT_EQ(midiOutSetVolume(MIDI_MAPPER, 1), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(midiOutSetVolume(0, 1), MMSYSERR_BADDEVICEID);

  // The record has every one of them.
  DWORD sets = 0;
  for (DWORD i = 0; i < w16_WaveCallCount(); ++i) {
    W16WaveCallRecord r;
    ASSERT_TRUE(w16_WaveCall(i, &r));
    if (r.call == W16_WAVECALL_midiOutSetVolume) ++sets;
  }
  // Four calls from the table and two after the devices were removed. Three of the six were
  // refused, so a refusal is recorded too.
  EXPECT_EQ(sets, 6u);
}

// The two numbers given to w16_FailWaveCall are the first use to fail and the step to the next: 3
// and 3 fail uses 3, 6 and 9; 1 and 0 fail one use; 2 and 1 fail the second and all after it. Uses
// count from the moment the failure is set.
TEST_F(WaveDevices, InjectedFailuresHitTheChosenUsesAndChangeNothing) {
  HWAVEOUT h = openTold(0, pcm(22050, 1, 8), CALLBACK_NULL);
  w16_FailWaveCall(W16_WAVECALL_waveOutWrite, 3, 3, MMSYSERR_NOMEM);
  std::vector<UINT> results;
  for (int i = 0; i < 9; ++i) {
    WAVEHDR *hdr = prepared(h, 100);
    UINT r = waveOutWrite(h, hdr, sizeof *hdr);
    results.push_back(r);
    // A refused write must not touch the header, so it stays prepared and could be written again.
    EXPECT_EQ(hdr->dwFlags, r == MMSYSERR_NOERROR ? WHDR_PREPARED | WHDR_INQUEUE : WHDR_PREPARED) << i;
  }
  const UINT N = MMSYSERR_NOMEM, K = MMSYSERR_NOERROR;
  EXPECT_EQ(results, (std::vector<UINT>{K, K, N, K, K, N, K, K, N}));
  play(100);
  W16WaveTake t;
  ASSERT_TRUE(w16_WaveTake(0, 0, &t));
  EXPECT_EQ(t.pieces, 6u);  // only what was queued played

  // Once, then never again; an error of 0 ends a call's failures.
  w16_FailWaveCall(W16_WAVECALL_waveOutPause, 1, 0, MMSYSERR_ERROR);
  EXPECT_EQ(waveOutPause(h), MMSYSERR_ERROR);
  EXPECT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  // The failed pause had no effect but the second one did, so without this restart the next buffer
  // would stay queued and the final close would be refused.
  EXPECT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  w16_FailWaveCall(W16_WAVECALL_waveOutWrite, 0, 0, 0);
  WAVEHDR *hdr = prepared(h, 10);
  EXPECT_EQ(waveOutWrite(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
  play(10);

  // A refused close leaves the device open; a failing count answers 0.
  w16_FailWaveCall(W16_WAVECALL_waveOutClose, 1, 0, MMSYSERR_ERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_ERROR);
  EXPECT_EQ(w16h_LiveWaveDevices(), 1u);
  w16_FailWaveCall(W16_WAVECALL_waveOutGetNumDevs, 2, 1, MMSYSERR_ERROR);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  // A device that will not open on a callback, as a mixer falls back from.
  w16_FailWaveCall(W16_WAVECALL_waveOutOpen, 1, 0, MMSYSERR_NOTSUPPORTED);
  HWAVEOUT again = 0;
  // A query is a use of waveOutOpen like any other, so it takes the injected error, which replaces
  // the answer it would have given.
  EXPECT_EQ(waveOutOpen(&again, 0, formatOf(pcm(22050, 1, 8)), 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  w16_FailWaveCall(W16_WAVECALL_waveOutGetNumDevs, 0, 0, 0);
  EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

// Runs a short session and compares the record entry by entry. The value depends on the call:
// flags for an open, the header's address for prepare and write, the volume for set and get, and 0
// for close and reset.
TEST_F(WaveDevices, EveryCallIsRecordedWithItsTickTargetResultAndValue) {
  const PCMWAVEFORMAT f = pcm(22050, 1, 8);
  w16h_Advance(7);
  HWAVEOUT h = 0;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, formatOf(f), sink_, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  WAVEHDR *hdr = buffer(2205);
  waveOutPrepareHeader(h, hdr, sizeof *hdr);
  waveOutWrite(h, hdr, sizeof *hdr);
  // The buffer lasts 100 ms, so at tick 57 it is half played and the close below is refused. At
  // 107 the reset follows, and it leaves the handle able to close at the end.
  w16h_Advance(50);
  waveOutSetVolume(0, 0x00010002);
  waveOutClose(h);
  w16h_Advance(50);
  waveOutReset(h);
  DWORD v;
  waveOutGetVolume(0, &v);
  DWORD address = static_cast<DWORD>(reinterpret_cast<uintptr_t>(hdr));
  // The target is what the caller passed: the open keeps WAVE_MAPPER and not the device chosen,
  // later calls have the handle, and the volume calls have the device number.
  const W16WaveCallRecord expected[] = {
      {W16_WAVECALL_waveOutOpen, 7, WAVE_MAPPER, MMSYSERR_NOERROR, CALLBACK_WINDOW},
      {W16_WAVECALL_waveOutPrepareHeader, 7, h, MMSYSERR_NOERROR, address},
      {W16_WAVECALL_waveOutWrite, 7, h, MMSYSERR_NOERROR, address},
      {W16_WAVECALL_waveOutSetVolume, 57, 0, MMSYSERR_NOERROR, 0x00010002},
      {W16_WAVECALL_waveOutClose, 57, h, WAVERR_STILLPLAYING, 0},
      {W16_WAVECALL_waveOutReset, 107, h, MMSYSERR_NOERROR, 0},
      {W16_WAVECALL_waveOutGetVolume, 107, 0, MMSYSERR_NOERROR, 0x00010002},
  };
  // The exact count also shows that advancing the clock adds no entries of its own.
  ASSERT_EQ(w16_WaveCallCount(), std::size(expected));
  for (DWORD i = 0; i < std::size(expected); ++i) {
    W16WaveCallRecord r;
    ASSERT_TRUE(w16_WaveCall(i, &r));
    SCOPED_TRACE(w16_WaveCallName(r.call));
    EXPECT_EQ(r.call, expected[i].call);
    EXPECT_EQ(r.tick, expected[i].tick);
    EXPECT_EQ(r.target, expected[i].target);
    EXPECT_EQ(r.result, expected[i].result);
    EXPECT_EQ(r.value, expected[i].value);
  }
  W16WaveCallRecord r;
  EXPECT_FALSE(w16_WaveCall(std::size(expected), &r));
  EXPECT_STREQ(w16_WaveCallName(W16_WAVECALL_waveOutWrite), "waveOutWrite");
  EXPECT_STREQ(w16_WaveCallName(W16_WAVECALL_midiOutSetVolume), "midiOutSetVolume");
  EXPECT_EQ(w16_WaveCallName(W16_WAVECALL_COUNT), nullptr);
  // Clearing empties the record but not the device's state, so the handle from the start is still
  // good and closes normally.
  w16_ClearWaveCalls();
  EXPECT_EQ(w16_WaveCallCount(), 0u);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

}  // namespace
