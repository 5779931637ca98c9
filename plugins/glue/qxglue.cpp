// qxglue.cpp: the entry glue, compiled into each plug-in file with the
// switches of its build (plugglue/qxglue.h): the three exports and the
// wrappers over the host's table.
#include "plugglue/qxglue.h"

namespace {

// The host's table from QX_INITIALIZE to QX_SHUTDOWN; every wrapper calls
// through it.
QXHostFuncs *g_host = nullptr;
// The plug-in table of the last QX_GETENTRYPOINTS, for the builds that
// install URLNotify into it afterwards.
[[maybe_unused]] QXPluginFuncs *g_plugin = nullptr;

// The build's minor number alone makes the word, so the high part stays zero: QXGLUE_STUB gives
// 11, which QXH_Version splits back into 0 and 11.
constexpr uint16_t kVersionWord = QXGLUE_VERSION;  // major 0

// Whether a wrapper gated on a host minor version may call the host: a
// host table is kept and its minor version reaches the gate.
[[maybe_unused]] bool hostReaches(unsigned minor) {
  // The null test has to come first because the version is read through the pointer. A gate of 0
  // reduces the answer to whether a table is kept; with a gate of 8, a host of minor 7 is refused
  // and one of minor 8 passes.
  return g_host != nullptr && QX_VERSION_MINOR(g_host->version) >= minor;
}

}  // namespace

extern "C" QXError QX_GETENTRYPOINTS(QXPluginFuncs *table) {
  if (table == nullptr) return QXERR_INVALID_FUNCTABLE_ERROR;
#if QXGLUE_PLUGIN_TABLE_MIN != 0
  // The caller must have set the size before the call. With QXGLUE_SND's least of 60, a table of
  // 59 is refused and one of 60 is filled.
  if (table->size < QXGLUE_PLUGIN_TABLE_MIN) return QXERR_INVALID_FUNCTABLE_ERROR;
#endif
  table->version = kVersionWord;
  table->newp = QXP_New;
  table->destroy = QXP_Destroy;
  table->setwindow = QXP_SetWindow;
  table->newstream = QXP_NewStream;
  table->destroystream = QXP_DestroyStream;
  table->asfile = QXP_StreamAsFile;
  table->writeready = QXP_WriteReady;
  table->write = QXP_Write;
  table->print = QXP_Print;
#if QXGLUE_HANDLES_EVENTS
  table->event = QXP_HandleEvent;
#else
  // The slot is written even without a handler, because the table is the host's memory and could
  // hold a stale value there.
  table->event = nullptr;
#endif
#if QXGLUE_KEEPS_PLUGIN_TABLE
  // Only the pointer is kept, so the host's table must still exist when QX_INITIALIZE writes its
  // urlnotify slot. That slot is not touched here, since the host's version is not known yet.
  g_plugin = table;
#endif
  return QXERR_NO_ERROR;
}

extern "C" QXError QX_INITIALIZE(QXHostFuncs *table) {
  if (table == nullptr) return QXERR_INVALID_FUNCTABLE_ERROR;
  // Storing comes before the tests, so a refusal below still leaves this table in g_host until
  // QX_SHUTDOWN or the next QX_INITIALIZE replaces it.
  g_host = table;
  if (QX_VERSION_MAJOR(table->version) != 0) return QXERR_INCOMPATIBLE_VERSION_ERROR;
#if QXGLUE_HOST_TABLE_MIN != 0
  if (table->size < QXGLUE_HOST_TABLE_MIN) return QXERR_INVALID_FUNCTABLE_ERROR;
#endif
#if QXGLUE_INSTALLS_URLNOTIFY
  // A plug-in table must have been given first; without one there is no
  // slot to fill.
  if (QX_VERSION_MINOR(table->version) >= QX_MINOR_URL_NOTIFY && g_plugin != nullptr)
    g_plugin->urlnotify = QXP_URLNotify;
#endif
  // The plug-in's own start comes last, so it can already use the wrappers, and its result is what
  // the host sees.
  return QXP_Initialize();
}

extern "C" QXError QX_SHUTDOWN(void) {
  // The hook runs while g_host is still set, so the plug-in can give memory back through
  // QXH_MemFree. In the other order its wrapper calls would do nothing.
  QXP_Shutdown();
  g_host = nullptr;
  return QXERR_NO_ERROR;
}

#if QXGLUE_HAS(QXW_VERSION)
// All four pointers are written without a test, so the caller must pass valid ones.
void QXH_Version(uint16_t *pluginMajor, uint16_t *pluginMinor, uint16_t *hostMajor, uint16_t *hostMinor) {
  *pluginMajor = QX_VERSION_MAJOR(kVersionWord);
  *pluginMinor = QX_VERSION_MINOR(kVersionWord);
  const uint16_t host = g_host != nullptr ? g_host->version : 0;
  *hostMajor = QX_VERSION_MAJOR(host);
  *hostMinor = QX_VERSION_MINOR(host);
}
#endif

#if QXGLUE_HAS(QXW_GETURL)
QXError QXH_GetURL(QXP *instance, const char *url, const char *target) {
  // Only the presence of a table is tested here, with no minimum host version.
  if (g_host == nullptr) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->geturl(instance, url, target);
}
#endif

