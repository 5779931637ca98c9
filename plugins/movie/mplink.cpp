// mplink.cpp: URL resolution and the link and hotspot clicks.
#include "mplink.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The schemes a URL is taken as absolute by, matched without regard to case.
constexpr const char *kAbsoluteSchemes[] = {"HTTP:", "file:", "mailto:", "news:", "TELNET:", "GOPHER:", "FTP:"};

bool isAbsolute(const char *url) {
  for (const char *scheme : kAbsoluteSchemes)
    if (strncasecmp(url, scheme, std::strlen(scheme)) == 0) return true;
  return false;
}

// The base's scheme and host: everything before the first "/" past the
// "//" that follows the scheme (the whole base when there is no such "/").
std::string schemeAndHost(const std::string &base) {
  const size_t slashes = base.find("//");
  const size_t from = slashes == std::string::npos ? 0 : slashes + 2;
  const size_t path = base.find('/', from);
  return path == std::string::npos ? base : base.substr(0, path);
}

// Drops the kept base's last directory: back to the "/" before its last one.
void dropLastDirectory(std::string &kept) {
  if (kept.empty()) return;
  const size_t last = kept.size() - 1;  // the kept base ends in its "/"
  const size_t before = last == 0 ? std::string::npos : kept.rfind('/', last - 1);
  kept.erase(before == std::string::npos ? 0 : before + 1);
}

const char *targetOr(const CString &target) { return target.IsEmpty() ? kCurrentWindow : (const char *)target; }

}  // namespace

BOOL ResolveUrl(CString &url, const CString &base) {
  const char *text = url;
  if (isAbsolute(text)) return 1;
  const std::string baseText = (const char *)base;
  if (text[0] == '/') {
    url = (schemeAndHost(baseText) + text).c_str();
    return 1;
  }
  const size_t lastSlash = baseText.rfind('/');
  std::string kept = lastSlash == std::string::npos ? std::string() : baseText.substr(0, lastSlash + 1);
  const char *rest = text;
  while (rest[0] == '.') {
    if (rest[1] == '/') {
      rest += 2;
    } else if (rest[1] == '.' && rest[2] == '/') {
      rest += 3;
      dropLastDirectory(kept);
    } else {
      return 0;
    }
  }
  url = (kept + rest).c_str();
  return 1;
}

void FollowMovieLink(QXP *instance, const LinkHost &host, const MovieLinks &links, const CString &movieUrl) {
  if (links.href.IsEmpty()) return;
  CString url = links.href;
  // A failed resolution still fetches the text as the page gave it.
  if (!movieUrl.IsEmpty()) ResolveUrl(url, movieUrl);
  host.status(instance, CString("Connecting to ") + url);
  host.geturl(instance, url, targetOr(links.target));
}

BOOL FollowHotspot(QXP *instance, const LinkHost &host, MovieLinks &links, int number, const CString &movieUrl,
                   const std::function<void()> &stopDownload) {
  if (number < 1 || number >= MovieLinks::kHotspots) return FALSE;
  CString &url = links.hotspots[size_t(number)];
  if (url.IsEmpty()) return FALSE;
  if (stopDownload) stopDownload();
  const char *target = targetOr(links.hotspotTargets[size_t(number)]);
  if (!movieUrl.IsEmpty()) ResolveUrl(url, movieUrl);
  host.geturl(instance, url, target);
  return TRUE;
}
