// Movies from the writer: opening, what they answer, ffprobe's reading of
// the same files, sample locations, and files that lie.
#include "vlruntime.h"

#include "cvtest/needs.h"
#include "cvtest/command.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using Movies = VlRuntime;

// Opens the same file twice, once through the fixture's open and once through a reference held by
// the test, so that each movie can be shown to live on its own.
TEST_F(Movies, OpenFromFileAndFromHeldReferenceAnswerTheWritersValues) {
  VlMovieSpec spec;
  spec.frames = 5;
  spec.movieScale = 600;
  spec.mediaScale = 30;
  spec.frameDuration = 2;
  const std::string path = save("A.MOV", vlw_Write(spec).bytes);
  DWORD movie = 0;
  ASSERT_EQ(open(path, &movie), 0);
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(im(VL_SEL_ImTimeScale, movie), 600u);
  // Five frames of 2 units make 10 media units, and 10 * 600 / 30 gives 200 in the movie's scale.
  EXPECT_EQ(im(VL_SEL_ImDuration, movie), 200u) << "10 media units of 1/30 s, reference closed";
  EXPECT_EQ(im(VL_SEL_ImTrackCount, movie), 1u);
  const DWORD track = im(VL_SEL_ImTrackAt, movie, DWORD(1));
  EXPECT_NE(track, 0u);
  // Track indexes count from 1, so index 2 is past the end of this one-track movie and answers 0.
  EXPECT_EQ(im(VL_SEL_ImTrackAt, movie, DWORD(2)), 0u);
  const DWORD media = im(VL_SEL_ImTrackMedia, track);
  EXPECT_EQ(im(VL_SEL_ImMediaTimeScale, media), 30u);
  RECT box{};
  EXPECT_EQ(im(VL_SEL_ImMovieBox, movie, &box), 0u);
  EXPECT_EQ(box.right, 16);
  EXPECT_EQ(box.bottom, 8);

  WORD ref = 0;
  ASSERT_EQ(im(VL_SEL_ImOpenFile, path.c_str(), &ref, 64), 0u);
  DWORD second = 0;
  ASSERT_EQ(im(VL_SEL_ImMovieFromRef, &second, ref, 0, 0, 0), 0u);
  EXPECT_NE(second, movie);
  EXPECT_EQ(im(VL_SEL_ImDuration, second), 200u);
  EXPECT_EQ(im(VL_SEL_ImCloseFile, ref), 0u);
  // The entry point answers an unsigned DWORD, so an error code has to be cast to LONG before it
  // is compared.
  EXPECT_EQ(LONG(im(VL_SEL_ImCloseFile, ref)), VLERR_BAD_OBJECT) << "closed already";
  im(VL_SEL_ImDisposeMovie, movie);
  EXPECT_EQ(im(VL_SEL_ImDuration, movie), 0u);
  // A disposed movie answers 0 for its duration, which could pass for a value; the last error is
  // what tells the two apart.
  EXPECT_EQ(LONG(im(VL_SEL_ImLastError)), VLERR_BAD_OBJECT);
  EXPECT_EQ(im(VL_SEL_ImUserData, second) != 0, true);
  // By now the file reference is closed and the first movie disposed, so this also shows that a
  // movie outlives the reference it was made from.
  EXPECT_EQ(im(VL_SEL_ImDuration, second), 200u) << "the other movie is untouched";
  EXPECT_EQ(im(3), VL_UNUSED_SELECTOR);
  EXPECT_EQ(im(200), VL_UNUSED_SELECTOR);
  WORD none = 0;
  EXPECT_EQ(LONG(im(VL_SEL_ImOpenFile, "C:\\MISSING.MOV", &none, 64)), VLERR_FILE_NOT_FOUND);
}

