// The plug-in host over the glue's test plug-ins, in this process: finding
// plug-ins by their version blocks, the memory it lends and the leaks it
// names, requests served and recorded, the stream driver, the host's
// knobs, the errors that end a play, windowless painting and each build's
// print record.
#include "plughost.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture.h"
#include "win16/clock.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/module.h"

namespace {

using Attributes = std::vector<std::pair<std::string, const char *>>;

// Tests go through start, then beginStream or a request the plug-in makes itself, then run and
// end, and read the result back from the log. A test with several cases calls start again, which
// replaces both the log and the host.
class PlugHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    char name[] = "/tmp/plughost-XXXXXX";
    // mkdtemp replaces the six X's in place, so the name has to be a writable array and is copied
    // into folder only after the call.
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    // The host goes before the folder is deleted, because the cache folder it was given lies
    // inside it.
    host.reset();
    ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
  }

  PlugHostOptions options() {
    PlugHostOptions o;
    o.cacheFolder = folder + "/cache";
    // The result is not checked: a test that calls options() a second time finds the folder
    // already there, and that is fine.
    mkdir(o.cacheFolder.c_str(), 0700);
    return o;
  }

  // Loads a plug-in and makes its instance: false when either fails.
  bool start(const std::string &module, const std::string &type, const Attributes &attributes,
             PlugHostOptions o, PlugArea area = {}) {
    // Each start begins an empty log, so lines() and logged() see only what happened since the
    // latest start.
    log = std::make_unique<PlugLog>(nullptr);
    host = std::make_unique<PlugHost>(std::move(o), log.get());
    // create is not tried when load fails. The host stays in place either way, so a test can still
    // ask failure() and call end() after a false.
    return host->load(module) && host->create(type, area, attributes);
  }

  // Feeds every stream in turns (one a millisecond) until none is open or
  // the play failed, pumping the queue between turns.
  void run(uint32_t chunk = 0, uint32_t blocks = 0, int turns = 1000) {
    // The cap on turns keeps a stream that never ends from hanging the test. At one millisecond a
    // turn the default 1000 turns cover one second, too short for the one-minute limit, whose test
    // has its own loop.
    for (int i = 0; i < turns && host->streaming() && !host->failed(); ++i) {
      host->feedAll(chunk, blocks);
      // Painting follows feeding within the turn, so an area invalidated while the last block was
      // delivered is still painted before the loop sees that no stream is open and stops.
      host->paintPending();
      w16h_Pump();
      // Time in the log moves only when a test advances the clock, which is what lets tests
      // compare exact times.
      w16h_Advance(1);
    }
  }

  // The log's lines after a given one, without their times.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    // Cuts after the first space, where the time ends. A line without a space would be kept whole,
    // since npos + 1 wraps to 0.
    for (const std::string &l : log->lines()) out.push_back(l.substr(l.find(' ') + 1));
    return out;
  }
  // Compares whole lines, so an expected line has to be spelled to its last character;
  // linesStarting is there for prefixes.
  bool logged(const std::string &line) const {
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // The lines that begin with a prefix.
  std::vector<std::string> linesStarting(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const std::string &l : lines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  std::vector<uint8_t> bytes(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

  std::string write(const std::string &name, const std::string &text) {
    const std::string path = folder + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the contents are on
    // disk before the path is handed to anyone.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string folder;
  std::unique_ptr<PlugLog> log;
  // Declared after log, so it is destroyed first: start gives the host a plain pointer to the log,
  // which therefore has to outlive it.
  std::unique_ptr<PlugHost> host;
};

// ---- Finding ------------------------------------------------------------

TEST_F(PlugHostTest, EachTestPluginDeclaresItsTypesInItsVersionBlock) {
  // The three lists run in parallel: entry i of types belongs with entry i of extensions and of
  // openNames. For tpvec, tpv and tpv1 go with the first type and tpv2 with the second.
  struct Declared {
    const char *module;
    std::vector<std::string> types;
    std::vector<std::vector<std::string>> extensions;
    std::vector<std::string> openNames;
  };
  const Declared declared[] = {
      {"stubplay", {"*"}, {{"*"}}, {"All Files (*.*)"}},
      {"tpstub", {"application/x-tpstub", "*"}, {{"tps"}, {"*"}}, {"Test stub (*.tps)", "Anything (*.*)"}},
      {"tpvec",
       {"application/x-tpvec", "application/x-tpvec-alt"},
       {{"tpv", "tpv1"}, {"tpv2"}},
       {"Test vector (*.tpv,*.tpv1)", "Test vector, other (*.tpv2)"}},
      {"tpsnd", {"audio/x-tpsnd"}, {{"tpa"}}, {"Test sound (*.tpa)"}},
      {"tpmov", {"video/x-tpmov"}, {{"tpm"}}, {"Test movie (*.tpm)"}},
      {"tpclip", {"video/x-tpclip"}, {{"tpc"}}, {"Test clip (*.tpc)"}},
      {"vecplay",
       {"application/x-zephyron-vimbrel", "application/pondrake"},
       {{"zrv"}, {"kzt"}},
       {"Zephyron Vimbrel (*.zrv)", "Pondrake Player (*.kzt)"}},
  };
  const std::vector<PlugInfo> found = corvane_PluginLibraries();
  for (const Declared &d : declared) {
    // Looked up by module name rather than compared as a whole list, because other plug-ins, such
    // as movplay, are found as well.
    auto it = std::find_if(found.begin(), found.end(), [&](const PlugInfo &p) { return p.module == d.module; });
    ASSERT_NE(it, found.end()) << d.module;
    EXPECT_EQ(it->types, d.types) << d.module;
    EXPECT_EQ(it->extensions, d.extensions) << d.module;
    EXPECT_EQ(it->openNames, d.openNames) << d.module;
    // A handle of 0 means the module is not loaded, so the version block has to be read from the
    // file without running any of the plug-in's code.
    EXPECT_EQ(GetModuleHandle(d.module), 0) << "reading the declarations loads nothing: " << d.module;
  }
  PlugInfo none;
  EXPECT_FALSE(corvane_ReadPluginInfo("basert16", &none)) << "a library without a version block";
  EXPECT_FALSE(corvane_ReadPluginInfo("nosuch", &none));
}

TEST_F(PlugHostTest, TheTestPluginsAreFoundByTypeAndByExtension) {
  struct Case {
    const char *type;
    const char *extension;
    const char *module;
    const char *takenAs;
  };
  // The third row gives a type of tpvec and an extension of tpstub: the type decides. A type asked
  // for comes back in the caller's spelling (APPLICATION/X-TPVEC), while one found through an
  // extension comes back as declared, even for TPV1 in capitals.
  const Case cases[] = {
      {"application/x-tpstub", "", "tpstub", "application/x-tpstub"},
      {"APPLICATION/X-TPVEC", "", "tpvec", "APPLICATION/X-TPVEC"},
      {"application/x-tpvec-alt", "tps", "tpvec", "application/x-tpvec-alt"},
      {"audio/x-tpsnd", "", "tpsnd", "audio/x-tpsnd"},
      {"video/x-tpmov", "", "tpmov", "video/x-tpmov"},
      {"video/x-tpclip", "", "tpclip", "video/x-tpclip"},
      {"", "tps", "tpstub", "application/x-tpstub"},
      {"", "TPV1", "tpvec", "application/x-tpvec"},
      {"", "tpv2", "tpvec", "application/x-tpvec-alt"},
      {"", "tpa", "tpsnd", "audio/x-tpsnd"},
      {"", "tpm", "tpmov", "video/x-tpmov"},
      {"", "tpc", "tpclip", "video/x-tpclip"},
  };
  const std::vector<PlugInfo> plugins = corvane_PluginLibraries();
  for (const Case &c : cases) {
    std::string why;
    const PlugChoice choice = corvane_ChoosePlugin(plugins, "", c.type, c.extension, &why);
    ASSERT_NE(choice.plugin, nullptr) << c.type << c.extension << ": " << why;
    EXPECT_EQ(choice.plugin->module, c.module) << c.type << c.extension;
    EXPECT_EQ(choice.type, c.takenAs) << c.type << c.extension;
  }
  // What no plug-in declares goes to the default plug-in, the first of
  // those that declare "*" (the test plug-in TPSTUB is played by name).
  for (const char *extension : {"xyz", ""}) {
    std::string why;
    const PlugChoice choice = corvane_ChoosePlugin(plugins, "", "", extension, &why);
    ASSERT_NE(choice.plugin, nullptr) << extension;
    EXPECT_EQ(choice.plugin->module, "stubplay") << extension;
    EXPECT_EQ(choice.type, "application/octet-stream");
  }
  std::string why;
  // Once a type is given the extension no longer counts: tps belongs to tpstub, yet any/thing goes
  // to the default plug-in and keeps its name.
  const PlugChoice unknown = corvane_ChoosePlugin(plugins, "", "any/thing", "tps", &why);
  ASSERT_NE(unknown.plugin, nullptr);
  EXPECT_EQ(unknown.plugin->module, "stubplay");
  EXPECT_EQ(unknown.type, "any/thing");
  // The same undeclared type is accepted here because tpstub, now asked by name, declares "*" as
  // well.
  const PlugChoice named = corvane_ChoosePlugin(plugins, "tpstub", "any/thing", "", &why);
  ASSERT_NE(named.plugin, nullptr);
  EXPECT_EQ(named.plugin->module, "tpstub");
}

// The choice's rules over declarations of its own: a type or extension
// declared anywhere wins over an earlier "*", matching ignores case, a
// plug-in named is the only one asked.
TEST_F(PlugHostTest, AStarDeclarationTakesOnlyWhatNoOtherDeclares) {
  const std::vector<PlugInfo> plugins = {
      {"anyfirst", {"*"}, {{"*"}}, {"All"}},
      {"twotypes", {"x/a", "x/b"}, {{"a1", "A2"}, {"b"}}, {"A", "B"}},
      {"also", {"X/A"}, {{"c"}}, {"C"}},
  };
  struct Case {
    const char *module, *type, *extension;
    const char *chosen;  // null: none
    const char *takenAs;
    const char *why;
  };
  // x/a is declared by twotypes and, as X/A, by also: the earlier one gets it. The extension a2
  // matches A2 in the first list and so gives the first type, x/a, while b in the second list
  // gives x/b. A named plug-in that does not fit gives no choice, even though anyfirst would take
  // anything.
  const Case cases[] = {
      {"", "x/a", "", "twotypes", "x/a", ""},
      {"", "x/B", "", "twotypes", "x/B", ""},
      {"", "", "a2", "twotypes", "x/a", ""},
      {"", "", "b", "twotypes", "x/b", ""},
      {"", "", "c", "also", "X/A", ""},
      {"", "y/z", "", "anyfirst", "y/z", ""},
      {"", "", "q", "anyfirst", "application/octet-stream", ""},
      {"also", "x/b", "", nullptr, "", "plug-in also takes the type x/b"},
      {"also", "", "b", nullptr, "", "plug-in also takes files ending .b"},
      {"also", "", "", nullptr, "", "plug-in also takes a file without an extension: give its type with --type"},
      {"anyfirst", "", "b", "anyfirst", "application/octet-stream", ""},
      {"TWOTYPES", "", "b", "twotypes", "x/b", ""},
  };
  for (const Case &c : cases) {
    std::string why;
    const PlugChoice choice = corvane_ChoosePlugin(plugins, c.module, c.type, c.extension, &why);
    const std::string what = std::string(c.module) + "|" + c.type + "|" + c.extension;
    // Only the rows that choose nothing have a reason to compare; the others go on to the module
    // and type below.
    if (c.chosen == nullptr) {
      EXPECT_EQ(choice.plugin, nullptr) << what;
      EXPECT_EQ(why, c.why) << what;
      continue;
    }
    ASSERT_NE(choice.plugin, nullptr) << what << ": " << why;
    EXPECT_EQ(choice.plugin->module, c.chosen) << what;
    EXPECT_EQ(choice.type, c.takenAs) << what;
  }
  std::string why;
  // A copy without anyfirst, so that no "*" is left to catch y/z.
  const std::vector<PlugInfo> noStar(plugins.begin() + 1, plugins.end());
  EXPECT_EQ(corvane_ChoosePlugin(noStar, "", "y/z", "", &why).plugin, nullptr);
  EXPECT_EQ(why, "no plug-in takes the type y/z");
}

// ---- Memory and leaks ---------------------------------------------------

TEST_F(PlugHostTest, MemAllocBlocksAreCountedAndTheLeftOnesNamed) {
  // A null value stands for an attribute given by name alone, like save here.
  ASSERT_TRUE(start("tpsnd", "audio/x-tpsnd", {{"leak", "2"}, {"save", nullptr}}, options()));
  host->beginStream("file:a.tpa", "audio/x-tpsnd", bytes("sound"));
  run();
  // Counted before end(): blocks 1 to 3 are out at this point, so blocks 4 and 5 in the list below
  // are allocated while the instance is being ended.
  EXPECT_EQ(host->blocksOut(), 3u) << "the instance record and the two leaked";
  host->end();
  const std::vector<std::string> allocs = linesStarting("MemAlloc");
  ASSERT_EQ(allocs.size(), 5u);
  // The ending compared is 11 characters long, \" -> block 1\". The size before it is left out, so
  // the instance record may grow or shrink without breaking this test.
  EXPECT_EQ(allocs[0].substr(allocs[0].size() - 11), " -> block 1") << "the instance record";
  EXPECT_EQ(std::vector<std::string>(allocs.begin() + 1, allocs.end()),
            (std::vector<std::string>{"MemAlloc size=16 -> block 2", "MemAlloc size=16 -> block 3",
                                      "MemAlloc size=8 -> block 4", "MemAlloc size=14 -> block 5"}));
  // The 14 bytes are the 13 characters of the text and its closing zero, which the log prints as
  // \000. They match the size of block 5.
  EXPECT_TRUE(logged("Destroy -> 0 saved=len=14 data=\"tp saved data\\000\""));
  EXPECT_TRUE(logged("MemFree block 1"));
  // Blocks 1, 4 and 5 are missing here because they were given back; only the two the plug-in kept
  // are named.
  EXPECT_EQ(linesStarting("leak:"), (std::vector<std::string>{"leak: tpsnd left MemAlloc block 2 (16 bytes)",
                                                              "leak: tpsnd left MemAlloc block 3 (16 bytes)"}));
  EXPECT_EQ(host->blocksOut(), 0u) << "the host takes its blocks back at the end";
}

TEST_F(PlugHostTest, WindowsAndGdiObjectsLeftBehindAreNamed) {
  // Taken before start, so the check at the end compares against whatever the process already
  // held.
  const DWORD gdiBefore = w16h_LiveGdiObjects();
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"leakwindow", nullptr}, {"leakgdi", nullptr}}, options()));
  host->end();
  EXPECT_EQ(linesStarting("leak:"),
            (std::vector<std::string>{"leak: tpstub left 1 window", "leak: tpstub left 1 GDI object"}));
  // The one extra object is the plug-in's own: the host names a leaked GDI object but does not
  // delete it.
  EXPECT_EQ(w16h_LiveGdiObjects(), gdiBefore + 1) << "the page's own objects are gone";
}

