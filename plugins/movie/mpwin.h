/*
 * mpwin.h: what the movie windows need beyond movplay.h's records: the
 * library's application object and module, the host calls the windows
 * make, the download page of the runtime and the record the panorama
 * controller fills with the hotspot under a point.
 *
 * The prompts for a missing or old runtime (commands 2000 to 2003, posted
 * by the view) are shown at most once per piece (runtime, panorama) while
 * the library stays loaded, whichever instance asks.
 */
#ifndef MPWIN_H
#define MPWIN_H

#include "movplay.h"

#include <string>

// The library's application object; `module` is set when the library starts.
MovieApp &mp_App();

/* The library's module instance handle (the application object's). */
extern "C" __attribute__((visibility("default"))) HINSTANCE GETINSTANCEHANDLE();

// The host calls the windows make (the link, hotspot and prompt fetches and
// the status line); the instance hands over the glue's QXH_Status and
// QXH_GetURL, tests recorders.  A null call is not made.
void mp_SetLinkHost(const LinkHost &host);
const LinkHost &mp_LinkHost();

// The runtime's download page: "http://HOST/plugin16", HOST from WIN.INI's
// [corvane] "vistrelhost" (a host name of letters, digits, dots and
// hyphens, with a port or not, used whole), else kVistrelHostDefault.
inline constexpr const char *kVistrelHostDefault = "www.pelmar.example";
std::string mp_DownloadPage();

// Controller action 4107's record: the point in, the hotspot number out.  A
// panorama controller older than version 0x2000 reads the point's words
// the other way round (y first).
struct MpHotspotQuery {
  INT16 first, second;  // x, y (y, x for the old controllers)
  LONG hotspot;         // filled in by the controller; 0 for none
};
static_assert(sizeof(MpHotspotQuery) == 8, "the hotspot record is two words and a long");
constexpr WORD kActHotspotAt = 4107;
constexpr DWORD kHotspotSwapBelow = 0x2000;

#endif
