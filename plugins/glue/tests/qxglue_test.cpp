// The entry glue as each build carries it, through the five test plug-ins
// (TPSTUB, TPVEC, TPSND, TPMOV, TPCLIP) loaded by name: what the three
// exports write and refuse by version and table size, which slots they
// fill, and which wrappers call the host at which host versions.  The host
// here is a table of recording functions; each test plug-in's TP_PROBE
// calls one of its wrappers with fixed arguments.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugglue/qxapi.h"
#include "win16/module.h"
#include "plugglue/qxexports.h"

namespace {

// ---- The recording host ------------------------------------------------

std::vector<std::string> g_calls;  // one line per host function called

void called(const std::string &line) { g_calls.push_back(line); }
std::string str(const char *s) { return s != nullptr ? s : "null"; }

QXStream g_stream{};
char g_agent[] = "test host";
uint8_t g_block[64];

QXError hGetURL(QXP *, const char *url, const char *target) { return called("GetURL " + str(url) + " " + str(target)), 0; }
QXError hPostURL(QXP *, const char *url, const char *, uint32_t length, const char *data, uint16_t isFile) {
  return called("PostURL " + str(url) + " " + std::string(data, length) + " file=" + std::to_string(isFile)), 0;
}
QXError hRequestRead(QXStream *, QXByteRange *ranges) {
  return called("RequestRead " + std::to_string(ranges != nullptr ? ranges->length : 0)), 0;
}
QXError hNewStream(QXP *, const char *type, const char *target, QXStream **stream) {
  *stream = &g_stream;
  return called("NewStream " + str(type) + " " + str(target)), 0;
}
int32_t hWrite(QXP *, QXStream *stream, int32_t length, void *buffer) {
  called("Write " + std::string(static_cast<char *>(buffer), static_cast<size_t>(length)) +
         (stream == &g_stream ? " to the stream" : " elsewhere"));
  return length;
}
QXError hDestroyStream(QXP *, QXStream *, QXReason reason) { return called("DestroyStream " + std::to_string(reason)), 0; }
void hStatus(QXP *, const char *text) { called("Status " + str(text)); }
const char *hUserAgent(QXP *) { return called("UserAgent"), g_agent; }
void *hMemAlloc(uint32_t size) { return called("MemAlloc " + std::to_string(size)), g_block; }
void hMemFree(void *block) { called(std::string("MemFree ") + (block == g_block ? "the block" : "another")); }
void hReloadPlugins(uint16_t reload) { called("ReloadPlugins " + std::to_string(reload)); }
void *hGetJavaEnv() { return called("GetJavaEnv"), nullptr; }
uint32_t hGetJavaPeer(QXP *) { return called("GetJavaPeer"), 77; }
QXError hGetURLNotify(QXP *, const char *url, const char *, void *data) {
  return called("GetURLNotify " + str(url) + (data != nullptr ? " with data" : "")), 0;
}
QXError hPostURLNotify(QXP *, const char *url, const char *, uint32_t length, const char *data, uint16_t isFile,
                       void *) {
  return called("PostURLNotify " + str(url) + " " + std::string(data, length) + " file=" + std::to_string(isFile)), 0;
}
QXError hGetValue(QXP *, QXHostVariable variable, void *value) {
  *static_cast<uint16_t *>(value) = 1;
  return called("GetValue " + std::to_string(variable)), 0;
}
void hInvalidateRect(QXP *, QXRect *r) {
  called("InvalidateRect " + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
         std::to_string(r->right) + "," + std::to_string(r->bottom));
}
void hForceRedraw(QXP *) { called("ForceRedraw"); }

QXHostFuncs hostTable(uint16_t version, uint16_t size = 88) {
  QXHostFuncs t;
  std::memset(&t, 0, sizeof t);
  t.size = size;
  t.version = version;
  t.geturl = hGetURL;
  t.posturl = hPostURL;
  t.requestread = hRequestRead;
  t.newstream = hNewStream;
  t.write = hWrite;
  t.destroystream = hDestroyStream;
  t.status = hStatus;
  t.uagent = hUserAgent;
  t.memalloc = hMemAlloc;
  t.memfree = hMemFree;
  t.reloadplugins = hReloadPlugins;
  t.getJavaEnv = hGetJavaEnv;
  t.getJavaPeer = hGetJavaPeer;
  t.geturlnotify = hGetURLNotify;
  t.posturlnotify = hPostURLNotify;
  t.getvalue = hGetValue;
  t.invalidaterect = hInvalidateRect;
  t.forceredraw = hForceRedraw;
  return t;
}

// ---- The builds, as the interface describes them ----------------------

constexpr uint32_t kSentinel = 0xEEEEEEEE;

struct Build {
  const char *module;
  uint16_t version;         // the word written into the plug-in table
  uint16_t pluginMinimum;   // 0: the size is not looked at
  uint16_t hostMinimum;
  bool handlesEvents;
  bool installsURLNotify;
  const char *ungated;      // a wrapper of the build that calls the host at any version
  std::vector<std::string> wrappers;
};

const std::vector<std::string> kAllWrappers = {
    "QXH_Version",     "QXH_GetURL",       "QXH_PostURL",        "QXH_RequestRead",  "QXH_NewStream",
    "QXH_Write",       "QXH_DestroyStream", "QXH_Status",        "QXH_UserAgent",    "QXH_MemAlloc",
    "QXH_MemFree",     "QXH_ReloadPlugins", "QXH_GetJavaEnv",    "QXH_GetJavaPeer",  "QXH_GetURLNotify",
    "QXH_PostURLNotify", "QXH_GetValue",    "QXH_InvalidateRect", "QXH_ForceRedraw"};

const std::vector<Build> kBuilds = {
    {"tpstub", 0x000B, 0, 0, false, true, "QXH_GetURL",
     {"QXH_Version", "QXH_GetURL", "QXH_PostURL", "QXH_RequestRead", "QXH_NewStream", "QXH_Write",
      "QXH_DestroyStream", "QXH_Status", "QXH_UserAgent", "QXH_MemAlloc", "QXH_MemFree", "QXH_ReloadPlugins",
      "QXH_GetJavaEnv", "QXH_GetJavaPeer", "QXH_GetURLNotify", "QXH_PostURLNotify", "QXH_GetValue"}},
    {"tpvec", 0x000B, 0, 0, true, true, "QXH_GetURL",
     {"QXH_Version", "QXH_GetURL", "QXH_GetURLNotify", "QXH_Status", "QXH_GetJavaEnv", "QXH_GetValue",
      "QXH_InvalidateRect", "QXH_ForceRedraw"}},
    {"tpsnd", 0x000B, 60, 88, false, false, "QXH_GetURL",
     {"QXH_Version", "QXH_GetURL", "QXH_PostURL", "QXH_RequestRead", "QXH_NewStream", "QXH_Write",
      "QXH_DestroyStream", "QXH_Status", "QXH_UserAgent", "QXH_MemAlloc", "QXH_MemFree", "QXH_ReloadPlugins",
      "QXH_GetJavaEnv", "QXH_GetJavaPeer"}},
    {"tpmov", 0x0009, 0, 0, false, false, "QXH_GetURL",
     {"QXH_Version", "QXH_GetURL", "QXH_Status", "QXH_MemAlloc", "QXH_MemFree"}},
    {"tpclip", 0x0006, 44, 52, false, false, "QXH_MemAlloc", {"QXH_MemAlloc", "QXH_MemFree"}},
};

bool carries(const Build &b, const std::string &wrapper) {
  for (const std::string &w : b.wrappers)
    if (w == wrapper) return true;
  return false;
}

// The host minor version a wrapper of a build needs (0: none).
unsigned gateOf(const Build &b, const std::string &wrapper) {
  if (wrapper == "QXH_GetURLNotify" || wrapper == "QXH_PostURLNotify") return 9;
  const bool stream = wrapper == "QXH_NewStream" || wrapper == "QXH_Write" || wrapper == "QXH_DestroyStream";
  return stream && std::string(b.module) == "tpstub" ? 8 : 0;
}

// What a wrapper answers when it does not call the host.
int32_t refusalOf(const std::string &wrapper) { return wrapper == "QXH_Write" ? -1 : 8; }

bool callsTheHost(const std::string &wrapper) { return wrapper != "QXH_Version"; }

// One loaded test plug-in and its exports.
struct Plugin {
  HINSTANCE module = 0;
  QXError (*getEntryPoints)(QXPluginFuncs *) = nullptr;
  QXError (*initialize)(QXHostFuncs *) = nullptr;
  QXError (*shutdown)() = nullptr;
  int32_t (*probe)(const char *) = nullptr;
};

Plugin load(const char *name) {
  Plugin p;
  p.module = LoadLibrary(name);
  EXPECT_GE(p.module, 32) << name;
  const QXPluginExports exports = QX_FindPluginExports(p.module);
  p.getEntryPoints = exports.getEntryPoints;
  p.initialize = exports.initialize;
  p.shutdown = exports.shutdown;
  p.probe = reinterpret_cast<int32_t (*)(const char *)>(GetProcAddress(p.module, "TP_PROBE"));
  EXPECT_TRUE(p.getEntryPoints && p.initialize && p.shutdown && p.probe) << name;
  return p;
}

QXPluginFuncs sentinelTable(uint16_t size) {
  QXPluginFuncs t;
  std::memset(&t, 0xEE, sizeof t);
  t.size = size;
  return t;
}

uint32_t slotAt(const QXPluginFuncs &t, size_t offset) {
  uint32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t *>(&t) + offset, 4);
  return v;
}

