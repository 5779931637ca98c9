// waverec.cpp: what the wave output devices played, take by take, and the
// WAV files of it.
#include "win16/waverec.h"

#include "w16wave.h"
#include "win16/debug.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One stretch of a take, either sound or a gap. For sound, data holds exactly `bytes` bytes; for a
// gap, only the length is kept and writeFile makes up the silence.
struct Piece {
  DWORD startTick;
  DWORD bytes;
  std::vector<BYTE> data;  // empty for a gap
};

// The stretch between beginTake and endTake on one device, in one format. closeTick stays 0 for as
// long as open is true.
struct Take {
  PCMWAVEFORMAT format;
  DWORD openTick;
  DWORD closeTick;
  bool open;
  std::vector<Piece> pieces;
};

// Indexed by device number; grown as devices record.
std::vector<std::vector<Take>> g_recordings;

// Grows the table for a device number it has not met, so the recording calls need no reset first.
// The reference lasts until the table grows again or is reset.
std::vector<Take> &takesOf(UINT device) {
  if (device >= g_recordings.size()) g_recordings.resize(device + 1u);
  return g_recordings[device];
}

// Unlike takesOf this does not grow the table: an unknown device or take number gives null, which
// the readers turn into FALSE.
const Take *takeOf(UINT device, DWORD take) {
  if (device >= g_recordings.size() || take >= g_recordings[device].size()) return nullptr;
  return &g_recordings[device][take];
}

// Pieces go to the device's newest take. If that take has ended, or there is none, the piece is
// dropped.
void addPiece(UINT device, Piece piece) {
  std::vector<Take> &takes = takesOf(device);
  if (!takes.empty() && takes.back().open) takes.back().pieces.push_back(std::move(piece));
}

// ---- WAV files ----

// RIFF sizes are 32-bit; the header before the data counts 36 bytes of them.
constexpr uint64_t kMostData = 0xFFFFFFFFULL - 36 - 1;

void fail(const std::string &what) { OutputDebugString(("w16_SaveWaveRecording: " + what + "\n").c_str()); }

