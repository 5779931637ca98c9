/*
 * clipavi.h: AviPlayer, the clip's digital-video device as the plug-in
 * drives it through MCI.
 *
 * `device` keeps the last device's identifier after a close; `open` says
 * whether that device is still open, and a command to a device that is no
 * longer open is not sent (its identifier may be another's by then): it
 * answers MCIERR_INVALID_DEVICE_ID, as the device itself would have.  Every
 * command that fails keeps its error in `lastError`; every failure but the
 * open's, the window's, the realize's and the update's closes the device.
 * Lengths and positions are the device's frames, all 32 bits of them.
 */
#ifndef CLIPPLAY_CLIPAVI_H
#define CLIPPLAY_CLIPAVI_H

#include "appfw/afwnd.h"
#include "win16/mciavi.h"

class AviPlayer {
 public:
  AviPlayer() = default;
  AviPlayer(const AviPlayer &) = delete;
  AviPlayer &operator=(const AviPlayer &) = delete;
  ~AviPlayer() { Close(); }

  // Opens the file as an element drawing into `window`: 1, or 0 (with the
  // MCI error's text in a box) when it cannot.
  BOOL Open(const char *file, CWnd *window);
  void Close();
  void Update();
  BOOL Play(BOOL loop);
  BOOL Pause();
  void Realize();
  BOOL SeekToStart() { return Seek(MCI_SEEK_TO_START); }
  BOOL SeekToEnd() { return Seek(MCI_SEEK_TO_END); }
  BOOL StepForward();
  BOOL StepBack();
  DWORD GetLength() { return Status(MCI_STATUS_LENGTH); }
  DWORD GetPosition() { return Status(MCI_STATUS_POSITION); }
  BOOL CentreInWindow();

  uint16_t opened = 0;
  uint16_t playing = 0;
  HWND window = 0;
  MCIDEVICEID device = 0;
  DWORD lastError = 0;

 private:
  MCIERROR Send(UINT message, DWORD flags, void *block);
  // Closes after a failed command: 0.
  BOOL Fail(bool clearOpened);
  BOOL PauseIfPlaying();
  BOOL Seek(DWORD where);
  DWORD Status(DWORD item);

  bool open_ = false;
};

#endif
