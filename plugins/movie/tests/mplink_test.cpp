// mplink_test.cpp: URL resolution and the link and hotspot clicks, with the
// host's status line and fetches recorded.
#include "mplink.h"

#include "cvtest/command.h"
#include "cvtest/needs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr const char *kMovie = "http://www.example.com/dir/a.mov";

// One call of ResolveUrl(url, base), which writes its answer back into its first argument;
// expected is that text afterwards, also where result is 0 and the text must be unchanged.
struct Case {
  const char *url;
  const char *base;
  BOOL result;
  const char *expected;
  bool rfc;  // urljoin gives the same answer
};

const Case kCases[] = {
    {"b.mov", kMovie, 1, "http://www.example.com/dir/b.mov", true},
    {"../c.mov", kMovie, 1, "http://www.example.com/c.mov", true},
    {"./d.mov", kMovie, 1, "http://www.example.com/dir/d.mov", true},
    {"/x/y.mov", kMovie, 1, "http://www.example.com/x/y.mov", true},
    {"./.././sub/e.mov", "http://h/a/b/c.mov", 1, "http://h/a/sub/e.mov", true},
    {"../../f.mov", "http://h/a/b/c.mov", 1, "http://h/f.mov", true},
    {"FTP://ftp.example.com/m.mov", kMovie, 1, "FTP://ftp.example.com/m.mov", true},
    {"ftp://x/y", kMovie, 1, "ftp://x/y", true},
    {"Http://other/z.mov", kMovie, 1, "Http://other/z.mov", true},
    {"mailto:someone@example.com", kMovie, 1, "mailto:someone@example.com", true},
    {"NEWS:comp.misc", kMovie, 1, "NEWS:comp.misc", true},
    {"telnet:host", kMovie, 1, "telnet:host", true},
    {"gopher://g/1", kMovie, 1, "gopher://g/1", true},
    {"FILE:///c|/m.mov", kMovie, 1, "FILE:///c|/m.mov", true},
    {"/root.mov", "http://h", 1, "http://h/root.mov", true},
    // Only the seven schemes are absolute: any other is taken as relative.
    {"https://secure/x.mov", kMovie, 1, "http://www.example.com/dir/https://secure/x.mov", false},
    // A dot starting anything but "./" or "../" leaves the URL as it was.
    {".x", kMovie, 0, ".x", false},
    {"..x", kMovie, 0, "..x", false},
    {".", kMovie, 0, ".", false},
    {"./../.y", kMovie, 0, "./../.y", false},
    // A base without a "/" keeps nothing of itself.
    {"b.mov", "a.mov", 1, "b.mov", false},
    {"dir\\x.mov", "C:\\movies\\a.mov", 1, "dir\\x.mov", false},
    // "../" past the host climbs into the "//" as the rule says.
    {"../x.mov", "http://h/a.mov", 1, "http://x.mov", false},
    {"", kMovie, 1, "http://www.example.com/dir/", false},
};

TEST(ResolveUrl, TableOfRelativeAndAbsoluteForms) {
  for (const Case &c : kCases) {
    // A fresh string for the row, because ResolveUrl overwrites it.
    CString url = c.url;
    EXPECT_EQ(ResolveUrl(url, c.base), c.result) << c.url << " against " << c.base;
    EXPECT_STREQ(url, c.expected) << c.url << " against " << c.base;
  }
}

