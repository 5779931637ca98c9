/*
 * qxexports.h: the three exports every plug-in library answers by name,
 * as a host (the browser shell's plug-in host, or a test standing in for
 * it) finds them after loading the library.
 *
 * QX_FindPluginExports answers each export's address, null for one the
 * library lacks; `complete` tells whether all three are there.
 */
#ifndef PLUGGLUE_QXEXPORTS_H
#define PLUGGLUE_QXEXPORTS_H

#include "plugglue/qxapi.h"
#include "win16/module.h"

struct QXPluginExports {
  QXError (*getEntryPoints)(QXPluginFuncs *);
  QXError (*initialize)(QXHostFuncs *);
  QXError (*shutdown)();
  bool complete() const { return getEntryPoints != nullptr && initialize != nullptr && shutdown != nullptr; }
};

inline QXPluginExports QX_FindPluginExports(HINSTANCE library) {
  return {reinterpret_cast<QXError (*)(QXPluginFuncs *)>(GetProcAddress(library, "QX_GETENTRYPOINTS")),
          reinterpret_cast<QXError (*)(QXHostFuncs *)>(GetProcAddress(library, "QX_INITIALIZE")),
          reinterpret_cast<QXError (*)()>(GetProcAddress(library, "QX_SHUTDOWN"))};
}

#endif
