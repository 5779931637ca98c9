// sndengine.cpp: the wave-output engine.
#include "sndengine.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "sndfile.h"
#include "win16/memory.h"
#include "win16/message.h"
#include "win16/mmnotify.h"
#include "win16/msgbox.h"

namespace snd {

namespace {

constexpr UINT kHeaderSize = sizeof(WAVEHDR);
constexpr uint32_t kLargestRate = 0xFFFF;  // the format's 16-bit rate and the buffer size hold no more

// A quarter second of output, computed in 32 bits and kept in 16.
uint16_t QuarterSecond(const PCMWAVEFORMAT &format) {
  return static_cast<uint16_t>(format.wf.nSamplesPerSec / 8 * format.wf.nBlockAlign * 2);
}

void SetSampleBytes(PCMWAVEFORMAT *format, uint16_t bytes) {
  format->wBitsPerSample = static_cast<WORD>(bytes * 8);
  format->wf.nBlockAlign = static_cast<WORD>(bytes * format->wf.nChannels);
  format->wf.nAvgBytesPerSec = format->wf.nSamplesPerSec * format->wf.nBlockAlign;
}

const WAVEFORMAT *AsFormat(const PCMWAVEFORMAT &format) { return reinterpret_cast<const WAVEFORMAT *>(&format); }

// The base name and the extension (from its dot) of a DOS path.
struct NameParts {
  CTovString base, extension;
};
NameParts SplitName(const CTovString &path) {
  uint16_t from = 0, dot = path.Length();
  for (uint16_t i = 0; i < path.Length(); ++i) {
    char c = path.At(i);
    if (c == '\\' || c == '/' || c == ':') {
      from = static_cast<uint16_t>(i + 1);
      dot = path.Length();
    } else if (c == '.') {
      dot = i;
    }
  }
  return {path.Substring(from, dot), path.Substring(dot, path.Length())};
}

void FreeBlock(void *block, const TraceText &trace) {
  if (block == nullptr) return;
  HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  if (GlobalFree(handle) != 0) trace.Trace("GlobalFree(hMem) failed\n");
}

void *SharedBlock(DWORD bytes) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes);
  if (handle == 0) return nullptr;
  void *block = GlobalLock(handle);
  if (block == nullptr) GlobalFree(handle);
  return block;
}

}  // namespace

CTovAudioPlayer::~CTovAudioPlayer() {
  delete reader_;
  if (device_ == 0) {
    FreeBuffers();
    return;
  }
  if (waveOutReset(device_) != MMSYSERR_NOERROR) trace_.Trace("Unexpected error returned from waveOutReset()\n");
  FreeBuffers();
  if (waveOutClose(device_) != MMSYSERR_NOERROR) trace_.Trace("Unexpected error returned from waveOutClose()\n");
}

void CTovAudioPlayer::Error(const char *text) const { MessageBox(ownerWindow_, text, "Error", MB_OK); }

CTovSoundFile *CTovAudioPlayer::LoadReader(const CTovString &fileName) {
  CTovSoundFile *au = new (std::nothrow) CTovAUFile(fileName);
  if (au == nullptr) trace_.Trace("new CTovAUFile(...) failed\n");
  if (au != nullptr && au->Load()) return au;
  delete au;
  CTovSoundFile *aiff = new (std::nothrow) CTovAIFFile(fileName);
  if (aiff == nullptr) trace_.Trace("new CTovAIFFile(...) failed\n");
  if (aiff != nullptr && aiff->Load()) return aiff;
  delete aiff;
  return nullptr;
}

bool CTovAudioPlayer::Open(const CTovString &fileName) {
  // Buffers the device still holds are not freed under it: a sound still
  // playing ends first.
  if (device_ != 0) Stop();
  FreeBuffers();
  soundName_ = fileName;
  CTovSoundFile *reader = LoadReader(fileName);
  if (reader == nullptr) {
    Error("File Type Not Supported");
    return false;
  }
  NameParts name = SplitName(fileName);
  trace_.Tracef("%s%s is a supported sound file\n", name.base.Text(), name.extension.Text());
  PCMWAVEFORMAT format = {};
  format.wf.wFormatTag = WAVE_FORMAT_PCM;
  format.wf.nChannels = static_cast<WORD>(reader->GetChannels());
  format.wf.nSamplesPerSec = static_cast<WORD>(reader->GetSampleRate());
  SetSampleBytes(&format, reader->GetSampleSize());
  if (ownerWindow_ == 0) ownerWindow_ = notifyWindow_;
  // A rate or a channel count the format's fields cannot hold is refused
  // as a format no device plays.
  bool fits = reader->GetSampleRate() >= 1 && reader->GetSampleRate() <= kLargestRate &&
              (reader->GetChannels() == 1 || reader->GetChannels() == 2);
  if (!fits) RefuseFormat();
  if (!fits || !Probe(&format)) {
    delete reader;
    return false;
  }
  delete reader_;
  reader_ = reader;
  format_ = format;
  outputSampleSize_ = static_cast<uint16_t>(format_.wBitsPerSample / 8);
  bufferSize_ = QuarterSecond(format_);
  return true;
}

