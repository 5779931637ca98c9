/*
 * qxapi.h: the plug-in programming interface between the browser shell
 * (the host) and a plug-in file: the two tables of functions they exchange,
 * the records passed through them and the result codes.
 *
 * Host and plug-ins are built apart, so every record has a fixed byte
 * layout on i386, asserted below: 16- and 32-bit little-endian integers,
 * 32-bit pointers, NUL-terminated 8-bit strings in the Windows character
 * set.  The host owns every record it hands over (QXP, QXStream, the
 * tables); strings it passes live only for the call.
 *
 * Three records come in more than one layout, because the plug-in files
 * were built with different structure alignments and interface versions:
 *  - QXWindow, the version-11 form read with 2-byte alignment (30 bytes);
 *    QXWindowAligned4, the same with 4-byte alignment (32 bytes);
 *    QXWindowNoType, the form before version 11, without the type field
 *    (28 bytes).  The first 28 bytes are the same in all three, so a
 *    32-byte version-11 record serves every plug-in's SetWindow.
 *  - QXPrint, QXPrintAligned4 and QXPrintNoType: the print record around
 *    each of those windows; the alternatives after `mode` begin at byte 2
 *    with 2-byte alignment and at byte 4 with 4-byte alignment, so an
 *    embedded print's device context stands at byte 32, 36 and 30.
 *  - QXEvent exists only in its 4-byte-aligned form (12 bytes).
 * The tables name the canonical QXWindow and QXPrint; a plug-in reads the
 * pointer it is given as the form of its own build (plugglue/qxglue.h).
 *
 * QXRect holds its edges in the order left, top, right, bottom, as
 * Windows' RECT does; every writer and reader of one uses that order.
 */
#ifndef PLUGGLUE_QXAPI_H
#define PLUGGLUE_QXAPI_H

#include <stddef.h>
#include <stdint.h>

/* ---- Codes ---------------------------------------------------------- */

typedef uint16_t QXError;
#define QXERR_NO_ERROR 0
#define QXERR_GENERIC_ERROR 1            /* no window record, no instance data */
#define QXERR_INVALID_INSTANCE_ERROR 2   /* a null instance handle */
#define QXERR_INVALID_FUNCTABLE_ERROR 3  /* a null or too small function table */
#define QXERR_MODULE_LOAD_FAILED_ERROR 4 /* the plug-in could not create its window */
#define QXERR_OUT_OF_MEMORY_ERROR 5      /* the instance data could not be allocated */
#define QXERR_INCOMPATIBLE_VERSION_ERROR 8 /* host major not 0, or a function newer than the host */

/* Why a stream or a notifying request ended.  Plug-ins send only
 * QXRES_DONE; the other two are the host's. */
typedef uint16_t QXReason;
#define QXRES_DONE 0
#define QXRES_NETWORK_ERR 1 /* the data could not be had */
#define QXRES_USER_BREAK 2  /* the stream was broken off (a Write asked for it) */

/* Instance modes. */
#define QX_EMBED 1 /* embedded in a page */
#define QX_FULL 2  /* a page of its own */

/* Stream types, written by the plug-in in NewStream. */
#define QX_NORMAL 1 /* WriteReady and Write only */
#define QX_ASFILE 3 /* Write, then the whole data as a local file (StreamAsFile) */

/* Window types of the version-11 QXWindow. */
#define QXWindowTypeWindow 1   /* `window` is a child window handle (low 16 bits) */
#define QXWindowTypeDrawable 2 /* `window` is a device context (a windowless instance) */

/* Variables of the host's GetValue. */
typedef uint16_t QXHostVariable;
#define QXHVcorvaneWindow 3         /* the host's window handle (16-bit) */
#define QXHVjavascriptEnabledBool 4 /* page scripts enabled (16-bit boolean) */
#define QXHVasdEnabledBool 5        /* automatic plug-in installation enabled (16-bit boolean) */
#define QXHVisOfflineBool 6         /* the host is offline (16-bit boolean) */

/* The interface version word: the major version in the high byte, the
 * minor in the low.  Host minor versions that open further functions: */
#define QX_VERSION_MAJOR(word) ((uint16_t)(word) >> 8)
#define QX_VERSION_MINOR(word) ((uint16_t)(word) & 0xFF)
#define QX_MINOR_STREAMS_TO_HOST 8 /* NewStream, Write, DestroyStream towards the host */
#define QX_MINOR_URL_NOTIFY 9      /* GetURLNotify, PostURLNotify, the plug-in's URLNotify */
#define QX_MINOR_WINDOWLESS 11     /* QXWindow's type field; drawables */

