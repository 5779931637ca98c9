// The movie instance: the page's attributes read into the view and the
// links, and the entry points of the loaded plug-in over a host table of
// the test's: the record, the host's window taken over and given back, the
// download into a temporary file of ours (deleted, unlike the host's own
// file), the write error, a stream that fails, printing, and playback that
// starts before the download ends when the rate allows it.
#include "mpattr.h"
#include "mptest.h"

#include "plugglue/qxexports.h"
#include "win16/dosfile.h"
#include "win16/gdi.h"
#include "win16/gdibits.h"
#include "win16/gdidraw.h"
#include "win16/harness.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/window.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<const char *, const char *>>;

// ---- The attributes ----

TEST(MovieAttributes, NumbersAndAnglesAreReadAsThePageWritesThem) {
  // Each text goes through both readers. The decimal one stops at the first character that is no
  // digit, so "1.5" gives 1 and ".25" gives 0. The angle is 16.16 fixed point: 1.5 is 1.5 * 65536
  // = 98304, and the .125 of "90.125" adds 8192.
  const struct {
    const char *text;
    LONG decimal, angle;
  } cases[] = {
      {"12", 12, 12 << 16},
      {" \t-2", -2, -2 * 65536},
      {"+7x", 7, 7 << 16},
      {"x", 0, 0},
      {"", 0, 0},
      {"1.5", 1, 98304},
      {"-1.5", -1, -98304},
      {".25", 0, 16384},
      {"90.125", 90, 90 * 65536 + 8192},
      {"1.5x", 1, 98304},
      {"4294967297", 1, 1 << 16},  // 32 bits wrap, as the reading always did
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mp_DecimalValue(c.text), c.decimal);
    EXPECT_EQ(mp_ParseFixedAngle(c.text), c.angle);
  }
  EXPECT_EQ(mp_DecimalValue(nullptr), 0);
  EXPECT_EQ(mp_ParseFixedAngle(nullptr), 0);
}

// The fraction's digits past what 32 bits hold are ignored: ten of them
// are read (1234567890 fits, 12345678901 does not).
TEST(MovieAttributes, AFractionLongerThan32BitsHoldKeepsItsLeadingDigits) {
  // 0.1234567890 * 65536 is about 8090.86. Adding 0.5 and cutting off the fraction rounds it to
  // 8091.
  const LONG tenDigits = LONG(std::trunc(1234567890.0 * std::pow(0.1, 10) * 65536.0 + 0.5));
  EXPECT_EQ(mp_ParseFixedAngle("3.12345678901234567890123"), 3 * 65536 + tenDigits);
  // The sign applies to the rounded whole, so a negative angle is the exact mirror of the positive
  // one.
  EXPECT_EQ(mp_ParseFixedAngle("-3.12345678901234567890123"), -(3 * 65536 + tenDigits));
  EXPECT_EQ(mp_ParseFixedAngle("0.50000000000000000000000000001"), 32768);
  // Rounding may carry into the whole part: nine nines times 65536 is just below 65536, and the
  // added half lifts it to a full 1.0.
  EXPECT_EQ(mp_ParseFixedAngle("0.99999999999999999999"), 65536);
}

// Runs the attribute reader alone on a record with just a view and links, without loading the
// plug-in or making an instance.
class PageAttributes : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    view = std::make_unique<MovieView>(0);
    // The record only borrows the view and the links. The fixture owns both, and they live as long
    // as the test.
    data.view = view.get();
    data.links = &links;
  }
  // Passes the pairs as the two parallel arrays a host hands over. A null value stands for an
  // attribute written without one. Nothing is reset between calls, so a second read works on what
  // the first one left.
  void read(const Attributes &attributes, WORD hostVersion = 0x000B) {
    std::vector<char *> names, values;
    for (const auto &[name, value] : attributes) {
      names.push_back(const_cast<char *>(name));
      values.push_back(const_cast<char *>(value));
    }
    mp_ReadPageAttributes(data, int16_t(names.size()), names.data(), values.data(), hostVersion);
  }

  std::unique_ptr<MovieView> view;
  MovieLinks links;
  MovieInstanceData data{};
};

TEST_F(PageAttributes, TheFirstSetAppliesWithOrWithoutAValue) {
  read({{"href", "next.html"},
        {"VOLUME", "400"},
        {"hotspot7", nullptr},
        {"HotSpot3", "three.html"},
        {"hotspot0", "zero.html"},
        {"hotspot256", "big.html"},
        {"hotspot255", "last.html"},
        {"scale", "1.5"}});
  EXPECT_EQ(links.href, "next.html");
  // The volume is held between 0 and 256: 400 becomes 256 here, and -3 becomes 0 further down.
  EXPECT_EQ(view->volume, 256);
  EXPECT_EQ(links.hotspots[7], " ") << "a hotspot without a value is a blank";
  EXPECT_EQ(links.hotspots[3], "three.html");
  EXPECT_EQ(links.hotspots[255], "last.html");
  EXPECT_TRUE(links.hotspots[0].IsEmpty()) << "hotspot0 is ignored";
  EXPECT_EQ(view->scaleMode, 2);
  // Only the whole part of "1.5" shows in the factor.
  EXPECT_EQ(view->scaleFactor, 1);
  EXPECT_NE(view->controllerFlags & MP_CTL_SCALE, 0u);
  read({{"volume", "-3"}, {"volume", nullptr}, {"HREF", nullptr}});
  EXPECT_EQ(view->volume, 0) << "a null volume leaves the last one";
  EXPECT_EQ(links.href, "next.html");

  const struct {
    const char *value;
    INT16 mode;
    bool scaled;
  } scales[] = {{"TOFIT", 0, true}, {"aspect", 1, true}, {".7", 2, true}, {"big", 2, false}, {nullptr, 2, false}};
  for (const auto &s : scales) {
    SCOPED_TRACE(s.value != nullptr ? s.value : "(null)");
    // The flag is cleared and the mode set to 2 before each row, so no row profits from the one
    // before. "big" and the null value are expected to leave both as set here; ".7" also ends at
    // mode 2, but with the flag on.
    view->SetScaleToRect(0);
    view->scaleMode = 2;
    read({{"scale", s.value}});
    EXPECT_EQ(view->scaleMode, s.mode);
    EXPECT_EQ((view->controllerFlags & MP_CTL_SCALE) != 0, s.scaled);
  }
}

