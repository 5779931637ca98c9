/*
 * vpurl.h: what a URL request of a movie means, and where it goes.
 *
 * A request whose target names a level ("_level2", "_vimbrel0") loads the
 * URL into that level of the same player, or only unloads the level when
 * the URL is empty; any other target names a browser window.  URLs that
 * begin with "PDCommand:" are commands for the page and are dropped.  A
 * relative URL is combined with the instance's base (or its movie's URL)
 * before it goes to the host, except on a host of minor version 9 or more
 * without a base attribute, which resolves relative URLs itself.  Every
 * other scheme goes to the host as it is.  The host's answers are not
 * examined; the stream of a level load comes back through the plug-in's
 * NewStream.
 */
#ifndef VECPLAY_VPURL_H
#define VECPLAY_VPURL_H

#include <cstdint>

struct QXP;

namespace vp {

struct PlayerInstance;
struct PlayerHooks;

// The host's two URL calls (the plug-in's glue in the loaded player; a
// test's record in the unit tests).  Null members are not called.
struct UrlHost {
  uint16_t (*getURL)(QXP *instance, const char *url, const char *target);
  uint16_t (*getURLNotify)(QXP *instance, const char *url, const char *target, void *notifyData);
};
void SetUrlHost(const UrlHost *host);

// Entry for GetURL actions and the About command.
void RequestURL(PlayerInstance &p, const char *url, const char *target);
// Unloads the level, then (a non-empty URL) asks the host to stream the
// URL back for it.
void LoadMovieIntoLevel(PlayerInstance &p, int16_t level, const char *url);
// Opens the URL in the browser window the target names ("_self" when empty).
void GetURLInWindow(PlayerInstance &p, const char *url, const char *target);
// The text to send: url itself, or a new block the caller frees with
// MemFree; null when memory ran out.
char *ResolveMovieURL(PlayerInstance &p, const char *url);
// url against base: a URL with a ":" before its first "/" as it is; one
// that begins with "/" below the base's root; any other after the base's
// last segment is cut (a base ending in "/" loses its last segment too),
// each leading "../" cutting one more, never left of the root.  A new
// block (MemFree), or null when memory runs out.
char *CombineURL(const char *base, const char *url);

// Points the player's requestURL hook at RequestURL.
void SetUrlPlayerHook(PlayerHooks &hooks);

}  // namespace vp

#endif
