// `corvane mix` as a user runs it: WAV files that sox makes at each rate,
// width and channel count, mixed two and three at a time, read back with
// Python's wave module and compared with the mixer's model; and hostile
// input: lying sizes, a sound that is not PCM, wild settings, more sounds
// than slots, bad command lines.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/command.h"
#include "cvtest/needs.h"

namespace {

constexpr char kPython[] = "/usr/bin/python3";

class MixCommand : public CommandFolder {
 protected:
  void SetUp() override {
    CommandFolder::SetUp();
    CVTEST_NEEDS(access("/usr/bin/sox", X_OK) == 0, "sox");
  }

  // A sound of `seconds` made by sox: a tone of its own for each file.
  std::string sox(const std::string &name, int rate, int bits, int channels, double seconds, const char *tone) {
    const std::string command = "cd " + root + " && sox -n -r " + std::to_string(rate) + " -b " +
                                std::to_string(bits) + " -c " + std::to_string(channels) + " " + name + " synth " +
                                std::to_string(seconds) + " " + tone;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return name;
  }

  CorvaneRun mix(const std::vector<std::string> &args) {
    std::vector<std::string> all = {"mix"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCorvaneIn(root, all, CorvaneEnvironment({}));
  }

  // The model's verdict on OUT against the sounds given.
  std::string check(const std::string &out, const std::vector<std::string> &sounds) {
    std::string command = std::string("cd ") + root + " && " + kPython + " " CV_SOURCE_DIR "/host/tests/mixcheck.py " + out;
    for (const std::string &s : sounds) command += " " + s;
    return cvtest_RunCommand(command).output;
  }
};

TEST_F(MixCommand, SoundsOfEveryRateWidthAndChannelCountMixAsTheModelSays) {
  sox("m8a.wav", 11025, 8, 1, 0.9, "sine 440 vol 0.8");
  sox("s8a.wav", 11025, 8, 2, 0.5, "square 300 vol 0.5");
  sox("m16a.wav", 11025, 16, 1, 0.7, "sawtooth 200 vol 0.9");
  sox("s16a.wav", 11025, 16, 2, 0.6, "sine 700 vol 0.7");
  sox("m8b.wav", 22050, 8, 1, 1.1, "sine 523 vol 0.9");
  sox("s8b.wav", 22050, 8, 2, 0.4, "triangle 100 vol 1");
  sox("m16b.wav", 22050, 16, 1, 0.8, "square 1000 vol 0.6");
  sox("s16b.wav", 22050, 16, 2, 0.9, "sine 90 vol 1");
  sox("m8c.wav", 44100, 8, 1, 0.5, "sine 2000 vol 0.8");
  sox("s8c.wav", 44100, 8, 2, 0.7, "sawtooth 333 vol 0.9");
  sox("m16c.wav", 44100, 16, 1, 0.3, "sine 1234 vol 1");
  sox("s16c.wav", 44100, 16, 2, 1.2, "square 150 vol 0.95");
  // The first sound sets the level: 22050 8-bit mono, stereo, or 44100 16-bit stereo.
  const std::vector<std::vector<std::string>> mixes = {
      {"m8a.wav@0", "m16c.wav@1"},
      {"m8b.wav@0", "s8a.wav@1", "s16c.wav@2"},
      {"s8b.wav@0", "m8a.wav@1", "s8c.wav@2x1"},
      {"s16b.wav@1", "m16a.wav@0", "m8c.wav@3"},
      {"s16c.wav@0", "s16a.wav@1", "m16b.wav@2"},
      {"m16c.wav@0", "s8b.wav@1", "m8b.wav@2x2", "--volume", "2=0x8000"},
      {"s8c.wav@3", "s16b.wav@2", "--volume", "3=0xC000"},
      {"m16b.wav@0", "m16b.wav@1", "m16b.wav@2", "m16b.wav@3"},
  };
  for (const auto &m : mixes) {
    std::vector<std::string> args = m;
    args.insert(args.end(), {"--out", "out.wav"});
    const CorvaneRun r = mix(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(check("out.wav", m), "ok\n") << m[0] << " " << m[1];
  }
}

TEST_F(MixCommand, HostileInputGivesTheMixersResultsAndStillWritesWhatWasMixed) {
  sox("a.wav", 22050, 8, 1, 0.5, "sine 440 vol 0.8");
  sox("b.wav", 22050, 16, 1, 0.4, "sine 660 vol 0.8");
  sox("float.wav", 22050, 32, 1, 0.2, "sine 100");  // 32-bit floating point: no PCM for the mixer
  // A data chunk that claims more than the file holds.
  std::string lying = ReadFile("b.wav");
  const size_t data = lying.find("data");
  ASSERT_NE(data, std::string::npos);
  lying.replace(data + 4, 4, std::string("\xFF\xFF\xFF\x00", 4));
  WriteFile("lying.wav", lying);
  {
    const CorvaneRun r = mix({"lying.wav@0", "a.wav@1", "--out", "out.wav"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("lying.wav: its data chunk claims 16777215 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(check("out.wav", {"b.wav@0", "a.wav@1"}), "ok\n");
  }
  {
    const CorvaneRun r = mix({"a.wav@0", "float.wav@1", "--out", "out.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("float.wav: refused: not PCM"), std::string::npos) << r.err;
    EXPECT_EQ(check("out.wav", {"a.wav@0"}), "ok\n");
  }
  {
    // The timer comes often enough that buffers of 1024 bytes never run dry.
    WriteFile("wild.ini",
              "[Sound]\nMixMaxChannels=70000\n[Low Mono Override]\nMixBufferMs=-200\nMixBufferBytes=-5\n"
              "MixIntPeriodMs=20\n");
    const CorvaneRun r = mix({"--ini", "wild.ini", "a.wav@7", "b.wav@6", "--out", "out.wav"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(check("out.wav", {"a.wav@7", "b.wav@6"}), "ok\n") << "eight channels, buffers of 1024 bytes";
  }
  {
    std::vector<std::string> args;
    for (int i = 0; i < 40; ++i) args.push_back((i < 36 ? "b.wav@" : "a.wav@") + std::to_string(i % 4));
    args.insert(args.end(), {"--out", "out.wav"});
    const CorvaneRun r = mix(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("a.wav: the mixer's 36 sound slots were full"), std::string::npos) << r.err;
    EXPECT_EQ(check("out.wav", {"a.wav@0", "a.wav@1", "a.wav@2", "a.wav@3"}), "ok\n");
  }
}

TEST_F(MixCommand, BadCommandLinesAndMissingFilesAreRefusedWithAReason) {
  sox("a.wav", 22050, 8, 1, 0.1, "sine 440");
  const struct {
    std::vector<std::string> args;
    int status;
    const char *says;
  } cases[] = {
      {{"a.wav"}, 2, "no --out file"},
      {{"--out", "o.wav"}, 2, "no WAV file to mix"},
      {{"a.wav@x", "--out", "o.wav"}, 2, "not WAV[@CHANNEL[xREPEAT]]: a.wav@x"},
      {{"a.wav", "--volume", "1", "--out", "o.wav"}, 2, "--volume: not CHANNEL=VOLUME: 1"},
      {{"a.wav", "--device", "Card,two", "--out", "o.wav"}, 2, "--device: not NAME[,VERSION]"},
      {{"missing.wav", "--out", "o.wav"}, 2, "cannot read missing.wav"},
      {{"a.wav", "--ini", "missing.ini", "--out", "o.wav"}, 2, "--ini: cannot read missing.ini"},
      {{"a.wav", "--formats", "0", "--out", "o.wav"}, 1, "could not queue it"},
  };
  for (const auto &c : cases) {
    const CorvaneRun r = mix(c.args);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
