/*
 * waverec.h: what tests and the host read of the sound the wave output
 * devices played (mmwave.h).
 *
 * Each device keeps a recording: one take per open, in the open's format,
 * holding its pieces in the order they played.  A piece is a buffer's
 * bytes as they were when the buffer was returned (the heard part of one
 * cut short by waveOutReset), or a gap: whole frames of silence the device
 * was starved for.  Buffers of 0 bytes and gaps shorter than a frame leave
 * no piece.  The time a device was paused or closed is in no take.
 *
 * A WAV file holds a run of takes of one format: the first run goes to the
 * path given, each later one (the format changed) to the path with "-2",
 * "-3" ... put before its extension.  A file is RIFF WAVE PCM: the takes'
 * pieces one after another, gaps as silence (128 for 8-bit samples, 0 for
 * 16-bit ones).
 */
#ifndef WIN16_WAVEREC_H
#define WIN16_WAVEREC_H

#include "win16/mmwave.h"

typedef struct W16WaveTake {
  PCMWAVEFORMAT format;
  DWORD openTick;
  DWORD closeTick; /* 0 while the take is open */
  BOOL open;       /* the device is still open on it */
  DWORD pieces;
} W16WaveTake;

typedef struct W16WavePiece {
  DWORD startTick;   /* the tick in which its first byte played, or the gap began */
  DWORD bytes;
  const BYTE *data;  /* its bytes, null for a gap; valid until the recording is emptied */
} W16WavePiece;

/* The takes of a device, 0 for a device that is none. */
WIN16_API DWORD w16_WaveTakes(UINT device);
/* A take and one of its pieces; FALSE past the last. */
WIN16_API BOOL w16_WaveTake(UINT device, DWORD take, W16WaveTake *out);
WIN16_API BOOL w16_WavePiece(UINT device, DWORD take, DWORD piece, W16WavePiece *out);

/* Empties a device's recording (an open take goes on, from no pieces). */
WIN16_API void w16_ClearWaveRecording(UINT device);

/* Writes the recording as WAV files (above); the number written, 0 when
 * the device has no take, -1 with a message on the debug output when a
 * file cannot be written (or a run is past the 4 GB a WAV file holds). */
WIN16_API LONG w16_SaveWaveRecording(UINT device, const char *path);

#endif
