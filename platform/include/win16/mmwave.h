/*
 * mmwave.h: the multimedia system's wave output, and the volume of its MIDI
 * output.
 *
 * The wave output devices are recording devices: a test (or the host) sets
 * how many there are and what each one says it plays, and every buffer a
 * device plays is kept in its recording (waverec.h).  A device plays on the
 * machine clock (clock.h), so a driven clock drives it: an open device,
 * not paused, plays its queued buffers one after another at the open
 * format's byte rate, the first from the tick it was written (or the
 * device restarted), each next one from the exact moment the one before
 * ended.  A buffer is done, and returned, at the first tick at which all
 * its bytes have played.  A device open, not paused and with nothing
 * queued is starved; the time it spends so is kept in the recording as a
 * gap.  Each device is open to one handle at a time.
 *
 * A device's state follows the clock at every call of this module and at
 * the start of every message retrieval (message.h), before the multimedia
 * timer events run.  What it tells its owner: with CALLBACK_WINDOW the
 * window is posted MM_WOM_OPEN, MM_WOM_DONE and MM_WOM_CLOSE when they
 * happen (wParam the handle; lParam of MM_WOM_DONE the header's address);
 * with CALLBACK_FUNCTION the function is called with WOM_OPEN, WOM_DONE
 * and WOM_CLOSE (param1 of WOM_DONE the header's address) from the next
 * message retrieval, at interrupt time (intrtime.h), in the order they
 * happened; waveOutReset and waveOutClose make the calls still owed by
 * their device before they return.  A retrieval made at interrupt time
 * makes no such call.
 *
 * Handles are 16-bit and numbered from 0x4001 up, never a small device
 * number, so that a handle passed where a device number is meant is
 * refused.  The calls that take a device number (waveOutGetDevCaps and the
 * volume calls) take only a number.
 *
 * Every call of this header, failed or not, is recorded (call, tick,
 * device or handle, result), and a test can make any of them fail on
 * chosen uses with a chosen error.
 *
 * Left out: looping buffers (WHDR_BEGINLOOP, WHDR_ENDLOOP: a buffer plays
 * once), pitch and playback rate, and task callbacks.  A synchronous
 * device (WAVECAPS_SYNC) needs WAVE_ALLOWSYNC to open and then plays as
 * the others do, without blocking in waveOutWrite.  The volume is kept,
 * not applied: the recording holds the bytes as written.
 */
#ifndef WIN16_MMWAVE_H
#define WIN16_MMWAVE_H

#include "win16/mmtime.h"
#include "win16/win16.h"

/* ---- Results ---- */
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_NOTENABLED 3
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34
#define WAVERR_SYNC 35

/* ---- Formats ---- */
#define WAVE_FORMAT_PCM 1

typedef struct __attribute__((packed)) WAVEFORMAT {
  WORD wFormatTag;      /* WAVE_FORMAT_PCM */
  WORD nChannels;       /* 1 mono, 2 stereo */
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec; /* nSamplesPerSec x nBlockAlign for PCM */
  WORD nBlockAlign;     /* bytes of one frame: channels x bits / 8 */
} WAVEFORMAT;
static_assert(sizeof(WAVEFORMAT) == 14, "WAVEFORMAT: the Win16 record");

typedef struct __attribute__((packed)) PCMWAVEFORMAT {
  WAVEFORMAT wf;
  WORD wBitsPerSample;  /* 8 (unsigned, 128 silent) or 16 (signed) */
} PCMWAVEFORMAT;
static_assert(sizeof(PCMWAVEFORMAT) == 16, "PCMWAVEFORMAT: the Win16 record");

/* The standard formats of WAVEOUTCAPS.dwFormats: rate (1 11025, 2 22050,
 * 4 44100 Hz), mono or stereo, 8 or 16 bits. */
