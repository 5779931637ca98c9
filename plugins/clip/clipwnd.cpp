// clipwnd.cpp: ClipWindow, the window the clip plays in: paints, clicks,
// the pop-up menu and its commands.
#include "clipplay.h"

#include "appfw/afgdi.h"
#include "appfw/afmenu.h"
#include "win16/input.h"

// A menu choice comes back as a command to this window, because OnRButtonDown names it as the
// menu's owner; the command entries here must match the identifiers appended there.
AF_MESSAGE_MAP(ClipWindow, CWnd, af_OnMessage<&ClipWindow::OnPaint>(WM_PAINT),
               af_OnMessage<&ClipWindow::OnPaletteChanged>(WM_PALETTECHANGED),
               af_OnMessage<&ClipWindow::OnLButtonDown>(WM_LBUTTONDOWN),
               af_OnMessage<&ClipWindow::OnRButtonDown>(WM_RBUTTONDOWN),
               af_OnCommand<&ClipWindow::OnPlay>(kClipPlay), af_OnCommand<&ClipWindow::OnPause>(kClipPause),
               af_OnCommand<&ClipWindow::OnRewind>(kClipRewind), af_OnCommand<&ClipWindow::OnForward>(kClipForward),
               af_OnCommand<&ClipWindow::OnFrameBack>(kClipFrameBack),
               af_OnCommand<&ClipWindow::OnFrameForward>(kClipFrameForward));

ClipWindow::~ClipWindow() = default;

void ClipWindow::OnPaint() {
  // Made even without a player: its BeginPaint validates the update region, and without that
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (AviPlayer *p = player()) p->Update();
}

void ClipWindow::OnPaletteChanged(CWnd *changer) {
  // Windows also sends this message to the window that changed the palette; realizing again in
  // answer to its own change could go round without end.
  if (changer != this && player() != nullptr) player()->Realize();
}

void ClipWindow::OnLButtonDown(UINT, POINT) {
  AviPlayer *p = player();
  if (p == nullptr) return;
  if (p->playing) {
    p->Pause();
    return;
  }
  // A click on a clip that has run to its end starts it over; the menu's Play goes on from where
  // the clip stands.
  if (p->GetPosition() >= p->GetLength()) p->SeekToStart();
  p->Play(data->loop);
}

void ClipWindow::OnRButtonDown(UINT, POINT at) {
  Default();
  AviPlayer *p = player();
  if (p == nullptr) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // The playing flag greys exactly one of Play and Pause.
  menu.AppendMenu(MF_STRING | (p->playing ? MF_GRAYED : 0), kClipPlay, "Play...");
  menu.AppendMenu(MF_STRING | (p->playing ? 0 : MF_GRAYED), kClipPause, "Pause...");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kClipRewind, "Rewind (Start of movie)...");
  menu.AppendMenu(MF_STRING, kClipForward, "Forward (End of movie)...");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kClipFrameBack, "Frame Back...");
  menu.AppendMenu(MF_STRING, kClipFrameForward, "Frame Forward...");
  // The click comes in client coordinates, but TrackPopupMenu wants screen ones.
  ClientToScreen(&at);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

void ClipWindow::OnPlay() {
  if (AviPlayer *p = player()) p->Play(data->loop);
}
void ClipWindow::OnPause() {
  if (AviPlayer *p = player()) p->Pause();
}
void ClipWindow::OnRewind() {
  if (AviPlayer *p = player()) p->SeekToStart();
}
void ClipWindow::OnForward() {
  if (AviPlayer *p = player()) p->SeekToEnd();
}
void ClipWindow::OnFrameBack() {
  if (AviPlayer *p = player()) p->StepBack();
}
void ClipWindow::OnFrameForward() {
  if (AviPlayer *p = player()) p->StepForward();
}

// The window gets its old procedure back before its object is deleted, so no message reaches a
// dead object. Both pointers end null, so a second call does nothing.
void clip_ReleaseWindow(ClipInstanceData *data) {
  if (data->player != nullptr) {
    data->player->Close();
    delete data->player;
    data->player = nullptr;
  }
  if (ClipWindow *w = data->window) {
    w->UnsubclassWindow();
    delete w;
    data->window = nullptr;
  }
}