TEST_F(PlugHostTest, APluginThatCleansUpLeavesNoLeakLine) {
  for (const char *module : {"tpstub", "tpvec", "tpsnd", "tpmov", "tpclip"}) {
    // start loads the module by name without going through corvane_ChoosePlugin, so a type none of
    // these plug-ins declares by name will do.
    ASSERT_TRUE(start(module, "x/y", {}, options())) << module;
    host->beginStream("file:x", "x/y", bytes("abc"));
    run();
    host->end();
    EXPECT_TRUE(linesStarting("leak:").empty()) << module;
    EXPECT_FALSE(host->failed()) << module << ": " << host->failure();
    host.reset();
  }
  // Checked after the last host is gone, over all the plug-ins together: a window or object left
  // by one of them would still show here.
  EXPECT_EQ(w16h_LiveWindows(), 0u);
  EXPECT_EQ(w16h_LiveGdiObjects(), 0u);
}

// ---- Requests -----------------------------------------------------------

TEST_F(PlugHostTest, AServedURLArrivesAsAStreamAndEndsWithURLNotify) {
  PlugHostOptions o = options();
  o.served["http://site/data"] = write("data.tpv", "twelve bytes");
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"notify", "http://site/data"}}, o));
  // No beginStream is needed: the plug-in asked for the URL during start, and that request opened
  // the stream run now feeds.
  run();
  host->end();
  EXPECT_EQ(linesStarting("GetURLNotify"),
            (std::vector<std::string>{"GetURLNotify \"http://site/data\" target=null notify=1 -> 0 (served as stream 1)"}));
  EXPECT_TRUE(logged("NewStream stream=1 \"application/x-tpvec\" url=\"http://site/data\" end=12 seekable=0 -> 0 "
                     "stype=normal"));
  EXPECT_TRUE(logged("Write stream=1 offset=0 length=12 -> 12"));
  const std::vector<std::string> all = lines();
  // The host logs a call when it returns, so what the plug-in does inside the call appears on
  // earlier lines. That is why the status set within URLNotify stands before the URLNotify line
  // itself.
  const auto destroyed = std::find(all.begin(), all.end(), "DestroyStream stream=1 reason=done -> 0");
  ASSERT_NE(destroyed, all.end());
  ASSERT_NE(destroyed + 1, all.end());
  EXPECT_EQ(*(destroyed + 1), "Status \"notified http://site/data 0 with its data\"") << "URLNotify after the end";
  EXPECT_EQ(*(destroyed + 2), "URLNotify \"http://site/data\" reason=done notify=1");
}

