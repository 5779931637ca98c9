// corvane play on vector movies: the sound the player mixed, written with
// --wav, as Python's wave module and ffprobe read it (an event sound with
// loops, one with an envelope, a streamed sound paced by the frames); a level load the movie
// asks for, answered by a stream the host serves.
#include <cstdlib>
#include <string>
#include <vector>

#include "commandfolder.h"
#include "corvanerun.h"
#include "cvtest/needs.h"

namespace {

bool FfprobeThere() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

class VectorSound : public CommandFolder {
 protected:
  CorvaneRun play(const std::string &file, const std::vector<std::string> &args = {}) {
    std::vector<std::string> all = {"play", "--log", "-", "--run", "3000"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(file);
    return RunCorvaneIn(root, all, CorvaneEnvironment({}));
  }
  bool shell(const std::string &command) { return std::system(("cd '" + root + "' && " + command).c_str()) == 0; }
  // Runs Python lines over heard.wav: d its bytes, s its 16-bit samples.
  bool heard(const std::string &check) {
    return shell("python3 -c \"import wave,struct\n"
                 "w = wave.open('heard.wav'); d = w.readframes(w.getnframes())\n"
                 "s = struct.unpack('<%dh' % (len(d) // 2), d)\n" + check + "\"");
  }
  bool make(const std::string &kind, const std::string &file) {
    return shell("python3 '" CV_SOURCE_DIR "/host/tests/vecsoundmovies.py' " + kind + " " + file);
  }
};

TEST_F(VectorSound, ALoopedEventSoundIsHeardTwiceAfterThePrimingSilence) {
  ASSERT_TRUE(make("tone", "tone.zrv"));
  const CorvaneRun r = play("tone.zrv", {"--wav", "heard.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // 22050 Hz 16-bit mono as opened; four silent buffers of 1024 samples,
  // the sound twice, silence until the device closes.
  EXPECT_TRUE(shell("python3 -c \"import wave,sys\n"
                    "w = wave.open('heard.wav')\n"
                    "assert (w.getframerate(), w.getsampwidth(), w.getnchannels()) == (22050, 2, 1)\n"
                    "d = w.readframes(w.getnframes()); s = open('tone.zrv.raw','rb').read()\n"
                    "assert d[:8192] == bytes(8192), 'priming'\n"
                    "assert d[8192:8192 + 2 * len(s)] == s + s, 'the sound twice'\n"
                    "assert d[8192 + 2 * len(s):] == bytes(len(d) - 8192 - 2 * len(s)), 'silence after'\n\""));
  CVTEST_NEEDS(FfprobeThere(), "ffprobe (Debian ffmpeg)");
  EXPECT_TRUE(shell("python3 -c \"import wave,subprocess\n"
                    "w = wave.open('heard.wav'); seconds = w.getnframes() / 22050\n"
                    "out = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'stream=codec_name,duration',"
                    " '-of', 'default=nw=1', 'heard.wav'], capture_output=True, text=True).stdout\n"
                    "f = dict(l.split('=') for l in out.split())\n"
                    "assert f['codec_name'] == 'pcm_s16le', out\n"
                    "assert abs(float(f['duration']) - seconds) < 0.001, out\n\""));
}

TEST_F(VectorSound, ALevelLoadIsAnsweredByTheServedStreamAndItsSoundIsHeard) {
  ASSERT_TRUE(make("tone", "tone.zrv"));
  ASSERT_TRUE(make("loader", "main.zrv"));
  const CorvaneRun r = play("main.zrv", {"--attr", "base=http://h/movies/", "--serve", "http://h/tone.zrv=tone.zrv",
                                         "--wav", "heard.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The base loses its last segment; the level goes in the notify data.
  EXPECT_NE(r.out.find("GetURLNotify \"http://h/tone.zrv\" target=null notify=1 -> 0 (served as stream 2)"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NewStream stream=2 \"application/x-zephyron-vimbrel\" url=\"http://h/tone.zrv\""),
            std::string::npos) << r.out;
  // The level's frames play: its sound is heard with both loops.
  EXPECT_TRUE(heard("t = open('tone.zrv.raw', 'rb').read()\n"
                    "assert d.find(t + t) > 0\n"));
}

TEST_F(VectorSound, AnEnvelopedSoundRisesAsItsEnvelopeSays) {
  ASSERT_TRUE(make("envelope", "env.zrv"));
  const CorvaneRun r = play("env.zrv", {"--wav", "heard.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // After the four silent buffers, sample i is the tone's scaled by
  // i / 22050 (within the mix's rounding), then silence.
  EXPECT_TRUE(heard("t = struct.unpack('<22050h', open('env.zrv.raw', 'rb').read())\n"
                    "assert not any(s[:4096]), 'priming'\n"
                    "worst = max(abs(s[4096 + i] - t[i] * i / 22050) for i in range(22050))\n"
                    "assert worst < 2, worst\n"
                    "assert not any(s[4096 + 22050:]), 'silence after'\n"));
}

TEST_F(VectorSound, AStreamedSoundIsHeardBlockByBlockAsTheFramesPlay) {
  ASSERT_TRUE(make("stream", "stream.zrv"));
  const CorvaneRun r = play("stream.zrv", {"--wav", "heard.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The stream begins with frame 0's block, kept while the timeline was
  // stopped and faded in over the first buffer; then every block whole and
  // in order, the last one until the movie's Stop in its frame, and nothing
  // after.
  EXPECT_TRUE(heard("runs = []\n"
                    "for v in s:\n"
                    "  if v >= 101 and runs and runs[-1][0] == v: runs[-1][1] += 1\n"
                    "  elif v >= 101: runs.append([v, 1])\n"
                    "assert runs[:-1] == [[v, 2205] for v in range(101, 119)], runs\n"
                    "assert runs[-1][0] == 119 and 0 < runs[-1][1] <= 2205, runs\n"
                    "assert max(s) == 119 and min(s) >= 0 and 100 in s\n"));
}

}  // namespace
