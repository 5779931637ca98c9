// mpinst.cpp: MOVPLAY's entry points: the instance record and the page's
// attributes, the window the host gives, the download written to a
// temporary file of ours with playback started before its end when the
// rate allows, and printing.
//
// The record's file is either a temporary file this instance created (the
// download's, fileIsOurs set) or the host's own file (StreamAsFile): only
// the first kind is ever deleted.
#include "mpattr.h"
#include "mpwin.h"

#include "plugglue/qxglue.h"
#include "win16/clock.h"
#include "win16/dosfile.h"
#include "win16/gdi.h"
#include "win16/kfile.h"
#include "win16/msgbox.h"
#include "win16/window.h"

#include <new>

namespace {

// What WriteReady offers: a block the stream file takes in one write, or
// any amount when there is nothing to write to (Write then ends the stream).
constexpr int32_t kStreamFileBlock = 65534;
constexpr int32_t kAnyAmount = 268435455;
constexpr char kTemporaryPrefix[] = "VLW";
constexpr char kWriteErrorText[] =
    "An error occurred while writing the temporary file.  Check to ensure you have enough free disk space "
    "available.";
constexpr char kWriteErrorTitle[] = "Write Error";
// The remaining play time when no movie tells it.
constexpr DWORD kEndlessPlay = 0x7FFFFFFF;
constexpr INT16 kAutoplayStep = 5;

MovieInstanceData *dataOf(QXP *instance) {
  return instance != nullptr ? static_cast<MovieInstanceData *>(instance->pdata) : nullptr;
}

WORD hostVersion() {
  uint16_t pluginMajor = 0, pluginMinor = 0, major = 0, minor = 0;
  QXH_Version(&pluginMajor, &pluginMinor, &major, &minor);
  return WORD(major * 256 + minor);
}

// Seconds since 1970, the rate measurement's clock.
LONG nowSeconds() { return LONG(w16_ClockMicros() / 1000000); }

// The record's display state, copied to the frame window (which repaints
// when it changed).
void showState(MovieInstanceData &d, INT16 state) {
  d.displayState = state;
  if (d.frameWindow != nullptr) d.frameWindow->SetDisplayState(state);
}

// Forgets the record's file; deletes it when it is a temporary file of ours.
void dropFile(MovieInstanceData &d) {
  if (d.fileName == nullptr) return;
  if (d.fileIsOurs) dos_unlink(*d.fileName);
  delete d.fileName;
  d.fileName = nullptr;
  d.fileIsOurs = FALSE;
}

void dropStreamFile(MovieInstanceData &d) {
  delete d.streamFile;
  d.streamFile = nullptr;
}

// Everything the record holds, the record itself and pdata.
void freeRecord(QXP *instance, MovieInstanceData *d) {
  mp_DestroyWindows(d);
  delete d->view;
  d->view = nullptr;
  dropStreamFile(*d);
  dropFile(*d);
  delete d->movieUrl;
  delete d->links;
  QXH_MemFree(d);
  instance->pdata = nullptr;
}

// The three settings that start playback: the controller's visibility,
// every frame and the auto-play percentage.
void startPlayback(MovieInstanceData &d) {
  MovieView &v = *d.view;
  v.SetControllerVisible(v.controllerWanted);
  v.SetPlayEveryFrame(v.playEveryFrame);
  v.SetAutoplay(v.autoplayPercent);
  d.autoplayStarted = 1;
}

// The rest of the movie's play time in whole seconds.
DWORD remainingPlaySeconds(MovieView &v) {
  const DWORD movie = v.Movie();
  const DWORD scale = movie != 0 ? ImTimeScale(movie) : 0;
  if (v.controller == 0 || movie == 0 || scale == 0) return kEndlessPlay;
  return (ImDuration(movie) - ImCurrentTime(movie, nullptr)) / scale;
}

// Starts playback when the rest of the download, with the auto-play
// percentage as its margin, arrives before the movie would reach it; a
// later start raises the percentage.  Each test that got that far begins a
// new rate measurement.
void startTest(MovieInstanceData &d, DWORD received, DWORD end) {
  MovieView &v = *d.view;
  const LONG now = nowSeconds();
  const DWORD elapsed = DWORD(now - d.measurementStart);
  if (elapsed == 0) return;
  const DWORD rate = (received - DWORD(d.bytesAtMeasurementStart)) / elapsed;
  if (rate == 0) return;
  const DWORD left = end > received ? end - received : 0;
  DWORD downloadSeconds = left / rate + (left % rate != 0 ? 1 : 0);
  const DWORD margin = downloadSeconds * DWORD(v.autoplayPercent) / 100;
  downloadSeconds += margin <= 1 ? 1 : margin;
  if (downloadSeconds >= remainingPlaySeconds(v)) return;
  if (!d.autoplayStarted) startPlayback(d);
  else v.SetAutoplay(INT16(v.autoplayPercent + kAutoplayStep));
  d.measurementStart = now;
  d.bytesAtMeasurementStart = LONG(received);
}

// After a block has been written: the progress once the movie header is
// there, and the start test.
void progressAfterWrite(MovieInstanceData &d, DWORD offset, DWORD length) {
  if (!d.progressive || !d.streamFile->headerComplete || d.movieWindow == nullptr || d.view == nullptr) return;
  // The data handler reads only what the cache holds: a download written
  // past it plays once it has ended.
  if (!d.streamFile->cacheMode && mp_DataHandlerAvailable()) return;
  MovieView &v = *d.view;
  const DWORD received = offset + length;
  const DWORD end = d.stream != nullptr ? d.stream->end : 0;
  d.progressive = INT16(v.UpdateProgress(d.fileName != nullptr ? static_cast<const char *>(*d.fileName) : nullptr,
                                         received, end));
  if (!d.progressive) {
    // The movie waits for the end of the download: no cache reference needs
    // to stay open for the runtime to read it through.
    StreamFile &f = *d.streamFile;
    if (f.cacheMode) {
      const CString name = f.fileName;
      f.Close();
      f.cacheMode = 0;
      f.Open(TRUE, name);
    }
    return;
  }
  d.movieWindow->Relayout();
  if (v.ready) {
    showState(d, kShowNothing);
    d.movieWindow->Relayout();
  }
  if (offset == 0 || v.autoplayPercent == 0 || v.IsPlaying()) return;
  startTest(d, received, end);
}

void writeError(MovieInstanceData &d) {
  const HWND owner = d.movieWindow != nullptr && IsWindowVisible(d.movieWindow->m_hWnd) ? d.movieWindow->m_hWnd : 0;
  MessageBox(owner, kWriteErrorText, kWriteErrorTitle, MB_TASKMODAL | MB_ICONEXCLAMATION);
  if (d.frameWindow != nullptr) showState(d, kShowError);
}

// The host window taken over: the page's colour behind the movie, children
// clipped, the movie window inside it.
void takeOverWindow(MovieInstanceData &d, HWND host) {
  PluginFrameWindow &frame = *d.frameWindow;
  const HWND parent = GetParent(host);
  const HDC dc = GetDC(parent);
  frame.background.CreateSolidBrush(GetBkColor(dc));
  ReleaseDC(parent, dc);
  SetWindowLong(host, GWL_STYLE, LONG(DWORD(GetWindowLong(host, GWL_STYLE)) | WS_CLIPCHILDREN));
  if (d.mode == QX_FULL && parent != 0)
    SetWindowLong(parent, GWL_STYLE, LONG(DWORD(GetWindowLong(parent, GWL_STYLE)) | WS_CLIPCHILDREN));
  frame.data = &d;
  frame.SetDisplayState(d.displayState);
  if (d.movieWindow != nullptr && IsWindow(d.movieWindow->m_hWnd)) {
    const HWND movie = d.movieWindow->m_hWnd;
    SetParent(movie, host);
    if (d.mode == QX_FULL) {
      RECT rect{};
      GetClientRect(host, &rect);
      AdjustWindowRect(&rect, DWORD(GetWindowLong(movie, GWL_STYLE)), FALSE);
      SetWindowPos(movie, 0, 0, 0, INT16(rect.right - rect.left), INT16(rect.bottom - rect.top),
                   SWP_NOMOVE | SWP_NOZORDER);
    }
  }
  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
}

}  // namespace

