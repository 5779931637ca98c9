// The file destination against the library's own stdio destination, the
// tools that read JPEG files, a disk that fills up and an abandoned
// compression; and the module's export list as a loader by name sees it.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jerror.h>

#include "cvtest/command.h"
#include "cvtest/folder.h"
#include "cvtest/needs.h"
#include "picdec16/jpegfile.h"
#include "win16/dosfile.h"
#include "win16/module.h"

namespace {

// A fresh host folder as drive C:'s root for each test.
class JpegFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cvjpegXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_TRUE(w16dos_SetRoot(root_.c_str()));
  }
  void TearDown() override {
    w16dos_SetRoot(nullptr);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  std::string host(const std::string &name) const { return root_ + "/" + name; }

  std::string root_;
};

// An error manager that jumps back with the message it was given.
struct Errors {
  jpeg_error_mgr mgr;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void jumpBack(j_common_ptr cinfo) {
  Errors *e = reinterpret_cast<Errors *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->back, 1);
}

// What to compress: a pattern of that size, its quality and scan form, and
// a comment of that many bytes (to steer the compressed size).
struct Image {
  int width = 160, height = 120, components = 3;
  int quality = 85;
  bool progressive = false;
  int comment = 0;
  int rows = -1;  // rows written before stopping; -1 for all (then finished)
};

std::vector<JSAMPLE> pixels(const Image &image) {
  std::vector<JSAMPLE> p(static_cast<size_t>(image.width) * image.height * image.components);
  unsigned seed = 12345;
  for (size_t i = 0; i < p.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const size_t x = (i / image.components) % image.width, y = i / image.components / image.width;
    p[i] = static_cast<JSAMPLE>((x * 3 + y * 5 + (i % image.components) * 70 + (seed >> 28)) & 0xFF);
  }
  return p;
}