// Two conditions must hold for the wish to be 1: the host's version is above 8 and the value is
// not "false" in any case. A missing value counts as yes. At version 8 or below even "true" gives
// 0.
TEST_F(PageAttributes, TheCacheIsWantedOnlyFromHostsAboveVersion8) {
  const struct {
    const char *value;
    WORD hostVersion;
    INT16 wanted;
  } cases[] = {{nullptr, 0x0009, 1}, {"true", 0x000B, 1}, {"yes", 0x0100, 1}, {"FALSE", 0x000B, 0},
               {nullptr, 0x0008, 0}, {"true", 0x0008, 0}, {"true", 0x0000, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.value != nullptr ? c.value : "(null)") + " " + std::to_string(c.hostVersion));
    // 7 is neither answer, so each row proves that the field is written, also when the result is
    // 0.
    data.cacheWanted = 7;
    read({{"cache", c.value}}, c.hostVersion);
    EXPECT_EQ(data.cacheWanted, c.wanted);
  }
}

TEST_F(PageAttributes, TheSecondSetAppliesOnlyToValuesGiven) {
  read({{"WIDTH", "320"},
        {"height", "240"},
        {"autostart", "TRUE"},
        {"loop", "palindrome"},
        {"controller", "false"},
        {"playeveryframe", "true"},
        {"correction", "partial"},
        {"pan", "-12.5"},
        {"tilt", "3"},
        {"fov", "45.25"},
        {"node", "9"},
        {"target", "frame2"},
        {"HSTarget12", "side"},
        {"HSTarget5", ""},
        {"HSTargetX", "ignored"},
        {"HSTarget0", "ignored"},
        {"hidden", nullptr},
        {"correction", "sideways"}});
  EXPECT_EQ(view->width, 320);
  EXPECT_EQ(view->height, 240);
  // Both "autostart" and "autoplay" end in this one field: "true" sets 10, and the "no" in the
  // next read sets 0.
  EXPECT_EQ(view->autoplayPercent, 10);
  // "palindrome" turns on looping as well as its own flag.
  EXPECT_EQ(view->palindrome, 1);
  EXPECT_EQ(view->looping, 1);
  EXPECT_EQ(view->controllerWanted, 0);
  EXPECT_EQ(view->playEveryFrame, 1);
  EXPECT_EQ(view->correction, 1) << "a correction that is none of the three is ignored";
  // -12.5 is minus 12 * 65536 + 32768, that is -819200: the fraction goes away from zero along
  // with the whole part.
  EXPECT_EQ(view->pan, -(12 * 65536 + 32768));
  EXPECT_EQ(view->tilt, 3 * 65536);
  EXPECT_EQ(view->fieldOfView, 45 * 65536 + 16384);
  EXPECT_EQ(view->node, 9);
  // These five fields are 0 once their attributes have been read. The OR is 0 only if each of them
  // is.
  EXPECT_EQ((view->correctionGiven | view->panGiven | view->tiltGiven | view->fieldOfViewGiven | view->nodeGiven), 0);
  EXPECT_EQ(links.target, "frame2");
  EXPECT_EQ(links.hotspotTargets[12], "side");
  EXPECT_TRUE(links.hotspotTargets[5].IsEmpty()) << "an empty HSTarget is ignored";
  EXPECT_TRUE(links.hotspotTargets[0].IsEmpty());

  // Later attributes override earlier ones; values other than the named
  // ones turn a setting off.
  read({{"autoplay", "no"}, {"loop", "true"}, {"controller", "yes"}, {"playeveryframe", "1"}, {"hidden", "x"}});
  EXPECT_EQ(view->autoplayPercent, 0);
  EXPECT_EQ(view->looping, 1);
  EXPECT_EQ(view->controllerWanted, 0) << "hidden came last";
  EXPECT_EQ(view->playEveryFrame, 0);
  // Unlike "correction", an unknown word for "loop" is not ignored but switches looping off.
  read({{"loop", "sometimes"}, {"controller", "TRUE"}});
  EXPECT_EQ(view->looping, 0);
  EXPECT_EQ(view->controllerWanted, 1);
}

// ---- The entry points, in the loaded plug-in ----

