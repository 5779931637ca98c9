// sndtest_fixture.cpp: the audio tests' shared helpers.
#include "sndtest.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "cvtest/folder.h"
#include "cvtest/command.h"
#include "win16/debug.h"
#include "win16/dosfile.h"
#include "win16/msgbox.h"

namespace sndtest {

// Prepares the surroundings the player's code runs in, records what it reports, and builds sound
// files byte by byte. The root and the two recorders install themselves in hooks when constructed
// and reset these when destroyed, so only one object of a kind can usefully live at a time. The
// file builders nest: a body goes into Chunk, chunks go into AiffFile, and the resulting bytes can
// be handed to DosRoot::Write, after which the player opens them by their DOS name.
DosRoot::DosRoot() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/sndplayXXXXXX";
  const char *made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  folder_ = made != nullptr ? made : "/tmp";
  EXPECT_TRUE(w16dos_SetRoot(folder_.c_str()));
}

DosRoot::~DosRoot() {
  w16dos_SetRoot(nullptr);
  // rmdir removes only an empty folder, so the files have to go first.
  for (const std::string &file : cvtest_FilesIn(folder_)) std::remove(file.c_str());
  rmdir(folder_.c_str());
}

void DosRoot::Write(const std::string &name, const Bytes &bytes) const {
  std::ofstream file(HostPath(name), std::ios::binary);
  file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes DosRoot::Read(const std::string &name) const {
  std::string data = cvtest_ReadFile(HostPath(name));
  return Bytes(data.begin(), data.end());
}

// The hook keeps this object's address, so a recorder must stay where it was constructed until its
// destructor resets the hook.
Traces::Traces() { w16_SetDebugSink(Sink, this); }
Traces::~Traces() { w16_SetDebugSink(nullptr, nullptr); }
// Static, because the hook takes a plain function; the closure leads back to the object. The text
// is copied into a std::string and need not outlive the call.
void Traces::Sink(const char *text, void *closure) { static_cast<Traces *>(closure)->texts_.push_back(text); }
std::vector<std::string> Traces::Take() {
  std::vector<std::string> out;
  // The swap leaves the member empty, so the next Take returns only what came after this one.
  out.swap(texts_);
  return out;
}
std::string Traces::Joined() const {
  std::string all;
  for (const std::string &t : texts_) all += t;
  return all;
}

Boxes::Boxes() { w16_SetMessageBoxAnswerer(Answer, this); }
Boxes::~Boxes() { w16_SetMessageBoxAnswerer(nullptr, nullptr); }
// Text and style are stored under the same index. Returning the default button lets the code under
// test carry on without a user.
INT16 Boxes::Answer(HWND, const char *text, const char *caption, UINT style, void *closure) {
  Boxes *self = static_cast<Boxes *>(closure);
  self->shown_.push_back(std::string(caption) + "|" + text);
  self->styles_.push_back(style);
  return w16_MessageBoxDefault(style);
}
std::vector<std::string> Boxes::Take() {
  std::vector<std::string> out;
  out.swap(shown_);
  // The styles go too, to keep both lists in step; one showing can therefore be read as texts or
  // as styles, not both.
  styles_.clear();
  return out;
}
std::vector<unsigned> Boxes::TakeStyles() {
  std::vector<unsigned> out;
  out.swap(styles_);
  shown_.clear();
  return out;
}

std::string RunCommand(const std::string &command, bool *ok) {
  cvtest_CommandOutcome run = cvtest_RunPipe(command);
  if (ok != nullptr) *ok = run.status == 0;
  return run.output;
}

bool HaveTool(const char *path) { return access(path, X_OK) == 0; }

bool MakeWithSox(const DosRoot &root, const std::string &name, const std::string &format, const std::string &synth) {
  bool ok = false;
  // Only the file path is quoted: `format` and `synth` are left for the shell to split into
  // separate options. -n means no input file, and -R keeps sox's random numbers repeatable.
  RunCommand(std::string(SNDTEST_SOX) + " -R -n " + format + " '" + root.HostPath(name) + "' synth " + synth + " 2>&1",
             &ok);
  return ok;
}

std::string SourcePath(const std::string &relative) {
  return std::string(CV_SOURCE_DIR) + "/plugins/audio/" + relative;
}

// The shifts run 24, 16, 8, 0 or the reverse: 8000 (0x1F40) becomes 00 00 1F 40, or 40 1F 00 00 in
// little-endian order.
void Put32(Bytes &b, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}
void Put16(Bytes &b, uint16_t v, bool bigEndian) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (bigEndian ? 8 - 8 * i : 8 * i)));
}
// Takes exactly four bytes and no terminator, so the argument must hold at least four.
void PutText(Bytes &b, const char *four) { b.insert(b.end(), four, four + 4); }