// Compresses the image into a destination that `install` sets on the
// record; answers "" or the library's message of the error that stopped it.
template <typename Install>
std::string compress(const Image &image, Install install) {
  jpeg_compress_struct cinfo;
  Errors errors;
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = jumpBack;
  const std::vector<JSAMPLE> data = pixels(image);
  jpeg_create_compress(&cinfo);
  if (setjmp(errors.back)) {
    install(&cinfo, true);
    jpeg_destroy_compress(&cinfo);
    return errors.message;
  }
  install(&cinfo, false);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = image.components;
  cinfo.in_color_space = image.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, image.quality, TRUE);
  if (image.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (image.comment > 0) {
    const std::string text(static_cast<size_t>(image.comment), 'c');
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET *>(text.data()),
                      static_cast<unsigned>(text.size()));
  }
  const int rows = image.rows < 0 ? image.height : image.rows;
  while (static_cast<int>(cinfo.next_scanline) < rows) {
    JSAMPROW row = const_cast<JSAMPLE *>(&data[cinfo.next_scanline * image.width * image.components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  if (image.rows < 0) jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return "";
}

// The bytes the library's stdio destination writes for the image.
std::string throughStdio(const Image &image) {
  FILE *f = std::tmpfile();
  EXPECT_EQ(compress(image, [&](j_compress_ptr c, bool) { jpeg_stdio_dest(c, f); }), "");
  std::string bytes;
  std::rewind(f);
  char buffer[8192];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Compresses through jpeg_file_dest into the DOS file; "" or the error.
std::string throughFileDest(const Image &image, const char *dosName, FILE **opened = nullptr,
                            bool closeAfterError = true) {
  return compress(image, [&](j_compress_ptr c, bool failed) {
    if (!failed) {
      FILE *f = jpeg_file_dest(c, dosName);
      EXPECT_NE(f, nullptr) << dosName;
      if (opened != nullptr) *opened = f;
    } else if (closeAfterError) {
      jpeg_close_file(c);
    }
  });
}

int openDescriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

}  // namespace

TEST_F(JpegFile, WritesWhatTheStdioDestinationWrites) {
  Image grey;
  grey.components = 1;
  Image progressive;
  progressive.progressive = true;
  Image large;  // many buffers' worth
  large.width = 1024;
  large.height = 768;
  large.quality = 95;
  Image tiny;
  tiny.width = tiny.height = 1;
  for (const Image &image : {Image{}, grey, progressive, large, tiny}) {
    const std::string what = std::to_string(image.width) + "x" + std::to_string(image.height) + "x" +
                             std::to_string(image.components) + (image.progressive ? " progressive" : "");
    EXPECT_EQ(throughFileDest(image, "C:\\OUT.JPG"), "") << what;
    const std::string written = cvtest_ReadFile(host("OUT.JPG"));
    EXPECT_GT(written.size(), 100u) << what;
    EXPECT_TRUE(written == throughStdio(image)) << what << ": " << written.size() << " bytes";
  }
}

TEST_F(JpegFile, DjpegAndPILReadTheFile) {
  CVTEST_NEEDS(access("/usr/bin/djpeg", X_OK) == 0, "djpeg (libjpeg-turbo-progs)");
  CVTEST_NEEDS(access("/usr/bin/python3", X_OK) == 0, "Debian's python3 with PIL");
  Image image;
  image.width = 301;
  image.height = 77;
  ASSERT_EQ(throughFileDest(image, "pic.jpg"), "");
  const std::string path = host("pic.jpg");
  const std::string ppm = cvtest_CommandOutput("djpeg -pnm '" + path + "'");
  EXPECT_EQ(ppm.substr(0, 14), "P6\n301 77\n255\n") << "djpeg's header";
  EXPECT_EQ(ppm.size(), 14u + 301 * 77 * 3);
  EXPECT_EQ(cvtest_CommandOutput("/usr/bin/python3 -c \"from PIL import Image; i = Image.open('" + path +
                "'); i.load(); print(i.format, i.size, i.mode)\""),
            "JPEG (301, 77) RGB\n");
}

TEST_F(JpegFile, AnOutputOfWholeBuffersEndsWithNothingMore) {
  Image image;
  const size_t plain = throughStdio(image).size();
  // A comment marker adds its length and four bytes: make the file end on
  // a buffer boundary, two buffers on.
  image.comment = static_cast<int>(3 * 4096 - plain - 4);
  ASSERT_GT(image.comment, 0);
  ASSERT_EQ(throughFileDest(image, "whole.jpg"), "");
  const std::string written = cvtest_ReadFile(host("whole.jpg"));
  EXPECT_EQ(written.size(), 3u * 4096);
  EXPECT_TRUE(written == throughStdio(image));
}

TEST_F(JpegFile, AFullDiskIsTheLibrarysWriteError) {
  // The disk fills at 10,000 bytes: writes past it fail short.
  Image image;
  image.width = 640;
  image.height = 480;
  image.quality = 95;
  const int before = openDescriptors();
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit capped = saved;
  capped.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
  const std::string error = throughFileDest(image, "full.jpg");
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(error, "Output file write error --- out of disk space?");
  EXPECT_EQ(openDescriptors(), before) << "jpeg_close_file closed the file the error left open";
}

TEST_F(JpegFile, CloseFileEndsAnAbandonedCompression) {
  Image image;
  image.rows = 40;  // abandoned part way
  const int before = openDescriptors();
  FILE *opened = nullptr;
  const std::string error = compress(image, [&](j_compress_ptr c, bool) {
    opened = jpeg_file_dest(c, "part.jpg");
  });
  EXPECT_EQ(error, "");
  EXPECT_EQ(openDescriptors(), before + 1) << "the abandoned compression's file is still open";
  // The record is gone; a fresh one with the destination closes nothing of
  // the old file, and jpeg_close_file on it closes only its own.
  jpeg_compress_struct cinfo;
  jpeg_error_mgr mgr;
  cinfo.err = jpeg_std_error(&mgr);
  jpeg_create_compress(&cinfo);
  jpeg_close_file(&cinfo);  // no destination: nothing
  FILE *second = jpeg_file_dest(&cinfo, "second.jpg");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(openDescriptors(), before + 2);
  jpeg_close_file(&cinfo);
  jpeg_close_file(&cinfo);  // already closed: nothing
  EXPECT_EQ(openDescriptors(), before + 1);
  jpeg_destroy_compress(&cinfo);
  std::fclose(opened);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(JpegFile, AnOpenThatFailsAnswersNull) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr mgr;
  cinfo.err = jpeg_std_error(&mgr);
  jpeg_create_compress(&cinfo);
  for (const char *name : {"C:\\NOFOLDER\\X.JPG", "..\\OUTSIDE.JPG", "D:\\X.JPG"})
    EXPECT_EQ(jpeg_file_dest(&cinfo, name), nullptr) << name;
  EXPECT_EQ(mgr.msg_code, 0) << "no library error is raised";
  // The destination is in place all the same, and takes a file later.
  FILE *f = jpeg_file_dest(&cinfo, "later.jpg");
  EXPECT_NE(f, nullptr);
  jpeg_close_file(&cinfo);
  jpeg_destroy_compress(&cinfo);
}

TEST_F(JpegFile, AnotherDestinationsBlockIsNotTakenOver) {
  // After the stdio destination the record gets a block of its own, and
  // the whole image still comes out as the stdio destination writes it.
  Image image;
  EXPECT_EQ(compress(image, [&](j_compress_ptr c, bool) {
              FILE *scratch = std::tmpfile();
              jpeg_stdio_dest(c, scratch);
              std::fclose(scratch);
              EXPECT_NE(jpeg_file_dest(c, "own.jpg"), nullptr);
            }),
            "");
  EXPECT_TRUE(cvtest_ReadFile(host("own.jpg")) == throughStdio(image));
}

TEST(JpegModule, ExportsTheLibraryByNameAndTheDestinationByOrdinal) {
  HINSTANCE module = LoadLibrary("PICDEC16.DLL");
  ASSERT_GE(module, 32);
  EXPECT_EQ(GetProcAddress(module, "#24"), reinterpret_cast<FARPROC>(jpeg_file_dest));
  EXPECT_EQ(GetProcAddress(module, "#25"), reinterpret_cast<FARPROC>(jpeg_close_file));
  EXPECT_EQ(GetProcAddress(module, "jpeg_file_dest"), reinterpret_cast<FARPROC>(jpeg_file_dest));
  for (const char *name : {"jpeg_std_error", "jpeg_CreateDecompress", "jpeg_read_header", "jpeg_start_output",
                           "jpeg_consume_input", "jpeg_resync_to_restart", "jpeg_finish_compress"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  EXPECT_EQ(GetProcAddress(module, "jpeg_read_header"), reinterpret_cast<FARPROC>(jpeg_read_header));
  EXPECT_EQ(GetProcAddress(module, "#23"), nullptr);
  FreeLibrary(module);
}