class MovieInstance : public ViewTest {
 protected:
  // Brings the plug-in up as a host would: load the library, find the exports, fetch the entry
  // points, then initialize with the host's table. Each step needs the one before it, so the first
  // failure ends the setup.
  void SetUp() override {
    ViewTest::SetUp();
    // The table's functions are plain function pointers and cannot capture the fixture. They reach
    // its counters through this static pointer, so it must be set before the plug-in first
    // allocates.
    self = this;
    library = LoadLibrary("movplay");
    // LoadLibrary answers with a module handle from 32 upwards and with an error code below that.
    ASSERT_GE(library, 32);
    const QXPluginExports exports = QX_FindPluginExports(library);
    ASSERT_TRUE(exports.complete());
    shutdown = exports.shutdown;
    // The size is filled in before the structure is handed over, here and in the host's table
    // below.
    funcs.size = sizeof funcs;
    ASSERT_EQ(exports.getEntryPoints(&funcs), QXERR_NO_ERROR);
    table.size = sizeof table;
    table.version = 0x000B;
    // Counts each block handed out, so that TearDown can prove the balance. With refuseAlloc set
    // it plays a host that has run out of memory.
    table.memalloc = [](uint32_t size) -> void * {
      if (self->refuseAlloc) return nullptr;
      ++self->liveBlocks;
      return std::malloc(size);
    };
    table.memfree = [](void *block) {
      if (block != nullptr) --self->liveBlocks;
      std::free(block);
    };
    // The tests change table.version after this call and expect the next instance to follow, so
    // the table must stay in place for the plug-in's whole life.
    ASSERT_EQ(exports.initialize(&table), QXERR_NO_ERROR);
    WNDCLASS wc{};
    // The host's windows start with the default procedure, so the tests can see when the plug-in
    // replaces it and when it is put back.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MpTestArea";
    RegisterClass(&wc);
  }
  void TearDown() override {
    // An instance the test left alive goes first: its blocks must be back before they are counted,
    // and its code must still be loaded. Shutdown and FreeLibrary follow in that order.
    if (qxp.pdata != nullptr) funcs.destroy(&qxp, nullptr);
    EXPECT_EQ(liveBlocks, 0) << "every block of the host's heap came back";
    if (shutdown != nullptr) shutdown();
    if (library >= 32) FreeLibrary(library);
    self = nullptr;
    ViewTest::TearDown();
  }

  MovieInstanceData *data() const { return static_cast<MovieInstanceData *>(qxp.pdata); }
  // The two pointer arrays live only for the duration of the call; the strings themselves are the
  // test's literals.
  QXError create(const Attributes &attributes = {}, uint16_t mode = QX_EMBED) {
    std::vector<char *> names, values;
    for (const auto &[name, value] : attributes) {
      names.push_back(const_cast<char *>(name));
      values.push_back(const_cast<char *>(value));
    }
    return funcs.newp("video/vistrel", &qxp, mode, int16_t(names.size()), names.data(), values.data(), nullptr);
  }
  // The plug-in's area: a child of the test's window.
  HWND area(INT16 width = 160, INT16 height = 120) {
    return CreateWindow("MpTestArea", "", WS_CHILD | WS_VISIBLE, 10, 10, width, height, window, 0, 0, nullptr);
  }
  // Hands over a window with the size of its client area. A null handle leaves the rectangle
  // empty, which is how a host takes the window away.
  QXError give(HWND hwnd) {
    QXWindowNoType record{};
    record.window = hwnd;
    RECT r{};
    if (hwnd != 0) GetClientRect(hwnd, &r);
    record.width = DWORD(r.right);
    record.height = DWORD(r.bottom);
    return funcs.setwindow(&qxp, reinterpret_cast<QXWindow *>(&record));
  }
  // A stream of `bytes`, written in blocks of `block` bytes with the clock
  // moved `millisPerBlock` after each; ended with `reason` unless 0xFFFF.
  uint16_t stream(const std::vector<uint8_t> &bytes, uint32_t block, DWORD millisPerBlock = 0,
                  QXReason reason = QXRES_DONE, size_t stopAt = SIZE_MAX) {
    // Writes as a host does: ask how much is welcome, offer no more than that, the block size or
    // the rest, and advance by what was taken. A result of 0 or less ends the loop and stays in
    // lastWrite. stopAt is looked at only between blocks, so blocks of 1000 with a stop at 2500
    // deliver 3000 bytes.
    record = {};
    record.url = "http://example.test/movies/a.mov";
    record.end = uint32_t(bytes.size());
    uint16_t stype = 0;
    EXPECT_EQ(funcs.newstream(&qxp, "video/vistrel", &record, 0, &stype), QXERR_NO_ERROR);
    for (size_t at = 0; at < std::min(bytes.size(), stopAt);) {
      const int32_t ready = funcs.writeready(&qxp, &record);
      const int32_t n = int32_t(std::min<size_t>({size_t(ready), block, bytes.size() - at}));
      const int32_t taken = funcs.write(&qxp, &record, int32_t(at), n, const_cast<uint8_t *>(bytes.data() + at));
      if (taken <= 0) {
        lastWrite = taken;
        break;
      }
      at += size_t(taken);
      lastWrite = taken;
      if (millisPerBlock != 0) {
        w16h_Advance(millisPerBlock);
        w16h_Pump();
      }
    }
    // With 0xFFFF the stream stays open, so a test can look at the stream file and then end the
    // stream itself.
    if (reason != 0xFFFF) destroyed = funcs.destroystream(&qxp, &record, reason);
    return stype;
  }
  bool exists(const std::string &dosPath) {
    W16Stat st{};
    return dos_stat(dosPath.c_str(), &st) == 0;
  }
  // Empty both when there is no instance and when the instance holds no file.
  std::string fileName() const {
    return data() != nullptr && data()->fileName != nullptr ? std::string(*data()->fileName) : "";
  }

  static MovieInstance *self;
  HINSTANCE library = 0;
  QXError (*shutdown)() = nullptr;
  QXPluginFuncs funcs{};
  QXHostFuncs table{};
  QXP qxp{};
  QXStream record{};
  int liveBlocks = 0;
  bool refuseAlloc = false;
  int32_t lastWrite = 0;
  QXError destroyed = 0;
};