/* ---- Records -------------------------------------------------------- */

/* One instance, allocated by the host. */
typedef struct QXP {
  void *pdata; /* the plug-in's, set in New */
  void *ndata; /* the host's */
} QXP;

typedef struct QXRect {
  uint16_t left;
  uint16_t top;
  uint16_t right;
  uint16_t bottom;
} QXRect;

/* One stream, allocated by the host. */
typedef struct QXStream {
  void *pdata;       /* the plug-in's */
  void *ndata;       /* the host's */
  const char *url;
  uint32_t end;          /* the length in bytes; 0 when the host does not know it */
  uint32_t lastmodified;
  void *notifyData;      /* given with the notifying request this stream answers */
} QXStream;

/* Data a plug-in hands back from Destroy; record and buffer come from the
 * host's MemAlloc and belong to the host afterwards. */
typedef struct QXSavedData {
  int32_t len;
  void *buf;
} QXSavedData;

/* The list handed to RequestRead (no plug-in of ours builds one). */
typedef struct QXByteRange {
  int32_t offset;
  uint32_t length;
  struct QXByteRange *next;
} QXByteRange;

#pragma pack(push, 2)

typedef struct QXWindowNoType {
  uint32_t window; /* a child window handle in the low 16 bits; 0: the window was taken away */
  int32_t x;       /* the area, in the host window's client coordinates */
  int32_t y;
  uint32_t width;
  uint32_t height;
  QXRect clipRect;
} QXWindowNoType;

typedef struct QXWindow {
  uint32_t window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  QXRect clipRect;
  uint16_t type; /* QXWindowTypeWindow or QXWindowTypeDrawable */
} QXWindow;

/* A full-page print: the plug-in clears pluginPrinted to have the host
 * print the page itself. */
typedef struct QXFullPrint {
  uint8_t pluginPrinted;
  uint8_t printOne;
  void *platformPrint;
} QXFullPrint;

/* An embedded print: the area on the printed page and the printer's device
 * context in the low 16 bits of platformPrint. */
typedef struct QXEmbedPrint {
  QXWindow window;
  uint32_t platformPrint;
} QXEmbedPrint;

typedef struct QXEmbedPrintNoType {
  QXWindowNoType window;
  uint32_t platformPrint;
} QXEmbedPrintNoType;

typedef struct QXPrint {
  uint16_t mode; /* QX_FULL, or anything else for an embedded instance */
  union {
    QXFullPrint fullPrint;
    QXEmbedPrint embedPrint;
  } print;
} QXPrint;

typedef struct QXPrintNoType {
  uint16_t mode;
  union {
    QXFullPrint fullPrint;
    QXEmbedPrintNoType embedPrint;
  } print;
} QXPrintNoType;

#pragma pack(pop)

/* The 4-byte-aligned forms (natural alignment on i386). */
typedef struct QXWindowAligned4 {
  uint32_t window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  QXRect clipRect;
  uint16_t type;
} QXWindowAligned4;

typedef struct QXFullPrintAligned4 {
  uint8_t pluginPrinted;
  uint8_t printOne;
  void *platformPrint;
} QXFullPrintAligned4;

typedef struct QXEmbedPrintAligned4 {
  QXWindowAligned4 window;
  uint32_t platformPrint;
} QXEmbedPrintAligned4;

typedef struct QXPrintAligned4 {
  uint16_t mode;
  union {
    QXFullPrintAligned4 fullPrint;
    QXEmbedPrintAligned4 embedPrint;
  } print;
} QXPrintAligned4;

/* A window message for HandleEvent: the message number, its 16-bit wParam
 * in the low half of a 32-bit field, its lParam. */
typedef struct QXEvent {
  uint16_t event;
  uint32_t wParam;
  uint32_t lParam;
} QXEvent;

/* ---- The plug-in's table ------------------------------------------------ */

typedef QXError (*QXP_NewProc)(const char *mimeType, QXP *instance, uint16_t mode, int16_t argc,
                               char **argn, char **argv, QXSavedData *saved);
typedef QXError (*QXP_DestroyProc)(QXP *instance, QXSavedData **save);
typedef QXError (*QXP_SetWindowProc)(QXP *instance, QXWindow *window);
typedef QXError (*QXP_NewStreamProc)(QXP *instance, const char *mimeType, QXStream *stream,
                                     uint16_t seekable, uint16_t *stype);