// Compares the raw bytes of the whole format record, so a difference in any field starts a new
// file in w16_SaveWaveRecording.
bool sameFormat(const PCMWAVEFORMAT &a, const PCMWAVEFORMAT &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The path of the n-th file (from 1): "-n" before the extension.
std::string numbered(const std::string &path, LONG n) {
  // The first file keeps the name as given. After that "out/a.wav" with n = 2 becomes
  // "out/a-2.wav". A dot in a directory name or at the start of the base name does not count as an
  // extension, so "a.b/c" becomes "a.b/c-2".
  if (n == 1) return path;
  size_t slash = path.find_last_of('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot <= base) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

// Pushes the low byte first, because RIFF numbers are little-endian; put32 builds on this order.
void put16(std::vector<BYTE> &out, DWORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}

void put32(std::vector<BYTE> &out, DWORD v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putTag(std::vector<BYTE> &out, const char *tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(tag[i]));
}

std::vector<BYTE> header(const PCMWAVEFORMAT &f, DWORD dataBytes) {
  std::vector<BYTE> h;
  putTag(h, "RIFF");
  // The RIFF size counts the pad byte after odd data, while the data chunk's own size below does
  // not. With 5 bytes of sound this is 36 + 5 + 1 = 42, and the data size stays 5.
  put32(h, 36 + dataBytes + (dataBytes & 1));
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  put32(h, 16);
  put16(h, f.wf.wFormatTag);
  put16(h, f.wf.nChannels);
  put32(h, f.wf.nSamplesPerSec);
  put32(h, f.wf.nAvgBytesPerSec);
  put16(h, f.wf.nBlockAlign);
  put16(h, f.wBitsPerSample);
  putTag(h, "data");
  put32(h, dataBytes);
  return h;
}

bool writeSilence(std::FILE *file, DWORD bytes, BYTE value) {
  static constexpr DWORD kChunk = 65536;
  // One buffer of at most 65536 bytes is written over and over, so a long gap costs little memory.
  // A gap of 100000 bytes goes out as 65536 and then 34464.
  std::vector<BYTE> silence(std::min(bytes, kChunk), value);
  while (bytes > 0) {
    DWORD n = std::min(bytes, kChunk);
    if (std::fwrite(silence.data(), 1, n, file) != n) return false;
    bytes -= n;
  }
  return true;
}

// Writes the takes from first up to but not including end as one file with a single header.
// dataBytes must be the sum of their pieces, since the header goes out before the sound.
bool writeFile(const std::string &path, const Take *first, const Take *end, uint64_t dataBytes) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    fail("cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  // 8-bit PCM is unsigned and rests at its midpoint 0x80; wider samples are signed and rest at
  // zero.
  BYTE silent = first->format.wBitsPerSample == 8 ? 0x80 : 0x00;
  std::vector<BYTE> head = header(first->format, static_cast<DWORD>(dataBytes));
  bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
  for (const Take *t = first; ok && t != end; ++t)
    for (const Piece &p : t->pieces) {
      ok = p.data.empty() ? writeSilence(file, p.bytes, silent)
                          : std::fwrite(p.data.data(), 1, p.bytes, file) == p.bytes;
      if (!ok) break;
    }
  if (ok && (dataBytes & 1) != 0) ok = std::fputc(0, file) != EOF;
  // errno is saved before fclose, which may overwrite it. A failing fclose counts as a failed
  // write too, because buffered bytes may reach the disk only then.
  int error = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) fail("cannot write " + path + ": " + std::strerror(error));
  return ok;
}

// Adds in 64 bits, so the total can pass the 32-bit limit and still be compared with kMostData.
uint64_t bytesOf(const Take &t) {
  uint64_t n = 0;
  for (const Piece &p : t.pieces) n += p.bytes;
  return n;
}

}  // namespace

// ---- What the device module records ----

void w16wave::resetRecordings(UINT count) {
  g_recordings.clear();
  g_recordings.resize(count);
}

void w16wave::beginTake(UINT device, const PCMWAVEFORMAT &format, DWORD tick) {
  takesOf(device).push_back({format, tick, 0, true, {}});
}

void w16wave::recordSound(UINT device, DWORD startTick, const BYTE *data, DWORD bytes) {
  addPiece(device, {startTick, bytes, std::vector<BYTE>(data, data + bytes)});
}

void w16wave::recordGap(UINT device, DWORD startTick, DWORD bytes) { addPiece(device, {startTick, bytes, {}}); }

void w16wave::endTake(UINT device, DWORD tick) {
  std::vector<Take> &takes = takesOf(device);
  if (takes.empty() || !takes.back().open) return;
  takes.back().open = false;
  takes.back().closeTick = tick;
}

// ---- What tests and the host read ----

DWORD w16_WaveTakes(UINT device) {
  return device < g_recordings.size() ? static_cast<DWORD>(g_recordings[device].size()) : 0;
}

BOOL w16_WaveTake(UINT device, DWORD take, W16WaveTake *out) {
  const Take *t = takeOf(device, take);
  if (t == nullptr || out == nullptr) return FALSE;
  *out = {t->format, t->openTick, t->closeTick, static_cast<BOOL>(t->open), static_cast<DWORD>(t->pieces.size())};
  return TRUE;
}

// For a gap the data pointer is null but the byte count is still set. For sound it points into the
// recording itself and dies when that piece is cleared or the recordings are reset.
BOOL w16_WavePiece(UINT device, DWORD take, DWORD piece, W16WavePiece *out) {
  const Take *t = takeOf(device, take);
  if (t == nullptr || out == nullptr || piece >= t->pieces.size()) return FALSE;
  const Piece &p = t->pieces[piece];
  *out = {p.startTick, p.bytes, p.data.empty() ? nullptr : p.data.data()};
  return TRUE;
}

void w16_ClearWaveRecording(UINT device) {
  if (device >= g_recordings.size()) return;
  std::vector<Take> &takes = g_recordings[device];
  // A take that is still open stays, emptied of its pieces, so a device that is playing can go on
  // recording into it.
  std::erase_if(takes, [](const Take &t) { return !t.open; });
  for (Take &t : takes) t.pieces.clear();
}

LONG w16_SaveWaveRecording(UINT device, const char *path) {
  if (path == nullptr) {
    fail("no file name");
    return -1;
  }
  if (device >= g_recordings.size()) return 0;
  const std::vector<Take> &takes = g_recordings[device];
  LONG files = 0;
  // Neighbouring takes of the same format share a file. Takes in formats A, A, B, A give three
  // files, because the last A does not follow the others directly. The count of files is returned,
  // or -1 at the first failure.
  for (size_t first = 0; first < takes.size();) {
    size_t end = first;
    uint64_t bytes = 0;
    while (end < takes.size() && sameFormat(takes[end].format, takes[first].format)) bytes += bytesOf(takes[end++]);
    std::string name = numbered(path, files + 1);
    if (bytes > kMostData) {
      fail(name + ": " + std::to_string(bytes) + " bytes of sound are more than a WAV file holds");
      return -1;
    }
    // The end is formed with data() + end because end may equal takes.size(), which is no valid
    // index.
    if (!writeFile(name, &takes[first], takes.data() + end, bytes)) return -1;
    ++files;
    first = end;
  }
  return files;
}
