/*
 * sndtest.h: what the audio player's tests share: a DOS root of the
 * test's own, the traces and message boxes a test reads, files written
 * byte by byte, and the outside tools (sox, Python's readers) that make
 * and read fixtures independently of the player.
 */
#ifndef SNDPLAY_TESTS_SNDTEST_H
#define SNDPLAY_TESTS_SNDTEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win16/win16.h"

namespace sndtest {

using Bytes = std::vector<uint8_t>;

// A fresh host folder that is drive C:'s root for the test's life; its
// files are removed at the end.
class DosRoot {
 public:
  DosRoot();
  ~DosRoot();
  const std::string &Folder() const { return folder_; }
  std::string HostPath(const std::string &name) const { return folder_ + "/" + name; }
  void Write(const std::string &name, const Bytes &bytes) const;
  Bytes Read(const std::string &name) const;

 private:
  std::string folder_;
};

// The traces sent to the debugger output while it lives, one text a call.
class Traces {
 public:
  Traces();
  ~Traces();
  std::vector<std::string> Take();
  // The traces joined, for searching.
  std::string Joined() const;

 private:
  static void Sink(const char *text, void *closure);
  std::vector<std::string> texts_;
};

// The message boxes shown while it lives, as "caption|text", each
// answered with its default button.
class Boxes {
 public:
  Boxes();
  ~Boxes();
  std::vector<std::string> Take();
  std::vector<unsigned> TakeStyles();

 private:
  static INT16 Answer(HWND owner, const char *text, const char *caption, UINT style, void *closure);
  std::vector<std::string> shown_;
  std::vector<unsigned> styles_;
};

// Runs a shell command; its standard output, and in *ok whether it ended
// with 0.
std::string RunCommand(const std::string &command, bool *ok = nullptr);
bool HaveTool(const char *path);  // an executable at that path
#define SNDTEST_SOX "/usr/bin/sox"
#define SNDTEST_PYTHON "/usr/bin/python3"
class DosRoot;
// Makes a file of the root with sox from nothing: `format` its options
// (rate, channels, encoding), `synth` what it plays; false when sox failed.
bool MakeWithSox(const DosRoot &root, const std::string &name, const std::string &format, const std::string &synth);
// A path below plugins/audio of the source tree.
std::string SourcePath(const std::string &relative);

// Big-endian and little-endian field writers for hand-made headers.
void Put32(Bytes &b, uint32_t v, bool bigEndian = true);
void Put16(Bytes &b, uint16_t v, bool bigEndian = true);
void PutText(Bytes &b, const char *four);
// An AU file (big-endian, ".snd") with the given header fields.
Bytes AuFile(uint32_t headerSize, uint32_t dataSize, uint32_t encoding, uint32_t rate, uint32_t channels,
             const Bytes &data);
// An AIFF chunk: ID, size, body and its pad byte.
Bytes Chunk(const char *id, const Bytes &body, bool bigEndian = true);
Bytes CommBody(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate, bool bigEndian = true);
Bytes SsndBody(uint32_t offset, uint32_t blockSize, const Bytes &data, bool bigEndian = true);
// FORM, its size, "AIFF" and the chunks.
Bytes AiffFile(const std::vector<Bytes> &chunks, bool bigEndian = true, const char *formType = "AIFF");

// The 10 big-endian bytes of an extended number of an integer rate.
Bytes Extended(uint32_t rate);

// Little-endian 16-bit samples of the bytes.
std::vector<int16_t> Samples16(const Bytes &bytes);

}  // namespace sndtest

#endif