typedef QXError (*QXP_DestroyStreamProc)(QXP *instance, QXStream *stream, QXReason reason);
typedef void (*QXP_StreamAsFileProc)(QXP *instance, QXStream *stream, const char *fileName);
typedef int32_t (*QXP_WriteReadyProc)(QXP *instance, QXStream *stream);
typedef int32_t (*QXP_WriteProc)(QXP *instance, QXStream *stream, int32_t offset, int32_t length,
                                 void *buffer);
typedef void (*QXP_PrintProc)(QXP *instance, QXPrint *print);
typedef int16_t (*QXP_HandleEventProc)(QXP *instance, QXEvent *event);
typedef void (*QXP_URLNotifyProc)(QXP *instance, const char *url, QXReason reason, void *notifyData);

/* Allocated by the host, which sets `size`; filled by QX_GETENTRYPOINTS
 * (urlnotify by QX_INITIALIZE, and only for some builds). */
typedef struct QXPluginFuncs {
  uint16_t size;
  uint16_t version;
  QXP_NewProc newp;
  QXP_DestroyProc destroy;
  QXP_SetWindowProc setwindow;
  QXP_NewStreamProc newstream;
  QXP_DestroyStreamProc destroystream;
  QXP_StreamAsFileProc asfile;
  QXP_WriteReadyProc writeready;
  QXP_WriteProc write;
  QXP_PrintProc print;
  QXP_HandleEventProc event;
  QXP_URLNotifyProc urlnotify;
  uint32_t javaClass;   /* no plug-in writes it */
  uint32_t reserved[2]; /* never written by a plug-in */
} QXPluginFuncs;

/* ---- The host's table ----------------------------------------------- */

typedef QXError (*QXH_GetURLProc)(QXP *instance, const char *url, const char *target);
typedef QXError (*QXH_PostURLProc)(QXP *instance, const char *url, const char *target,
                                   uint32_t length, const char *data, uint16_t isFile);
typedef QXError (*QXH_RequestReadProc)(QXStream *stream, QXByteRange *ranges);
typedef QXError (*QXH_NewStreamProc)(QXP *instance, const char *mimeType, const char *target,
                                     QXStream **stream);
typedef int32_t (*QXH_WriteProc)(QXP *instance, QXStream *stream, int32_t length, void *buffer);
typedef QXError (*QXH_DestroyStreamProc)(QXP *instance, QXStream *stream, QXReason reason);
typedef void (*QXH_StatusProc)(QXP *instance, const char *message);
typedef const char *(*QXH_UserAgentProc)(QXP *instance);
typedef void *(*QXH_MemAllocProc)(uint32_t size);
typedef void (*QXH_MemFreeProc)(void *block);
typedef void (*QXH_ReloadPluginsProc)(uint16_t reloadPages);
typedef void *(*QXH_GetJavaEnvProc)(void);
typedef uint32_t (*QXH_GetJavaPeerProc)(QXP *instance);
typedef QXError (*QXH_GetURLNotifyProc)(QXP *instance, const char *url, const char *target,
                                        void *notifyData);
typedef QXError (*QXH_PostURLNotifyProc)(QXP *instance, const char *url, const char *target,
                                         uint32_t length, const char *data, uint16_t isFile,
                                         void *notifyData);
typedef QXError (*QXH_GetValueProc)(QXP *instance, QXHostVariable variable, void *value);
typedef void (*QXH_InvalidateRectProc)(QXP *instance, QXRect *rect);
typedef void (*QXH_ForceRedrawProc)(QXP *instance);

/* Allocated and owned by the host, kept by the plug-in from QX_INITIALIZE
 * to QX_SHUTDOWN.  No plug-in calls the reserved slots. */
typedef struct QXHostFuncs {
  uint16_t size;
  uint16_t version;
  QXH_GetURLProc geturl;
  QXH_PostURLProc posturl;
  QXH_RequestReadProc requestread;
  QXH_NewStreamProc newstream;
  QXH_WriteProc write;
  QXH_DestroyStreamProc destroystream;
  QXH_StatusProc status;
  QXH_UserAgentProc uagent;
  QXH_MemAllocProc memalloc;
  QXH_MemFreeProc memfree;
  void *reserved44;
  QXH_ReloadPluginsProc reloadplugins;
  QXH_GetJavaEnvProc getJavaEnv;
  QXH_GetJavaPeerProc getJavaPeer;
  QXH_GetURLNotifyProc geturlnotify;
  QXH_PostURLNotifyProc posturlnotify;
  QXH_GetValueProc getvalue;
  void *reserved72;
  QXH_InvalidateRectProc invalidaterect;
  void *reserved80;
  QXH_ForceRedrawProc forceredraw;
} QXHostFuncs;

