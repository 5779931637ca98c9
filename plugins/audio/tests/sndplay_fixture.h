// sndplay_fixture.h: the loaded plug-in over a host table of the test's:
// instances made from page attributes, windows given to them, sounds
// arriving as local files, and the MCI commands they sent.
#ifndef SNDPLAY_TESTS_SNDPLAY_FIXTURE_H
#define SNDPLAY_TESTS_SNDPLAY_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugglue/qxapi.h"
#include "sndgroup.h"
#include "sndinst.h"
#include "sndplayer.h"
#include "sndtest.h"
#include "win16/harness.h"
#include "win16/mci.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/window.h"
#include "plugglue/qxexports.h"

namespace sndplaytest {

using namespace snd;
using namespace sndtest;

using Attributes = std::vector<std::pair<const char *, const char *>>;

// Turns a string into file contents byte for byte with no NUL added, so Text("") gives a file of
// zero bytes.
inline Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Runs one test against one load of the plug-in. The host functions are captureless lambdas, since
// the table holds plain function pointers, and they reach the running test through self_.
class SndPlay : public ::testing::Test {
 protected:
  // The order matters: both size fields and the host functions are filled in before the plug-in
  // sees the tables. LoadLibrary returns a value below 32 on failure, hence the check against 32.
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    self_ = this;
    library_ = LoadLibrary("sndplay");
    ASSERT_GE(library_, 32);
    const QXPluginExports exports = QX_FindPluginExports(library_);
    ASSERT_TRUE(exports.complete());
    auto initialize = exports.initialize;
    shutdown_ = exports.shutdown;
    funcs_.size = sizeof funcs_;
    ASSERT_EQ(exports.getEntryPoints(&funcs_), QXERR_NO_ERROR);
    table_.size = sizeof table_;
    table_.version = 11;
    // While refuseAlloc_ is set this returns null, which drives the plug-in's out-of-memory paths.
    // Blocks are counted as they are granted, so liveBlocks_ is 0 again once they have come back.
    table_.memalloc = [](uint32_t size) -> void * {
      if (self_->refuseAlloc_) return nullptr;
      ++self_->liveBlocks_;
      return std::malloc(size);
    };
    table_.memfree = [](void *block) {
      if (block != nullptr) --self_->liveBlocks_;
      std::free(block);
    };
    // Records the request and fetches nothing. A target adds the fixed text "|target", so a test
    // sees that one was given but not which.
    table_.geturl = [](QXP *, const char *url, const char *target) -> QXError {
      self_->asked_.push_back(std::string(url) + (target == nullptr ? "" : "|target"));
      return QXERR_NO_ERROR;
    };
    ASSERT_EQ(initialize(&table_), QXERR_NO_ERROR);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SndTestPage";
    RegisterClass(&wc);
  }
  // Instances go before shutdown, and window records stay until no instance can still point at
  // one. FreeLibrary comes last because shutdown_ points into the library. The checks on shutdown_
  // and library_ cover a SetUp that stopped early.
  void TearDown() override {
    while (!live_.empty()) Destroy(live_.back());
    for (QXWindow *record : records_) delete record;
    if (shutdown_ != nullptr) shutdown_();
    EXPECT_EQ(w16h_LiveMciDevices(), 0u);
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    if (library_ >= 32) FreeLibrary(library_);
    self_ = nullptr;
  }

  // The name and value arrays live just for the length of this call. The QXP joins live_, so
  // TearDown destroys it if the test does not.
  QXP *New(const Attributes &attributes, uint16_t mode = QX_EMBED, QXSavedData *saved = nullptr) {
    std::vector<char *> names, values;
    for (auto &[n, v] : attributes) {
      names.push_back(const_cast<char *>(n));
      values.push_back(const_cast<char *>(v));
    }
    auto *qxp = new QXP{};
    EXPECT_EQ(funcs_.newp("audio/basic", qxp, mode, static_cast<int16_t>(names.size()), names.data(), values.data(),
                          saved),
              QXERR_NO_ERROR);
    live_.push_back(qxp);
    return qxp;
  }
  static AudioInstance &Of(QXP *qxp) { return *static_cast<AudioInstance *>(qxp->pdata); }
  // The saved data is freed here, so the returned pointer is good for a comparison with null and
  // nothing else. A test that needs the contents calls funcs_.destroy itself.
  QXSavedData *Destroy(QXP *qxp) {
    QXSavedData *saved = nullptr;
    EXPECT_EQ(funcs_.destroy(qxp, &saved), QXERR_NO_ERROR);
    for (auto it = live_.begin(); it != live_.end(); ++it)
      if (*it == qxp) {
        live_.erase(it);
        break;
      }
    delete qxp;
    if (saved != nullptr) {
      table_.memfree(saved->buf);
      table_.memfree(saved);
    }
    return saved;
  }
  // The record is allocated on the heap and kept in records_, so its address stays good and a test
  // can pass the same one again.
  HWND Window(QXP *qxp, int16_t width = 200, int16_t height = 100) {
    HWND page = CreateWindow("SndTestPage", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
    auto *record = new QXWindow{};
    record->window = page;
    record->width = static_cast<uint32_t>(width);
    record->height = static_cast<uint32_t>(height);
    records_.push_back(record);
    EXPECT_EQ(funcs_.setwindow(qxp, record), QXERR_NO_ERROR);
    return page;
  }
  void Arrive(QXP *qxp, const char *file) {
    QXStream stream{};
    funcs_.asfile(qxp, &stream, file);
  }
  // Reading also clears the log, so a call gives the commands since the last one. A failed command
  // gets a "!", as in "MCI_OPEN!".
  static std::vector<std::string> Mci() {
    std::vector<std::string> out;
    for (DWORD i = 0; i < w16_MciCommandCount(); ++i) {
      W16MciCommandRecord r;
      w16_MciCommand(i, &r);
      out.push_back(w16_MciCommandName(r.message) + std::string(r.result != 0 ? "!" : ""));
    }
    w16_ClearMciCommands();
    return out;
  }

  DosRoot root_;
  Boxes boxes_;
  HINSTANCE library_ = 0;
  QXError (*shutdown_)() = nullptr;
  QXPluginFuncs funcs_{};
  QXHostFuncs table_{};
  std::vector<QXP *> live_;
  std::vector<QXWindow *> records_;
  std::vector<std::string> asked_;
  int liveBlocks_ = 0;
  bool refuseAlloc_ = false;
  static inline SndPlay *self_ = nullptr;
};

}  // namespace sndplaytest

#endif