bool CTovAudioPlayer::Probe(PCMWAVEFORMAT *format) {
  UINT devices = waveOutGetNumDevs();
  if (devices == 0) {
    trace_.Trace("No Sound Device is Available\n");
    Error("No Sound Device is Available");
    return false;
  }
  PCMWAVEFORMAT asked = *format;
  for (UINT device = 0; device < devices; ++device) {
    if (waveOutGetDevCaps(device, &caps_, sizeof caps_) != MMSYSERR_NOERROR) {
      trace_.Trace("waveOutGetDevCaps(...) failed unexpectedly\n");
      continue;
    }
    bool plays = waveOutOpen(nullptr, device, AsFormat(asked), 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
    if (!plays) {
      SetSampleBytes(&asked, asked.wBitsPerSample == 8 ? 2 : 1);  // the other size, asked first from now on
      plays = waveOutOpen(nullptr, device, AsFormat(asked), 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
    }
    if (plays) {
      *format = asked;
      deviceNumber_ = device;
      return true;
    }
  }
  RefuseFormat();
  return false;
}

void CTovAudioPlayer::RefuseFormat() const {
  trace_.Trace("The format of the sound selected is not supported by any sound device on this computer\n");
  Error("Sound format not supported");
}

void CTovAudioPlayer::MarkAllEmpty() {
  for (WAVEHDR *header : buffers_)
    if (header != nullptr) header->dwUser = 0;
}

void CTovAudioPlayer::Rewind() {
  bool wasPlaying = playing_;
  Stop();
  MSG msg;
  while (PeekMessage(&msg, ownerWindow_, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE | PM_NOYIELD))
    SendMessage(notifyWindow_, msg.message, msg.wParam, msg.lParam);
  MarkAllEmpty();
  if (reader_ != nullptr) {
    reader_->Rewind();
    // Whole seconds of the start time, in bytes of the file's data; a
    // time past the sound leaves the reader at its end.
    if (!noStart_) {
      uint64_t bytes = static_cast<uint64_t>(start_ / 1000) * reader_->GetSampleRate() * reader_->FileSampleSize() *
                       reader_->GetChannels();
      reader_->Skip(static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu)));
    }
  }
  buffersSinceStart_ = 0;
  savedQueued_ = 0;
  if (wasPlaying) Start();
}

bool CTovAudioPlayer::AllocateBuffer(int i) {
  WAVEHDR *header = static_cast<WAVEHDR *>(SharedBlock(kHeaderSize));
  char *data = static_cast<char *>(SharedBlock(bufferSize_));
  if (header != nullptr && data != nullptr) {
    *header = WAVEHDR{};
    header->lpData = data;
    header->dwBufferLength = bufferSize_;
    if (waveOutPrepareHeader(device_, header, kHeaderSize) == MMSYSERR_NOERROR) {
      buffers_[i] = header;
      return true;
    }
  }
  trace_.Trace("Unexpected error returned from waveOutPrepareHeader()\n");
  FreeBlock(data, trace_);
  FreeBlock(header, trace_);
  return false;
}

void CTovAudioPlayer::FreeBuffers() {
  for (WAVEHDR *&header : buffers_) {
    if (header == nullptr) continue;
    if (device_ != 0 && waveOutUnprepareHeader(device_, header, kHeaderSize) != MMSYSERR_NOERROR)
      trace_.Trace("waveOutUnprepareHeader() failed\n");
    FreeBlock(header->lpData, trace_);
    FreeBlock(header, trace_);
    header = nullptr;
  }
  queued_ = 0;  // nothing of the engine's is left with the device
}

