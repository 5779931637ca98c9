// vecplay.cpp: VECPLAY's entry points: the module start, initialise and
// shutdown, instances made from their page attributes, their windows,
// printing and windowless events, and the streams that feed the movies of
// their levels.  Instance records come from the player's own heap.
#include <cstdint>
#include <cstring>
#include <string>

#include "plugglue/qxglue.h"
#include "win16/debug.h"
#include "vpmem.h"
#include "vpplayer.h"
#include "vpsound.h"
#include "vpurl.h"
#include "vpwindow.h"

namespace {

using vp::Module;
using vp::PlayerInstance;

// QXP_WriteReady gives this when the stream's instance is gone, so the host is never held back
// there and QXP_Write settles what becomes of the data.
constexpr int32_t kNoLimit = 0x0FFFFFFF;

// Null both for a null qxp and after QXP_Destroy, which clears pdata; every caller has to test the
// result.
PlayerInstance *InstanceOf(QXP *qxp) {
  return qxp != nullptr ? static_cast<PlayerInstance *>(qxp->pdata) : nullptr;
}

// Keeps the module handle that QXP_New copies into each player and QXP_Shutdown needs to
// unregister the placeholder class. The result 1 reports a successful load.
int16_t LibMain(HINSTANCE instance, WORD, WORD, char *) {
  Module().instance = instance;
  return 1;
}

// The host's URL calls for the movies' requests.
const vp::UrlHost kUrlHost = {QXH_GetURL, QXH_GetURLNotify};
// The host's calls of the window side.
const vp::WindowHost kWindowHost = {QXH_GetValue, QXH_InvalidateRect, QXH_ForceRedraw};

// The window's, the sound output's and the URL requests' player hooks.
vp::PlayerHooks &InstanceHooks() {
  // Filled once, on the first call, and returned by reference: QXP_Initialize hands out the
  // table's address, so it has to outlive that call.
  static vp::PlayerHooks hooks = [] {
    vp::PlayerHooks h{};
    h.initSoundOutput = [] { vp::InitSoundOutput(vp::ModuleSoundOutput()); };
    h.closeSoundOutput = [] { vp::CloseSoundOutput(vp::ModuleSoundOutput()); };
    h.stopAllSounds = [] { vp::StopAllSounds(vp::ModuleSoundOutput()); };
    h.stopTimelineSounds = [](vp::Timeline &t) { vp::StopTimelineSounds(t, vp::ModuleSoundOutput()); };
    h.buttonSound = [](vp::DisplayList &, vp::Character &sound, vp::TagReader &info) {
      vp::StartEventSound(vp::ModuleSoundOutput(), nullptr, sound, info);
    };
    vp::SetUrlPlayerHook(h);
    vp::SetWindowHooks(h);
    return h;
  }();
  return hooks;
}

}  // namespace

// Installs the host and player tables before starting the sound output. It can run more than once:
// QXP_New calls it whenever the initialised flag is clear, as it is after a shutdown.
QXError QXP_Initialize(void) {
  vp::SetUrlHost(&kUrlHost);
  vp::SetWindowHost(&kWindowHost);
  vp::SetPlayerHooks(&InstanceHooks());
  uint16_t pluginMajor, pluginMinor, hostMajor, hostMinor;
  QXH_Version(&pluginMajor, &pluginMinor, &hostMajor, &hostMinor);
  // QXP_NewStream reads this to decide where a stream's level number comes from.
  Module().hostMinor = hostMinor;
  vp::InitSoundOutput();
  Module().initialised = 1;
  Module().placeholderClass = 0;
  return QXERR_NO_ERROR;
}

void QXP_Shutdown(void) {
  vp::CloseSoundOutput();
  vp::ReleaseScreenPalette();
  // The class is unregistered only while the flag says it is registered; clearing the flag
  // afterwards keeps a second shutdown from unregistering it again.
  if (Module().placeholderClass) UnregisterClass(vp::kPlaceholderClass, Module().instance);
  Module().placeholderClass = 0;
  Module().initialised = 0;
}