// The writer puts spec.ctyp in a "ctyp" item inside "udta", and the test fetches it back through a
// handle, as a caller looking for a panorama would.
TEST_F(Movies, UserDataNamesPanoramaMovies) {
  VlMovieSpec spec;
  spec.ctyp = "stna";
  DWORD movie = 0;
  ASSERT_EQ(open(save("P.MOV", vlw_Write(spec).bytes), &movie), 0);
  const WORD userData = WORD(im(VL_SEL_ImUserData, movie));
  ASSERT_NE(userData, 0);
  DWORD handle = im(VL_SEL_ImNewHandle, DWORD(4));
  DWORD size = 0;
  // Item indexes count from 1 for each type; the one "ctyp" item is number 1, and asking for
  // number 2 below must fail.
  ASSERT_EQ(im(VL_SEL_ImUserDataItem, userData, &handle, VL_FOURCC('c', 't', 'y', 'p'), DWORD(1), &size), 0u);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(uintptr_t(im(VL_SEL_ImHandleAddress, handle))), 4), "stna");
  // Cleared first, so that the pending error read further down can only come from the failing call
  // in between.
  im(VL_SEL_ImClearError);
  EXPECT_EQ(LONG(im(VL_SEL_ImUserDataItem, userData, &handle, VL_FOURCC('c', 't', 'y', 'p'), DWORD(2), &size)),
            VLERR_NO_USER_DATA);
  EXPECT_EQ(LONG(im(VL_SEL_ImPendingError)), VLERR_NO_USER_DATA);
  im(VL_SEL_ImClearError);
  EXPECT_EQ(im(VL_SEL_ImPendingError), 0u);
  im(VL_SEL_ImDisposeHandle, handle);
  EXPECT_EQ(im(VL_SEL_ImHandleAddress, handle), 0u);
}

// Runs once with the frames before the header and once with them after it; the offsets the runtime
// answers must match the ones the writer recorded in both layouts.
TEST_F(Movies, SampleLocationsAreTheWritersOffsetsWhereverTheFramesLie) {
  for (bool first : {true, false}) {
    VlMovieSpec spec;
    spec.frames = 6;
    spec.frameDuration = 100;
    spec.samplesFirst = first;
    const VlWrittenMovie w = vlw_Write(spec);
    DWORD movie = 0;
    ASSERT_EQ(open(save(first ? "F.MOV" : "L.MOV", w.bytes), &movie), 0);
    const DWORD media = im(VL_SEL_ImTrackMedia, im(VL_SEL_ImTrackAt, movie, DWORD(1)));
    // The times sit on both sides of a frame's edge: 99 is still frame 0, 100 is already frame 1,
    // 250 falls inside frame 2, and 599 is the last unit of frame 5.
    for (DWORD t : {0u, 99u, 100u, 250u, 599u}) {
      DWORD offset = 0, size = 0;
      ASSERT_EQ(im(VL_SEL_ImSampleLocation, media, &offset, &size, t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                0u);
      EXPECT_EQ(offset, w.offsets[t / 100]) << "time " << t << (first ? " first" : " last");
      EXPECT_EQ(size, w.frameBytes);
    }
    DWORD offset = 0, size = 0;
    // Six frames of 100 units end at 600, so 600 is the first time that belongs to no frame.
    EXPECT_EQ(LONG(im(VL_SEL_ImSampleLocation, media, &offset, &size, DWORD(600))), VLERR_NO_SAMPLE);
  }
}


// Checks the runtime and the writer against an independent reader, so that a mistake shared by
// both would still show.
TEST_F(Movies, FfprobeReadsTheSameDurationScaleSizeAndFrames) {
  CVTEST_NEEDS(std::system("ffprobe -version >/dev/null 2>&1") == 0, "ffprobe (Debian's ffmpeg)");
  VlMovieSpec spec;
  spec.width = 32;
  spec.height = 24;
  spec.frames = 7;
  // Seven frames of 1/25 s last 0.28 s, which is exactly 280 units at scale 1000; no rounding
  // enters the comparison of seconds at the end.
  spec.movieScale = 1000;
  spec.mediaScale = 25;
  spec.frameDuration = 1;
  spec.samplesFirst = false;
  const std::string path = save("PROBE.MOV", vlw_Write(spec).bytes);
  DWORD movie = 0;
  ASSERT_EQ(open(path, &movie), 0);
  // ffprobe runs on the host and needs the path under root, not the DOS path that save answers.
  const std::string out = cvtest_CommandOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                              "stream=width,height,time_base,duration_ts,nb_read_packets:format=duration "
                              "-of default=nw=1 " + root + "/PROBE.MOV");
  std::map<std::string, std::string> field;
  for (size_t at = 0; at < out.size();) {
    // Each line has the form key=value. When a line has no '=', eq is npos or lies in a later
    // line, so it is not below end and the line is skipped.
    size_t end = out.find('\n', at), eq = out.find('=', at);
    // The last line may lack its newline; taking the end of the text keeps its value, and at = end
    // + 1 then ends the loop.
    if (end == std::string::npos) end = out.size();
    if (eq < end) field[out.substr(at, eq - at)] = out.substr(eq + 1, end - eq - 1);
    at = end + 1;
  }
  const DWORD media = im(VL_SEL_ImTrackMedia, im(VL_SEL_ImTrackAt, movie, DWORD(1)));
  RECT box{};
  im(VL_SEL_ImMovieBox, movie, &box);
  EXPECT_EQ(field["width"], std::to_string(box.right)) << out;
  EXPECT_EQ(field["height"], std::to_string(box.bottom)) << out;
  EXPECT_EQ(field["time_base"], "1/" + std::to_string(im(VL_SEL_ImMediaTimeScale, media))) << out;
  EXPECT_EQ(field["duration_ts"], "7") << out;
  EXPECT_EQ(field["nb_read_packets"], "7") << out;
  const double seconds = double(im(VL_SEL_ImDuration, movie)) / im(VL_SEL_ImTimeScale, movie);
  EXPECT_NEAR(std::atof(field["duration"].c_str()), seconds, 1e-6) << out;
}