bool CTovAudioPlayer::Fill(WAVEHDR *header) {
  uint32_t got = reader_->Read(reinterpret_cast<uint8_t *>(header->lpData), bufferSize_, outputSampleSize_);
  if (got == 0) return false;
  header->dwBufferLength = got;
  header->dwUser = 1;
  return true;
}

void CTovAudioPlayer::Start() {
  if (reader_ == nullptr) return;
  if (reader_->AtEnd()) {
    MarkAllEmpty();
    reader_->Rewind();
  }
  if (waveOutOpen(&device_, deviceNumber_, AsFormat(format_), ownerWindow_, 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
    trace_.Trace("Unexpected error returned from waveOutOpen()\n");
    Error("No Sound Device Available");
    device_ = 0;
    return;
  }
  if (waveOutPause(device_) != MMSYSERR_NOERROR) {
    trace_.Trace("Unexpected error returned from waveOutPause()\n");
    return;
  }
  for (int i = 0; i < kBuffers; ++i)
    if (buffers_[i] == nullptr && !AllocateBuffer(i)) return;
  // What was queued and not heard at the last stop, in the file's bytes.
  reader_->SeekBack(static_cast<uint32_t>(savedQueued_) * bufferSize_ * reader_->FileSampleSize() / outputSampleSize_);
  // The device has none of the buffers now (a stop took them all back,
  // whether or not its notices have come), so each is filled afresh.
  queued_ = 0;
  MarkAllEmpty();
  for (WAVEHDR *header : buffers_) Fill(header);
  for (WAVEHDR *header : buffers_) {
    if (header->dwUser != 1) continue;
    if (waveOutWrite(device_, header, kHeaderSize) != MMSYSERR_NOERROR)
      trace_.Trace("Unexpected error returned from waveOutWrite()\n");
    else
      ++queued_;
  }
  if (waveOutRestart(device_) != MMSYSERR_NOERROR) {
    trace_.Trace("Unexpected error returned from waveOutRestart()\n");
    return;
  }
  playing_ = true;
  trace_.Tracef("STARTED playing sound file %s\n", soundName_.Text());
  // Nothing to play: no buffer will come back to end the sound, so it ends now.
  if (queued_ == 0) Stop();
}

void CTovAudioPlayer::Stop() {
  playing_ = false;
  trace_.Tracef("STOPPED playing sound file %s\n", soundName_.Text());
  if (device_ == 0) return;
  if (waveOutPause(device_) != MMSYSERR_NOERROR) trace_.Trace("Unexpected error returned from waveOutPause()\n");
  savedQueued_ = queued_;
  if (waveOutReset(device_) != MMSYSERR_NOERROR) trace_.Trace("Unexpected error returned from waveOutReset()\n");
  if (waveOutClose(device_) != MMSYSERR_NOERROR) trace_.Trace("Unexpected error returned from waveOutClose()\n");
  device_ = 0;
  PostMessage(notifyWindow_, MM_MCINOTIFY, 0, 0);
}

void CTovAudioPlayer::SetVolume(uint16_t left, uint16_t right) {
  if (playing_) waveOutSetVolume(0, static_cast<DWORD>(left) << 16 | right);
}

bool CTovAudioPlayer::Owns(const WAVEHDR *header) const {
  return std::find(std::begin(buffers_), std::end(buffers_), header) != std::end(buffers_);
}

void CTovAudioPlayer::OnWOMDone(WAVEHDR *header, HWAVEOUT /*device*/) {
  // A notice the device posted for buffers since freed, or for a buffer
  // written again since, is out of date.
  if (header == nullptr || !Owns(header) || (header->dwFlags & WHDR_INQUEUE) != 0) return;
  header->dwUser = 0;
  if (!playing_) {
    --queued_;
    return;
  }
  bool written = Fill(header);
  if (written && waveOutWrite(device_, header, kHeaderSize) != MMSYSERR_NOERROR) {
    trace_.Trace("WOMDone(), Unexpected error returned from waveOutWrite()\n");
    header->dwUser = 0;
    written = false;  // it will not come back: count it as done
  }
  if (!written) {
    if (--queued_ < 1) {
      trace_.Trace("CTovAudioPlayer::OnWOMDone(), all buffers done playing\n");
      Stop();
    }
    return;
  }
  if (!noEnd_) {
    ++buffersSinceStart_;
    int64_t span = static_cast<int64_t>(end_) - (noStart_ ? 0 : start_);
    if (span / 250 <= buffersSinceStart_) Stop();
  }
}

}  // namespace snd