// The record is allocated, zeroed, initialised and tied to qxp before any attribute is applied, so
// ApplyPageAttribute works on a complete player. A failure before that point leaves qxp->pdata
// untouched.
QXError QXP_New(const char *, QXP *qxp, uint16_t mode, int16_t argc, char **argn, char **argv,
                QXSavedData *) {
  if (!Module().initialised) QXP_Initialize();
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  auto *p = static_cast<PlayerInstance *>(vp::MemAlloc(sizeof(PlayerInstance)));
  if (p == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  // Zeroing has to come before InitPlayerInstance, since it would wipe whatever that call sets.
  std::memset(static_cast<void *>(p), 0, sizeof *p);
  vp::InitPlayerInstance(*p);
  qxp->pdata = p;
  p->qxp = qxp;
  p->mode = mode;
  p->module = Module().instance;
  // Only embedded instances take page attributes; any other mode is finished here.
  if (mode != QX_EMBED) return QXERR_NO_ERROR;
  for (int16_t i = 0; i < argc; i++) {
    if (argn == nullptr || argv == nullptr) break;
    // An attribute lacking its name or its value is passed over, and the ones after it still
    // apply.
    if (argn[i] != nullptr && argv[i] != nullptr) vp::ApplyPageAttribute(*p, argn[i], argv[i]);
  }
  return QXERR_NO_ERROR;
}

QXError QXP_Destroy(QXP *qxp, QXSavedData **) {
  PlayerInstance *p = InstanceOf(qxp);
  // Only a record still in the instance list is torn down and freed, so a stale pdata leads to no
  // second free. The teardown uses the record and must precede MemFree; pdata is cleared in either
  // case.
  if (p != nullptr && vp::InInstanceList(p)) {
    vp::DestroyPlayerInstance(*p);
    vp::MemFree(p);
  }
  if (qxp != nullptr) qxp->pdata = nullptr;
  return QXERR_NO_ERROR;
}

QXError QXP_SetWindow(QXP *qxp, QXWindow *window) {
  if (window == nullptr) return QXERR_GENERIC_ERROR;
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  PlayerInstance *p = InstanceOf(qxp);
  if (p == nullptr) return QXERR_GENERIC_ERROR;
  auto *record = reinterpret_cast<QXGlueWindow *>(window);
  // A null window for a player that has none yet is no error and changes nothing. Once the player
  // has a window, a null one does go on to PlayerSetWindow.
  if (record->window == 0 && p->window == nullptr) return QXERR_NO_ERROR;
  return vp::PlayerSetWindow(*p, window);
}

QXError QXP_NewStream(QXP *qxp, const char *, QXStream *stream, uint16_t, uint16_t *stype) {
  PlayerInstance *p = InstanceOf(qxp);
  if (p == nullptr || stream == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  // The level travels inside the pointer-sized notifyData: its low 16 bits are taken as a signed
  // number, so 0x00010002 gives level 2 and 0xFFFF gives -1.
  auto notified = static_cast<int16_t>(reinterpret_cast<uintptr_t>(stream->notifyData) & 0xFFFF);
  // With a host minor version below 9 the level is the one the player noted in pendingLoadLevel,
  // and notifyData is not used.
  int16_t level = Module().hostMinor >= 9 ? notified : p->pendingLoadLevel;
  if (vp::StreamMovie(*p, level, stream) == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  if (stype != nullptr) *stype = QX_ASFILE;
  return QXERR_NO_ERROR;
}

int32_t QXP_WriteReady(QXP *qxp, QXStream *) {
  PlayerInstance *p = InstanceOf(qxp);
  return p != nullptr ? vp::PlayerWriteReady(p) : kNoLimit;
}

namespace {

// The loader's error, once, when a write brought it.
void LogMovieError(const QXStream &stream, int16_t error) {
  // The text is put together before the call because the url may be null, and a null pointer must
  // not reach std::string.
  std::string line = std::string("VECPLAY: ") + (stream.url != nullptr ? stream.url : "a stream") +
                     (error == vp::kMovieBadHeader ? ": not a movie (its header is damaged); nothing is shown\n"
                                                   : ": no memory for the movie; nothing is shown\n");
  OutputDebugString(line.c_str());
}

}  // namespace

// Without a movie in the stream's pdata the answer is -1. Otherwise the full length is reported as
// taken, even when the loader has failed; the failure reaches the host through QXP_DestroyStream.
int32_t QXP_Write(QXP *, QXStream *stream, int32_t, int32_t length, void *buffer) {
  auto *movie = stream != nullptr ? static_cast<vp::MoviePlayer *>(stream->pdata) : nullptr;
  if (movie == nullptr) return -1;
  // The error from before the load is kept so that only the write that turns it from 0 to nonzero
  // logs it; later writes to the same failed movie stay quiet.
  const int16_t before = movie->error;
  if (buffer != nullptr && length > 0) vp::LoadData(*movie, static_cast<const uint8_t *>(buffer), length);
  if (before == 0 && movie->error != 0) LogMovieError(*stream, movie->error);
  return length;
}

// A stream whose data the loader refused (not a movie, or no memory for
// it) ends with an error, so the host does not take it for a movie shown.
QXError QXP_DestroyStream(QXP *, QXStream *stream, QXReason) {
  auto *movie = stream != nullptr ? static_cast<vp::MoviePlayer *>(stream->pdata) : nullptr;
  if (movie == nullptr) return QXERR_NO_ERROR;
  // The movie can outlive its stream, so it must drop the pointer before the host discards the
  // stream.
  movie->stream = nullptr;
  return movie->error != 0 ? QXERR_GENERIC_ERROR : QXERR_NO_ERROR;
}

// Nothing is left to do with the file, as the movie has had its data piece by piece through
// QXP_Write.
void QXP_StreamAsFile(QXP *, QXStream *, const char *) {}

// For a full-page print, pluginPrinted = 0 leaves the printing to the host, and no instance is
// needed. Other modes are drawn by the player itself.
void QXP_Print(QXP *qxp, QXPrint *print) {
  if (print == nullptr) return;
  auto *record = reinterpret_cast<QXGluePrint *>(print);
  if (record->mode == QX_FULL) {
    record->print.fullPrint.pluginPrinted = 0;
    return;
  }
  if (PlayerInstance *p = InstanceOf(qxp)) vp::PrintPlayer(*p, print);
}

// Serves windowless players only; for others the answer 0 means the event was not handled. wParam
// is cut to its low 16 bits, so 0x00010005 arrives as 5, while lParam is passed uncut.
int16_t QXP_HandleEvent(QXP *qxp, QXEvent *event) {
  PlayerInstance *p = InstanceOf(qxp);
  if (p == nullptr || !p->windowless || event == nullptr) return 0;
  return vp::WindowlessEvent(*p, event->event, static_cast<uint16_t>(event->wParam & 0xFFFF),
                             event->lParam);
}

void QXP_URLNotify(QXP *, const char *, QXReason, void *) {}

// The empty entry closes the table, so new exports belong before it.
W16_EXPORT_TABLE = {QXGLUE_EXPORTS,
                    {"PLAYERWNDPROC", reinterpret_cast<FARPROC>(vp::PLAYERWNDPROC), 4},
                    {"DUMMYWNDPROC", reinterpret_cast<FARPROC>(vp::DUMMYWNDPROC), 6},
                    {"LibMain", reinterpret_cast<FARPROC>(LibMain), 0},
                    {}};