// ---- The exports ------------------------------------------------------

TEST(QXGlue, TheExportsAnswerByNameAndByOrdinal) {
  for (const Build &b : kBuilds) {
    HINSTANCE m = LoadLibrary(b.module);
    ASSERT_GE(m, 32) << b.module;
    const char *names[] = {"QX_GETENTRYPOINTS", "QX_INITIALIZE", "QX_SHUTDOWN"};
    const char *ordinals[] = {"#1", "#2", "#3"};
    for (int i = 0; i < 3; ++i) {
      FARPROC byName = GetProcAddress(m, names[i]);
      EXPECT_NE(byName, nullptr) << b.module << " " << names[i];
      EXPECT_EQ(GetProcAddress(m, ordinals[i]), byName) << b.module << " " << ordinals[i];
    }
    FreeLibrary(m);
  }
}

// The sizes of a plug-in table each build takes; every byte stays as the
// host left it when one is refused, and the URLNotify, Java class and
// reserved slots are never written here.
TEST(QXGlue, GetEntryPointsWritesTheBuildsSlotsOrNothing) {
  for (const Build &b : kBuilds) {
    Plugin p = load(b.module);
    EXPECT_EQ(p.getEntryPoints(nullptr), QXERR_INVALID_FUNCTABLE_ERROR) << b.module;
    for (uint16_t size : {0, 44, 51, 56, 59, 60, 64}) {
      SCOPED_TRACE(std::string(b.module) + " size " + std::to_string(size));
      QXPluginFuncs t = sentinelTable(size);
      const QXPluginFuncs before = t;
      const bool accepted = size >= b.pluginMinimum;
      EXPECT_EQ(p.getEntryPoints(&t), accepted ? QXERR_NO_ERROR : QXERR_INVALID_FUNCTABLE_ERROR);
      if (!accepted) {
        EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0) << "a refused table is written";
        continue;
      }
      EXPECT_EQ(t.version, b.version);
      for (size_t offset = 4; offset <= 36; offset += 4) {
        EXPECT_NE(slotAt(t, offset), kSentinel) << "slot " << offset;
        EXPECT_NE(slotAt(t, offset), 0u) << "slot " << offset;
      }
      EXPECT_EQ(slotAt(t, 40) != 0, b.handlesEvents) << "HandleEvent";
      EXPECT_NE(slotAt(t, 40), kSentinel) << "HandleEvent";
      for (size_t offset : {44, 48, 52, 56}) EXPECT_EQ(slotAt(t, offset), kSentinel) << "slot " << offset;
    }
  }
}

