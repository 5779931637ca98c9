// mplink.h: links and hotspots of a movie on a page.
//
// A movie can be a link (HREF) and a panorama movie can carry hotspots, each
// with a URL and an optional target window.  A click resolves the URL
// against the movie's own URL and asks the host to fetch it.  Resolution
// knows seven absolute schemes and the "/", "./" and "../" forms only; it is
// the plug-in's own rule, not a general URL parser, and callers rely on it
// as it stands.  The host is reached through a `LinkHost` so the instance
// hands over the glue's wrappers and tests hand over recorders.
#ifndef MPLINK_H
#define MPLINK_H

#include "appfw/afstr.h"
#include "plugglue/qxapi.h"

#include <array>
#include <functional>

// 1 when `url` is absolute or was resolved against `base` (url then holds
// the result); 0 when a "." starts a form it cannot resolve (url kept).
BOOL ResolveUrl(CString &url, const CString &base);

// The two host calls a click makes.
struct LinkHost {
  void (*status)(QXP *instance, const char *message);
  QXError (*geturl)(QXP *instance, const char *url, const char *target);
};

// The page's link attributes, as the instance keeps them.
struct MovieLinks {
  static constexpr int kHotspots = 256;  // hotspot numbers 1..255; entry 0 unused
  CString href;                          // HREF; empty when the page gave none
  CString target;                        // the target attribute; empty reads "_current"
  std::array<CString, kHotspots> hotspots;        // hotspotN
  std::array<CString, kHotspots> hotspotTargets;  // HSTargetN
};

// The window name a fetch goes to when the page named none.
inline constexpr const char *kCurrentWindow = "_current";

// A click on a movie that is a link: shows "Connecting to <url>" and fetches
// the (resolved, when a movie URL is known) HREF into the target.  Nothing
// happens without an HREF.
void FollowMovieLink(QXP *instance, const LinkHost &host, const MovieLinks &links, const CString &movieUrl);

// A click on hotspot `number`: for 1..255 with a URL, stops a running
// download (`stopDownload`, when given), resolves the table's entry in place
// against the movie URL (when known) and fetches it into its target.  Answers
// whether a fetch was asked for.
BOOL FollowHotspot(QXP *instance, const LinkHost &host, MovieLinks &links, int number, const CString &movieUrl,
                   const std::function<void()> &stopDownload);

#endif
