// The JPEG decoder as a user meets it: Java programs run with `corvane
// java` (tests/java/jp) decode files cjpeg wrote, and what they decoded is
// held to djpeg's pixels for the same file; the decoder's behaviours are
// the checks of jp.Checks, each reporting OK or FAIL.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <jerror.h>

#include "cvtest/command.h"
#include "cvtest/folder.h"
#include "cvtest/needs.h"
#include "picdec16/jpegfile.h"

namespace {

bool haveTools() { return access("/usr/bin/cjpeg", X_OK) == 0 && access("/usr/bin/djpeg", X_OK) == 0; }

// A PNM image: its size, samples per pixel and samples.
struct Pnm {
  int width = 0, height = 0, components = 0;
  std::string samples;
};

// A P5 or P6 file's image (djpeg's output).
Pnm readPnm(const std::string &bytes) {
  Pnm p;
  int max = 0, used = 0;
  char kind = 0;
  if (std::sscanf(bytes.c_str(), "P%c %d %d %d%n", &kind, &p.width, &p.height, &max, &used) != 4) return p;
  p.components = kind == '5' ? 1 : 3;
  p.samples = bytes.substr(static_cast<size_t>(used) + 1);
  return p;
}

// Smooth ramps with a little noise and sharp bars, so that every DCT
// frequency and both chroma channels carry something.
std::string pnmImage(int width, int height, int components) {
  std::string out = (components == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) +
                    "\n255\n";
  unsigned seed = static_cast<unsigned>(width * 31 + height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        seed = seed * 1103515245u + 12345u;
        const int bar = ((x / 7 + y / 5) % 4 == 0) ? 90 : 0;
        out.push_back(static_cast<char>((x * (c + 1) + y * (3 - c) + bar + static_cast<int>(seed >> 29)) & 0xFF));
      }
  return out;
}

void writeFile(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A temporary folder, drive C: of the programs run in it.
class JpegDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cvpicbXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string path(const std::string &name) const { return folder_ + "/" + name; }

  // cjpeg's file of an image of that size with those options.
  void makeJpeg(const std::string &name, int width, int height, int components, const std::string &options) {
    const std::string source = path("source.pnm");
    writeFile(source, pnmImage(width, height, components));
    cvtest_CommandOutput("cjpeg " + options + " -outfile '" + path(name) + "' '" + source + "'");
    ASSERT_GT(cvtest_ReadFile(path(name)).size(), 100u) << "cjpeg " << options;
  }

  // `corvane java jp.CLASS ARGS` in the folder: its standard output.
  std::string java(const std::string &arguments) const {
    return cvtest_CommandOutput("cd '" + folder_ + "' && '" CV_BINARY_DIR "/bin/corvane' java -classpath '" CV_BINARY_DIR "/java/jpegfix/fix"
               "' " + arguments + " 2>&1");
  }

  std::string folder_;
};

// libjpeg's text for a message code.
std::string libraryText(int code) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  errors.msg_code = code;
  char text[JMSG_LENGTH_MAX];
  (*errors.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), text);
  return text;
}

// Sets a JPEG file's frame size (its first SOF marker's height and width).
std::string withFrameSize(std::string jpeg, int width, int height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame marker";
  return jpeg;
}

}  // namespace

TEST_F(JpegDecoder, FilesDecodeToDjpegsAccuratePixels) {
  CVTEST_NEEDS(haveTools(), "cjpeg and djpeg (libjpeg-turbo-progs)");
  const struct {
    int width, height, components;
    const char *options;
    const char *how;  // the stream jp.Decode reads through
  } cases[] = {
      {2048, 1536, 3, "-quality 90", "plain"},               // a few megapixels
      {1600, 1200, 3, "-progressive", "plain"},              // multi-scan: the last pass
      {640, 480, 1, "-grayscale", "plain"},                  // greyscale rows of bytes
      {333, 211, 3, "-restart 1 -sample 1x1", "plain"},      // restart markers
      {640, 480, 3, "-progressive -sample 2x1", "onebyte"},  // one byte a read
      {512, 300, 1, "-progressive", "unannounced"},          // available() always 0
      {1, 1, 3, "", "plain"},                                // odd sizes
      {17, 9, 3, "-progressive", "plain"},
      {1, 300, 1, "", "plain"},
      {9000, 4, 3, "", "plain"},                             // an int row over 32,768 bytes
      {33000, 3, 1, "-progressive", "plain"},                // a byte row over 32,768 bytes
  };
  for (const auto &c : cases) {
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.options + " " + c.how;
    makeJpeg("in.jpg", c.width, c.height, c.components, c.options);
    const Pnm reference = readPnm(cvtest_CommandOutput("djpeg -dct int -pnm '" + path("in.jpg") + "'"));
    ASSERT_EQ(reference.width, c.width) << what;
    const bool multi = std::string(c.options).find("progressive") != std::string::npos;
    // A multi-scan image may come in one pass or several, as its data
    // arrives; the last holds every row.
    std::string line = java(std::string("jp.Decode in.jpg out.raw ") + c.how);
    if (multi) line = std::regex_replace(line, std::regex(" passes=(1|several) "), " passes=any ");
    EXPECT_EQ(line, std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                        (c.components == 1 ? "grey" : "colour") + " " + (multi ? "multi passes=any" : "single passes=1") +
                        " last=" + std::to_string(c.height) + " order=ok top=clear thrown=none\r\n")
        << what;
    const std::string decoded = cvtest_ReadFile(path("out.raw"));
    EXPECT_EQ(decoded.size(), reference.samples.size()) << what;
    EXPECT_TRUE(decoded == reference.samples) << what << ": the pixels differ from djpeg -dct int's";
    std::remove(path("out.raw").c_str());
  }
}

