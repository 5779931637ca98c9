/*
 * mci.h: the Media Control Interface, its command messages and the devices
 * the stand-in plays.
 *
 * A device is opened by type and element (MCI_OPEN with MCI_OPEN_TYPE and
 * MCI_OPEN_ELEMENT); the element is a file that must exist in the DOS root.
 * Three types are known:
 *   "waveaudio"    a PCM WAV file, whose data (its length from the RIFF
 *                  header, never past the end of the file) plays through the
 *                  wave output mapper (mmwave.h), so its samples land in the
 *                  recording of the device that took it;
 *   "sequencer"    a MIDI file, and
 *   "SonivelFile"  a packetized LA/LMA file: both play for the length a test
 *                  sets per file (w16_SetMciMediaLength; one second when
 *                  none is set) on the machine clock, making no sound.
 * The digital-video device "avivideo" is mciavi.h's.
 * A play runs on the machine clock from its start (MCI_FROM, else the
 * current position) to its end (MCI_TO, else the length); a pause keeps its
 * place and its pending notice, MCI_RESUME goes on.  The end is found at
 * the start of a message retrieval (message.h), not at interrupt time: the
 * waveaudio device then closes its wave output, and the notice asked for
 * with MCI_NOTIFY is posted to the callback window as MM_MCINOTIFY
 * (mmnotify.h; wParam how it ended, lParam the device identifier).  A play
 * with a pending notice ends that notice SUPERSEDED when it asks for one
 * itself, else ABORTED; MCI_STOP, MCI_SEEK and MCI_CLOSE end it ABORTED.
 *
 * Every command is recorded (tick, device, command, flags, result), and
 * any command can be made to fail with a chosen error on its next uses.
 * Devices live until MCI_CLOSE (w16h_LiveMciDevices counts them).
 */
#ifndef WIN16_MCI_H
#define WIN16_MCI_H

#include "win16/mmnotify.h"
#include "win16/win16.h"

typedef UINT MCIDEVICEID;
typedef DWORD MCIERROR;

/* ---- Commands ---- */
#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_SEEK 0x0807
#define MCI_STOP 0x0808
#define MCI_PAUSE 0x0809
#define MCI_SET 0x080D
#define MCI_STATUS 0x0814
#define MCI_RESUME 0x0855

/* ---- Flags every command takes ---- */
#define MCI_NOTIFY 0x00000001UL
#define MCI_WAIT 0x00000002UL
#define MCI_FROM 0x00000004UL
#define MCI_TO 0x00000008UL

/* MCI_OPEN */
#define MCI_OPEN_SHAREABLE 0x00000100UL
#define MCI_OPEN_ELEMENT 0x00000200UL
#define MCI_OPEN_ALIAS 0x00000400UL
#define MCI_OPEN_TYPE 0x00002000UL

/* MCI_SEEK */
#define MCI_SEEK_TO_START 0x00000100UL
#define MCI_SEEK_TO_END 0x00000200UL

/* MCI_STATUS */
#define MCI_STATUS_ITEM 0x00000100UL
#define MCI_STATUS_LENGTH 0x00000001UL
#define MCI_STATUS_POSITION 0x00000002UL
#define MCI_STATUS_MODE 0x00000004UL
#define MCI_STATUS_TIME_FORMAT 0x00000006UL
#define MCI_SEQ_STATUS_PORT 0x00004003UL

/* Answers of MCI_STATUS_MODE. */
#define MCI_MODE_STOP 525
#define MCI_MODE_PLAY 526
#define MCI_MODE_PAUSE 529

/* MCI_SET */
#define MCI_SET_TIME_FORMAT 0x00000400UL
#define MCI_SEQ_SET_PORT 0x00020000UL
#define MCI_FORMAT_MILLISECONDS 0
#define MCI_FORMAT_FRAMES 3
/* The port that lets the system choose the MIDI output. */
#define MCI_SEQ_MAPPER 0xFFFF