MovieInstance *MovieInstance::self = nullptr;

TEST_F(MovieInstance, NewMakesTheRecordAndItsHiddenMovieWindowAndDestroyGivesEverythingBack) {
  EXPECT_EQ(funcs.newp("video/vistrel", nullptr, QX_EMBED, 0, nullptr, nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  // A failed allocation has to leave pdata null, so that no half-made record is taken for an
  // instance later.
  refuseAlloc = true;
  EXPECT_EQ(create(), QXERR_OUT_OF_MEMORY_ERROR);
  EXPECT_EQ(qxp.pdata, nullptr);
  refuseAlloc = false;

  // Counted before the instance exists, so the equality after Destroy shows that no window was
  // left behind.
  const UINT windows = w16h_LiveWindows();
  ASSERT_EQ(create({{"volume", "100"}, {"autostart", "true"}}), QXERR_NO_ERROR);
  MovieInstanceData *d = data();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->instance, &qxp);
  EXPECT_EQ(d->mode, QX_EMBED);
  EXPECT_EQ(d->progressive, 1);
  EXPECT_EQ(d->displayState, kShowWaiting);
  EXPECT_EQ(d->view->volume, 100);
  EXPECT_EQ(d->view->autoplayPercent, 10);
  EXPECT_EQ(d->view->controllerFlags & MP_CTL_SCALE, 0u);
  EXPECT_EQ(d->links->target, "_current");
  ASSERT_NE(d->movieWindow, nullptr);
  const HWND movie = d->movieWindow->m_hWnd;
  EXPECT_TRUE(IsWindow(movie));
  EXPECT_FALSE(IsWindowVisible(movie));
  // Until the host gives a window, the movie window is a hidden child of the parking window.
  EXPECT_EQ(GetParent(movie), d->parkingWindow->m_hWnd);
  EXPECT_EQ(GetWindowWord(movie, GWW_ID), 101);
  EXPECT_EQ(d->view->window, movie);
  EXPECT_GT(w16h_LiveWindows(), windows);

  QXSavedData *saved = reinterpret_cast<QXSavedData *>(&qxp);
  EXPECT_EQ(funcs.destroy(&qxp, &saved), QXERR_NO_ERROR);
  EXPECT_EQ(qxp.pdata, nullptr);
  EXPECT_FALSE(IsWindow(movie));
  EXPECT_EQ(w16h_LiveWindows(), windows);
  // A null instance is an error, but an instance without a record is not: a second Destroy does no
  // harm.
  EXPECT_EQ(funcs.destroy(nullptr, nullptr), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.destroy(&qxp, nullptr), QXERR_NO_ERROR) << "no record left";

  // A full-page instance reads no attribute and scales the movie.
  ASSERT_EQ(create({{"volume", "100"}, {"href", "x.html"}}, QX_FULL), QXERR_NO_ERROR);
  // 500 is what the view holds when no volume was read; an embedded instance would have taken the
  // 100.
  EXPECT_EQ(data()->view->volume, 500);
  EXPECT_TRUE(data()->links->href.IsEmpty());
  EXPECT_NE(data()->view->controllerFlags & MP_CTL_SCALE, 0u);
}

TEST_F(MovieInstance, SetWindowTakesTheHostsWindowOverAndGivesItBack) {
  // Three refusals: no window record, no instance, and an instance without a record of ours.
  EXPECT_EQ(funcs.setwindow(&qxp, nullptr), QXERR_GENERIC_ERROR);
  QXWindowNoType none{};
  EXPECT_EQ(funcs.setwindow(nullptr, reinterpret_cast<QXWindow *>(&none)), QXERR_INVALID_INSTANCE_ERROR);
  EXPECT_EQ(funcs.setwindow(&qxp, reinterpret_cast<QXWindow *>(&none)), QXERR_GENERIC_ERROR) << "no record";
  ASSERT_EQ(create(), QXERR_NO_ERROR);
  const HWND host = area();
  // Remembered so that each hand-back below can be checked against the host's own procedure.
  const LONG hostProc = GetWindowLong(host, GWL_WNDPROC);
  const HWND movie = data()->movieWindow->m_hWnd;

  ASSERT_EQ(give(host), QXERR_NO_ERROR);
  ASSERT_NE(data()->frameWindow, nullptr);
  PluginFrameWindow *frame = data()->frameWindow;
  EXPECT_EQ(frame->m_hWnd, host);
  EXPECT_NE(GetWindowLong(host, GWL_WNDPROC), hostProc);
  EXPECT_NE(frame->background.m_hObject, 0);
  EXPECT_EQ(frame->data, data());
  EXPECT_EQ(frame->displayState, kShowWaiting);
  EXPECT_NE(DWORD(GetWindowLong(host, GWL_STYLE)) & WS_CLIPCHILDREN, 0u);
  EXPECT_EQ(DWORD(GetWindowLong(window, GWL_STYLE)) & WS_CLIPCHILDREN, 0u) << "the page keeps its style when embedded";
  EXPECT_EQ(GetParent(movie), host);
  EXPECT_EQ(give(host), QXERR_NO_ERROR);
  EXPECT_EQ(data()->frameWindow, frame) << "the same window again changes nothing";

  // Taken away: the host's procedure back, the movie window parked.
  ASSERT_EQ(give(0), QXERR_NO_ERROR);
  EXPECT_EQ(data()->frameWindow, nullptr);
  EXPECT_EQ(GetWindowLong(host, GWL_WNDPROC), hostProc);
  EXPECT_EQ(GetParent(movie), data()->parkingWindow->m_hWnd);
  EXPECT_FALSE(IsWindowVisible(movie));
  EXPECT_NE(DWORD(GetWindowLong(host, GWL_STYLE)) & WS_CLIPCHILDREN, 0u) << "the style change stays";

  // Another window: the first given back, the second taken.
  const HWND other = area(200, 100);
  ASSERT_EQ(give(host), QXERR_NO_ERROR);
  // No null window comes in between: taking the second one must first release the first.
  ASSERT_EQ(give(other), QXERR_NO_ERROR);
  EXPECT_EQ(GetWindowLong(host, GWL_WNDPROC), hostProc);
  EXPECT_EQ(data()->frameWindow->m_hWnd, other);
  EXPECT_EQ(GetParent(movie), other);
  funcs.destroy(&qxp, nullptr);
  // The window must outlive the instance for this check, so the test destroys it only afterwards.
  EXPECT_EQ(GetWindowLong(other, GWL_WNDPROC), hostProc) << "Destroy gives the window back";
  DestroyWindow(host);
  DestroyWindow(other);
}

TEST_F(MovieInstance, AFullPageInstanceClipsThePagesChildrenAndFillsTheWindow) {
  ASSERT_EQ(create({}, QX_FULL), QXERR_NO_ERROR);
  const HWND host = area(180, 90);
  ASSERT_EQ(give(host), QXERR_NO_ERROR);
  EXPECT_NE(DWORD(GetWindowLong(window, GWL_STYLE)) & WS_CLIPCHILDREN, 0u);
  RECT r{};
  // The movie window takes the whole 180 by 90 area even though no movie has been loaded.
  GetWindowRect(data()->movieWindow->m_hWnd, &r);
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_EQ(r.bottom - r.top, 90);
  funcs.destroy(&qxp, nullptr);
  DestroyWindow(host);
}

// The stream type by the cache wish and the host's version; the movie
// written whole to a temporary file of ours, opened at the end and shown.
TEST_F(MovieInstance, TheDownloadGoesToAVlwTemporaryFileAndTheMovieOpensAtItsEnd) {
  const VlWrittenMovie movie = vlw_Write(mpt_Spec(12));
  // Two independent choices. The stream type follows the cache wish: QX_ASFILE from hosts above 8
  // unless the page says "false". The stream file's cache mode follows the version and SHARE
  // alone, so the third row is a normal stream that still goes through the cache.
  const struct {
    uint16_t hostVersion;
    const char *cache;
    bool sharing;  // SHARE loaded: the download goes through the cache from hosts above 0.8
    uint16_t stype;
  } cases[] = {{0x000B, "true", true, QX_ASFILE},  {0x0009, nullptr, true, QX_ASFILE},
               {0x000B, "false", true, QX_NORMAL}, {0x0008, "true", true, QX_NORMAL},
               {0x000B, nullptr, false, QX_ASFILE}, {0x0009, "false", false, QX_NORMAL}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.hostVersion) + (c.cache != nullptr ? c.cache : "(null)") +
                 (c.sharing ? " sharing" : " no sharing"));
    table.version = c.hostVersion;
    w16dos_SetShareLoaded(c.sharing);
    ASSERT_EQ(create({{"CACHE", c.cache}}), QXERR_NO_ERROR);
    const HWND host = area();
    ASSERT_EQ(give(host), QXERR_NO_ERROR);
    // Without a stream file the answer is the large number 268435455. While one is open it is
    // 65534, and after the stream ends the large number returns.
    EXPECT_EQ(funcs.writeready(&qxp, &record), 268435455) << "nothing to write to yet";
    EXPECT_EQ(stream(movie.bytes, 1000, 0, 0xFFFF), c.stype);
    const std::string name = fileName();
    EXPECT_EQ(name.rfind("C:\\TEMP\\~VLW", 0), 0u) << name;
    EXPECT_TRUE(data()->fileIsOurs);
    EXPECT_EQ(funcs.writeready(&qxp, &record), 65534);
    EXPECT_EQ(data()->streamFile->cacheMode, c.sharing && c.hostVersion > 0x0008);
    EXPECT_EQ(*data()->movieUrl, "http://example.test/movies/a.mov");
    EXPECT_EQ(funcs.destroystream(&qxp, &record, QXRES_DONE), QXERR_NO_ERROR) << data()->view->lastError;
    EXPECT_EQ(data()->streamFile, nullptr);
    EXPECT_EQ(funcs.writeready(&qxp, &record), 268435455);
    EXPECT_TRUE(data()->view->ready);
    EXPECT_NE(data()->view->Movie(), 0u);
    EXPECT_EQ(data()->displayState, kShowNothing);
    EXPECT_EQ(data()->frameWindow->displayState, kShowNothing);
    EXPECT_TRUE(data()->movieWindow->downloadComplete);
    EXPECT_TRUE(IsWindowVisible(data()->movieWindow->m_hWnd));
    // What was written is the movie, byte for byte.
    FILE *f = std::fopen((root + "/TEMP/" + name.substr(8)).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than the movie has, so a file that grew too long would differ too.
    std::vector<uint8_t> written(movie.bytes.size() + 1);
    written.resize(std::fread(written.data(), 1, written.size(), f));
    std::fclose(f);
    EXPECT_EQ(written, movie.bytes);
    funcs.destroy(&qxp, nullptr);
    EXPECT_FALSE(exists(name)) << "Destroy deletes our temporary file";
    DestroyWindow(host);
    // SHARE is a setting of the emulated DOS and not of the instance, so it is put back for what
    // runs next.
    w16dos_SetShareLoaded(TRUE);
  }
}