TEST_F(PlugHostTest, UnservedRequestsAreOnlyRecorded) {
  PlugHostOptions o = options();
  // The URL is served, yet the open request for it is expected to be only recorded: it names the
  // target \"_blank\", and a request with a target goes to a window instead of back to the
  // plug-in.
  o.served["http://site/data"] = write("data.txt", "x");
  ASSERT_TRUE(start("tpstub", "application/x-tpstub",
                    {{"geturl", "http://other/"}, {"notify", "http://other/n"}, {"open", "http://site/data"},
                     {"post", "http://other/form"}, {"tohost", "text/plain"}},
                    o));
  run();
  host->end();
  EXPECT_EQ(linesStarting("GetURL"), (std::vector<std::string>{
                                         "GetURL \"http://other/\" target=null -> 0 (recorded, not fetched)",
                                         "GetURLNotify \"http://other/n\" target=null notify=1 -> 0 (recorded, not fetched)",
                                         "GetURL \"http://site/data\" target=\"_blank\" -> 0 (recorded, not fetched)",
                                     }));
  EXPECT_TRUE(logged("PostURL \"http://other/form\" target=null length=10 data=\"name=value\" file=0 -> 0 (recorded, "
                     "not fetched)"));
  EXPECT_TRUE(linesStarting("NewStream").empty()) << "no stream for a request not served";
  EXPECT_TRUE(linesStarting("URLNotify").empty());
  // The count is asserted first because the next line takes element 0 by reference.
  ASSERT_EQ(host->hostStreams().size(), 1u);
  const HostStreamRecord &toHost = host->hostStreams()[0];
  EXPECT_EQ(toHost.type, "text/plain");
  EXPECT_EQ(toHost.target, "_blank");
  EXPECT_EQ(toHost.data, "from TPSTUB\n");
  EXPECT_TRUE(toHost.ended);
}