/* ---- Parameter blocks (dwParam2 points at one) ---- */
typedef struct __attribute__((packed)) MCI_GENERIC_PARMS {
  DWORD dwCallback; /* low word: the window MCI_NOTIFY posts to */
} MCI_GENERIC_PARMS;

typedef struct __attribute__((packed)) MCI_OPEN_PARMS {
  DWORD dwCallback;
  MCIDEVICEID wDeviceID; /* out: the device */
  UINT wReserved0;
  const char *lpstrDeviceType;
  const char *lpstrElementName;
  const char *lpstrAlias;
} MCI_OPEN_PARMS;
static_assert(sizeof(MCI_OPEN_PARMS) == 20, "MCI_OPEN_PARMS: the Win16 record of far pointers");

typedef struct __attribute__((packed)) MCI_PLAY_PARMS {
  DWORD dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
} MCI_PLAY_PARMS;

typedef struct __attribute__((packed)) MCI_SEEK_PARMS {
  DWORD dwCallback;
  DWORD dwTo;
} MCI_SEEK_PARMS;

typedef struct __attribute__((packed)) MCI_STATUS_PARMS {
  DWORD dwCallback;
  DWORD dwReturn; /* out */
  DWORD dwItem;
  DWORD dwTrack;
} MCI_STATUS_PARMS;

typedef struct __attribute__((packed)) MCI_SET_PARMS {
  DWORD dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
} MCI_SET_PARMS;

typedef struct __attribute__((packed)) MCI_SEQ_SET_PARMS {
  DWORD dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
  DWORD dwTempo;
  DWORD dwPort;
  DWORD dwSlave;
  DWORD dwMaster;
  DWORD dwOffset;
} MCI_SEQ_SET_PARMS;

/* ---- Errors ---- */
#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 61)
#define MCIERR_WAVE_OUTPUTSINUSE (MCIERR_BASE + 64)
#define MCIERR_SEQ_PORT_NONEXISTENT (MCIERR_BASE + 82)

/* Sends a command to a device (MCI_OPEN: to none, 0); 0 or an MCIERR_*. */
WIN16_API MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, DWORD param);

/* Copies the error's text (at most `size` characters with the terminating
 * zero); FALSE, with "Unknown error" copied, for a code it does not know. */
WIN16_API BOOL mciGetErrorString(MCIERROR error, char *buffer, UINT size);

/* ---- Settings and checks for tests ---- */

/* How long a "sequencer" or "SonivelFile" element plays, by its DOS path
 * (case ignored); 0 forgets it (one second again). */
WIN16_API void w16_SetMciMediaLength(const char *path, DWORD milliseconds);

/* Makes a command fail: its `first`-th use from now (1: the next use) and
 * then every `every`-th use (0: no more) answers `error` and does nothing
 * else.  An error of 0 ends the command's failures. */
WIN16_API void w16_FailMciCommand(UINT message, DWORD first, DWORD every, MCIERROR error);

typedef struct W16MciCommandRecord {
  DWORD tick;
  MCIDEVICEID device; /* MCI_OPEN: the device made, 0 when none */
  UINT message;
  DWORD flags;
  MCIERROR result;
  DWORD from, to;     /* MCI_PLAY: dwFrom and dwTo as given (0 when not flagged) */
} W16MciCommandRecord;

WIN16_API DWORD w16_MciCommandCount(void);
WIN16_API BOOL w16_MciCommand(DWORD index, W16MciCommandRecord *record);
WIN16_API void w16_ClearMciCommands(void);
/* Puts the settings above back as at the start: no lengths set, no
 * failures, an empty record; for a test to start from. */
WIN16_API void w16_ResetMciSettings(void);
/* The command's name ("MCI_PLAY"), "?" for one it does not know. */
WIN16_API const char *w16_MciCommandName(UINT message);

/* Open devices. */
WIN16_API UINT w16h_LiveMciDevices(void);

#endif