#define WAVE_INVALIDFORMAT 0x00000000UL
#define WAVE_FORMAT_1M08 0x00000001UL
#define WAVE_FORMAT_1S08 0x00000002UL
#define WAVE_FORMAT_1M16 0x00000004UL
#define WAVE_FORMAT_1S16 0x00000008UL
#define WAVE_FORMAT_2M08 0x00000010UL
#define WAVE_FORMAT_2S08 0x00000020UL
#define WAVE_FORMAT_2M16 0x00000040UL
#define WAVE_FORMAT_2S16 0x00000080UL
#define WAVE_FORMAT_4M08 0x00000100UL
#define WAVE_FORMAT_4S08 0x00000200UL
#define WAVE_FORMAT_4M16 0x00000400UL
#define WAVE_FORMAT_4S16 0x00000800UL

/* ---- Capabilities ---- */
#define MAXPNAMELEN 32

/* WAVEOUTCAPS.dwSupport. */
#define WAVECAPS_PITCH 0x0001
#define WAVECAPS_PLAYBACKRATE 0x0002
#define WAVECAPS_VOLUME 0x0004
#define WAVECAPS_LRVOLUME 0x0008
#define WAVECAPS_SYNC 0x0010

typedef struct __attribute__((packed)) WAVEOUTCAPS {
  UINT wMid;            /* manufacturer */
  UINT wPid;            /* product */
  UINT vDriverVersion;  /* major version in the high byte */
  char szPname[MAXPNAMELEN];
  DWORD dwFormats;      /* WAVE_FORMAT_* it plays */
  UINT wChannels;       /* 1 or 2 */
  DWORD dwSupport;      /* WAVECAPS_* */
} WAVEOUTCAPS;
static_assert(sizeof(WAVEOUTCAPS) == 48, "WAVEOUTCAPS: the Win16 record");

/* ---- Buffers ---- */
typedef struct WAVEHDR {
  char *lpData;          /* the samples */
  DWORD dwBufferLength;  /* bytes of them */
  DWORD dwBytesRecorded; /* unused by output */
  DWORD dwUser;          /* the owner's */
  DWORD dwFlags;         /* WHDR_* */
  DWORD dwLoops;         /* unused here: buffers play once */
  struct WAVEHDR *lpNext;
  DWORD reserved;
} WAVEHDR;
static_assert(sizeof(WAVEHDR) == 32, "WAVEHDR: the Win16 record of far pointers");

#define WHDR_DONE 0x00000001UL     /* returned by the device */
#define WHDR_PREPARED 0x00000002UL /* prepared, until unprepared */
#define WHDR_INQUEUE 0x00000010UL  /* written and not yet returned */

/* ---- Opening ---- */
typedef HANDLE HWAVEOUT;

/* The device number that lets the system choose (waveOutOpen) or stands
 * for all devices together (waveOutGetDevCaps). */
#define WAVE_MAPPER ((UINT)0xFFFF)

/* waveOutOpen flags. */
#define WAVE_FORMAT_QUERY 0x0001UL
#define WAVE_ALLOWSYNC 0x0002UL
#define CALLBACK_TYPEMASK 0x00070000UL
#define CALLBACK_NULL 0x00000000UL
#define CALLBACK_WINDOW 0x00010000UL   /* dwCallback's low word is a window */
#define CALLBACK_FUNCTION 0x00030000UL /* dwCallback is an LPWAVECALLBACK */

/* What the device tells its window (wParam the handle) ... */
#define MM_WOM_OPEN 0x03BB
#define MM_WOM_CLOSE 0x03BC
#define MM_WOM_DONE 0x03BD /* lParam: the WAVEHDR's address */
/* ... and its function (param1 of WOM_DONE the WAVEHDR's address). */
#define WOM_OPEN MM_WOM_OPEN
#define WOM_CLOSE MM_WOM_CLOSE
#define WOM_DONE MM_WOM_DONE

typedef void (*LPWAVECALLBACK)(HWAVEOUT hwo, UINT msg, DWORD instance, DWORD param1, DWORD param2);

/* The number of wave output devices (w16_SetWaveOutDevices; 0 is allowed). */
WIN16_API UINT waveOutGetNumDevs(void);