// QX_INITIALIZE at each host version: refused for a major version other
// than 0 (the table kept nevertheless, so an ungated wrapper calls it), and
// URLNotify installed by the builds that do so once the minor reaches 9.
TEST(QXGlue, InitializeChecksTheHostVersionAndInstallsURLNotify) {
  for (const Build &b : kBuilds) {
    Plugin p = load(b.module);
    for (uint16_t version : {0x0006, 0x0007, 0x0008, 0x0009, 0x000B, 0x0100, 0x0109}) {
      SCOPED_TRACE(std::string(b.module) + " host version " + std::to_string(version));
      QXPluginFuncs t = sentinelTable(60);
      ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
      QXHostFuncs host = hostTable(version);
      const bool major0 = version >> 8 == 0;
      EXPECT_EQ(p.initialize(&host), major0 ? QXERR_NO_ERROR : QXERR_INCOMPATIBLE_VERSION_ERROR);
      const bool installed = major0 && b.installsURLNotify && (version & 0xFF) >= 9;
      if (installed) {
        EXPECT_NE(slotAt(t, 44), kSentinel);
        EXPECT_NE(slotAt(t, 44), 0u);
      } else {
        EXPECT_EQ(slotAt(t, 44), kSentinel) << "URLNotify left as the host gave it";
      }
      g_calls.clear();
      p.probe(b.ungated);
      EXPECT_EQ(g_calls.size(), 1u) << "the host table is kept";
    }
  }
}