TEST_F(JpegDecoder, EveryCheckOfTheDecoderHolds) {
  CVTEST_NEEDS(haveTools(), "cjpeg and djpeg (libjpeg-turbo-progs)");
  makeJpeg("grey.jpg", 120, 90, 1, "-grayscale");
  makeJpeg("colour.jpg", 160, 120, 3, "");
  makeJpeg("prog.jpg", 200, 150, 3, "-progressive");
  makeJpeg("small.jpg", 16, 16, 1, "");
  makeJpeg("smallp.jpg", 16, 16, 3, "-progressive");
  writeFile(path("huge.jpg"), withFrameSize(cvtest_ReadFile(path("small.jpg")), 65500, 65500));
  writeFile(path("hugeprog.jpg"), withFrameSize(cvtest_ReadFile(path("smallp.jpg")), 65500, 65500));
  const std::string colour = cvtest_ReadFile(path("colour.jpg"));
  // Cut inside the first table marker after SOI: FF DB, its length, part of it.
  writeFile(path("cut.jpg"), colour.substr(0, colour.find("\xFF\xDB") + 10));

  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::string text = java("jp.Checks"), line;
    for (char ch : text) {
      if (ch == '\r') continue;
      if (ch != '\n') {
        line.push_back(ch);
      } else {
        out.push_back(line);
        line.clear();
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }();
  ASSERT_EQ(lines.size(), 41u) << "one line per check";
  for (const std::string &line : lines) EXPECT_EQ(line.substr(0, 3), "OK ") << line;
  // The hostile files' exceptions carry the library's own texts.
  const std::string format = "basis.awt.image.ImageFormatException: ";
  auto hostile = [&](const char *name) {
    for (const std::string &line : lines)
      if (line.rfind(std::string("OK hostile ") + name + " | ", 0) == 0) return line.substr(line.find(" | ") + 3);
    return std::string("(no line)");
  };
  EXPECT_EQ(hostile("huge.jpg"), format + libraryText(JERR_TOO_LITTLE_DATA));
  EXPECT_EQ(hostile("zeros"), format + "Not a JPEG file: starts with 0x00 0x00");
  EXPECT_EQ(hostile("hugeprog.jpg").rfind(format + "Insufficient memory (case ", 0), 0u) << hostile("hugeprog.jpg");
  EXPECT_EQ(hostile("cut.jpg"), format + libraryText(JERR_NO_IMAGE));
  EXPECT_EQ(hostile("boastful"), format + libraryText(JERR_TOO_LITTLE_DATA));
}

TEST_F(JpegDecoder, TheExamplePhotoShowsInAFrameAsDjpegDecodesIt) {
  CVTEST_NEEDS(haveTools(), "cjpeg and djpeg (libjpeg-turbo-progs)");
  CVTEST_NEEDS(access("/usr/bin/python3", X_OK) == 0, "Debian's python3 with PIL");
  // The README's command, run in the working copy: the toolkit reads the
  // file through the JPEG decoder and draws it on the screen.
  const std::string screen = path("screen.png");
  const std::string said = cvtest_CommandOutput(
      "cd '" CV_SOURCE_DIR "' && CORVANE_SCREEN='" + screen + "' '" CV_BINARY_DIR
      "/bin/corvane' java -classpath examples/java Photo examples/java/sample.jpg 2>&1; echo status $?");
  EXPECT_EQ(said, "status 0\n");
  writeFile(path("sample.ppm"), cvtest_CommandOutput("djpeg -dct int -pnm '" CV_SOURCE_DIR "/examples/java/sample.jpg'"));
  EXPECT_EQ(cvtest_CommandOutput("/usr/bin/python3 '" CV_SOURCE_DIR "/java/jpeg/tests/onscreen.py' '" + screen + "' '" +
                                 path("sample.ppm") + "'"),
            "at 4 22\n")
      << "the frame's client area shows djpeg's pixels";
}