/* ---- Layout --------------------------------------------------------- */

static_assert(sizeof(void *) == 4, "the interface's pointers are 32 bits");
static_assert(sizeof(QXP) == 8 && sizeof(QXRect) == 8 && sizeof(QXStream) == 24 &&
                  sizeof(QXSavedData) == 8,
              "the small records");
static_assert(offsetof(QXRect, top) == 2 && offsetof(QXRect, bottom) == 6, "QXRect: left, top, right, bottom");
static_assert(offsetof(QXStream, end) == 12 && offsetof(QXStream, notifyData) == 20, "QXStream");

static_assert(sizeof(QXPluginFuncs) == 60, "QXPluginFuncs is 60 bytes");
static_assert(offsetof(QXPluginFuncs, newp) == 4 && offsetof(QXPluginFuncs, destroy) == 8 &&
                  offsetof(QXPluginFuncs, setwindow) == 12 && offsetof(QXPluginFuncs, newstream) == 16 &&
                  offsetof(QXPluginFuncs, destroystream) == 20 && offsetof(QXPluginFuncs, asfile) == 24 &&
                  offsetof(QXPluginFuncs, writeready) == 28 && offsetof(QXPluginFuncs, write) == 32 &&
                  offsetof(QXPluginFuncs, print) == 36 && offsetof(QXPluginFuncs, event) == 40 &&
                  offsetof(QXPluginFuncs, urlnotify) == 44 && offsetof(QXPluginFuncs, javaClass) == 48 &&
                  offsetof(QXPluginFuncs, reserved) == 52,
              "QXPluginFuncs slots");

static_assert(sizeof(QXHostFuncs) == 88, "QXHostFuncs is 88 bytes");
static_assert(offsetof(QXHostFuncs, geturl) == 4 && offsetof(QXHostFuncs, posturl) == 8 &&
                  offsetof(QXHostFuncs, requestread) == 12 && offsetof(QXHostFuncs, newstream) == 16 &&
                  offsetof(QXHostFuncs, write) == 20 && offsetof(QXHostFuncs, destroystream) == 24 &&
                  offsetof(QXHostFuncs, status) == 28 && offsetof(QXHostFuncs, uagent) == 32 &&
                  offsetof(QXHostFuncs, memalloc) == 36 && offsetof(QXHostFuncs, memfree) == 40 &&
                  offsetof(QXHostFuncs, reloadplugins) == 48 && offsetof(QXHostFuncs, getJavaEnv) == 52 &&
                  offsetof(QXHostFuncs, getJavaPeer) == 56 && offsetof(QXHostFuncs, geturlnotify) == 60 &&
                  offsetof(QXHostFuncs, posturlnotify) == 64 && offsetof(QXHostFuncs, getvalue) == 68 &&
                  offsetof(QXHostFuncs, invalidaterect) == 76 && offsetof(QXHostFuncs, forceredraw) == 84,
              "QXHostFuncs slots");

static_assert(sizeof(QXWindowNoType) == 28 && sizeof(QXWindow) == 30 && sizeof(QXWindowAligned4) == 32,
              "QXWindow: 28 bytes without the type, 30 with it, 32 with 4-byte alignment");
static_assert(offsetof(QXWindow, clipRect) == 20 && offsetof(QXWindow, type) == 28 &&
                  offsetof(QXWindowAligned4, type) == 28,
              "QXWindow fields");
static_assert(offsetof(QXPrint, print) == 2 && offsetof(QXPrintNoType, print) == 2 &&
                  offsetof(QXPrintAligned4, print) == 4,
              "the print alternatives begin after mode, at the build's alignment");
static_assert(offsetof(QXPrint, print.embedPrint.platformPrint) == 32 &&
                  offsetof(QXPrintNoType, print.embedPrint.platformPrint) == 30 &&
                  offsetof(QXPrintAligned4, print.embedPrint.platformPrint) == 36,
              "an embedded print's device context");
static_assert(offsetof(QXPrint, print.fullPrint.pluginPrinted) == 2 &&
                  offsetof(QXPrintAligned4, print.fullPrint.pluginPrinted) == 4,
              "a full print's pluginPrinted");
static_assert(sizeof(QXEvent) == 12 && offsetof(QXEvent, wParam) == 4 && offsetof(QXEvent, lParam) == 8,
              "QXEvent with 4-byte alignment");

#endif