// The rows marked rfc are checked against a second implementation: one Python script prints a
// urljoin result per such row, and the k-th output line belongs to the k-th marked row.
TEST(ResolveUrl, AgreesWithUrljoinWhereItFollowsTheStandard) {
  std::string script = "from urllib.parse import urljoin\n";
  // The URLs go into single-quoted Python literals without escaping, so a row marked rfc must not
  // contain a quote or a backslash.
  for (const Case &c : kCases)
    if (c.rfc) script += "print(urljoin('" + std::string(c.base) + "', '" + c.url + "'))\n";
  const char *path = "/tmp/mplink-urljoin.py";
  FILE *f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  // Closing flushes the buffered script to disk before python3 reads it.
  std::fclose(f);
  const cvtest_CommandOutcome run = cvtest_RunCommand(std::string("python3 ") + path);
  // Deleted ahead of the status check, so the script is gone whatever that check decides.
  std::remove(path);
  CVTEST_NEEDS(run.status == 0, "python3");
  std::vector<std::string> lines;
  size_t from = 0;
  // Text after the last newline would be dropped, which loses nothing here since print ends its
  // lines with one.
  for (size_t nl; (nl = run.output.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(run.output.substr(from, nl - from));
  size_t line = 0;
  for (const Case &c : kCases) {
    // Must skip the same rows as the loop that wrote the script, or the pairing of rows and output
    // lines slips.
    if (!c.rfc) continue;
    // Stops the test when the script printed too few lines, instead of indexing past the end of
    // the vector.
    ASSERT_LT(line, lines.size());
    CString url = c.url;
    ResolveUrl(url, c.base);
    // urljoin writes a scheme in lower case.
    EXPECT_EQ(strcasecmp(std::string(url).c_str(), lines[line].c_str()), 0) << c.url << ": " << lines[line];
    ++line;
  }
}

// What the host was asked.
struct HostLog {
  std::vector<std::string> status;
  // URL first, target second.
  std::vector<std::pair<std::string, std::string>> fetches;
};
// The callbacks receive nothing that leads to the fixture, so they find the current log here. It
// is set only while a LinkClick test runs.
HostLog *g_log = nullptr;

// Neither callback checks g_log for null, so they may be called only between SetUp and TearDown.
// The text is copied, so the log outlives the caller's buffer.
void recordStatus(QXP *, const char *message) { g_log->status.push_back(message); }
QXError recordFetch(QXP *, const char *url, const char *target) {
  g_log->fetches.emplace_back(url, target);
  return QXERR_NO_ERROR;
}

// Googletest builds a new fixture for each test, so the log and links start afresh and a test
// fills in just the entries it needs.
class LinkClick : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  HostLog log;
  LinkHost host{recordStatus, recordFetch};
  MovieLinks links;
  QXP instance{};
};

// The first click has no target set and must fall back to "_current"; the second names "frame2".
TEST_F(LinkClick, ShowsTheResolvedUrlAndFetchesItIntoTheTarget) {
  links.href = "../next.html";
  FollowMovieLink(&instance, host, links, kMovie);
  links.target = "frame2";
  links.href = "/top.html";
  FollowMovieLink(&instance, host, links, kMovie);
  ASSERT_EQ(log.fetches.size(), 2u);
  EXPECT_EQ(log.status[0], "Connecting to http://www.example.com/next.html");
  EXPECT_EQ(log.fetches[0], std::make_pair(std::string("http://www.example.com/next.html"), std::string("_current")));
  EXPECT_EQ(log.status[1], "Connecting to http://www.example.com/top.html");
  EXPECT_EQ(log.fetches[1].second, "frame2");
  EXPECT_STREQ(links.href, "/top.html");  // the page's text stays as given
}

// ".x" is a form ResolveUrl answers with 0, yet the click still goes out with that text.
TEST_F(LinkClick, UnresolvedOrUnknownBaseFetchesTheTextAsGiven) {
  links.href = ".x";
  FollowMovieLink(&instance, host, links, kMovie);
  links.href = "b.mov";
  FollowMovieLink(&instance, host, links, "");
  ASSERT_EQ(log.fetches.size(), 2u);
  EXPECT_EQ(log.status[0], "Connecting to .x");
  EXPECT_EQ(log.fetches[0].first, ".x");
  EXPECT_EQ(log.fetches[1].first, "b.mov");
}

TEST_F(LinkClick, NoHrefNoFetch) {
  FollowMovieLink(&instance, host, links, kMovie);
  EXPECT_TRUE(log.status.empty());
  EXPECT_TRUE(log.fetches.empty());
}

TEST_F(LinkClick, HotspotsGoToTheirTargetsAndStopTheDownload) {
  links.hotspots[1] = "room.html";
  links.hotspots[2] = "hall.html";
  links.hotspotTargets[2] = "side";
  links.hotspots[255] = "last.html";
  int stops = 0;
  const auto stop = [&] { ++stops; };
  EXPECT_TRUE(FollowHotspot(&instance, host, links, 1, kMovie, stop));
  EXPECT_TRUE(FollowHotspot(&instance, host, links, 2, kMovie, stop));
  EXPECT_TRUE(FollowHotspot(&instance, host, links, 255, "", stop));
  ASSERT_EQ(log.fetches.size(), 3u);
  EXPECT_EQ(log.fetches[0], std::make_pair(std::string("http://www.example.com/dir/room.html"), std::string("_current")));
  EXPECT_EQ(log.fetches[1], std::make_pair(std::string("http://www.example.com/dir/hall.html"), std::string("side")));
  EXPECT_EQ(log.fetches[2], std::make_pair(std::string("last.html"), std::string("_current")));
  // Unlike href above, the entry is overwritten. A second click then resolves an absolute http
  // URL, which comes back unchanged.
  EXPECT_STREQ(links.hotspots[1], "http://www.example.com/dir/room.html");  // the table entry is resolved
  EXPECT_EQ(stops, 3);
  EXPECT_TRUE(log.status.empty());  // hotspots show no status text
}

TEST_F(LinkClick, HotspotsWithoutUrlOrOutOfRangeDoNothing) {
  // One filled entry shows that the refusals below come from the numbers asked for, not from an
  // empty table; 4 lies next to it and has no URL.
  links.hotspots[3] = "x.html";
  int stops = 0;
  const auto stop = [&] { ++stops; };
  for (int number : {0, -1, 4, 256, 1000}) EXPECT_FALSE(FollowHotspot(&instance, host, links, number, kMovie, stop));
  EXPECT_TRUE(log.fetches.empty());
  // A click that leads nowhere must leave the running download alone.
  EXPECT_EQ(stops, 0);
}

}  // namespace
