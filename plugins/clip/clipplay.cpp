// clipplay.cpp: CLIPPLAY's entry points, its instance records and its
// application object.
#include "clipplay.h"

#include "plugglue/qxglue.h"
#include "win16/gdidraw.h"
#include "win16/kernel.h"
#include "win16/msgbox.h"

#include <strings.h>

#include <new>

namespace {

// Whatever amount is offered: the clip is read from its file.
constexpr int32_t kAnyAmount = 268435455;
// Windows versions (major * 100 + minor) above this show the first frame
// by stepping to it.
constexpr unsigned kStepsToFirstFrameAbove = 394;
constexpr INT16 kPrintPenWidth = 32;

ClipPluginApp g_app;

// Null before QXP_New has stored a record and again after QXP_Destroy, which is why callers test
// the result.
ClipInstanceData *dataOf(QXP *instance) { return static_cast<ClipInstanceData *>(instance->pdata); }

bool isTrue(const char *name, const char *wanted, const char *value) {
  // Case is ignored in both parts, but only the word "true" counts: "1", "yes" or an attribute
  // without a value leaves the option off.
  return name != nullptr && value != nullptr && strcasecmp(name, wanted) == 0 && strcasecmp(value, "true") == 0;
}

unsigned windowsVersion() {
  const DWORD v = GetVersion();
  // The lowest byte is the major version and the next one the minor: 3.95 arrives as 0x5F03 and
  // becomes 395, just above the limit of 394, while 3.10 becomes 310.
  return (v & 0xFF) * 100 + ((v >> 8) & 0xFF);
}

// Returning 0 here would make Windows refuse to load the library.
int16_t LibMain(HINSTANCE, WORD, WORD, char *) { return 1; }

}  // namespace

QXError QXP_Initialize(void) { return QXERR_NO_ERROR; }

void QXP_Shutdown(void) {}

QXError QXP_New(const char *, QXP *instance, uint16_t mode, int16_t argc, char **argn, char **argv, QXSavedData *) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  // This memory comes from the host's allocator and must go back through QXH_MemFree, not delete.
  auto *d = static_cast<ClipInstanceData *>(QXH_MemAlloc(sizeof(ClipInstanceData)));
  if (d == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  *d = ClipInstanceData{};
  // If this allocation fails the instance is still created, with a null player that
  // QXP_StreamAsFile checks for.
  d->player = new (std::nothrow) AviPlayer;
  d->mode = mode;
  for (int16_t i = 0; i < argc; ++i) {
    const char *name = argn != nullptr ? argn[i] : nullptr;
    const char *value = argv != nullptr ? argv[i] : nullptr;
    // Options are only ever switched on, so a later "false" for the same name does not undo an
    // earlier "true".
    if (isTrue(name, "autostart", value)) d->autostart = 1;
    if (isTrue(name, "loop", value)) d->loop = 1;
  }
  instance->pdata = d;
  return QXERR_NO_ERROR;
}

QXError QXP_Destroy(QXP *instance, QXSavedData **) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  if (ClipInstanceData *d = dataOf(instance)) {
    // The window was constructed with this record, so it is released before the record is freed.
    // Clearing pdata afterwards makes a second call do nothing.
    clip_ReleaseWindow(d);
    QXH_MemFree(d);
    instance->pdata = nullptr;
  }
  return QXERR_NO_ERROR;
}

QXError QXP_SetWindow(QXP *instance, QXWindow *record) {
  if (record == nullptr) return QXERR_GENERIC_ERROR;
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  ClipInstanceData *d = dataOf(instance);
  if (d == nullptr) return QXERR_GENERIC_ERROR;
  const HWND h = LOWORD(reinterpret_cast<QXGlueWindow *>(record)->window);
  // A null handle means that the window is gone, which is not an error: the clip's window is
  // released if there is one.
  if (h == 0) {
    if (d->window != nullptr) clip_ReleaseWindow(d);
    return QXERR_NO_ERROR;
  }
  if (d->window == nullptr) {
    auto *w = new (std::nothrow) ClipWindow(d);
    // The null test comes first so that a failed allocation is never used; deleting null below
    // does nothing.
    if (w == nullptr || !w->SubclassWindow(h)) {
      delete w;
      MessageBox(0, "SubclassWindow Failed", "Plug-in-test", MB_OK);
      return QXERR_GENERIC_ERROR;
    }
    // Stored only after subclassing succeeded, so a failed attempt is made afresh at the next
    // call.
    d->window = w;
  }
  d->window->Invalidate(TRUE);
  // Paints at once, without waiting for the invalidated area's turn in the message queue.
  d->window->UpdateWindow();
  return QXERR_NO_ERROR;
}

QXError QXP_NewStream(QXP *instance, const char *, QXStream *stream, uint16_t, uint16_t *stype) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  // The stream borrows the instance's record, so QXP_DestroyStream has nothing to free.
  stream->pdata = instance->pdata;
  *stype = QX_ASFILE;
  return QXERR_NO_ERROR;
}

int32_t QXP_WriteReady(QXP *, QXStream *) { return kAnyAmount; }

// Reports the whole block as consumed, so the host keeps delivering although the bytes are
// ignored.
int32_t QXP_Write(QXP *, QXStream *, int32_t, int32_t length, void *) { return length; }

QXError QXP_DestroyStream(QXP *, QXStream *, QXReason) { return QXERR_NO_ERROR; }

void QXP_StreamAsFile(QXP *instance, QXStream *, const char *fileName) {
  if (instance == nullptr || fileName == nullptr || *fileName == '\0') return;
  ClipInstanceData *d = dataOf(instance);
  if (d == nullptr || d->player == nullptr || d->window == nullptr) return;
  AviPlayer *p = d->player;
  // The result is not tested: after a failed open, Send refuses the commands that follow.
  p->Open(fileName, d->window);
  // Moved before the update, so that the picture is drawn in its final place.
  if (d->mode == QX_FULL) p->CentreInWindow();
  p->Update();
  if (windowsVersion() > kStepsToFirstFrameAbove) p->StepForward();
  if (d->autostart) p->Play(d->loop);
}

void QXP_Print(QXP *instance, QXPrint *print) {
  if (instance == nullptr || print == nullptr) return;
  auto *record = reinterpret_cast<QXGluePrint *>(print);
  if (record->mode == QX_FULL) {
    // Reports that the full page was not printed here; drawing takes place only in embedded mode.
    record->print.fullPrint.pluginPrinted = 0;
    return;
  }
  const QXEmbedPrintNoType &e = record->print.embedPrint;
  const HDC dc = LOWORD(e.platformPrint);
  const HPEN pen = CreatePen(PS_SOLID, kPrintPenWidth, RGB(128, 128, 128));
  const HGDIOBJ old = SelectObject(dc, pen);
  // Rectangle takes corners, not a size: x 100 with width 320 gives a right edge of 420.
  Rectangle(dc, static_cast<INT16>(e.window.x), static_cast<INT16>(e.window.y),
            static_cast<INT16>(e.window.x + static_cast<int32_t>(e.window.width)),
            static_cast<INT16>(e.window.y + static_cast<int32_t>(e.window.height)));
  // The old pen goes back first, because a pen still selected into a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

W16_EXPORT_TABLE = {QXGLUE_EXPORTS, {"LibMain", reinterpret_cast<FARPROC>(LibMain), 0}, {}};