// ---- The stream driver ----------------------------------------------------

// Ten bytes offered by the driver's rules: the block size, blocks a turn,
// what WriteReady answers and what Write takes; each row the Writes.
TEST_F(PlugHostTest, TheStreamIsWrittenInBlocksAsThePluginTakesThem) {
  struct Case {
    uint32_t chunk, blocks;
    const char *ready, *take;
    std::vector<std::string> writes;
  };
  // In the last row the block is the smaller of chunk 8 and ready 5. Five bytes are offered at 0
  // and four taken, so the next offer starts at 4, again with five bytes; four more are taken, and
  // at 8 only two of the ten remain. Bytes not taken are offered again.
  const Case cases[] = {
      {0, 0, nullptr, nullptr, {"offset=0 length=10 -> 10"}},
      {4, 0, nullptr, nullptr, {"offset=0 length=4 -> 4", "offset=4 length=4 -> 4", "offset=8 length=2 -> 2"}},
      {4, 1, nullptr, nullptr, {"offset=0 length=4 -> 4", "offset=4 length=4 -> 4", "offset=8 length=2 -> 2"}},
      {0, 0, "3", nullptr,
       {"offset=0 length=3 -> 3", "offset=3 length=3 -> 3", "offset=6 length=3 -> 3", "offset=9 length=1 -> 1"}},
      {0, 0, nullptr, "6", {"offset=0 length=10 -> 6", "offset=6 length=4 -> 4"}},
      {8, 0, "5", "4", {"offset=0 length=5 -> 4", "offset=4 length=5 -> 4", "offset=8 length=2 -> 2"}},
  };
  for (const Case &c : cases) {
    Attributes a;
    if (c.ready != nullptr) a.push_back({"ready", c.ready});
    if (c.take != nullptr) a.push_back({"take", c.take});
    ASSERT_TRUE(start("tpstub", "application/x-tpstub", a, options()));
    const int stream = host->beginStream("file:ten.tps", "application/x-tpstub", bytes("0123456789"));
    // One turn by hand before run, so that the row with one block a turn can be caught half-way,
    // with a single Write made and the stream still open.
    host->feedAll(c.chunk, c.blocks);
    if (c.blocks == 1) {
      // The space after Write keeps WriteReady lines out of the count.
      EXPECT_EQ(linesStarting("Write ").size(), 1u) << "one block a turn";
      EXPECT_FALSE(host->streamEnded(stream));
    }
    run(c.chunk, c.blocks);
    EXPECT_TRUE(host->streamEnded(stream));
    std::vector<std::string> writes;
    // Skips the 15 characters of \"Write stream=1 \", leaving the offset, length and answer that
    // the table holds.
    for (const std::string &w : linesStarting("Write stream=1 ")) writes.push_back(w.substr(15));
    EXPECT_EQ(writes, c.writes) << "chunk " << c.chunk << " blocks " << c.blocks;
    EXPECT_TRUE(logged("DestroyStream stream=1 reason=done -> 0"));
    host->end();
    host.reset();
  }
}