// The least host table each build accepts; CLIPPLAY's build keeps a table
// of 51 bytes and tests its major version before refusing its size.
TEST(QXGlue, InitializeRefusesAHostTableBelowTheBuildsLeast) {
  for (const Build &b : kBuilds) {
    Plugin p = load(b.module);
    QXPluginFuncs t = sentinelTable(60);
    ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
    EXPECT_EQ(p.initialize(nullptr), QXERR_INVALID_FUNCTABLE_ERROR) << b.module;
    for (uint16_t size : {44, 51, 52, 56, 60, 87, 88}) {
      SCOPED_TRACE(std::string(b.module) + " host size " + std::to_string(size));
      QXHostFuncs host = hostTable(0x000B, size);
      EXPECT_EQ(p.initialize(&host), size >= b.hostMinimum ? QXERR_NO_ERROR : QXERR_INVALID_FUNCTABLE_ERROR);
      g_calls.clear();
      p.probe(b.ungated);
      EXPECT_EQ(g_calls.size(), 1u) << "the host table is kept";
      QXHostFuncs newer = hostTable(0x0100, size);
      EXPECT_EQ(p.initialize(&newer), QXERR_INCOMPATIBLE_VERSION_ERROR) << "the major version is tested first";
    }
  }
}

TEST(QXGlue, InitializeAnswersWhatThePluginsStartAnswers) {
  for (const Build &b : kBuilds) {
    Plugin p = load(b.module);
    QXPluginFuncs t = sentinelTable(60);
    ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
    QXHostFuncs host = hostTable(0x000B);
    p.probe("init-result=5");
    EXPECT_EQ(p.initialize(&host), QXERR_OUT_OF_MEMORY_ERROR) << b.module;
    EXPECT_EQ(p.probe("initializations"), 1) << b.module;
    QXHostFuncs newer = hostTable(0x0109);
    EXPECT_EQ(p.initialize(&newer), QXERR_INCOMPATIBLE_VERSION_ERROR) << b.module;
    EXPECT_EQ(p.probe("initializations"), 1) << "a refused host is not started: " << b.module;
  }
}

// ---- The wrappers -----------------------------------------------------

// Every wrapper of every build at host minor versions 7, 8, 9 and 11: it
// calls the host once its gate is met, and otherwise answers 8 (-1 for
// Write) without calling.  A wrapper a build does not carry is not there.
TEST(QXGlue, EachWrapperCallsTheHostOnlyPastItsGate) {
  for (const Build &b : kBuilds) {
    Plugin p = load(b.module);
    QXPluginFuncs t = sentinelTable(60);
    ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
    for (uint16_t version : {0x0007, 0x0008, 0x0009, 0x000B}) {
      QXHostFuncs host = hostTable(version);
      ASSERT_EQ(p.initialize(&host), QXERR_NO_ERROR);
      for (const std::string &w : kAllWrappers) {
        SCOPED_TRACE(std::string(b.module) + " " + w + " at host version " + std::to_string(version));
        g_calls.clear();
        const int32_t result = p.probe(w.c_str());
        if (!carries(b, w)) {
          EXPECT_EQ(result, -1000) << "a wrapper the build lacks";
          continue;
        }
        const bool open = (version & 0xFF) >= gateOf(b, w);
        EXPECT_EQ(g_calls.size(), open && callsTheHost(w) ? 1u : 0u);
        if (!open) {
          EXPECT_EQ(result, refusalOf(w));
        }
      }
    }
  }
}

