/*
 * mixfixture.h: a mixer over the stand-in's recording device, its settings
 * file in a drive C: of the test's own, sounds in global memory and the
 * driven clock.
 */
#ifndef CHANBLND_TESTS_MIXFIXTURE_H
#define CHANBLND_TESTS_MIXFIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chanblnd/chanblnd.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/intrtime.h"
#include "win16/memory.h"
#include "win16/mmwave.h"
#include "win16/module.h"
#include "win16/pagelock.h"
#include "win16/waverec.h"

class MixTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::TempDir() + "/mixroot-XXXXXX";
    ASSERT_NE(mkdtemp(root_.data()), nullptr);
    ASSERT_EQ(mkdir((root_ + "/CORVANE").c_str(), 0755), 0);
    ASSERT_TRUE(w16dos_SetRoot(root_.c_str()));
    ASSERT_TRUE(w16h_Begin(24));
    w16_SetWaveOutDevices(1, nullptr);
    w16_ClearWaveCalls();
    w16_ClearInterruptCalls();
    module_ = LoadLibrary("CHANBLND.DLL");
    ASSERT_GE(module_, 32);
    CHANBLND_26(module_);
  }

  void TearDown() override {
    if (mixer_ != nullptr) CHANBLND_02(mixer_);
    EXPECT_EQ(w16_InterruptCallCount(), 0u) << "a forbidden call at interrupt time: " << firstForbidden();
    for (HGLOBAL h : data_) GlobalFree(h);
    FreeLibrary(module_);
    EXPECT_EQ(w16_PageLocksHeld(), 0u) << "every page lock undone";
    EXPECT_EQ(w16_GlobalBlockCount(), 0u) << "every block freed";
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    EXPECT_EQ(w16h_LiveMmTimers(), 0u);
    EXPECT_EQ(w16h_LiveWindows(), 0u);
  }

  static std::string firstForbidden() {
    const char *name = w16_InterruptCall(0);
    return name == nullptr ? "" : name;
  }

  void settings(const std::string &text) {
    FILE *f = std::fopen((root_ + "/CORVANE/CHANBLND.INI").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }

  void setDevice(const char *name, UINT version = 0x30A, DWORD formats = 0x0FFF) {
    W16WaveOutDevice d;
    w16_DefaultWaveOutDevice(&d);
    std::memset(d.caps.szPname, 0, MAXPNAMELEN);
    std::strncpy(d.caps.szPname, name, MAXPNAMELEN - 1);
    d.caps.vDriverVersion = version;
    d.caps.dwFormats = formats;
    ASSERT_TRUE(w16_SetWaveOutDevices(1, &d));
  }

  MixerContext *open() {
    mixer_ = CHANBLND_01();
    return mixer_;
  }

  // A sound's samples in global memory, as a client's data would lie.
  MixSoundDesc describe(const std::vector<BYTE> &samples, WORD channels, DWORD rate, WORD bits, DWORD repeats = 0) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, samples.size() + 1);
    BYTE *p = static_cast<BYTE *>(GlobalLock(h));
    std::memcpy(p, samples.data(), samples.size());
    data_.push_back(h);
    MixSoundDesc d{};
    d.data = p;
    d.length = static_cast<DWORD>(samples.size());
    d.formatTag = WAVE_FORMAT_PCM;
    d.channels = channels;
    d.samplesPerSec = rate;
    d.bitsPerSample = bits;
    d.flags = repeats != 0 ? MIX_SOUND_REPEAT : 0;
    d.repeats = repeats;
    return d;
  }

  MixSound *add(const MixSoundDesc &d) {
    MixSound *s = nullptr;
    EXPECT_EQ(CHANBLND_07(mixer_, &d, &s), 0u);
    return s;
  }

  // Moves the clock on a millisecond at a time, pumping the queue and
  // making the client's idle call, until `ms` have passed.
  void run(DWORD ms) {
    for (DWORD t = 0; t < ms; ++t) {
      w16h_Advance(1);
      w16h_Pump();
      CHANBLND_22(mixer_);
    }
  }

  // The buffers device 0 played, one after another (the gaps it was
  // starved for left out); the number of takes in *takes.
  std::vector<BYTE> played(DWORD *takes = nullptr, std::vector<DWORD> *pieceSizes = nullptr) {
    std::vector<BYTE> out;
    const DWORD n = w16_WaveTakes(0);
    if (takes != nullptr) *takes = n;
    for (DWORD t = 0; t < n; ++t) {
      W16WaveTake take;
      w16_WaveTake(0, t, &take);
      for (DWORD i = 0; i < take.pieces; ++i) {
        W16WavePiece piece;
        w16_WavePiece(0, t, i, &piece);
        if (pieceSizes != nullptr && piece.data != nullptr) pieceSizes->push_back(piece.bytes);
        if (piece.data != nullptr) out.insert(out.end(), piece.data, piece.data + piece.bytes);
      }
    }
    return out;
  }

  std::string root_;
  HINSTANCE module_ = 0;
  MixerContext *mixer_ = nullptr;
  std::vector<HGLOBAL> data_;
};

#endif