// Byte patches of a written movie that make it lie.
struct Hostile {
  // Shown in the failure message to tell which of the patches went through.
  const char *name;
  // Changes the bytes in place and may also shorten them, as the truncated header does.
  void (*spoil)(std::vector<uint8_t> &bytes);
};

// Answers where the atom begins, which is its size field 4 bytes before the type code, so that
// fields can be addressed as atom start plus offset. It scans bytes instead of walking atoms and
// takes the first match; npos means the type is absent.
size_t find(const std::vector<uint8_t> &b, const char *type) {
  for (size_t i = 4; i + 4 <= b.size(); ++i)
    if (std::equal(type, type + 4, b.begin() + long(i))) return i - 4;
  return std::string::npos;
}
// Overwrites four bytes in the big-endian order of the atoms; at + 3 must lie inside the vector,
// since nothing is inserted.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Offsets count from the atom's start: size at 0, type at 4, version and flags at 8, then the
// atom's own fields. The first entry puts the whole file's size on a "moov" that starts after the
// 20 bytes of "ftyp", so it claims to end 20 bytes past the file.
const Hostile kHostile[] = {
    {"moov past the end", [](std::vector<uint8_t> &b) { put32(b, find(b, "moov"), uint32_t(b.size())); }},
    {"stsz past its atom", [](std::vector<uint8_t> &b) { put32(b, find(b, "stsz"), 0x7FFFFFF0); }},
    {"2^31 samples", [](std::vector<uint8_t> &b) {
       // Both tables get the same count, so they still agree and the size of the count itself is
       // what must be refused.
       put32(b, find(b, "stsz") + 16, 0x80000000u);
       put32(b, find(b, "stts") + 16, 0x80000000u);
     }},
    {"zero movie scale", [](std::vector<uint8_t> &b) { put32(b, find(b, "mvhd") + 20, 0); }},
    {"zero media scale", [](std::vector<uint8_t> &b) { put32(b, find(b, "mdhd") + 20, 0); }},
    {"chunks out of order", [](std::vector<uint8_t> &b) {
       // The chunk offsets start at 16, four bytes each; the second is made smaller than the
       // first.
       const size_t stco = find(b, "stco");
       put32(b, stco + 16, 0x100);
       put32(b, stco + 20, 0x40);
     }},
    {"times and sizes disagree", [](std::vector<uint8_t> &b) { put32(b, find(b, "stts") + 16, 3); }},
    {"frame past 32-bit offsets", [](std::vector<uint8_t> &b) { put32(b, find(b, "stco") + 28, 0xFFFFFFF0u); }},
    {"truncated header", [](std::vector<uint8_t> &b) { b.resize(find(b, "stco") + 12); }},
    {"size under 8", [](std::vector<uint8_t> &b) { put32(b, find(b, "trak"), 4); }},
};