TEST_F(PlugHostTest, AnAsFileStreamIsNamedAsADosFileThePluginCanRead) {
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"stype", "asfile"}, {"readfile", nullptr}}, options()));
  host->beginStream("file:clips/movie.tpsx", "application/x-tpstub", bytes("0123456789"));
  run();
  host->end();
  EXPECT_TRUE(logged("NewStream stream=1 \"application/x-tpstub\" url=\"file:clips/movie.tpsx\" end=10 seekable=0 -> 0 "
                     "stype=asfile"));
  const std::vector<std::string> all = lines();
  // The name fits DOS's eight and three characters: S and the stream's number in seven digits,
  // then tpsx cut to TPS. The log doubles each backslash, and the C++ literal doubles it once
  // more.
  const auto named = std::find(all.begin(), all.end(), "StreamAsFile stream=1 \"C:\\\\CVSTREAM\\\\S0000001.TPS\"");
  ASSERT_NE(named, all.end());
  // The plug-in reads the file inside StreamAsFile, so its status comes one line earlier. The file
  // has to be complete by then, and the stream is destroyed only afterwards.
  EXPECT_EQ(*(named - 1), "Status \"file C:\\\\CVSTREAM\\\\S0000001.TPS 10 bytes\"");
  EXPECT_EQ(*(named + 2), "DestroyStream stream=1 reason=done -> 0");
}

