// mpsave_test.cpp: the proposed name, the save dialog's re-asks and the
// copy, with a DOS root of the test's own and the dialog answered from a
// queue.
#include "mpsave.h"

#include "appfw/affile.h"
#include "win16/commdlg.h"
#include "win16/dosfile.h"
#include "win16/harness.h"
#include "win16/msgbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

TEST(ProposedMovieName, TakesTheLastPartOfTheUrl) {
  struct {
    const char *url;
    const char *name;
  } const cases[] = {
      {"http://h/dir/averylongname.mov", "averyl~1.mov"},
      {"http://h/dir/", ""},
      {"http://h/a.b.mov", "a.b.mov"},
      {"http://h/eightchr.mov", "eightchr.mov"},
      {"http://h/ninechars.mov", "ninech~1.mov"},
      {"http://h/ninechars", "ninech~1"},
      {"C:\\movies\\clip.mov", "clip.mov"},
      {"http://h/x\\y.mov", "x\\y.mov"},
      {"plain.mov", "plain.mov"},
      {"", ""},
  };
  for (const auto &c : cases) {
    UINT size = 0;
    EXPECT_STREQ(ShortMovieName(ProposedMovieName(c.url, &size)), c.name) << c.url;
    EXPECT_EQ(size, 256u) << c.url;
  }
}

TEST(ProposedMovieName, BufferFollowsTheUrlLengthAndCutsTheName) {
  UINT size = 0;
  const std::string mid = "http://h/" + std::string(400, 'n');
  EXPECT_EQ(ProposedMovieName(mid.c_str(), &size).GetLength(), 400);
  EXPECT_EQ(size, 410u);
  const std::string at255 = std::string(255, 'a');
  ProposedMovieName(at255.c_str(), &size);
  EXPECT_EQ(size, 256u);
  const std::string huge = "http://h/" + std::string(40000, 'n');
  EXPECT_EQ(ProposedMovieName(huge.c_str(), &size).GetLength(), 255);
  EXPECT_EQ(size, 256u);
}

class SaveMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/mpsave-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    ASSERT_TRUE(w16dos_SetRoot(folder));
    ASSERT_TRUE(w16h_Begin(24));
    for (size_t i = 0; i < movie.size(); ++i) movie[i] = char(i * 7 + i / 251);
    put("movie.tmp", movie);
    boxesAtStart = w16_MessageBoxRecord().calls;
  }
  void TearDown() override {
    w16h_ForgetCommonDialogAnswers();
    w16h_ForgetCommonDialogCalls();
    w16dos_SetRoot(nullptr);
    std::system(("rm -rf " + root).c_str());
  }
  void put(const std::string &name, const std::string &bytes) {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string &name) {
    std::ifstream in(root + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string &name) {
    struct stat st;
    return stat((root + "/" + name).c_str(), &st) == 0;
  }
  W16CommonDialogCall call(DWORD index) {
    W16CommonDialogCall c{};
    EXPECT_TRUE(w16h_CommonDialogCall(index, &c));
    return c;
  }
  DWORD boxes() { return w16_MessageBoxRecord().calls - boxesAtStart; }

  std::string root;
  DWORD boxesAtStart = 0;
  std::string movie = std::string(5000, '\0');  // several blocks and a part of one
  static constexpr HWND kOwner = 0;
};

TEST_F(SaveMovie, CopiesTheMovieWhereTheUserChose) {
  w16h_AnswerFileDialog("SAVED.MOV");
  EXPECT_TRUE(SaveMovieCopy(kOwner, "http://h/dir/averylongname.mov", "C:\\movie.tmp"));
  EXPECT_EQ(read("SAVED.MOV"), movie);
  ASSERT_EQ(w16h_CommonDialogCalls(), 1u);
  const W16CommonDialogCall c = call(0);
  EXPECT_EQ(c.kind, UINT(W16CD_SAVE));
  EXPECT_STREQ(c.file, "averyl~1.mov");
  EXPECT_EQ(c.maxFile, 256u);
  EXPECT_EQ(c.flags, 0x806u);
  EXPECT_STREQ(c.title, "Save Movie File");
  EXPECT_EQ(std::string(c.filter, c.filterBytes), std::string("Movies (*.mov)\0*.mov\0\0", 22));
  EXPECT_EQ(c.filterIndex, 1u);
}

TEST_F(SaveMovie, CancelCopiesNothing) {
  w16h_AnswerFileDialog(nullptr);
  EXPECT_FALSE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\movie.tmp"));
  EXPECT_EQ(boxes(), 0u);
  EXPECT_EQ(w16h_CommonDialogCalls(), 1u);
}

