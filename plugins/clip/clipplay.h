/*
 * clipplay.h: CLIPPLAY's records: the instance's, its window object and the
 * plug-in's application object.
 *
 * An instance record comes from the host's heap (QXH_MemAlloc) in New and
 * goes back in Destroy; its player comes from the plug-in's own.  The
 * window object takes over the window the host gives in SetWindow and
 * keeps the procedure that window had, to give it back in
 * clip_ReleaseWindow.  A repaint never changes the player's state.
 */
#ifndef CLIPPLAY_CLIPPLAY_H
#define CLIPPLAY_CLIPPLAY_H

#include "appfw/afapp.h"
#include "appfw/afwnd.h"
#include "clipavi.h"

class ClipWindow;

struct ClipInstanceData {
  ClipWindow *window;  // null until SetWindow gives a window
  AviPlayer *player;   // null when it could not be made, or after clip_ReleaseWindow
  uint16_t autostart;  // the element's autostart="true"
  uint16_t loop;       // the element's loop="true": kept, and handed to Play, which plays once
  uint16_t mode;       // QX_EMBED or QX_FULL
};

// The commands of the pop-up menu.
enum ClipCommand : UINT {
  kClipPlay = 1000,
  kClipPause = 1001,
  kClipRewind = 1002,
  kClipForward = 1003,
  kClipFrameBack = 1004,
  kClipFrameForward = 1005,
};

class ClipWindow : public CWnd {
 public:
  explicit ClipWindow(ClipInstanceData *data) : data(data) {}
  ~ClipWindow() override;

  ClipInstanceData *data;
  WNDPROC previous = nullptr;  // the window's procedure before it was taken over
  WNDPROC *GetSuperWndProcAddr() override { return &previous; }

  void OnPaint();
  void OnPaletteChanged(CWnd *changer);
  void OnLButtonDown(UINT flags, POINT at);
  void OnRButtonDown(UINT flags, POINT at);
  void OnPlay();
  void OnPause();
  void OnRewind();
  void OnForward();
  void OnFrameBack();
  void OnFrameForward();
  AF_DECLARE_MESSAGE_MAP();

 private:
  AviPlayer *player() const { return data != nullptr ? data->player : nullptr; }
};

// The plug-in file's application object: no behaviour of its own.
class ClipPluginApp : public CWinApp {
 public:
  ClipPluginApp() : CWinApp("CLIPPLAY") {}
};

/* Closes and deletes the player, gives the window its procedure back and
 * deletes the window object. */
void clip_ReleaseWindow(ClipInstanceData *data);

#endif
