// URL requests of movies: combining with the base or the movie's URL
// (against Python's urljoin where the two agree), level targets, commands
// for the page, browser windows, and level loads on old and new hosts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vpmem.h"
#include "vpplayer.h"
#include "vptest.h"
#include "vpurl.h"
#include "win16/clock.h"

namespace vp {
namespace {

// Checks how a URL asked for by a movie is combined and what the host is then asked to do. A table
// of base and URL pairs goes through CombineURL and is compared with written results and, where
// marked, with Python's urljoin. RequestURL then runs on a PlayerInstance owned by Requests, whose
// host callbacks only add lines to a shared log; each case compares that log and the instance's
// pending level.
std::string Combined(const char *base, const char *url) {
  char *c = CombineURL(base, url);
  std::string s = c != nullptr ? c : "(null)";
  MemFree(c);
  return s;
}

struct CombineCase {
  const char *base;
  const char *url;
  const char *expected;
  bool asRfc;  // urljoin gives the same
};

const CombineCase kCombine[] = {
    {"scheme://host/a/b/movie.zrv", "../c.zrv", "scheme://host/a/c.zrv", true},
    {"scheme://host/a/b/movie.zrv", "/x.zrv", "scheme://host/x.zrv", true},
    {"scheme://host/a/b/movie.zrv", "news:x", "news:x", true},
    {"scheme://host/a/b/movie.zrv", "c.zrv", "scheme://host/a/b/c.zrv", true},
    {"scheme://host/dir/", "c.zrv", "scheme://host/c.zrv", false},  // the base's last segment goes
    {"scheme://host", "c.zrv", "scheme://host/c.zrv", true},
    {"scheme://host/a/b/movie.zrv", "../../../../c.zrv", "scheme://host/c.zrv", true},
    {"scheme://host/a/b/movie.zrv", "../x/../c.zrv", "scheme://host/a/x/../c.zrv", false},
    {"scheme://host/a/b/movie.zrv", "..//c.zrv", "scheme://host/a//c.zrv", false},
    {"scheme://host/a/movie.zrv", "dir/c.zrv?q=1", "scheme://host/a/dir/c.zrv?q=1", true},
    {"scheme://host/a/movie.zrv", "sub/x:y", "scheme://host/a/sub/x:y", true},
    {"movies/intro.zrv", "c.zrv", "movies/c.zrv", true},
    {"movies/intro.zrv", "/c.zrv", "c.zrv", false},
    {"", "c.zrv", "c.zrv", true},
    {"scheme://host/a/b/movie.zrv", "", "scheme://host/a/b/", false},  // urljoin: the base
};

TEST(CombineURL, CutsSegmentsNeverLeftOfTheRoot) {
  for (const CombineCase &c : kCombine) EXPECT_EQ(Combined(c.base, c.url), c.expected) << c.base << " + " << c.url;
}

TEST(CombineURL, AgreesWithUrljoinWhereTheRulesMeet) {
  if (!vptest::PythonAvailable()) GTEST_SKIP() << "python3 is not installed";
  std::string in = vptest::TempPath("urls_in"), out = vptest::TempPath("urls_out");
  std::string script = vptest::TempPath("urljoin.py");
  {
    std::ofstream s(script);
    // The made-up scheme is swapped for http and back because urljoin only resolves relative URLs
    // for schemes it knows. Each case is two lines, base then URL, and the [:-1] drops the empty
    // piece after the last newline.
    s << "import sys, urllib.parse\n"
         "lines = open(sys.argv[1]).read().split('\\n')[:-1]\n"
         "with open(sys.argv[2], 'w') as f:\n"
         "    for i in range(0, len(lines), 2):\n"
         "        base = lines[i].replace('scheme:', 'http:')\n"
         "        f.write(urllib.parse.urljoin(base, lines[i + 1]).replace('http:', 'scheme:') + '\\n')\n";
    std::ofstream f(in);
    for (const CombineCase &c : kCombine)
      if (c.asRfc && std::strncmp(c.base, "scheme://", 9) == 0) f << c.base << '\n' << c.url << '\n';
  }
  // The script writes its results to the file named by its second argument, so its standard output
  // is not needed.
  ASSERT_TRUE(vptest::Run("python3 " + script + " " + in + " " + out, "/dev/null"));
  std::ifstream f(out);
  std::string line;
  for (const CombineCase &c : kCombine) {
    // This must pick the same cases as the loop that wrote the input, or the result lines would be
    // matched to the wrong cases.
    if (!c.asRfc || std::strncmp(c.base, "scheme://", 9) != 0) continue;
    ASSERT_TRUE(std::getline(f, line));
    // urljoin keeps "scheme://host" without a path: the player adds "/".
    std::string rfc = line;
    if (std::string(c.base) == "scheme://host") rfc = "scheme://host/c.zrv";
    EXPECT_EQ(Combined(c.base, c.url), rfc) << c.base << " + " << c.url;
  }
}

// An instance whose host calls are written down.
struct Requests {
  PlayerInstance *p;
  // Static because the host callbacks capture nothing and so cannot reach the Requests object.
  static std::vector<std::string> log;
  UrlHost host{};