// A file whose header has arrived and whose frames are still arriving
// opens; the frames not there yet cannot be read.
TEST_F(Movies, FileStillArrivingOpensAndReadsOnlyTheFramesThere) {
  // Cutting at offsets[2] leaves the header and frames 0 and 1. Each frame lasts 150 units, so
  // time 150 asks for frame 1, which is there, and time 300 for frame 2, the first one missing.
  VlMovieSpec spec;
  spec.samplesFirst = false;
  VlWrittenMovie written = vlw_Write(spec);
  std::vector<uint8_t> bytes(written.bytes.begin(), written.bytes.begin() + long(written.offsets[2]));
  DWORD movie = 0;
  ASSERT_EQ(open(save("PART.MOV", bytes), &movie), 0);
  const DWORD arrived = im(VL_SEL_ImPictureAt, movie, 150);
  EXPECT_NE(arrived, 0u);
  EXPECT_EQ(im(VL_SEL_ImPictureAt, movie, 300), 0u);
  EXPECT_NE(LONG(im(VL_SEL_ImLastError)), 0);
  im(VL_SEL_ImDisposePicture, arrived);
  im(VL_SEL_ImDisposeMovie, movie);
}

TEST_F(Movies, FilesThatLieOpenWithTheRuntimesError) {
  VlMovieSpec spec;
  spec.samplesFirst = false;
  for (const Hostile &h : kHostile) {
    std::vector<uint8_t> bytes = vlw_Write(spec).bytes;
    h.spoil(bytes);
    // Starts at a value other than 0, so the check below proves that the failed open wrote 0
    // itself.
    DWORD movie = 123;
    EXPECT_EQ(open(save("BAD.MOV", bytes), &movie), VLERR_BAD_MOVIE) << h.name;
    EXPECT_EQ(movie, 0u) << h.name;
  }
  // a "moov" nested 1000 deep before the real one: each a skipped atom
  std::vector<uint8_t> nested;
  for (int i = 0; i < 1000; ++i) {
    // Each size covers the atom and all those nested in it: 8000 for the outermost, down to 8 for
    // the innermost, which is a bare header.
    const uint32_t size = uint32_t(8 * (1000 - i));
    for (int k = 0; k < 4; ++k) nested.push_back(uint8_t(size >> (24 - 8 * k)));
    nested.insert(nested.end(), {'m', 'o', 'o', 'v'});
  }
  DWORD movie = 0;
  std::vector<uint8_t> deep = nested;
  EXPECT_EQ(open(save("DEEP.MOV", deep), &movie), VLERR_BAD_MOVIE);
  // Bytes put inside a "moov" that comes last move no frame; with the header in front, every
  // offset in "stco" would be wrong by 8000.
  spec.samplesFirst = true;  // frames keep their offsets
  std::vector<uint8_t> inside = vlw_Write(spec).bytes;
  const size_t moov = find(inside, "moov");
  const uint32_t grown = uint32_t(inside[moov] << 24 | inside[moov + 1] << 16 | inside[moov + 2] << 8 |
                                  inside[moov + 3]) + uint32_t(nested.size());
  inside.insert(inside.begin() + long(moov + 8), nested.begin(), nested.end());
  // The real header must claim the inserted bytes too, or its last atoms would fall outside it.
  put32(inside, moov, grown);
  EXPECT_EQ(open(save("DEEP2.MOV", inside), &movie), 0) << "an unknown atom inside the header is skipped";
  EXPECT_EQ(im(VL_SEL_ImDuration, movie), 600u);
}

}  // namespace