/* Copies the first `size` bytes (at most the record) of a device's
 * capabilities.  WAVE_MAPPER answers for all devices together: product
 * "Wave Mapper", every format some device plays, the most channels, the
 * support every device has.  MMSYSERR_BADDEVICEID for a number past the
 * devices (and for WAVE_MAPPER when there are none), MMSYSERR_INVALPARAM
 * for a null record. */
WIN16_API UINT waveOutGetDevCaps(UINT device, WAVEOUTCAPS *caps, UINT size);

/* Opens a device (or, with WAVE_MAPPER, the first free device that plays
 * the format) and puts its handle in *hwo; with WAVE_FORMAT_QUERY only
 * answers whether the device would play the format (hwo may then be null;
 * nothing opens, nothing is told).  A device plays a PCM format of 1 or 2
 * channels (at most its wChannels) and 8 or 16 bits whose block align and
 * byte rate agree with them, at 11025, 22050 or 44100 Hz when dwFormats
 * has that format's bit, or at another rate in its range of other rates
 * (W16WaveOutDevice) when dwFormats has the channels and bits at some rate.
 * Results: MMSYSERR_INVALFLAG for unknown flags or callback kinds,
 * MMSYSERR_INVALPARAM for a null format or handle out, a callback window
 * that is none or a null callback function, MMSYSERR_BADDEVICEID,
 * WAVERR_BADFORMAT for a format the device does not play, WAVERR_SYNC for
 * a synchronous device without WAVE_ALLOWSYNC, MMSYSERR_ALLOCATED for a
 * device that is open (the mapper: when every device that plays the format
 * is open or synchronous, ALLOCATED before SYNC before BADFORMAT).  A
 * device opens playing (not paused), with nothing queued. */
WIN16_API UINT waveOutOpen(HWAVEOUT *hwo, UINT device, const WAVEFORMAT *format, DWORD callback,
                           DWORD instance, DWORD flags);

/* Closes the device; WAVERR_STILLPLAYING (nothing done) while a buffer is
 * queued.  The handle is invalid afterwards. */
WIN16_API UINT waveOutClose(HWAVEOUT hwo);

/* Marks a header WHDR_PREPARED (once prepared, again is no change);
 * MMSYSERR_INVALPARAM for a null header, a size below the record or null
 * data of a nonzero length, WAVERR_STILLPLAYING for a queued header. */
WIN16_API UINT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR *header, UINT size);
/* Clears WHDR_PREPARED (an unprepared header is no change); errors as
 * above, WAVERR_STILLPLAYING while the header is queued. */
WIN16_API UINT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR *header, UINT size);

/* Queues a prepared buffer: WHDR_DONE cleared, WHDR_INQUEUE set until the
 * device returns it (then WHDR_DONE set).  WAVERR_UNPREPARED for an
 * unprepared header, WAVERR_STILLPLAYING for one already queued (on any
 * device).  Allowed at interrupt time.  A buffer of 0 bytes is returned as
 * soon as it is reached. */
WIN16_API UINT waveOutWrite(HWAVEOUT hwo, WAVEHDR *header, UINT size);

/* Pauses playing where it is (again: no change); buffers written meanwhile
 * wait.  A paused device is not starved. */
WIN16_API UINT waveOutPause(HWAVEOUT hwo);
/* Plays on from where it paused (not paused: no change). */
WIN16_API UINT waveOutRestart(HWAVEOUT hwo);
/* Stops playing: every queued buffer is returned done at once (the part of
 * the playing one that was heard is recorded), the position goes back to
 * 0; the pause stays as it was. */
WIN16_API UINT waveOutReset(HWAVEOUT hwo);

/* The bytes played since the open or the last reset, as TIME_BYTES,
 * TIME_SAMPLES (frames) or TIME_MS; another asked type is answered as
 * TIME_BYTES (wType says so).  MMSYSERR_INVALPARAM for a null record or a
 * size below it. */