TEST_F(MovieInstance, OnlyTheTemporaryFilesOfTheInstanceAreEverDeleted) {
  const VlWrittenMovie movie = vlw_Write(mpt_Spec(4));
  ASSERT_EQ(create(), QXERR_NO_ERROR);
  // Destroying a finished stream keeps the file, since the open movie still reads it. It is
  // deleted by the next stream or by Destroy.
  stream(movie.bytes, 4096);
  const std::string first = fileName();
  ASSERT_TRUE(exists(first));
  w16h_Advance(100);  // the next name another number
  stream(movie.bytes, 4096);
  const std::string second = fileName();
  EXPECT_NE(second, first);
  EXPECT_FALSE(exists(first)) << "the next stream deletes the last one's file";
  EXPECT_TRUE(exists(second));
  funcs.destroy(&qxp, nullptr);
  EXPECT_FALSE(exists(second));

  // The host's own file, named before any stream file exists, is kept by a
  // new stream and by Destroy.
  const std::string hostFile = save("HOST.MOV", movie.bytes);
  // A fresh instance holds no file yet, the only state in which asfile takes the host's name. It
  // is then marked as not ours.
  ASSERT_EQ(create(), QXERR_NO_ERROR);
  funcs.asfile(&qxp, &record, hostFile.c_str());
  EXPECT_EQ(fileName(), hostFile);
  EXPECT_FALSE(data()->fileIsOurs);
  // The stream is left open here, so that the next asfile meets a stream file and the one after
  // the stream's end meets a held name.
  stream(movie.bytes, 4096, 0, 0xFFFF);
  EXPECT_TRUE(exists(hostFile)) << "a new stream leaves the host's file";
  const std::string ours = fileName();
  funcs.asfile(&qxp, &record, hostFile.c_str());
  EXPECT_EQ(fileName(), ours) << "ignored while a stream file exists";
  funcs.destroystream(&qxp, &record, QXRES_DONE);
  funcs.asfile(&qxp, &record, hostFile.c_str());
  EXPECT_EQ(fileName(), ours) << "ignored while a file is held";
  funcs.destroy(&qxp, nullptr);
  EXPECT_FALSE(exists(ours));

  ASSERT_EQ(create(), QXERR_NO_ERROR);
  // No stream at all this time: the record goes away holding only the host's file.
  funcs.asfile(&qxp, &record, hostFile.c_str());
  funcs.destroy(&qxp, nullptr);
  EXPECT_TRUE(exists(hostFile)) << "Destroy leaves the host's file";
}

