/*
 * chanblnd.h: CHANBLND, the sound channel mixer.
 *
 * A client registers sounds (PCM samples it keeps in memory), queues them
 * on up to eight channels, and the mixer converts and adds the running
 * channels into a small ring of wave buffers it writes to one wave output
 * device.  The mixer is serviced by a multimedia timer, by the device's
 * buffer-done callback or by the client's idle calls, as the device's
 * profile says.  Its 26 exports, by ordinal, are its whole interface; the
 * context and sound handles are opaque to the client.
 *
 * Results are 16-bit: 0 for success and 1 for a refusal unless an export
 * says otherwise.  A channel number is taken as the number AND (channel
 * count - 1).
 */
#ifndef CHANBLND_CHANBLND_H
#define CHANBLND_CHANBLND_H

#include "win16/win16.h"

#define CHANBLND_API(type) extern "C" __attribute__((visibility("default"))) type

/* A sound as the client describes it to CHANBLND_07 (30 bytes). */
typedef struct __attribute__((packed)) MixSoundDesc {
  const BYTE *data;      /* the samples: 8-bit unsigned or 16-bit signed, interleaved when stereo */
  DWORD length;          /* bytes of them */
  WORD formatTag;        /* copied, not examined */
  WORD channels;         /* 1 or 2 */
  DWORD samplesPerSec;   /* 44100 and 22050 are played as such, any other rate as 11025 */
  WORD bitsPerSample;    /* 8 or 16 */
  DWORD flags;           /* MIX_SOUND_REPEAT */
  DWORD repeats;         /* further plays with MIX_SOUND_REPEAT */
  DWORD unused;
} MixSoundDesc;
static_assert(sizeof(MixSoundDesc) == 30, "the client's 30-byte sound description");

#define MIX_SOUND_REPEAT 4UL

/* The interface version (CHANBLND_24) and identification tag (CHANBLND_25:
 * "CBLD" in memory order). */
#define MIX_VERSION 11
#define MIX_TAG 0x444C4243UL

/* The options of CHANBLND_05 and CHANBLND_06. */
enum {
  MIX_OPT_BUFFER_MS = 0,
  MIX_OPT_BUFFER_BYTES = 1,
  MIX_OPT_BUFFER_COUNT = 2,
  MIX_OPT_SERVICE_MODE = 3, /* 0 timer, 2 device callback, any other value the client's idle calls */
  MIX_OPT_TIMER_PERIOD = 4,
  MIX_OPT_TIMER_RESOLUTION = 5,
  MIX_OPT_PLAY_MODE = 6,
  MIX_OPT_RESERVED = 7,
  MIX_OPTION_COUNT = 8
};

typedef struct MixerContext MixerContext;
typedef struct MixSound MixSound;

CHANBLND_API(INT16) LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, char *commandLine);
CHANBLND_API(INT16) WEP(INT16 reason);

/* Opens a mixer: its context, null without a wave device or memory. */
CHANBLND_API(MixerContext *) CHANBLND_01(void);
/* Closes it: stops everything, releases every sound, frees the context. */
CHANBLND_API(UINT) CHANBLND_02(MixerContext *mixer);
/* The channel count (1 to 8). */
CHANBLND_API(UINT) CHANBLND_03(MixerContext *mixer);
/* Output on (1) or off (0: every channel flushed, the device closed); the value. */
CHANBLND_API(UINT) CHANBLND_04(MixerContext *mixer, UINT on);
/* Sets option 0..7 to the value's low word; 1 outside them or for a
 * buffer count above 16. */
CHANBLND_API(UINT) CHANBLND_05(MixerContext *mixer, UINT index, DWORD value);
/* Option 0..7, -1 outside them. */
CHANBLND_API(LONG) CHANBLND_06(MixerContext *mixer, UINT index);
/* Registers a sound and puts its handle in *sound. */
CHANBLND_API(UINT) CHANBLND_07(MixerContext *mixer, const MixSoundDesc *desc, MixSound **sound);
/* Releases a sound, taking it off every channel. */
CHANBLND_API(UINT) CHANBLND_08(MixerContext *mixer, MixSound *sound);
/* Queues a sound on a channel, opening the device for the first. */
CHANBLND_API(UINT) CHANBLND_09(MixerContext *mixer, MixSound *sound, UINT channel, UINT callerValue);
/* 1 while the sound is queued, 2 while only a buffer in play holds it, else 0. */
CHANBLND_API(UINT) CHANBLND_10(MixerContext *mixer, MixSound *sound);
/* Starts a channel (and runs a service asked for meanwhile). */
CHANBLND_API(UINT) CHANBLND_11(MixerContext *mixer, UINT channel);
/* Stops a channel, keeping its queue. */
CHANBLND_API(UINT) CHANBLND_12(MixerContext *mixer, UINT channel);
/* Flushes a channel: releases its current and queued sounds. */
CHANBLND_API(UINT) CHANBLND_13(MixerContext *mixer, UINT channel);
/* Ends the repeating of the channel's current sound. */
CHANBLND_API(UINT) CHANBLND_14(MixerContext *mixer, UINT channel);
/* 1 when the channel has a current sound. */
CHANBLND_API(UINT) CHANBLND_15(MixerContext *mixer, UINT channel);
/* Pauses and resumes a channel. */
CHANBLND_API(UINT) CHANBLND_16(MixerContext *mixer, UINT channel);
CHANBLND_API(UINT) CHANBLND_17(MixerContext *mixer, UINT channel);
/* A channel's volume: its low word sets the gain. */
CHANBLND_API(UINT) CHANBLND_18(MixerContext *mixer, UINT channel, DWORD volume);
CHANBLND_API(UINT) CHANBLND_19(MixerContext *mixer, UINT channel, DWORD *volume);
/* The device's volume: set and remembered; read (waveOutGetVolume's result). */
CHANBLND_API(UINT) CHANBLND_20(MixerContext *mixer, DWORD volume);
CHANBLND_API(UINT) CHANBLND_21(MixerContext *mixer, DWORD *volume);
/* The idle call: services a polled mixer (and a callback one after a first
 * sound) and dispatches the mixer's messages; the polled service's answer
 * (1 while something plays). */
CHANBLND_API(UINT) CHANBLND_22(MixerContext *mixer);
/* Services the mixer now unless it is busy; the service's answer. */
CHANBLND_API(UINT) CHANBLND_23(MixerContext *mixer);
CHANBLND_API(UINT) CHANBLND_24(void);
CHANBLND_API(DWORD) CHANBLND_25(void);
/* The module whose file name, ending in "INI", names the settings file;
 * call before CHANBLND_01. */
CHANBLND_API(UINT) CHANBLND_26(HINSTANCE module);

#endif
