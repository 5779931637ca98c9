/*
 * qxglue.h: the entry glue every plug-in file carries: the three exports
 * through which the host hands over the two tables, and the wrappers
 * through which the plug-in's code calls the host.
 *
 * The glue is one source (qxglue.cpp) compiled into each plug-in with the
 * switches of its build, which the plug-in names with QXGLUE_BUILD
 * (cv_plugin_glue in the plug-in's CMakeLists.txt).  The builds differ in
 * the version they announce, the table sizes they insist on, whether they
 * keep the plug-in table, the HandleEvent and URLNotify slots they fill,
 * the wrappers they carry and the gate on the stream wrappers: one row
 * each below.  A wrapper a build lacks is not declared.
 *
 * Module state: the host table given to QX_INITIALIZE (null before it and
 * after QX_SHUTDOWN) and, for the builds that keep it, the plug-in table
 * given to QX_GETENTRYPOINTS.  A wrapper reads the host's minor version
 * from the kept table at every call; when its gate is not met it does not
 * call the host and answers QXERR_INCOMPATIBLE_VERSION_ERROR (-1 for
 * QXH_Write).  While there is no host table (before QX_INITIALIZE, after
 * QX_SHUTDOWN) no wrapper calls: those whose result is a QXError answer
 * QXERR_INCOMPATIBLE_VERSION_ERROR as a closed gate does, QXH_Write -1,
 * the rest null, 0 or nothing (QXH_Version reports the host as 0.0).
 */
#ifndef PLUGGLUE_QXGLUE_H
#define PLUGGLUE_QXGLUE_H

#include "plugglue/qxapi.h"
#include "win16/module.h"

/* ---- The builds ----------------------------------------------------- */

/* Wrappers, one bit each. */
#define QXW_VERSION 0x00001
#define QXW_GETURL 0x00002
#define QXW_POSTURL 0x00004
#define QXW_REQUESTREAD 0x00008
#define QXW_NEWSTREAM 0x00010
#define QXW_WRITE 0x00020
#define QXW_DESTROYSTREAM 0x00040
#define QXW_STATUS 0x00080
#define QXW_USERAGENT 0x00100
#define QXW_MEMALLOC 0x00200
#define QXW_MEMFREE 0x00400
#define QXW_RELOADPLUGINS 0x00800
#define QXW_GETJAVAENV 0x01000
#define QXW_GETJAVAPEER 0x02000
#define QXW_GETURLNOTIFY 0x04000
#define QXW_POSTURLNOTIFY 0x08000
#define QXW_GETVALUE 0x10000
#define QXW_INVALIDATERECT 0x20000
#define QXW_FORCEREDRAW 0x40000
#define QXW_ALL 0x7FFFF

/* The records a build reads (qxapi.h). */
#define QXGLUE_FORM_PACKED 1   /* version-11 QXWindow, 2-byte alignment */
#define QXGLUE_FORM_ALIGNED4 2 /* version-11 QXWindow, 4-byte alignment */
#define QXGLUE_FORM_NOTYPE 3   /* QXWindow without its type field, 2-byte alignment */

/* One row per build.  Columns: the version it announces; the least sizes of
 * the plug-in table and the host table it accepts (0: it does not look);
 * whether it keeps the plug-in table; whether it fills HandleEvent;
 * whether it installs URLNotify (hosts of minor 9 or more); the host minor
 * version its stream wrappers need (0: none); its records; its wrappers. */
#define QXGLUE_STUB \
  11, 0, 0, 1, 0, 1, 8, QXGLUE_FORM_PACKED, (QXW_ALL & ~(QXW_INVALIDATERECT | QXW_FORCEREDRAW))
#define QXGLUE_VEC                                                                                  \
  11, 0, 0, 1, 1, 1, 0, QXGLUE_FORM_ALIGNED4,                                                       \
      (QXW_VERSION | QXW_GETURL | QXW_GETURLNOTIFY | QXW_STATUS | QXW_GETJAVAENV | QXW_GETVALUE | \
       QXW_INVALIDATERECT | QXW_FORCEREDRAW)
#define QXGLUE_SND                                                                                 \
  11, 60, 88, 1, 0, 0, 0, QXGLUE_FORM_PACKED,                                                      \
      (QXW_VERSION | QXW_GETURL | QXW_POSTURL | QXW_REQUESTREAD | QXW_NEWSTREAM | QXW_WRITE |      \
       QXW_DESTROYSTREAM | QXW_STATUS | QXW_USERAGENT | QXW_MEMALLOC | QXW_MEMFREE |               \
       QXW_RELOADPLUGINS | QXW_GETJAVAENV | QXW_GETJAVAPEER)
#define QXGLUE_MOV \
  9, 0, 0, 0, 0, 0, 0, QXGLUE_FORM_NOTYPE, (QXW_VERSION | QXW_GETURL | QXW_STATUS | QXW_MEMALLOC | QXW_MEMFREE)