// The host sees each wrapper's arguments unchanged, flags cut to their low
// byte, and its results come back.
TEST(QXGlue, WrappersPassTheirArgumentsAndResults) {
  Plugin p = load("tpstub");
  QXPluginFuncs t = sentinelTable(60);
  ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
  QXHostFuncs host = hostTable(0x000B);
  ASSERT_EQ(p.initialize(&host), QXERR_NO_ERROR);
  struct Case {
    const char *wrapper;
    const char *call;
    int32_t result;
  };
  const Case cases[] = {
      {"QXH_GetURL", "GetURL http://probe/ null", 0},
      {"QXH_PostURL", "PostURL http://probe/ probe file=1", 0},
      {"QXH_PostURLNotify", "PostURLNotify http://probe/ probe file=1", 0},
      {"QXH_GetURLNotify", "GetURLNotify http://probe/ with data", 0},
      {"QXH_NewStream", "NewStream text/plain _blank", 0},
      {"QXH_Write", "Write probe to the stream", 5},
      {"QXH_DestroyStream", "DestroyStream 0", 0},
      {"QXH_RequestRead", "RequestRead 16", 0},
      {"QXH_ReloadPlugins", "ReloadPlugins 1", 0},
      {"QXH_Status", "Status probe", 0},
      {"QXH_UserAgent", "UserAgent", 1},
      {"QXH_MemAlloc", "MemAlloc 32", 1},
      {"QXH_MemFree", "MemFree the block", 0},
      {"QXH_GetJavaEnv", "GetJavaEnv", 0},
      {"QXH_GetJavaPeer", "GetJavaPeer", 77},
      {"QXH_GetValue", "GetValue 6", 0},
  };
  for (const Case &c : cases) {
    g_calls.clear();
    EXPECT_EQ(p.probe(c.wrapper), c.result) << c.wrapper;
    ASSERT_EQ(g_calls.size(), 1u) << c.wrapper;
    EXPECT_EQ(g_calls[0], c.call);
  }
  Plugin vec = load("tpvec");
  QXPluginFuncs tv = sentinelTable(60);
  ASSERT_EQ(vec.getEntryPoints(&tv), QXERR_NO_ERROR);
  ASSERT_EQ(vec.initialize(&host), QXERR_NO_ERROR);
  g_calls.clear();
  vec.probe("QXH_InvalidateRect");
  vec.probe("QXH_ForceRedraw");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"InvalidateRect 1,2,3,4", "ForceRedraw"}));
}

// QXH_Version: the plug-in's major 0 and its build's minor, the host's
// from its table's word (0.0 while there is no table).
TEST(QXGlue, VersionReportsThePluginsBuildAndTheHostsWord) {
  for (const Build &b : kBuilds) {
    if (!carries(b, "QXH_Version")) continue;
    Plugin p = load(b.module);
    const int32_t plugin = b.version << 16;
    EXPECT_EQ(p.probe("QXH_Version"), plugin) << b.module;
    QXPluginFuncs t = sentinelTable(60);
    ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
    QXHostFuncs host = hostTable(0x0109);
    p.initialize(&host);
    EXPECT_EQ(p.probe("QXH_Version"), plugin | 0x0109) << b.module;
  }
}

// Before QX_INITIALIZE and after QX_SHUTDOWN there is no host table: every
// wrapper answers as a closed gate does (null or 0 for those that have no
// gate) and nothing is called.  QX_SHUTDOWN answers 0 and runs the
// plug-in's end each time.
TEST(QXGlue, WithoutAHostTableNoWrapperCalls) {
  auto checkNoCalls = [](const Build &b, const Plugin &p, const char *when) {
    for (const std::string &w : b.wrappers) {
      SCOPED_TRACE(std::string(b.module) + " " + w + " " + when);
      g_calls.clear();
      const int32_t result = p.probe(w.c_str());
      EXPECT_TRUE(g_calls.empty());
      const bool answersAnError = w == "QXH_GetURL" || w == "QXH_PostURL" || w == "QXH_RequestRead" ||
                                  w == "QXH_NewStream" || w == "QXH_Write" || w == "QXH_DestroyStream" ||
                                  w == "QXH_GetURLNotify" || w == "QXH_PostURLNotify" || w == "QXH_GetValue";
      if (answersAnError) EXPECT_EQ(result, refusalOf(w));
      else if (w == "QXH_Version") EXPECT_EQ(result, b.version << 16);
      else EXPECT_EQ(result, 0);
    }
  };
  for (const Build &b : kBuilds) {
    Plugin p = load(b.module);
    QXPluginFuncs t = sentinelTable(60);
    ASSERT_EQ(p.getEntryPoints(&t), QXERR_NO_ERROR);
    checkNoCalls(b, p, "before the start");
    QXHostFuncs host = hostTable(0x000B);
    ASSERT_EQ(p.initialize(&host), QXERR_NO_ERROR);
    EXPECT_EQ(p.shutdown(), QXERR_NO_ERROR);
    EXPECT_EQ(p.probe("shutdowns"), 1);
    checkNoCalls(b, p, "after the shutdown");
    EXPECT_EQ(p.shutdown(), QXERR_NO_ERROR);
    EXPECT_EQ(p.probe("shutdowns"), 2);
  }
}

}  // namespace