TEST_F(PlugHostTest, AStreamThePluginStopsTakingIsBrokenOffAfterAMinute) {
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"ready", "0"}}, options()));
  host->beginStream("file:x.tps", "application/x-tpstub", bytes("abc"));
  // Steps of 100 ms reach 60000 on turn 600, where feedAll gives up and the loop stops. The bound
  // leaves one turn to spare, so a limit that never fires fails the test instead of hanging it.
  for (int turn = 0; turn <= 601 && !host->failed(); ++turn) {
    host->feedAll(0, 0);
    w16h_Advance(100);
  }
  EXPECT_EQ(host->failure(), "stream 1: the plug-in took nothing for 60000 ms");
  EXPECT_TRUE(logged("DestroyStream stream=1 reason=break -> 0"));
  // Read from the log itself because lines() strips the times, and the time is what matters here.
  const std::string &last = log->lines().back();
  EXPECT_EQ(last.substr(0, last.find(' ')), "60000");
}

// ---- Failures ---------------------------------------------------------

TEST_F(PlugHostTest, AnEntryPointsErrorEndsThePlayAndIsReported) {
  struct Case {
    const char *failing;
    const char *failure;
    const char *lastOfThePlay;
  };
  // The setwindow row's clip is the area's corners: 8 + 320 = 328 and 8 + 240 = 248. An empty
  // failure means that the play did not fail.
  const Case cases[] = {
      {"new", "New answered 1", "New \"application/x-tpstub\" mode=embed attributes=1 \"fail\"=\"new\" saved=null -> 1"},
      {"setwindow", "SetWindow answered 1",
       "SetWindow window=window x=8 y=8 width=320 height=240 clip=8,8,328,248 type=window -> 1"},
      {"newstream", "NewStream answered 1",
       "NewStream stream=1 \"application/x-tpstub\" url=\"file:f.tps\" end=3 seekable=0 -> 1 stype=normal"},
      // A negative WriteReady or Write is no error: it ends the stream.
      {"writeready", "", "DestroyStream stream=1 reason=break -> 0"},
      {"write", "", "DestroyStream stream=1 reason=break -> 0"},
      {"destroystream", "DestroyStream answered 1", "DestroyStream stream=1 reason=done -> 1"},
  };
  for (const Case &c : cases) {
    // The result is not asserted, since some rows are meant to fail within start; those get no
    // stream and go straight to the checks.
    if (start("tpstub", "application/x-tpstub", {{"fail", c.failing}}, options())) {
      host->beginStream("file:f.tps", "application/x-tpstub", bytes("abc"));
      run();
    }
    EXPECT_EQ(host->failure(), c.failure) << c.failing;
    // Taken before end(), so the expected line has to come from the play itself and not from the
    // cleanup that follows.
    const std::vector<std::string> before = lines();
    host->end();
    const std::vector<std::string> all = lines();
    EXPECT_NE(std::find(before.begin(), before.end(), c.lastOfThePlay), before.end()) << c.failing;
    EXPECT_EQ(all.back(), "unload tpstub") << c.failing;
    EXPECT_TRUE(logged("QX_SHUTDOWN -> 0")) << c.failing;
    // Only a failing New leaves no instance. When SetWindow fails the instance already exists, and
    // it still has to be destroyed.
    const bool created = std::string(c.failing) != "new";
    EXPECT_EQ(!linesStarting("Destroy ->").empty(), created) << "Destroy only for an instance made: " << c.failing;
    host.reset();
  }
}

