/*
 * mxcontext.h: the records of an open mixer and the functions its modules
 * share.
 *
 * One MixerContext per open mixer, in zeroed, locked global memory; the
 * client's handles point into it (a sound handle at its slot).  Three
 * parts: the settings and profiles (mxsettings.cpp, read at open), the
 * service (mxservice.cpp: buffers, channels, the device) and the exports
 * (mxexports.cpp).  `busy` keeps the client's calls and the interrupt-time
 * service apart: an interrupt-time entry that finds it set only sets
 * `serviceRequested`, which the export runs when it leaves.  At interrupt
 * time (`inCallback`) the mixer calls nothing of the system but
 * waveOutWrite, timeKillEvent and PostMessage.
 */
#ifndef CHANBLND_MXCONTEXT_H
#define CHANBLND_MXCONTEXT_H

#include "chanblnd/chanblnd.h"
#include "mxconvert.h"
#include "win16/mmwave.h"

constexpr int kMixChannels = 8;
constexpr int kMixSounds = 36;
constexpr int kMixBuffers = 16;
constexpr int kMixLevels = 3;
constexpr int kProfileWords = 9;

// The hidden window's messages: unlock a sound's data (lParam the data),
// close the device unless it was opened again since (lParam the context).
constexpr UINT kMsgUnlockData = 1690;
constexpr UINT kMsgCloseDevice = 1691;

// Buffer states.
enum : WORD { kBufEmpty = 0, kBufToFill = 1, kBufFilled = 2, kBufWritten = 4 };

// Service modes (option 3): a timer, the device's callback, or the
// client's idle calls (any other value).
enum : WORD { kModeTimer = 0, kModePolled = 1, kModeCallback = 2 };

struct MixSound {
  WORD inUse;
  PCMWAVEFORMAT format;  // derived from the description
  MixSoundDesc desc;     // the client's description; its repeat count counts down
  WORD rateClass;        // 2: 44100, 1: 22050, 0: any other rate, played as 11025
  WORD dataLocks;        // page locks taken on its data by queue calls, undone at release
};

struct MixChannel {
  WORD run;                    // mixed (1) or held with its queue (0)
  MixSound *current;           // the queue's head while it plays
  MixSound *queue[kMixSounds]; // in order, null after the last
  DWORD remaining;             // frames of the current sound still to play
  DWORD position;              // frames played
  const BYTE *data;            // the current sound's samples
  WORD callerValue;            // the client's, from the last queue call
  DWORD volume;                // its low word sets the gain
};

struct MixBuffer {
  WORD state;                       // kBuf*
  WAVEHDR header;
  DWORD allocated;                  // bytes of `block`
  HGLOBAL block;                    // the samples' global memory, 0 when none
  MixSound *sounds[kMixChannels];   // what each channel mixed into it
  WORD contributed[kMixChannels];
};

// An output format (fidelity level): bytes per sample, rate class, PCM.
struct MixFormat {
  WORD bytesPerSample;
  WORD rateClass;
  PCMWAVEFORMAT pcm;
};

// The nine words of a profile: options 0 to 7 and a reserved word.
struct MixProfile {
  WORD words[kProfileWords];
};

struct MixerContext {
  WORD active;
  WORD playingCount;      // sounds queued and not yet released since the device was idle
  WORD waveDevice;
  DWORD savedVolume;
  WORD volumeSaved;
  DWORD deviceVolume;
  HWAVEOUT wave;          // 0 while closed
  PCMWAVEFORMAT outputFormat;
  WORD bufferCount;       // buffers allocated
  MixBuffer buffers[kMixBuffers];
  WORD bufferSamples;
  WORD fidelity;
  WORD highestFidelity;
  WORD fidelityFixed;
  WORD channelCount;
  MixChannel channels[kMixChannels];
  WORD nextFreeHint;
  MixSound sounds[kMixSounds];
  MixProfile options;     // the current level's profile
  MixProfile profiles[kMixLevels];
  WORD deferredRelease;
  WORD busy;
  UINT timer;
  HWND window;
  WORD inCallback;
  WORD serviceRequested;
  WORD deviceOpened;      // set at each open; a posted close is skipped while set
  WORD newSound;          // the first sound of an idle period was queued
  MixFormat formats[kMixLevels];
  BYTE routines[mx::kRoutineTableSize];
  DWORD bufferSize;
  LPWAVECALLBACK callback;
  WORD locked;            // buffers and context are page-locked
  HGLOBAL self;           // the context's own block, freed at close
};

// ---- mxsettings.cpp ----
extern const MixFormat kMixFormats[kMixLevels];
// The module CHANBLND_26 named (its file name names the settings file) and
// the library's own instance (its resources).
void mix_SetSettingsModule(HINSTANCE module);
void mix_SetLibraryInstance(HINSTANCE instance);
// Reads the settings and profiles, probes the device, sets the options.
void mix_ReadSettings(MixerContext *m);
// Makes `level` current: output format and options.
void mix_UseLevel(MixerContext *m, WORD level);
// The lowest accepted level that plays the sound as it is.
WORD mix_LevelForSound(const MixerContext *m, const MixSound *s);
void mix_ComputeBufferSize(MixerContext *m);

// ---- mxservice.cpp ----
UINT mix_Service(MixerContext *m);
// Runs a service interrupt-time code asked for while the mixer was busy.
void mix_RunRequestedService(MixerContext *m);
void mix_TimerProc(UINT id, UINT msg, DWORD user, DWORD, DWORD);
void mix_WaveOutDoneProc(HWAVEOUT wave, UINT msg, DWORD instance, DWORD param1, DWORD);
void mix_StartSoundOnChannel(MixChannel *c, MixSound *s);
void mix_AdvanceChannel(MixerContext *m, MixChannel *c);
void mix_ReleaseSound(MixerContext *m, MixSound *s);
// Takes the sound off a channel's queue wherever it stands (the current
// sound's place goes to the next one); FALSE when it was not there.
BOOL mix_DropFromChannel(MixChannel *c, MixSound *s);
UINT mix_OpenWaveDevice(MixerContext *m, const MixSound *first);
UINT mix_CloseWaveDevice(MixerContext *m);
void mix_StartTimer(MixerContext *m);
void mix_StopTimer(MixerContext *m);
BOOL mix_LockForInterrupt(MixerContext *m);
void mix_UnlockForInterrupt(MixerContext *m);
void mix_FreeBuffers(MixerContext *m);
// Dispatches the hidden window's pending messages.
void mix_DispatchMessages(MixerContext *m);
LRESULT mix_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif
