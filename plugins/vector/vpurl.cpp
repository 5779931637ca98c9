// vpurl.cpp: URL requests of movies: level loads, browser windows, and
// relative URLs combined with the instance's base.
#include "vpurl.h"

#include <cstring>

#include "vpaction.h"
#include "vpmem.h"
#include "vpplayer.h"

namespace vp {

namespace {

// Turns a movie's URL request into a level load or a browser navigation. RequestURL picks the path
// from the target; both paths resolve the text with ResolveMovieURL and send it through the calls
// in g_host, so nothing leaves before SetUrlHost has run. The resolved text is either the caller's
// own pointer or a new block, which is why each path ends in FreeResolved.
constexpr char kCommandPrefix[] = "PDCommand:";
constexpr char kDefaultWindow[] = "_self";
constexpr char kParentStep[] = "../";

const UrlHost *g_host = nullptr;

bool BeginsNoCase(const char *text, const char *prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool IsCommand(const char *url) { return BeginsNoCase(url, kCommandPrefix); }

// A ":" before the end or the first "/" makes the URL absolute.
bool IsAbsolute(const char *url) {
  for (; *url != '\0' && *url != '/'; ++url)
    if (*url == ':') return true;
  return false;
}

// Where the path of the combined text starts: after the "/" that follows
// "//host", which is appended when the text ends first; the start when the
// text holds no "//".
size_t RootOf(char *text) {
  char *scheme = std::strstr(text, "//");
  if (scheme == nullptr) return 0;
  char *slash = std::strchr(scheme + 2, '/');
  if (slash != nullptr) return static_cast<size_t>(slash + 1 - text);
  std::strcat(text, "/");
  return std::strlen(text);
}

void FreeResolved(char *resolved, const char *url) {
  if (resolved != url) MemFree(resolved);
}

}  // namespace

void SetUrlHost(const UrlHost *host) { g_host = host; }

char *CombineURL(const char *base, const char *url) {
  // The 10 extra bytes hold the terminating null and the "/" that RootOf may append.
  auto *out = static_cast<char *>(MemAlloc(static_cast<uint32_t>(std::strlen(url) + std::strlen(base) + 10)));
  if (out == nullptr) return nullptr;
  if (IsAbsolute(url)) return std::strcpy(out, url);
  std::strcpy(out, base);
  size_t root = RootOf(out);
  if (url[0] == '/') {
    out[root] = '\0';
    return std::strcat(out, url + 1);
  }
  for (;;) {
    size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] == '/' && n - 1 >= root) out[--n] = '\0';
    while (n > 0 && out[n - 1] != '/' && n - 1 >= root) out[--n] = '\0';
    if (!BeginsNoCase(url, kParentStep)) break;
    url += sizeof kParentStep - 1;
  }
  return std::strcat(out, url);
}

char *ResolveMovieURL(PlayerInstance &p, const char *url) {
  const char *base;
  if (p.base != nullptr) {
    base = std::strcmp(p.base, ".") == 0 ? p.movieURL : p.base;
  } else {
    // Handing back the same pointer is what tells FreeResolved that there is no block to free.
    if (Module().hostMinor >= 9) return const_cast<char *>(url);
    base = p.movieURL;
  }
  return CombineURL(base != nullptr ? base : "", url);
}

void GetURLInWindow(PlayerInstance &p, const char *url, const char *target) {
  if (IsCommand(url)) return;
  if (target == nullptr || target[0] == '\0') target = kDefaultWindow;
  char *resolved = ResolveMovieURL(p, url);
  if (resolved == nullptr) return;
  if (g_host != nullptr && g_host->getURL != nullptr) g_host->getURL(p.qxp, resolved, target);
  FreeResolved(resolved, url);
}

void LoadMovieIntoLevel(PlayerInstance &p, int16_t level, const char *url) {
  UnloadLevel(p, level);
  if (url[0] == '\0') return;
  // Set before the host is called, so the level is already known if the stream starts during that
  // call.
  p.pendingLoadLevel = level;
  char *resolved = ResolveMovieURL(p, url);
  if (resolved == nullptr) return;
  if (g_host != nullptr) {
    if (Module().hostMinor >= 9) {
      if (g_host->getURLNotify != nullptr)
        g_host->getURLNotify(p.qxp, resolved, nullptr,
                             reinterpret_cast<void *>(static_cast<intptr_t>(static_cast<int32_t>(level))));
    } else if (g_host->getURL != nullptr) {
      g_host->getURL(p.qxp, resolved, nullptr);
    }
  }
  FreeResolved(resolved, url);
}

void RequestURL(PlayerInstance &p, const char *url, const char *target) {
  if (url == nullptr) return;
  int16_t level = target != nullptr ? LevelOfTarget(target) : int16_t{-1};
  // A command aimed at a level must not unload it, so it goes to GetURLInWindow, which drops it.
  if (!IsCommand(url) && level >= 0) {
    LoadMovieIntoLevel(p, level, url);
    return;
  }
  GetURLInWindow(p, url, target);
}

void SetUrlPlayerHook(PlayerHooks &hooks) { hooks.requestURL = RequestURL; }

}  // namespace vp