TEST_F(PlugHostTest, ARefusedStartIsReported) {
  struct Case {
    const char *module;
    uint16_t version, hostSize, funcsSize;
    const char *failure;
  };
  // The plug-ins differ in what they demand: tpsnd refuses a host table of 87 bytes, one short of
  // 88, while tpstub runs with 56 in the next test. In the last row the plug-in accepts a 4-byte
  // table, and the host itself finds that New's slot would begin where the table ends.
  const Case cases[] = {
      {"tpstub", 0x0100, 88, 60, "QX_INITIALIZE answered 8"},
      {"tpsnd", 0x000B, 87, 60, "QX_INITIALIZE answered 3"},
      {"tpsnd", 0x000B, 88, 56, "QX_GETENTRYPOINTS answered 3"},
      {"tpclip", 0x000B, 51, 60, "QX_INITIALIZE answered 3"},
      {"nosuch", 0x000B, 88, 60, "cannot load nosuch (LoadLibrary answered 2)"},
      {"tpstub", 0x000B, 88, 4, "New: its slot at 4 lies past the plug-in table's 4 bytes"},
  };
  for (const Case &c : cases) {
    PlugHostOptions o = options();
    o.hostVersion = c.version;
    o.hostSize = c.hostSize;
    o.funcsSize = c.funcsSize;
    EXPECT_FALSE(start(c.module, "x/y", {}, o)) << c.module;
    EXPECT_EQ(host->failure(), c.failure) << c.module;
    // end() has to work after every refused start, even when no module was loaded at all.
    host->end();
    host.reset();
  }
  EXPECT_EQ(w16h_LiveWindows(), 0u);
}

// ---- The host's knobs -------------------------------------------------------

TEST_F(PlugHostTest, TheHostsVersionAndTableSizesAreKnobs) {
  PlugHostOptions old = options();
  old.hostVersion = 0x0008;
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"notify", "http://a/"}, {"geturl", "http://b/"}}, old));
  // The 8 is the answer the plug-in received, not the host's minor version: the part below leaves
  // the version alone and gets the same 8, but there the host is reached and logs its refusal.
  EXPECT_TRUE(logged("Status \"notify 8\"")) << "the glue's gate: the host is not called";
  EXPECT_TRUE(linesStarting("GetURLNotify").empty());
  EXPECT_FALSE(logged("QX_INITIALIZE wrote the plug-in table's slot at 44")) << "no URLNotify for minor 8";
  host->end();

  PlugHostOptions short56 = options();
  short56.hostSize = 56;
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"notify", "http://a/"}, {"useragent", nullptr}}, short56));
  EXPECT_TRUE(logged("GetURLNotify refused: its slot at 60 lies past the host table's 56 bytes"));
  EXPECT_TRUE(logged("Status \"notify 8\""));
  EXPECT_TRUE(logged("UserAgent -> \"Corvane/1.0 (Win16; I)\"")) << "a slot inside the table answers";
  host->end();

  PlugHostOptions small = options();
  small.funcsSize = 44;
  // The URL is served so that a stream really finishes and a notification falls due; otherwise the
  // missing URLNotify would prove nothing.
  small.served["http://a/"] = write("a.txt", "data");
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {{"notify", "http://a/"}}, small));
  run();
  host->end();
  EXPECT_TRUE(logged("QX_GETENTRYPOINTS size=44 -> 0 version=0x000B"));
  // A 44-byte table ends exactly where URLNotify's slot begins. The plug-in fills the slot
  // regardless; the host notices the write and treats the function as absent.
  EXPECT_TRUE(logged("the plug-in wrote past the 44 bytes of its table (at 44)"));
  EXPECT_TRUE(logged("URLNotify \"http://a/\" notify=1: the plug-in has none")) << "a slot past the declared size";
}

TEST_F(PlugHostTest, GetValueAnswersTheHostsWindowAndItsSwitches) {
  PlugHostOptions o = options();
  o.offline = true;
  o.javascript = false;
  o.asd = true;
  ASSERT_TRUE(start("tpvec", "application/x-tpvec",
                    {{"value", "3"}, {"value", "4"}, {"value", "5"}, {"value", "6"}, {"value", "9"}}, o));
  EXPECT_EQ(linesStarting("GetValue"), (std::vector<std::string>{"GetValue variable=3 -> 0 value=the page window",
                                                                 "GetValue variable=4 -> 0 value=0",
                                                                 "GetValue variable=5 -> 0 value=1",
                                                                 "GetValue variable=6 -> 0 value=1",
                                                                 "GetValue variable=9 -> 1 (no such variable)"}));
  // The log describes the window in words, so the handle the plug-in really received is checked
  // through its own status line.
  EXPECT_TRUE(logged("Status \"value 3 0 " + std::to_string(host->pageWindow()) + "\""));
  EXPECT_TRUE(logged("Status \"value 6 0 1\""));
}