  explicit Requests(uint16_t hostMinor) {
    w16_DriveClock(0, 1000, FALSE);
    Module().hostMinor = hostMinor;
    host.getURL = [](QXP *, const char *url, const char *target) -> uint16_t {
      log.push_back(std::string("get ") + url + " " + (target ? target : "(stream)"));
      return 0;
    };
    host.getURLNotify = [](QXP *, const char *url, const char *target, void *data) -> uint16_t {
      // The data pointer carries a plain number, the level, so a load into level 2 is logged as
      // "notify intro.zrv (stream) 2".
      log.push_back(std::string("notify ") + url + " " + (target ? target : "(stream)") + " " +
                    std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(data))));
      return 0;
    };
    SetUrlHost(&host);
    // The instance starts as zeroed bytes without a constructor, so the destructor pairs it with
    // free and not delete.
    p = static_cast<PlayerInstance *>(std::calloc(1, sizeof(PlayerInstance)));
    InitPlayerInstance(*p);
    p->movieURL = Copy("scheme://host/a/b/movie.zrv");
    // The log outlives each Requests, so it is emptied here for every case to start fresh.
    log.clear();
  }
  ~Requests() {
    // The instance goes while the host is still set; the host is then withdrawn because it is a
    // member of this object and ends with it.
    DestroyPlayerInstance(*p);
    std::free(p);
    SetUrlHost(nullptr);
    Module().hostMinor = 0;
    w16_ReleaseClock();
  }
  static char *Copy(const char *s) {
    auto *c = static_cast<char *>(MemAlloc(static_cast<uint32_t>(std::strlen(s) + 1)));
    return std::strcpy(c, s);
  }
};
std::vector<std::string> Requests::log;

struct RequestCase {
  uint16_t hostMinor;
  const char *base;  // null: none
  const char *url;
  const char *target;
  const char *expected;  // "" for nothing
  int16_t pendingLevel;
};

TEST(RequestURL, GoesToALevelAWindowOrNowhere) {
  // With host minor 8 a level load goes out through getURL with the URL already made absolute, and
  // the level is found only in pendingLoadLevel. With 9 it goes through getURLNotify, the URL
  // unchanged unless a base is set, and the level travels along as data. A level without digits
  // counts as 0 and one too large is held at 32767. An empty URL or one starting with PDCommand,
  // in either case of letters, asks the host for nothing.
  const RequestCase cases[] = {
      {8, nullptr, "intro.zrv", "_level2", "get scheme://host/a/b/intro.zrv (stream)", 2},
      {9, nullptr, "intro.zrv", "_level2", "notify intro.zrv (stream) 2", 2},
      {9, nullptr, "intro.zrv", "_VIMBREL7", "notify intro.zrv (stream) 7", 7},
      {9, "scheme://other/x/", "intro.zrv", "_level0", "notify scheme://other/intro.zrv (stream) 0", 0},
      {9, ".", "intro.zrv", "_LEVEL", "notify scheme://host/a/b/intro.zrv (stream) 0", 0},
      {8, nullptr, "intro.zrv", "_level99999999999", "get scheme://host/a/b/intro.zrv (stream)", 32767},
      {8, nullptr, "", "_level2", "", -1},
      {8, nullptr, "PDCommand:play", "_level2", "", -1},
      {9, nullptr, "pdcommand:anything", "", "", -1},
      {8, nullptr, "page.html", "", "get scheme://host/a/b/page.html _self", -1},
      {8, nullptr, "javascript:go()", "_top", "get javascript:go() _top", -1},
      {9, nullptr, "page.html", "frame", "get page.html frame", -1},
      {9, "base/", "page.html", "frame", "get page.html frame", -1},
  };
  for (const RequestCase &c : cases) {
    Requests r(c.hostMinor);
    if (c.base != nullptr) r.p->base = Requests::Copy(c.base);
    // Starts at -1 so that a request that is no level load can be seen to leave it alone.
    r.p->pendingLoadLevel = -1;
    RequestURL(*r.p, c.url, c.target);
    std::vector<std::string> expected;
    if (c.expected[0] != '\0') expected.push_back(c.expected);
    EXPECT_EQ(Requests::log, expected) << c.url << " -> " << c.target;
    EXPECT_EQ(r.p->pendingLoadLevel, c.pendingLevel) << c.url << " -> " << c.target;
  }
}

}  // namespace
}  // namespace vp