WIN16_API UINT waveOutGetPosition(HWAVEOUT hwo, MMTIME *time, UINT size);

/* A device's volume: left in the low word, right in the high word (0 to
 * 0xFFFF each, full at start).  A device without WAVECAPS_LRVOLUME keeps
 * only the low word, its one volume (the high word reads 0).
 * MMSYSERR_NOTSUPPORTED for a device without WAVECAPS_VOLUME,
 * MMSYSERR_BADDEVICEID; the volume outlives opens. */
WIN16_API UINT waveOutGetVolume(UINT device, DWORD *volume);
WIN16_API UINT waveOutSetVolume(UINT device, DWORD volume);

/* ---- MIDI output: devices and volume only ---- */
#define MIDI_MAPPER ((UINT)0xFFFF)

/* The number of MIDI output devices (1 at start, settable). */
WIN16_API UINT midiOutGetNumDevs(void);
/* A device's (or, while there are devices, the mapper's) volume, as for
 * wave output; all ones at start.  MMSYSERR_BADDEVICEID otherwise. */
WIN16_API UINT midiOutGetVolume(UINT device, DWORD *volume);
WIN16_API UINT midiOutSetVolume(UINT device, DWORD volume);

/* ---- Settings and checks for tests ---- */

/* A wave output device as the tests set it. */
typedef struct W16WaveOutDevice {
  WAVEOUTCAPS caps; /* what waveOutGetDevCaps answers; dwFormats, wChannels and
                       dwSupport are also what the device does */
  DWORD minRate;    /* the other rates it plays: minRate to maxRate Hz */
  DWORD maxRate;    /* (0 and 0: only the three standard ones) */
} W16WaveOutDevice;

/* The device every slot holds at start: "Stand-in Wave Out", driver 3.10,
 * every standard format, stereo, volume with left and right, other rates
 * from 5000 to 44100 Hz. */
WIN16_API void w16_DefaultWaveOutDevice(W16WaveOutDevice *device);

/* Sets the wave output devices (null `devices`: `count` default ones); one
 * at start.  Volumes go back to full and recordings are emptied.  FALSE
 * (nothing changed) while a device is open, or for a count of 0xFFFF. */
WIN16_API BOOL w16_SetWaveOutDevices(UINT count, const W16WaveOutDevice *devices);

/* Sets the number of MIDI output devices; their volumes go back to full. */
WIN16_API void w16_SetMidiOutDevices(UINT count);

/* The calls, numbered by wavecall.tbl. */
enum {
#define W16_WAVE_CALL(name) W16_WAVECALL_##name,
#include "win16/wavecall.tbl"
#undef W16_WAVE_CALL
  W16_WAVECALL_COUNT
};

/* The call's name ("waveOutWrite"), null for a number past the calls. */
WIN16_API const char *w16_WaveCallName(UINT call);

/* Makes a call fail: its `first`-th use from now (1: the next use) and then
 * every `every`-th use after that (0: no more) answer `error` and do
 * nothing else; a count call (waveOutGetNumDevs, midiOutGetNumDevs) then
 * answers 0.  An error of 0 ends the call's failures. */
WIN16_API void w16_FailWaveCall(UINT call, DWORD first, DWORD every, UINT error);

/* One recorded call. */
typedef struct W16WaveCallRecord {
  UINT call;    /* W16_WAVECALL_* */
  DWORD tick;   /* the tick count when it was made */
  UINT target;  /* the device number or handle it named (0 for the counts) */
  UINT result;  /* what it answered (a count for the counts) */
  DWORD value;  /* waveOutOpen: its flags; the header calls: the header's
                   address; the volume calls: the volume set or read */
} W16WaveCallRecord;

/* The calls recorded since the start or the last clearing, every one kept. */
WIN16_API DWORD w16_WaveCallCount(void);
/* The recorded call `index` (0 the first); FALSE past the last. */
WIN16_API BOOL w16_WaveCall(DWORD index, W16WaveCallRecord *record);
WIN16_API void w16_ClearWaveCalls(void);

#endif