// ---- Windowless instances -------------------------------------------------

TEST_F(PlugHostTest, AWindowlessInstanceIsPaintedThroughHandleEvent) {
  PlugArea area;
  area.windowless = true;
  area.width = 100;
  area.height = 60;
  ASSERT_TRUE(start("tpvec", "application/x-tpvec", {{"color", "FF8000"}}, options(), area));
  // Without a window of its own the plug-in draws at the area's place on the page, 8,8, and the
  // clip reaches 8 + 100 = 108 and 8 + 60 = 68.
  EXPECT_TRUE(logged("SetWindow window=drawable x=8 y=8 width=100 height=60 clip=8,8,108,68 type=drawable -> 0"));
  host->beginStream("file:a.tpv", "application/x-tpvec", bytes("abcdef"));
  run();
  EXPECT_TRUE(logged("InvalidateRect 8,8,108,68"));
  EXPECT_TRUE(logged("HandleEvent WM_PAINT rect=8,8,108,68 -> 1"));
  // The point is given within the area; the host adds the area's corner, so 10,20 reaches the
  // plug-in as 18,28.
  host->sendEvent(WM_LBUTTONDOWN, MK_LBUTTON, 10, 20);
  EXPECT_TRUE(logged("Status \"click at 18,28\"")) << "the event's point is the drawable's";
  const std::string frame = folder + "/frame.png";
  ASSERT_TRUE(host->saveFrame(frame));
  const Picture p = decodePng(frame);
  // The size is asserted before any pixel is read, because Picture::at does not check its range
  // and a failed decode leaves no pixels at all.
  ASSERT_EQ(p.width, 100u);
  ASSERT_EQ(p.height, 60u);
  EXPECT_EQ(p.at(80, 45), 0xFF8000u);
  EXPECT_EQ(p.at(0, 30), 0u) << "the frame's edge";
}

// ---- Printing ----------------------------------------------------------

// Each build reads its print record in its own layout: the page shows the
// area where the host put it only when the plug-in found the window and
// the printer's context at its build's offsets.
TEST_F(PlugHostTest, EveryBuildFindsItsEmbeddedPrintWhereItsLayoutPutsIt) {
  for (const char *module : {"tpstub", "tpvec", "tpsnd", "tpmov", "tpclip"}) {
    PlugArea area;
    area.width = 96;
    area.height = 48;
    ASSERT_TRUE(start(module, "x/y", {{"color", "00A000"}}, options(), area)) << module;
    const std::string page = folder + "/" + module + ".png";
    ASSERT_TRUE(host->print(false, page));
    // The area is scaled by 150/96 for the page: 96 x 48 becomes 150 x 75, placed at 75,75. It
    // covers columns 75 to 224 and rows 75 to 149, so the points below test both edge columns, the
    // column just left of them and the first row underneath.
    EXPECT_TRUE(logged("Print mode=embed window=75,75 150x75 dpi=150x150 page " + std::string(module) + ".png"));
    const Picture p = decodePng(page);
    ASSERT_EQ(p.width, 1275u) << module;
    EXPECT_EQ(p.at(200, 100), 0x00A000u) << module << ": inside the area";
    EXPECT_EQ(p.at(75, 112), 0u) << module << ": the area's left edge";
    EXPECT_EQ(p.at(224, 112), 0u) << module << ": the area's right edge";
    EXPECT_EQ(p.at(74, 112), 0xFFFFFFu) << module << ": left of the area";
    EXPECT_EQ(p.at(150, 150), 0xFFFFFFu) << module << ": below the area";
    host->end();
    host.reset();
  }
}

TEST_F(PlugHostTest, AFullPagePrintLeftToTheHostIsPrintedAsThePage) {
  PlugArea area;
  // Full mode is what the print(true, ...) below needs; the prints above used an embedded instance
  // and false.
  area.mode = QX_FULL;
  area.width = 96;
  area.height = 96;
  ASSERT_TRUE(start("tpstub", "application/x-tpstub", {}, options(), area));
  const std::string page = folder + "/page.png";
  ASSERT_TRUE(host->print(true, page));
  EXPECT_TRUE(logged("Status \"print full: the host prints the page\""));
  // With pluginPrinted=0 the plug-in declines the job, and the host then has to print the page
  // itself.
  EXPECT_TRUE(logged("Print mode=full -> pluginPrinted=0"));
  EXPECT_TRUE(logged("the host prints the page"));
  EXPECT_EQ(decodePng(page).at(200, 200), 0xE0E0C0u) << "the area on the page the host printed";
}

}  // namespace