TEST_F(SaveMovie, AnInvalidProposedNameIsClearedAndAskedAgain) {
  w16h_AnswerFileDialog("GOOD.MOV");
  EXPECT_TRUE(SaveMovieCopy(kOwner, "http://h/bad|name.mov", "C:\\movie.tmp"));
  ASSERT_EQ(w16h_CommonDialogCalls(), 2u);
  EXPECT_EQ(call(0).error, DWORD(FNERR_INVALIDFILENAME));
  EXPECT_STREQ(call(1).file, "");
  EXPECT_EQ(read("GOOD.MOV"), movie);
}

TEST_F(SaveMovie, AChosenPathLongerThanTheBufferGrowsIt) {
  std::string dos = "C:";
  std::string host = root;
  for (int level = 0; level < 27; ++level) {
    dos += "\\DIRLEVEL";
    host += "/DIRLEVEL";
    mkdir(host.c_str(), 0755);
  }
  const std::string chosen = dos + "\\DEEPMOV1.MOV";  // 258 characters
  w16h_AnswerFileDialog(chosen.c_str());
  w16h_AnswerFileDialog(chosen.c_str());
  w16h_AnswerFileDialog(chosen.c_str());
  // The dialog takes the path; the copy cannot, as OpenFile names no path
  // longer than its record's 128 bytes, so the command ends with its box.
  EXPECT_FALSE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\movie.tmp"));
  ASSERT_EQ(w16h_CommonDialogCalls(), 2u);
  EXPECT_EQ(call(0).error, DWORD(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(call(1).maxFile, 512u);
  EXPECT_STREQ(call(1).file, "a.mov");  // the proposed name again
  EXPECT_EQ(std::string(call(1).chosen), chosen);
  EXPECT_EQ(call(1).error, 0u);
  EXPECT_STREQ(w16_MessageBoxRecord().lastCaption, "Save Error");
  EXPECT_FALSE(exists(host.substr(root.size() + 1) + "/DEEPMOV1.MOV"));
}

TEST_F(SaveMovie, AMissingMovieFileShowsTheBoxAndLeavesTheDestination) {
  put("KEEP.MOV", "earlier");
  w16h_AnswerFileDialog("KEEP.MOV");
  w16h_AnswerFileDialog("NEW.MOV");
  EXPECT_FALSE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\gone.tmp"));
  EXPECT_FALSE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\gone.tmp"));
  EXPECT_EQ(boxes(), 3u);  // the overwrite question and two errors
  EXPECT_STREQ(w16_MessageBoxRecord().lastCaption, "Save Error");
  EXPECT_EQ(read("KEEP.MOV"), "earlier");
  EXPECT_FALSE(exists("NEW.MOV"));
}

TEST_F(SaveMovie, ADestinationThatCannotBeOpenedIsStillThereAfterwards) {
  put("LOCKED.MOV", "someone else's");
  CFile holder;
  ASSERT_TRUE(holder.Open("C:\\LOCKED.MOV", CFile::modeReadWrite | CFile::shareExclusive));
  w16h_AnswerFileDialog("LOCKED.MOV");
  const DWORD before = boxes();
  EXPECT_FALSE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\movie.tmp"));
  holder.Close();
  const W16MessageBoxRecord box = w16_MessageBoxRecord();
  EXPECT_EQ(boxes(), before + 2);  // the overwrite question, then the error
  EXPECT_STREQ(box.lastText, "An Error occurred while trying to save your file");
  EXPECT_STREQ(box.lastCaption, "Save Error");
  EXPECT_EQ(box.lastStyle, UINT(MB_TASKMODAL | MB_ICONEXCLAMATION));
  EXPECT_EQ(read("LOCKED.MOV"), "someone else's");
}

TEST_F(SaveMovie, TheMovieFileChosenAsItsOwnDestinationIsLeftWhole) {
  for (const char *chosen : {"MOVIE.TMP", "c:\\Movie.Tmp"}) {
    w16h_AnswerFileDialog(chosen);
    EXPECT_TRUE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\movie.tmp")) << chosen;
    EXPECT_EQ(read("movie.tmp"), movie) << chosen;
  }
  EXPECT_STRNE(w16_MessageBoxRecord().lastCaption, "Save Error");
}

TEST_F(SaveMovie, AFailedWriteDeletesTheDestinationItMade) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit cap{2048, 2048};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
  w16h_AnswerFileDialog("FULL.MOV");
  EXPECT_FALSE(SaveMovieCopy(kOwner, "http://h/a.mov", "C:\\movie.tmp"));
  EXPECT_FALSE(exists("FULL.MOV"));
  EXPECT_STREQ(w16_MessageBoxRecord().lastCaption, "Save Error");
  EXPECT_EQ(read("movie.tmp"), movie);
}

}  // namespace