// The windows' link and hotspot clicks reach the host through the glue.
QXError QXP_Initialize(void) {
  mp_SetLinkHost({QXH_Status, QXH_GetURL});
  return QXERR_NO_ERROR;
}

void QXP_Shutdown(void) {}

QXError QXP_New(const char *, QXP *instance, uint16_t mode, int16_t argc, char **argn, char **argv, QXSavedData *) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  auto *d = static_cast<MovieInstanceData *>(QXH_MemAlloc(sizeof(MovieInstanceData)));
  instance->pdata = d;
  if (d == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  *d = MovieInstanceData{};
  d->mode = INT16(mode);
  d->instance = instance;
  d->progressive = 1;
  d->displayState = kShowWaiting;
  d->links = new (std::nothrow) MovieLinks;
  d->view = new (std::nothrow) MovieView(mode == QX_FULL ? DWORD(MP_CTL_SCALE) : 0);
  if (d->links == nullptr || d->view == nullptr) {
    freeRecord(instance, d);
    return QXERR_OUT_OF_MEMORY_ERROR;
  }
  d->links->target = kCurrentWindow;
  mp_ReadPageAttributes(*d, mode == QX_FULL ? 0 : argc, argn, argv, hostVersion());
  if (!mp_CreateWindows(d)) {
    freeRecord(instance, d);
    return QXERR_OUT_OF_MEMORY_ERROR;
  }
  return QXERR_NO_ERROR;
}