#if QXGLUE_HAS(QXW_POSTURL)
QXError QXH_PostURL(QXP *instance, const char *url, const char *target, uint32_t length,
                    const char *data, uint16_t isFile) {
  if (g_host == nullptr) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  // Only the low byte of the flag goes to the host: 0x0101 arrives as 1, and 0x0100 would arrive
  // as 0.
  return g_host->posturl(instance, url, target, length, data, isFile & 0xFF);
}
#endif

#if QXGLUE_HAS(QXW_REQUESTREAD)
QXError QXH_RequestRead(QXStream *stream, QXByteRange *ranges) {
  if (g_host == nullptr) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->requestread(stream, ranges);
}
#endif

#if QXGLUE_HAS(QXW_NEWSTREAM)
QXError QXH_NewStream(QXP *instance, const char *mimeType, const char *target, QXStream **stream) {
  // The gate comes from the build's row: QXGLUE_STUB needs a host minor of 8, while QXGLUE_SND's 0
  // asks only for a table.
  if (!hostReaches(QXGLUE_STREAM_GATE)) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->newstream(instance, mimeType, target, stream);
}
#endif

#if QXGLUE_HAS(QXW_WRITE)
int32_t QXH_Write(QXP *instance, QXStream *stream, int32_t length, void *buffer) {
  // The result is a byte count, not a QXError, so a closed gate is told by a negative number.
  if (!hostReaches(QXGLUE_STREAM_GATE)) return -1;
  return g_host->write(instance, stream, length, buffer);
}
#endif

#if QXGLUE_HAS(QXW_DESTROYSTREAM)
QXError QXH_DestroyStream(QXP *instance, QXStream *stream, QXReason reason) {
  if (!hostReaches(QXGLUE_STREAM_GATE)) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->destroystream(instance, stream, reason);
}
#endif

#if QXGLUE_HAS(QXW_STATUS)
void QXH_Status(QXP *instance, const char *message) {
  if (g_host != nullptr) g_host->status(instance, message);
}
#endif

#if QXGLUE_HAS(QXW_USERAGENT)
const char *QXH_UserAgent(QXP *instance) { return g_host != nullptr ? g_host->uagent(instance) : nullptr; }
#endif

#if QXGLUE_HAS(QXW_MEMALLOC)
void *QXH_MemAlloc(uint32_t size) { return g_host != nullptr ? g_host->memalloc(size) : nullptr; }
#endif

#if QXGLUE_HAS(QXW_MEMFREE)
void QXH_MemFree(void *block) {
  // Without a host table the block stays allocated, so host memory has to be released before
  // QX_SHUTDOWN has cleared g_host.
  if (g_host != nullptr) g_host->memfree(block);
}
#endif

#if QXGLUE_HAS(QXW_RELOADPLUGINS)
void QXH_ReloadPlugins(uint16_t reloadPages) {
  if (g_host != nullptr) g_host->reloadplugins(reloadPages & 0xFF);
}
#endif

#if QXGLUE_HAS(QXW_GETJAVAENV)
void *QXH_GetJavaEnv(void) { return g_host != nullptr ? g_host->getJavaEnv() : nullptr; }
#endif

#if QXGLUE_HAS(QXW_GETJAVAPEER)
uint32_t QXH_GetJavaPeer(QXP *instance) { return g_host != nullptr ? g_host->getJavaPeer(instance) : 0; }
#endif

#if QXGLUE_HAS(QXW_GETURLNOTIFY)
QXError QXH_GetURLNotify(QXP *instance, const char *url, const char *target, void *notifyData) {
  // This is the same threshold at which QX_INITIALIZE installs QXP_URLNotify, so a host too old to
  // be given the callback is not asked for a notification either.
  if (!hostReaches(QX_MINOR_URL_NOTIFY)) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->geturlnotify(instance, url, target, notifyData);
}
#endif

#if QXGLUE_HAS(QXW_POSTURLNOTIFY)
QXError QXH_PostURLNotify(QXP *instance, const char *url, const char *target, uint32_t length,
                          const char *data, uint16_t isFile, void *notifyData) {
  if (!hostReaches(QX_MINOR_URL_NOTIFY)) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->posturlnotify(instance, url, target, length, data, isFile & 0xFF, notifyData);
}
#endif

#if QXGLUE_HAS(QXW_GETVALUE)
QXError QXH_GetValue(QXP *instance, QXHostVariable variable, void *value) {
  if (g_host == nullptr) return QXERR_INCOMPATIBLE_VERSION_ERROR;
  return g_host->getvalue(instance, variable, value);
}
#endif

#if QXGLUE_HAS(QXW_INVALIDATERECT)
void QXH_InvalidateRect(QXP *instance, QXRect *rect) {
  if (g_host != nullptr) g_host->invalidaterect(instance, rect);
}
#endif

#if QXGLUE_HAS(QXW_FORCEREDRAW)
void QXH_ForceRedraw(QXP *instance) {
  if (g_host != nullptr) g_host->forceredraw(instance);
}
#endif