#define QXGLUE_CLIP 6, 44, 52, 0, 0, 0, 0, QXGLUE_FORM_NOTYPE, (QXW_MEMALLOC | QXW_MEMFREE)

#ifndef QXGLUE_BUILD
#error "a plug-in names its build of the glue: QXGLUE_BUILD=QXGLUE_STUB (cv_plugin_glue)"
#endif

/* A column of the build's row. */
#define QXGLUE_COLUMN(column) QXGLUE_APPLY(column, QXGLUE_BUILD)
#define QXGLUE_APPLY(column, ...) column(__VA_ARGS__)
#define QXGLUE_C_VERSION(v, p, h, k, e, n, g, f, w) v
#define QXGLUE_C_PLUGIN_MIN(v, p, h, k, e, n, g, f, w) p
#define QXGLUE_C_HOST_MIN(v, p, h, k, e, n, g, f, w) h
#define QXGLUE_C_KEEPS(v, p, h, k, e, n, g, f, w) k
#define QXGLUE_C_EVENTS(v, p, h, k, e, n, g, f, w) e
#define QXGLUE_C_NOTIFY(v, p, h, k, e, n, g, f, w) n
#define QXGLUE_C_STREAM_GATE(v, p, h, k, e, n, g, f, w) g
#define QXGLUE_C_FORM(v, p, h, k, e, n, g, f, w) f
#define QXGLUE_C_WRAPPERS(v, p, h, k, e, n, g, f, w) w

#define QXGLUE_VERSION QXGLUE_COLUMN(QXGLUE_C_VERSION)
#define QXGLUE_PLUGIN_TABLE_MIN QXGLUE_COLUMN(QXGLUE_C_PLUGIN_MIN)
#define QXGLUE_HOST_TABLE_MIN QXGLUE_COLUMN(QXGLUE_C_HOST_MIN)
#define QXGLUE_KEEPS_PLUGIN_TABLE QXGLUE_COLUMN(QXGLUE_C_KEEPS)
#define QXGLUE_HANDLES_EVENTS QXGLUE_COLUMN(QXGLUE_C_EVENTS)
#define QXGLUE_INSTALLS_URLNOTIFY QXGLUE_COLUMN(QXGLUE_C_NOTIFY)
#define QXGLUE_STREAM_GATE QXGLUE_COLUMN(QXGLUE_C_STREAM_GATE)
#define QXGLUE_FORM QXGLUE_COLUMN(QXGLUE_C_FORM)
/* Whether the build carries a wrapper (a QXW_ bit). */
#define QXGLUE_HAS(wrapper) ((QXGLUE_COLUMN(QXGLUE_C_WRAPPERS) & (wrapper)) != 0)

/* The window and print records as the build reads them. */
#if QXGLUE_FORM == QXGLUE_FORM_ALIGNED4
typedef QXWindowAligned4 QXGlueWindow;
typedef QXPrintAligned4 QXGluePrint;
#elif QXGLUE_FORM == QXGLUE_FORM_NOTYPE
typedef QXWindowNoType QXGlueWindow;
typedef QXPrintNoType QXGluePrint;
#else
typedef QXWindow QXGlueWindow;
typedef QXPrint QXGluePrint;
#endif

/* ---- The exports ---------------------------------------------------- */

/* Fills the plug-in table: the build's version word (major 0), the nine
 * entry points, HandleEvent (the plug-in's or null); keeps it where the
 * build does.  QXERR_INVALID_FUNCTABLE_ERROR for a null table or one whose
 * size is below the build's least, before anything is written. */
extern "C" QXError QX_GETENTRYPOINTS(QXPluginFuncs *table);
/* Keeps the host table (before any test), then answers
 * QXERR_INCOMPATIBLE_VERSION_ERROR for a host major version other than 0,
 * QXERR_INVALID_FUNCTABLE_ERROR for a table below the build's least; the
 * builds that do so install URLNotify in the kept plug-in table for a host
 * minor of 9 or more; then QXP_Initialize's result.  3 for a null table. */
extern "C" QXError QX_INITIALIZE(QXHostFuncs *table);
/* QXP_Shutdown, then the host table is forgotten: always QXERR_NO_ERROR. */
extern "C" QXError QX_SHUTDOWN(void);

/* The rows of the glue's exports in the plug-in's export list
 * (W16_EXPORT_TABLE = {QXGLUE_EXPORTS, ...the plug-in's own..., {}};). */
#define QXGLUE_EXPORTS                                                    \
  {"QX_GETENTRYPOINTS", reinterpret_cast<FARPROC>(QX_GETENTRYPOINTS), 1}, \
      {"QX_INITIALIZE", reinterpret_cast<FARPROC>(QX_INITIALIZE), 2},     \
      {"QX_SHUTDOWN", reinterpret_cast<FARPROC>(QX_SHUTDOWN), 3}