// The fields are written as given, even where they contradict the data, so a test can state false
// sizes. They fill 24 bytes; a headerSize of 28 adds four filler bytes, and one of 24 or less adds
// none.
Bytes AuFile(uint32_t headerSize, uint32_t dataSize, uint32_t encoding, uint32_t rate, uint32_t channels,
             const Bytes &data) {
  Bytes b;
  PutText(b, ".snd");
  Put32(b, headerSize);
  Put32(b, dataSize);
  Put32(b, encoding);
  Put32(b, rate);
  Put32(b, channels);
  while (b.size() < headerSize && b.size() < (1u << 20)) b.push_back('a');  // larger headers are left short
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Chunk(const char *id, const Bytes &body, bool bigEndian) {
  Bytes b;
  if (bigEndian) {
    PutText(b, id);
  } else {
    // A little-endian file holds the ID as a reversed 32-bit value: "COMM" is stored as "MMOC".
    const char reversed[4] = {id[3], id[2], id[1], id[0]};
    PutText(b, reversed);
  }
  Put32(b, static_cast<uint32_t>(body.size()), bigEndian);
  b.insert(b.end(), body.begin(), body.end());
  // The pad byte is not counted in the size: a body of 3 bytes states 3 but takes 12 with its
  // header and pad.
  if (body.size() % 2 != 0) b.push_back(0);
  return b;
}

Bytes Extended(uint32_t rate) {
  Bytes b(10, 0);
  // Zero has no highest set bit, which the search below relies on finding.
  if (rate == 0) return b;
  int top = 31;
  while ((rate >> top & 1) == 0) --top;
  // The exponent is biased by 16383 and the mantissa keeps its leading 1 in bit 63. For 8000 the
  // top bit is 12, so the exponent is 16395 (0x400B) and the bytes are 40 0B FA followed by zeros.
  uint16_t exponent = static_cast<uint16_t>(16383 + top);
  uint64_t mantissa = static_cast<uint64_t>(rate) << (63 - top);
  b[0] = static_cast<uint8_t>(exponent >> 8);
  b[1] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 8; ++i) b[2 + i] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
  return b;
}

Bytes CommBody(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate, bool bigEndian) {
  Bytes b;
  Put16(b, channels, bigEndian);
  Put32(b, frames, bigEndian);
  Put16(b, bits, bigEndian);
  // The rate stays big-endian even when the other fields are little-endian.
  Bytes e = Extended(rate);
  b.insert(b.end(), e.begin(), e.end());
  return b;
}

Bytes SsndBody(uint32_t offset, uint32_t blockSize, const Bytes &data, bool bigEndian) {
  Bytes b;
  Put32(b, offset, bigEndian);
  Put32(b, blockSize, bigEndian);
  b.insert(b.end(), offset, 'o');
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes AiffFile(const std::vector<Bytes> &chunks, bool bigEndian, const char *formType) {
  Bytes body;
  PutText(body, formType);
  for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutText(b, bigEndian ? "FORM" : "MROF");
  // The size covers the form type and the chunks, but not the 8 bytes of "FORM" and the size
  // itself.
  Put32(b, static_cast<uint32_t>(body.size()), bigEndian);
  if (!bigEndian) {  // the form type is read as one 32-bit value too
    std::swap(body[0], body[3]);
    std::swap(body[1], body[2]);
  }
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::vector<int16_t> Samples16(const Bytes &bytes) {
  std::vector<int16_t> out;
  // A last odd byte is left out. The bytes 00 80 give -32768.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return out;
}

}  // namespace sndtest
