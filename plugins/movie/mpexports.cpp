// mpexports.cpp: MOVPLAY's export list: the glue's three exports, its
// start, the data handler's identification for the runtime's component
// manager, the controller filter the view installs and the library's
// module handle.
#include "mpdhlr.h"
#include "mpview.h"
#include "mpwin.h"

#include "plugglue/qxglue.h"
#include "win16/module.h"

namespace {

// The library's own module: its resources, and its file, which the view
// registers as a component file (the data handler lives in it).
int16_t LibMain(HINSTANCE module, WORD, WORD, char *) {
  mp_App().module = module;
  mp_SetPluginModule(module);
  return 1;
}

}  // namespace

W16_EXPORT_TABLE = {QXGLUE_EXPORTS,
                    {"LibMain", reinterpret_cast<FARPROC>(LibMain), 0},
                    {"THNGIDENTIFY", reinterpret_cast<FARPROC>(mp_ThngIdentify), 0},
                    {"INTERNALCONTROLLERFILTERFUNC", reinterpret_cast<FARPROC>(INTERNALCONTROLLERFILTERFUNC), 0},
                    {"GETINSTANCEHANDLE", reinterpret_cast<FARPROC>(GETINSTANCEHANDLE), 0},
                    {}};