/* ---- What the plug-in supplies -------------------------------------- */

/* Its start and end: QXP_Initialize's result becomes QX_INITIALIZE's. */
QXError QXP_Initialize(void);
void QXP_Shutdown(void);

/* Its entry points (qxapi.h's table); the window and print records are
 * read as the build's QXGlueWindow and QXGluePrint. */
QXError QXP_New(const char *mimeType, QXP *instance, uint16_t mode, int16_t argc, char **argn,
                char **argv, QXSavedData *saved);
QXError QXP_Destroy(QXP *instance, QXSavedData **save);
QXError QXP_SetWindow(QXP *instance, QXWindow *window);
QXError QXP_NewStream(QXP *instance, const char *mimeType, QXStream *stream, uint16_t seekable,
                      uint16_t *stype);
QXError QXP_DestroyStream(QXP *instance, QXStream *stream, QXReason reason);
void QXP_StreamAsFile(QXP *instance, QXStream *stream, const char *fileName);
int32_t QXP_WriteReady(QXP *instance, QXStream *stream);
int32_t QXP_Write(QXP *instance, QXStream *stream, int32_t offset, int32_t length, void *buffer);
void QXP_Print(QXP *instance, QXPrint *print);
#if QXGLUE_HANDLES_EVENTS
int16_t QXP_HandleEvent(QXP *instance, QXEvent *event);
#endif
#if QXGLUE_INSTALLS_URLNOTIFY
void QXP_URLNotify(QXP *instance, const char *url, QXReason reason, void *notifyData);
#endif

/* ---- The wrappers --------------------------------------------------- */

#if QXGLUE_HAS(QXW_VERSION)
/* The plug-in's version (major 0, the build's minor) and the host's, from
 * the kept table's version word (0 and 0 while there is none). */
void QXH_Version(uint16_t *pluginMajor, uint16_t *pluginMinor, uint16_t *hostMajor, uint16_t *hostMinor);
#endif
#if QXGLUE_HAS(QXW_GETURL)
QXError QXH_GetURL(QXP *instance, const char *url, const char *target);
#endif
#if QXGLUE_HAS(QXW_POSTURL)
QXError QXH_PostURL(QXP *instance, const char *url, const char *target, uint32_t length,
                    const char *data, uint16_t isFile);
#endif
#if QXGLUE_HAS(QXW_REQUESTREAD)
QXError QXH_RequestRead(QXStream *stream, QXByteRange *ranges);
#endif
#if QXGLUE_HAS(QXW_NEWSTREAM)
QXError QXH_NewStream(QXP *instance, const char *mimeType, const char *target, QXStream **stream);
#endif
#if QXGLUE_HAS(QXW_WRITE)
int32_t QXH_Write(QXP *instance, QXStream *stream, int32_t length, void *buffer);
#endif
#if QXGLUE_HAS(QXW_DESTROYSTREAM)
QXError QXH_DestroyStream(QXP *instance, QXStream *stream, QXReason reason);
#endif
#if QXGLUE_HAS(QXW_STATUS)
void QXH_Status(QXP *instance, const char *message);
#endif
#if QXGLUE_HAS(QXW_USERAGENT)
const char *QXH_UserAgent(QXP *instance);
#endif
#if QXGLUE_HAS(QXW_MEMALLOC)
void *QXH_MemAlloc(uint32_t size);
#endif
#if QXGLUE_HAS(QXW_MEMFREE)
void QXH_MemFree(void *block);
#endif
#if QXGLUE_HAS(QXW_RELOADPLUGINS)
void QXH_ReloadPlugins(uint16_t reloadPages);
#endif
#if QXGLUE_HAS(QXW_GETJAVAENV)
void *QXH_GetJavaEnv(void);
#endif
#if QXGLUE_HAS(QXW_GETJAVAPEER)
uint32_t QXH_GetJavaPeer(QXP *instance);
#endif
#if QXGLUE_HAS(QXW_GETURLNOTIFY)
QXError QXH_GetURLNotify(QXP *instance, const char *url, const char *target, void *notifyData);
#endif
#if QXGLUE_HAS(QXW_POSTURLNOTIFY)
QXError QXH_PostURLNotify(QXP *instance, const char *url, const char *target, uint32_t length,
                          const char *data, uint16_t isFile, void *notifyData);
#endif
#if QXGLUE_HAS(QXW_GETVALUE)
QXError QXH_GetValue(QXP *instance, QXHostVariable variable, void *value);
#endif
#if QXGLUE_HAS(QXW_INVALIDATERECT)
void QXH_InvalidateRect(QXP *instance, QXRect *rect);
#endif
#if QXGLUE_HAS(QXW_FORCEREDRAW)
void QXH_ForceRedraw(QXP *instance);
#endif

#endif