QXError QXP_Destroy(QXP *instance, QXSavedData **) {
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  if (MovieInstanceData *d = dataOf(instance)) freeRecord(instance, d);
  return QXERR_NO_ERROR;
}

QXError QXP_SetWindow(QXP *instance, QXWindow *window) {
  if (window == nullptr) return QXERR_GENERIC_ERROR;
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  MovieInstanceData *d = dataOf(instance);
  if (d == nullptr) return QXERR_GENERIC_ERROR;
  const HWND host = LOWORD(reinterpret_cast<QXGlueWindow *>(window)->window);
  if (host == 0) {
    // The movie window goes back under the parking window, hidden.
    mp_ReleaseFrameWindow(d);
    return QXERR_NO_ERROR;
  }
  if (!IsWindow(host)) return QXERR_GENERIC_ERROR;
  if (d->frameWindow != nullptr && d->frameWindow->m_hWnd == host) return QXERR_NO_ERROR;
  if (d->frameWindow != nullptr) mp_ReleaseFrameWindow(d);
  auto *frame = new (std::nothrow) PluginFrameWindow;
  if (frame == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  if (!frame->SubclassWindow(host)) {
    delete frame;
    return QXERR_GENERIC_ERROR;
  }
  d->frameWindow = frame;
  takeOverWindow(*d, host);
  return QXERR_NO_ERROR;
}

QXError QXP_NewStream(QXP *instance, const char *, QXStream *stream, uint16_t, uint16_t *stype) {
  MovieInstanceData *d = dataOf(instance);
  if (instance == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  if (d == nullptr || stream == nullptr) return QXERR_GENERIC_ERROR;
  // The earlier download's file goes first (only when it is ours).
  dropStreamFile(*d);
  dropFile(*d);
  d->autoplayStarted = 0;
  d->streamType = QX_NORMAL;
  delete d->movieUrl;
  d->movieUrl = new (std::nothrow) CString(stream->url);
  if (d->movieUrl == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  char name[144] = {};
  GetTempFileName(GetTempDrive(0), kTemporaryPrefix, 0, name);
  if (name[0] == '\0') return QXERR_GENERIC_ERROR;
  d->streamFile = new (std::nothrow) StreamFile(name, hostVersion());
  d->fileName = d->streamFile != nullptr && d->streamFile->IsOpen() ? new (std::nothrow) CString(name) : nullptr;
  if (d->fileName != nullptr) {
    d->fileIsOurs = TRUE;
    if (d->cacheWanted) d->streamType = QX_ASFILE;
  } else {
    // The temporary file the name made is nobody's: Write ends the stream.
    dos_unlink(name);
  }
  d->stream = stream;
  if (stype != nullptr) *stype = uint16_t(d->streamType);
  return QXERR_NO_ERROR;
}

int32_t QXP_WriteReady(QXP *instance, QXStream *) {
  MovieInstanceData *d = dataOf(instance);
  return d != nullptr && d->streamFile != nullptr ? kStreamFileBlock : kAnyAmount;
}

int32_t QXP_Write(QXP *instance, QXStream *, int32_t offset, int32_t length, void *buffer) {
  MovieInstanceData *d = dataOf(instance);
  if (d == nullptr) return 0;
  if (d->streamFile == nullptr || !d->streamFile->IsOpen()) return -length;
  if (d->streamFile->Write(buffer, DWORD(length)) < DWORD(length)) {
    writeError(*d);
    return -1;
  }
  if (offset == 0) {
    d->measurementStart = nowSeconds();
    d->bytesAtMeasurementStart = length;
  }
  progressAfterWrite(*d, DWORD(offset), DWORD(length));
  return length;
}

QXError QXP_DestroyStream(QXP *instance, QXStream *, QXReason reason) {
  MovieInstanceData *d = dataOf(instance);
  if (d == nullptr) return instance == nullptr ? QXERR_INVALID_INSTANCE_ERROR : QXERR_GENERIC_ERROR;
  showState(*d, reason == QXRES_DONE ? kShowNothing : kShowError);
  if (reason != QXRES_DONE) return reason;
  dropStreamFile(*d);
  d->stream = nullptr;
  MovieView *v = d->view;
  if (v != nullptr && d->movieWindow != nullptr) {
    if (v->Movie() != 0) {
      v->UpdateProgress(nullptr, 0, 0);
    } else {
      if (d->fileName == nullptr) return QXERR_NO_ERROR;
      v->ReloadMovie(*d->fileName);
      v->SetPlayableSelection(v->Movie() != 0 ? ImDuration(v->Movie()) : 0);
    }
    if (!v->ready) {
      ShowWindow(d->movieWindow->m_hWnd, SW_HIDE);
      showState(*d, kShowError);
      return QXERR_GENERIC_ERROR;
    }
    if (!d->autoplayStarted) startPlayback(*d);
    v->SetControllerVisible(v->controllerWanted);
  }
  if (v != nullptr) {
    if (d->autoplayStarted) v->SetAutoplay(v->autoplayPercent);
    else startPlayback(*d);
    v->SetPalindrome(v->palindrome);
    v->SetLooping(v->looping);
    // A panorama controller takes the properties the page gave (the view
    // sends them to panorama controllers only).
    if (!v->correctionGiven) v->SetCorrection(v->correction);
    if (!v->nodeGiven) v->SetNode(v->node);
    if (!v->panGiven) v->SetPan(v->pan);
    if (!v->tiltGiven) v->SetTilt(v->tilt);
    if (!v->fieldOfViewGiven) v->SetFieldOfView(v->fieldOfView);
  }
  if (d->movieWindow != nullptr) {
    d->movieWindow->downloadComplete = TRUE;
    d->movieWindow->Relayout();
  }
  return QXERR_NO_ERROR;
}

void QXP_StreamAsFile(QXP *instance, QXStream *, const char *fileName) {
  MovieInstanceData *d = dataOf(instance);
  if (d == nullptr || fileName == nullptr || d->streamFile != nullptr || d->fileName != nullptr) return;
  d->fileName = new (std::nothrow) CString(fileName);
  d->fileIsOurs = FALSE;
}

void QXP_Print(QXP *instance, QXPrint *print) {
  MovieInstanceData *d = dataOf(instance);
  if (d == nullptr || print == nullptr) return;
  auto *record = reinterpret_cast<QXGluePrint *>(print);
  if (record->mode == QX_FULL) {
    record->print.fullPrint.pluginPrinted = 0;
    return;
  }
  if (d->view == nullptr || d->view->Movie() == 0) return;
  const QXEmbedPrintNoType &e = record->print.embedPrint;
  const INT16 x = INT16(e.window.x), y = INT16(e.window.y);
  d->view->PrintMovie(HDC(LOWORD(e.platformPrint)), x, y, INT16(x + INT16(e.window.width)),
                      INT16(y + INT16(e.window.height)));
}
