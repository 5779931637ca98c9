// wave_fixture.h: formats, buffers of known bytes, and a log of what wave
// output devices tell a window or a function, as "open@0", "done:2@137",
// "close@300" (the buffer's number; the tick the message was posted at, or
// the function called).
#ifndef PLATFORM_TESTS_WAVE_FIXTURE_H
#define PLATFORM_TESTS_WAVE_FIXTURE_H

#include "win16/clock.h"
#include "win16/harness.h"
#include "win16/intrtime.h"
#include "win16/message.h"
#include "win16/mmwave.h"
#include "win16/waverec.h"
#include "win16/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline PCMWAVEFORMAT pcm(DWORD rate, WORD channels, WORD bits) {
  PCMWAVEFORMAT f{};
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = channels;
  f.wf.nSamplesPerSec = rate;
  f.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.wf.nAvgBytesPerSec = rate * f.wf.nBlockAlign;
  f.wBitsPerSample = bits;
  return f;
}

inline const WAVEFORMAT *formatOf(const PCMWAVEFORMAT &f) { return reinterpret_cast<const WAVEFORMAT *>(&f); }

// A buffer whose bytes follow from its seed, and its header.
struct WaveBuffer {
  std::vector<char> data;
  WAVEHDR header{};
  WaveBuffer(DWORD bytes, int seed) : data(bytes) {
    for (DWORD i = 0; i < bytes; ++i) data[i] = static_cast<char>(seed * 31 + i * 7 + (i >> 8));
    header.lpData = data.empty() ? nullptr : data.data();
    header.dwBufferLength = bytes;
  }
  std::string bytes() const { return std::string(data.begin(), data.end()); }
};

class WaveTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(w16h_Begin(24));
    ASSERT_TRUE(w16_SetWaveOutDevices(1, nullptr));  // the one device of the start, its recording empty
    w16_ClearWaveCalls();
    self_ = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = 1;
    wc.lpszClassName = "WaveSink";
    ASSERT_NE(RegisterClass(&wc), 0);
    sink_ = CreateWindow("WaveSink", "", 0, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ASSERT_NE(sink_, 0);
  }
  void TearDown() override {
    DestroyWindow(sink_);
    w16h_Pump();
    UnregisterClass("WaveSink", 1);
    EXPECT_EQ(w16h_LiveWaveDevices(), 0u);
    EXPECT_EQ(w16h_LiveWindows(), 0u);
    self_ = nullptr;
  }

  // Buffers live as long as the test, at fixed addresses; their numbers
  // (from 0, in the order made) name them in the log.
  WAVEHDR *buffer(DWORD bytes) {
    buffers_.push_back(std::make_unique<WaveBuffer>(bytes, static_cast<int>(buffers_.size())));
    return &buffers_.back()->header;
  }
  const WaveBuffer &bufferNumber(size_t n) const { return *buffers_[n]; }
  int numberOf(DWORD address) const {
    for (size_t i = 0; i < buffers_.size(); ++i)
      if (reinterpret_cast<uintptr_t>(&buffers_[i]->header) == address) return static_cast<int>(i);
    return -1;
  }

  WAVEHDR *prepared(HWAVEOUT h, DWORD bytes) {
    WAVEHDR *hdr = buffer(bytes);
    EXPECT_EQ(waveOutPrepareHeader(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
    return hdr;
  }
  WAVEHDR *written(HWAVEOUT h, DWORD bytes) {
    WAVEHDR *hdr = prepared(h, bytes);
    EXPECT_EQ(waveOutWrite(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
    return hdr;
  }

  // Opens a device with the log as its window or function.
  HWAVEOUT openTold(UINT device, const PCMWAVEFORMAT &f, DWORD callbackKind, DWORD instance = 0) {
    DWORD callback = callbackKind == CALLBACK_WINDOW     ? sink_
                     : callbackKind == CALLBACK_FUNCTION ? static_cast<DWORD>(reinterpret_cast<uintptr_t>(&functionProc))
                                                         : 0;
    HWAVEOUT h = 0;
    EXPECT_EQ(waveOutOpen(&h, device, formatOf(f), callback, instance, callbackKind), MMSYSERR_NOERROR);
    handle_ = h;
    instance_ = instance;
    return h;
  }

  // Moves the clock on a millisecond at a time, retrieving after each.
  void play(DWORD millis, DWORD step = 1) {
    for (DWORD t = 0; t < millis; t += step) {
      w16h_Advance(step);
      w16h_Pump();
    }
  }

  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }

  // What a function callback does besides logging, by message.
  std::map<UINT, std::function<void(DWORD param1)>> onCall_;
  HWND sink_ = 0;
  bool allAtInterruptTime_ = true;
  HWAVEOUT handle_ = 0;  // the handle the log's calls must name

 private:
  void note(UINT message, HWAVEOUT h, DWORD param1, DWORD tick) {
    EXPECT_EQ(h, handle_);
    std::string what = message == MM_WOM_OPEN ? "open" : message == MM_WOM_CLOSE ? "close" : "done:" + std::to_string(numberOf(param1));
    log_.push_back(what + "@" + std::to_string(tick));
  }
  static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= MM_WOM_OPEN && message <= MM_WOM_DONE) {
      self_->note(message, wParam, static_cast<DWORD>(lParam), GetMessageTime());
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  static void functionProc(HWAVEOUT h, UINT message, DWORD instance, DWORD param1, DWORD param2) {
    if (!w16_AtInterruptTime()) self_->allAtInterruptTime_ = false;
    EXPECT_EQ(instance, self_->instance_);
    EXPECT_EQ(param2, 0u);
    self_->note(message, h, param1, timeGetTime());
    auto action = self_->onCall_.find(message);
    if (action != self_->onCall_.end()) action->second(param1);
  }

  static inline WaveTest *self_ = nullptr;
  std::vector<std::unique_ptr<WaveBuffer>> buffers_;
  std::vector<std::string> log_;
  DWORD instance_ = 0;
};

#endif