TEST_F(MovieInstance, AShortWriteShowsTheWriteErrorBoxAndTheErrorPicture) {
  const VlWrittenMovie movie = vlw_Write(mpt_Spec(40));
  // Far above the limit of 8192 set below, so the movie cannot fit.
  ASSERT_GT(movie.bytes.size(), 20000u);
  // One version on each side of the limit for the cache, so the error is met by an uncached host
  // and by a newer one.
  for (const uint16_t hostVersion : {0x0008, 0x000B}) {
    SCOPED_TRACE(hostVersion);
    table.version = hostVersion;
    ASSERT_EQ(create(), QXERR_NO_ERROR);
    const HWND host = area();
    ASSERT_EQ(give(host), QXERR_NO_ERROR);
    const DWORD boxes = w16_MessageBoxRecord().calls;
    // Passing the file size limit raises SIGXFSZ, which would end the test program. Ignored, it
    // lets the write itself fail, much like a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    // Blocks of 4096 fit twice into 8192; the third cannot be written whole.
    const rlimit cap{8192, was.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    stream(movie.bytes, 4096, 0, 0xFFFF);
    // Lifted before anything is checked, because the limit holds for every file the process
    // writes.
    setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_EQ(lastWrite, -1);
    const W16MessageBoxRecord box = w16_MessageBoxRecord();
    EXPECT_EQ(box.calls, boxes + 1);
    EXPECT_STREQ(box.lastCaption, "Write Error");
    EXPECT_STREQ(box.lastText,
                 "An error occurred while writing the temporary file.  Check to ensure you have enough free disk "
                 "space available.");
    EXPECT_EQ(box.lastStyle, UINT(MB_TASKMODAL | MB_ICONEXCLAMATION));
    EXPECT_EQ(box.lastOwner, 0) << "the movie window is not shown yet";
    EXPECT_EQ(data()->displayState, kShowError);
    EXPECT_EQ(data()->frameWindow->displayState, kShowError);
    // The host breaks the stream off: the error stays, no movie opens.
    EXPECT_EQ(funcs.destroystream(&qxp, &record, QXRES_USER_BREAK), QXRES_USER_BREAK);
    EXPECT_EQ(data()->displayState, kShowError);
    EXPECT_EQ(data()->view->Movie(), 0u);
    const std::string name = fileName();
    funcs.destroy(&qxp, nullptr);
    EXPECT_FALSE(exists(name));
    DestroyWindow(host);
  }
}

// Once the movie is up, the box belongs to the movie window.
TEST_F(MovieInstance, TheWriteErrorBoxIsTheMovieWindowsOnceTheMovieShows) {
  VlMovieSpec spec = mpt_Spec(40);
  // The header comes first, so the movie can be opened and shown well before the write fails.
  spec.samplesFirst = false;
  const VlWrittenMovie movie = vlw_Write(spec);
  ASSERT_EQ(create(), QXERR_NO_ERROR);
  const HWND host = area();
  ASSERT_EQ(give(host), QXERR_NO_ERROR);
  signal(SIGXFSZ, SIG_IGN);
  rlimit was{};
  getrlimit(RLIMIT_FSIZE, &was);
  // Half of the movie is enough for the header and the first frames, yet makes the failure
  // certain.
  const rlimit cap{movie.bytes.size() / 2, was.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
  stream(movie.bytes, 2048, 0, 0xFFFF);
  setrlimit(RLIMIT_FSIZE, &was);
  EXPECT_EQ(lastWrite, -1);
  EXPECT_STREQ(w16_MessageBoxRecord().lastCaption, "Write Error");
  // The box in the test above had no owner, because the movie window was still hidden when the
  // write failed.
  EXPECT_EQ(w16_MessageBoxRecord().lastOwner, data()->movieWindow->m_hWnd);
  EXPECT_EQ(data()->frameWindow->displayState, kShowError);
  funcs.destroy(&qxp, nullptr);
  DestroyWindow(host);
}

TEST_F(MovieInstance, AStreamCutOffHalfWayShowsTheErrorPictureAndOpensNoMovie) {
  const VlWrittenMovie movie = vlw_Write(mpt_Spec(20));
  ASSERT_EQ(create(), QXERR_NO_ERROR);
  const HWND host = area();
  ASSERT_EQ(give(host), QXERR_NO_ERROR);
  // The header is at the end, so half the bytes contain no movie that could open.
  stream(movie.bytes, 1000, 0, QXRES_NETWORK_ERR, movie.bytes.size() / 2);
  EXPECT_EQ(destroyed, QXRES_NETWORK_ERR);
  EXPECT_EQ(data()->displayState, kShowError);
  EXPECT_EQ(data()->view->Movie(), 0u) << "a movie whose header never came";
  EXPECT_FALSE(IsWindowVisible(data()->movieWindow->m_hWnd));

  // A stream that ends "done" with only half of a movie whose header comes
  // last: nothing to show, the error picture and 1.
  stream(movie.bytes, 1000, 0, QXRES_DONE, movie.bytes.size() / 2);
  EXPECT_EQ(destroyed, QXERR_GENERIC_ERROR);
  EXPECT_EQ(data()->displayState, kShowError);
  EXPECT_FALSE(IsWindowVisible(data()->movieWindow->m_hWnd));
  funcs.destroy(&qxp, nullptr);
  DestroyWindow(host);
}

TEST_F(MovieInstance, AFullPagePrintIsTheHostsAndAnEmbeddedOneDrawsTheCurrentFrame) {
  ASSERT_EQ(create(), QXERR_NO_ERROR);
  QXPrintNoType full{};
  full.mode = QX_FULL;
  // Starts at 1 so that the change to 0 shows: the plug-in leaves the printing of a full page to
  // the host.
  full.print.fullPrint.pluginPrinted = 1;
  funcs.print(&qxp, reinterpret_cast<QXPrint *>(&full));
  EXPECT_EQ(full.print.fullPrint.pluginPrinted, 0);

  // A memory page for the printer; nothing is drawn before a movie exists.
  const HDC screen = GetDC(0);
  const HDC page = CreateCompatibleDC(screen);
  // Made compatible with the screen: a new memory context holds a monochrome bitmap, and one made
  // from it would have no colours.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 60);
  ReleaseDC(0, screen);
  const HGDIOBJ old = SelectObject(page, bitmap);
  PatBlt(page, 0, 0, 100, 60, WHITENESS);
  QXPrintNoType embedded{};
  embedded.mode = QX_EMBED;
  // Left 10, top 5, 40 wide and 20 high. The record is used twice, before and after the movie
  // exists.
  embedded.print.embedPrint.window = {0, 10, 5, 40, 20, {}};
  embedded.print.embedPrint.platformPrint = page;
  funcs.print(&qxp, reinterpret_cast<QXPrint *>(&embedded));
  // Still white from PatBlt: without a movie the call draws nothing.
  EXPECT_EQ(GetPixel(page, 20, 10) & 0xFFFFFF, 0xFFFFFFu);
  const HWND host = area();
  ASSERT_EQ(give(host), QXERR_NO_ERROR);
  stream(vlw_Write(mpt_Spec(4)).bytes, 4096);
  ASSERT_NE(data()->view->Movie(), 0u);
  funcs.print(&qxp, reinterpret_cast<QXPrint *>(&embedded));
  // The page's point (30,15) lies 20 to the right of and 10 below the rectangle's corner, so it
  // must show the frame's point (20,10).
  const uint32_t expected = vlw_Pixel(0, 20, 10);
  const COLORREF got = GetPixel(page, 30, 15);
  // The expected pixel has red in its upper byte, while RGB puts red lowest, so the parts are
  // taken out and packed again. The mask drops the top byte on both sides.
  EXPECT_EQ(got & 0xFFFFFF, RGB(expected >> 16, (expected >> 8) & 0xFF, expected & 0xFF) & 0xFFFFFF)
      << "frame 0 fills the printed rectangle (10,5)-(50,25)";
  // A bitmap cannot be deleted while a context holds it, so the old one is selected back first.
  SelectObject(page, old);
  DeleteObject(bitmap);
  DeleteDC(page);
  funcs.destroy(&qxp, nullptr);
  DestroyWindow(host);
}

// A movie of 20 seconds (80 frames of 150 units at 600 a second) whose
// header comes first.
VlWrittenMovie fastStartMovie() {
  VlMovieSpec spec = mpt_Spec(80);
  spec.samplesFirst = false;
  return vlw_Write(spec);
}

// What a delivery in 40 blocks showed: the block after which playback had
// started (0: not before the end), and whether a frame was shown before
// its bytes had arrived.
struct Delivery {
  uint32_t startBlock = 0;
  bool pastArrived = false;
};

class FastStart : public MovieInstance {
 protected:
  // A new autostarting instance in a window, given the movie in 40 blocks
  // with the clock moved `millisPerBlock` after each, its stream telling
  // `end` as its length; the stream ends done.
  Delivery deliver(const VlWrittenMovie &movie, uint32_t end, DWORD millisPerBlock) {
    Delivery d;
    EXPECT_EQ(create({{"autostart", "true"}}), QXERR_NO_ERROR);
    const HWND host = area();
    EXPECT_EQ(give(host), QXERR_NO_ERROR);
    // The division drops the remainder, which then comes as one more short block: 1003 bytes make
    // 40 blocks of 25 and a last one of 3.
    const uint32_t size = uint32_t(movie.bytes.size()), block = size / 40;
    const uint32_t frames = uint32_t(movie.offsets.size());
    record = {};
    record.url = "http://example.test/a.mov";
    record.end = end;
    uint16_t stype = 0;
    EXPECT_EQ(funcs.newstream(&qxp, "video/vistrel", &record, 0, &stype), QXERR_NO_ERROR);
    for (uint32_t at = 0; at < size;) {
      const uint32_t n = std::min(block, size - at);
      EXPECT_EQ(funcs.write(&qxp, &record, int32_t(at), int32_t(n), const_cast<uint8_t *>(movie.bytes.data() + at)),
                int32_t(n));
      at += n;
      // Looked at right after a write and before the clock moves, so a start that happens while
      // the clock runs after block 19 is noted as 20. The last block is left out, which keeps 0
      // free to mean "not before the end".
      if (d.startBlock == 0 && at < size && data()->autoplayStarted) d.startBlock = at / block;
      // The clock goes in steps of 10 ms with the messages handled after each, so timers run in
      // between and the shown frame is checked often, not just once a block.
      for (DWORD t = 0; t < millisPerBlock; t += 10) {
        w16h_Advance(10);
        w16h_Pump();
        if (data()->view->Movie() == 0) continue;
        // The movie's time in units of 150 gives the frame number. At the very end, 12000 / 150 is
        // 80, one past the last frame, so it is held to 79.
        const uint32_t frame = std::min(ImCurrentTime(data()->view->Movie(), nullptr) / 150, frames - 1);
        // A frame has arrived only when its last byte has, so its end is compared with the bytes
        // written so far. One early frame marks the whole delivery.
        d.pastArrived = d.pastArrived || movie.offsets[frame] + movie.frameBytes > at;
      }
    }
    EXPECT_EQ(funcs.destroystream(&qxp, &record, QXRES_DONE), QXERR_NO_ERROR);
    // A delivery too slow for an early start must still play once the stream is done.
    EXPECT_TRUE(data()->autoplayStarted) << "started at the end at the latest";
    EXPECT_TRUE(data()->view->ready);
    funcs.destroy(&qxp, nullptr);
    DestroyWindow(host);
    return d;
  }
};

// Playback starts during the download once the rest (with a margin)
// arrives within the play time left.  At 50 ms a block the first whole
// second of measurement shows it; at 4 s a block only the last four blocks
// arrive in less than 20 seconds minus the margin.
TEST_F(FastStart, PlaybackStartsBeforeTheDownloadEndsOnlyWhenTheRateAllows) {
  const VlWrittenMovie movie = fastStartMovie();
  // Twenty blocks of 50 ms make the first full second. At 4 s a block, 5 missing blocks need 20 s,
  // as long as the movie plays, while 4 need only 16 s, so block 36 is the expected start. The
  // ranges leave a little room on either side.
  const struct {
    DWORD millisPerBlock;
    uint32_t firstBlock, lastBlock;  // the block after which playback starts
  } cases[] = {{50, 19, 22}, {4000, 35, 37}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.millisPerBlock);
    const Delivery d = deliver(movie, uint32_t(movie.bytes.size()), c.millisPerBlock);
    EXPECT_GE(d.startBlock, c.firstBlock);
    EXPECT_LE(d.startBlock, c.lastBlock);
    EXPECT_FALSE(d.pastArrived) << "a frame shown before it arrived";
  }
}

// A stream whose length is unknown (0) or told short starts playing as
// soon as a second of measurement shows any rate (nothing is left to wait
// for); one told long waits and plays once it has ended.  None shows a
// frame that has not arrived.
TEST_F(FastStart, AStreamWhoseLengthLiesStillPlaysOnlyWhatArrived) {
  const VlWrittenMovie movie = fastStartMovie();
  const uint32_t size = uint32_t(movie.bytes.size());
  // At 100 ms a block the whole delivery takes about 4 s. Told a hundred times the length, the
  // rest would seem to need some 400 s against 20 s of playing, so no early start is possible.
  const struct {
    uint32_t end;
    bool startsEarly;
  } cases[] = {{0, true}, {size / 3, true}, {size * 100, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.end);
    const Delivery d = deliver(movie, c.end, 100);
    // Only whether playback began early is compared, not the block, since the told lengths give no
    // common expected block.
    EXPECT_EQ(d.startBlock != 0, c.startsEarly);
    EXPECT_FALSE(d.pastArrived) << "a frame shown before it arrived";
  }
}

}  // namespace
