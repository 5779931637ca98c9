// The common dialogs: what a call checks before it asks, the names it
// takes and refuses, the warnings between asks, the colour dialog, and the
// record of every call.
#include "win16/commdlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dosroot_fixture.h"
#include "win16/msgbox.h"

namespace {

// Drives the file and colour dialogs with scripted answers in place of a user. A test queues
// answers or installs a driver callback, calls the dialog, then checks the caller's structure, the
// extended error and the call record. Message boxes raised on the way go to answerBox, which notes
// them in boxes and replies from boxAnswers. Answers and records outlive a call, so the fixture
// clears them around every test.
struct BoxSeen {
  std::string caption, text;
  UINT style;
};

class CommDlgTest : public DosRootTest {
 protected:
  char file[260] = {};
  char fileTitle[32] = {};
  OPENFILENAME ofn{};
  std::vector<BoxSeen> boxes;
  std::vector<INT16> boxAnswers;  // the answers of the boxes to come, then the default

  void SetUp() override {
    DosRootTest::SetUp();
    w16h_ForgetCommonDialogCalls();
    w16h_ForgetCommonDialogAnswers();
    // The callback is static, so the fixture travels as the closure. TearDown has to unhook it
    // before the object goes.
    w16_SetMessageBoxAnswerer(answerBox, this);
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
  }
  void TearDown() override {
    w16_SetMessageBoxAnswerer(nullptr, nullptr);
    // A driver's closure may point at a local of the test body, which is gone by now, so the
    // driver must not stay installed.
    w16_SetCommonDialogDriver(nullptr, nullptr);
    w16h_ForgetCommonDialogAnswers();
    w16h_ForgetCommonDialogCalls();
    DosRootTest::TearDown();
  }

  // Takes replies from the front of boxAnswers, one for each box. Once they run out, the default
  // for the box's style is given, so a test need only script the boxes it cares about.
  static INT16 answerBox(HWND, const char *text, const char *caption, UINT style, void *self) {
    auto *t = static_cast<CommDlgTest *>(self);
    t->boxes.push_back({caption, text, style});
    if (t->boxAnswers.empty()) return w16_MessageBoxDefault(style);
    const INT16 a = t->boxAnswers.front();
    t->boxAnswers.erase(t->boxAnswers.begin());
    return a;
  }

  // Gives the newest record, at index count - 1, so at least one call must have been made. Refused
  // and cancelled calls leave a record too.
  W16CommonDialogCall last() {
    W16CommonDialogCall c{};
    EXPECT_TRUE(w16h_CommonDialogCall(w16h_CommonDialogCalls() - 1, &c));
    return c;
  }
};

TEST_F(CommDlgTest, AProposedNameThatIsNoDosNameFailsBeforeAsking) {
  struct Case {
    const char *proposed;
    bool valid;
  } cases[] = {
      {"", true},
      {"untitled.wav", true},
      {"averyl~1.mov", true},
      {"*.mov", true},
      {"sounds\\clip.au", true},
      {"C:\\clip.au", true},
      {"untitled.", true},
      {"averylongname.mov", true},
      {"untitled.aiff", true},
      {"a.b.mov", false},
      {"a b.wav", false},
      {"a|b.wav", false},
      {"D:\\clip.au", false},
      {".mov", false},
      {"sounds\\", false},
  };
  // A valid proposal leads to exactly one ask. An invalid one must fail with no ask at all, which
  // shows the check comes before the dialog.
  for (const Case &c : cases) {
    std::snprintf(file, sizeof file, "%s", c.proposed);
    w16h_AnswerFileDialog("chosen.wav");
    const BOOL chose = GetSaveFileName(&ofn);
    EXPECT_EQ(chose != 0, c.valid) << c.proposed;
    EXPECT_EQ(CommDlgExtendedError(), c.valid ? 0u : DWORD{FNERR_INVALIDFILENAME}) << c.proposed;
    EXPECT_EQ(last().asks, c.valid ? 1u : 0u) << c.proposed;
    // The record keeps the name as it was proposed, even though a successful call has since
    // written the chosen path into file.
    EXPECT_STREQ(last().file, c.proposed);
    // A refused row never takes its queued answer, and the next row would otherwise get it.
    w16h_ForgetCommonDialogAnswers();
  }
}

TEST_F(CommDlgTest, TheChosenNameComesBackAsItsFullPathWithWhatGoesWithIt) {
  hostFolder("SOUNDS");
  // Pairs of description and pattern, each ended by a zero. The literal's own terminator adds the
  // second zero that closes the list.
  static const char filter[] = "WAV Files\0*.wav\0AU Files\0*.au\0";
  ofn.hwndOwner = 0x1234;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  ofn.lpstrInitialDir = "sounds";
  ofn.lpstrTitle = "Keep it";
  ofn.lpstrDefExt = "wav";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  std::strcpy(file, "untitled.wav");

  // Typed without folder or extension: lpstrInitialDir supplies the folder and lpstrDefExt the
  // extension.
  w16h_AnswerFileDialog("bell");
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file, "C:\\sounds\\bell.wav");
  // In C:\sounds\bell.wav the name starts after the nine characters C:\sounds and the backslash,
  // at index 10. The dot is at 14, so the extension starts at 15.
  EXPECT_EQ(ofn.nFileOffset, 10);
  EXPECT_EQ(ofn.nFileExtension, 15);
  EXPECT_STREQ(fileTitle, "bell.wav");
  EXPECT_EQ(ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  const W16CommonDialogCall c = last();
  EXPECT_EQ(c.kind, UINT{W16CD_SAVE});
  EXPECT_EQ(c.owner, 0x1234);
  // Compared by byte count, because a plain C string comparison would stop at the first zero,
  // after "WAV Files".
  EXPECT_EQ(std::string(c.filter, c.filterBytes), std::string(filter, sizeof filter));
  EXPECT_EQ(c.filterIndex, 1u);
  EXPECT_STREQ(c.file, "untitled.wav");
  EXPECT_EQ(c.maxFile, sizeof file);
  EXPECT_STREQ(c.initialDir, "sounds");
  EXPECT_STREQ(c.title, "Keep it");
  EXPECT_STREQ(c.defExt, "wav");
  EXPECT_EQ(c.flags, DWORD{OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST});
  EXPECT_STREQ(c.chosen, "C:\\sounds\\bell.wav");

  // Another extension is kept and flagged; the user's filter pick is taken.
  w16_SetCommonDialogDriver(
      [](const W16CommonDialogAsk *, W16CommonDialogAnswer *a, void *) {
        a->chosen = TRUE;
        // The leading backslash means the root of the drive, so the initial folder is not applied,
        // and au differs from the default wav.
        std::strcpy(a->name, "\\clip.au");
        a->filterIndex = 2;
      },
      nullptr);
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file, "C:\\clip.au");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_NE(ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
  // The overwrite prompt is on, but no chosen file exists on the disk: the dialog only returns
  // names and creates nothing.
  EXPECT_TRUE(boxes.empty());

  // A long name is cut as DOS cuts it.
  w16_SetCommonDialogDriver(nullptr, nullptr);
  w16h_AnswerFileDialog("averylongname.aiff");
  ASSERT_TRUE(GetSaveFileName(&ofn));
  // The base is cut to eight characters and the extension to three: averylongname gives averylon,
  // aiff gives aif.
  EXPECT_STREQ(file, "C:\\sounds\\averylon.aif");
  EXPECT_STREQ(fileTitle, "averylon.aif");
}

TEST_F(CommDlgTest, APathTooLongForTheBufferTellsTheSizeItNeeds) {
  hostFolder("SOUNDS");
  char small[12] = "clip.wav";
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  w16h_AnswerFileDialog("sounds\\clip.wav");
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{FNERR_BUFFERTOOSMALL});
  // On this error the first two bytes of the caller's buffer hold a size and not text. The path
  // has 18 characters, so 19 bytes are needed with the terminator, against the 12 given.
  WORD needed;
  std::memcpy(&needed, small, sizeof needed);
  EXPECT_EQ(needed, std::strlen("C:\\sounds\\clip.wav") + 1);
  EXPECT_STREQ(last().chosen, "");

  // A caller that grows its buffer and asks again is answered.
  ofn.lpstrFile = file;
  // Exactly the reported size, which shows that the figure already includes the terminator.
  ofn.nMaxFile = needed;
  // The failed call used up its answer, so the name is queued again.
  w16h_AnswerFileDialog("sounds\\clip.wav");
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file, "C:\\sounds\\clip.wav");
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommDlgTest, ReplacingAnExistingFileIsConfirmedFirst) {
  hostFile("old.wav", "x");
  ofn.Flags = OFN_OVERWRITEPROMPT;
  w16h_AnswerFileDialog("old.wav");
  w16h_AnswerFileDialog("old.wav");
  // No to the first box brings the dialog back, where the second queued name is taken. Yes to the
  // second box accepts it, which makes two boxes and two asks.
  boxAnswers = {IDNO, IDYES};
  ASSERT_TRUE(GetSaveFileName(&ofn));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Save As");
  EXPECT_EQ(boxes[0].text, "C:\\old.wav already exists.\nDo you want to replace it?");
  EXPECT_EQ(boxes[0].style, UINT{MB_YESNO | MB_ICONEXCLAMATION});
  EXPECT_EQ(last().asks, 2u);
  EXPECT_STREQ(file, "C:\\old.wav");

  // Declined with nothing more to choose: the dialog is cancelled.
  boxes.clear();
  w16h_AnswerFileDialog("old.wav");
  // After the No the dialog asks again, finds the queue empty and ends as a cancel, so the
  // extended error is 0 and only one box was shown.
  boxAnswers = {IDNO};
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(boxes.size(), 1u);

  // Without the flag, and for an open dialog, nothing is asked.
  boxes.clear();
  ofn.Flags = 0;
  w16h_AnswerFileDialog("old.wav");
  ASSERT_TRUE(GetSaveFileName(&ofn));
  w16h_AnswerFileDialog("old.wav");
  ofn.Flags = OFN_OVERWRITEPROMPT;
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_TRUE(boxes.empty());
}

// A name that cannot be parsed is quoted as typed, while one that can is quoted as a full path. A
// missing folder is reported ahead of a missing file, as nodir\here.exe shows under
// OFN_FILEMUSTEXIST.
TEST_F(CommDlgTest, NamesTheDialogCannotTakeAreWarnedOfAndAskedAgain) {
  hostFile("here.exe", "MZ");
  struct Case {
    UINT kind;
    DWORD flags;
    const char *typed;
    const char *warning;  // the warning's text after the path
  } cases[] = {
      {W16CD_SAVE, OFN_PATHMUSTEXIST, "nodir\\a.wav", "C:\\nodir\\a.wav\nPath does not exist."},
      {W16CD_OPEN, OFN_FILEMUSTEXIST, "gone.exe", "C:\\gone.exe\nFile not found."},
      {W16CD_OPEN, OFN_FILEMUSTEXIST, "nodir\\here.exe", "C:\\nodir\\here.exe\nPath does not exist."},
      {W16CD_SAVE, 0, "a.b.wav", "a.b.wav\nThe above file name is invalid."},
      {W16CD_SAVE, 0, "sub\\", "sub\\\nThe above file name is invalid."},
      {W16CD_SAVE, 0, "*.wav", "*.wav\nThe above file name is invalid."},
  };
  for (const Case &c : cases) {
    boxes.clear();
    ofn.Flags = c.flags;
    // Otherwise the path chosen in the row before would be this row's proposal.
    file[0] = 0;
    w16h_AnswerFileDialog(c.typed);
    // The second answer exists on the disk, so both kinds of dialog can take it under any row's
    // flags and the loop of asks ends.
    w16h_AnswerFileDialog("here.exe");
    const BOOL chose = c.kind == W16CD_SAVE ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    EXPECT_TRUE(chose) << c.typed;
    EXPECT_STREQ(file, "C:\\here.exe") << c.typed;
    EXPECT_EQ(last().asks, 2u) << c.typed;
    ASSERT_EQ(boxes.size(), 1u) << c.typed;
    // rfind from position 0 matches only at the start, so the box may say more after the expected
    // text.
    EXPECT_EQ(boxes[0].text.rfind(c.warning, 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, c.kind == W16CD_SAVE ? "Save As" : "Open");
  }
  // A missing folder is no fault without the flag: the name is the user's.
  ofn.Flags = 0;
  w16h_AnswerFileDialog("nodir\\a.wav");
  EXPECT_TRUE(GetSaveFileName(&ofn));
}

TEST_F(CommDlgTest, ADriverThatNeverGivesATakeableNameEndsAsACancel) {
  struct Seen {
    std::vector<std::string> proposed;
  } seen;
  // Gives the same missing file at every ask, so only the dialog's own limit can end the call.
  w16_SetCommonDialogDriver(
      [](const W16CommonDialogAsk *ask, W16CommonDialogAnswer *a, void *closure) {
        auto *s = static_cast<Seen *>(closure);
        // The ask number starts at 0, so it equals the number of proposals seen before this one.
        EXPECT_EQ(ask->ask, s->proposed.size());
        EXPECT_EQ(ask->kind, UINT{W16CD_OPEN});
        s->proposed.push_back(ask->proposed);
        a->chosen = TRUE;
        std::strcpy(a->name, "missing.txt");
      },
      &seen);
  ofn.Flags = OFN_FILEMUSTEXIST;
  std::strcpy(file, "*.txt");
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // The exact limit is left open here; the test needs only a second ask, to see that the refused
  // name is proposed again in place of the caller's *.txt.
  ASSERT_GT(seen.proposed.size(), 1u);
  EXPECT_EQ(seen.proposed[0], "*.txt");
  EXPECT_EQ(seen.proposed[1], "missing.txt");
  EXPECT_EQ(last().asks, seen.proposed.size());
  EXPECT_STREQ(file, "*.txt");
}

TEST_F(CommDlgTest, CancelsAndRefusalsLeaveTheBufferAndSayWhy) {
  // Nobody answers: a cancel.
  std::strcpy(file, "keep.wav");
  // An empty queue still counts as one ask, unlike the refusals below, which must have none.
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(last().asks, 1u);
  // A queued null is an explicit cancel.
  w16h_AnswerFileDialog(nullptr);
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_STREQ(file, "keep.wav");

  struct Case {
    const char *what;
    void (*spoil)(OPENFILENAME *);
    DWORD error;
  } cases[] = {
      {"size", [](OPENFILENAME *o) { o->lStructSize = 8; }, CDERR_STRUCTSIZE},
      {"no buffer", [](OPENFILENAME *o) { o->lpstrFile = nullptr; }, CDERR_INITIALIZATION},
      {"no room", [](OPENFILENAME *o) { o->nMaxFile = 0; }, CDERR_INITIALIZATION},
      {"hook", [](OPENFILENAME *o) { o->Flags = OFN_ENABLEHOOK; }, CDERR_NOHOOK},
      {"template", [](OPENFILENAME *o) { o->Flags = OFN_ENABLETEMPLATE; }, CDERR_NOHINSTANCE},
      {"template name",
       [](OPENFILENAME *o) {
         // With hInstance still 0 the row above reports the missing instance. Setting it lets the
         // check go on to the template name, which is null.
         o->Flags = OFN_ENABLETEMPLATE;
         o->hInstance = 1;
       },
       CDERR_NOTEMPLATE},
  };
  for (const Case &c : cases) {
    // Each row spoils its own copy, so faults do not add up. The copies still point at file,
    // except where the row nulls it, so the last check of the buffer covers these calls too.
    OPENFILENAME o = ofn;
    c.spoil(&o);
    w16h_AnswerFileDialog("x.wav");
    EXPECT_FALSE(GetSaveFileName(&o)) << c.what;
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    EXPECT_EQ(last().asks, 0u) << c.what;
    EXPECT_EQ(last().error, c.error) << c.what;
    w16h_ForgetCommonDialogAnswers();
  }
  EXPECT_FALSE(GetOpenFileName(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_INITIALIZATION});
  EXPECT_STREQ(file, "keep.wav");
}

TEST_F(CommDlgTest, TheColourDialogAnswersTheChosenColourAndRecordsTheCall) {
  COLORREF custom[16];
  for (COLORREF &c : custom) c = RGB(255, 255, 255);
  custom[3] = RGB(1, 2, 3);
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = 0x55;
  cc.rgbResult = RGB(10, 20, 30);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;

  // The top byte is not part of the colour: 0xFF112233 has to come back as 0x00112233.
  w16h_AnswerColorDialog(TRUE, 0xFF112233);
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, 0x00112233u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  W16CommonDialogCall c = last();
  EXPECT_EQ(c.kind, UINT{W16CD_COLOR});
  EXPECT_EQ(c.owner, 0x55);
  EXPECT_EQ(c.initialColor, RGB(10, 20, 30));
  EXPECT_EQ(c.flags, DWORD{CC_RGBINIT | CC_FULLOPEN});
  EXPECT_TRUE(c.hasCustomColors);
  EXPECT_EQ(c.customColors[3], RGB(1, 2, 3));
  // The last of the 16 entries shows that the whole array was recorded.
  EXPECT_EQ(c.customColors[15], RGB(255, 255, 255));
  EXPECT_EQ(c.chosenColor, 0x00112233u);

  // A cancel, queued or for want of an answer, keeps the colour.
  w16h_AnswerColorDialog(FALSE, RGB(9, 9, 9));
  // This call takes the queued cancel, and the next one finds the queue empty.
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, 0x00112233u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  // File answers are not colour answers.
  w16h_AnswerFileDialog("x.wav");
  // The queued file name must not be taken as a colour, so this is one more cancel.
  EXPECT_FALSE(ChooseColor(&cc));

  cc.lpCustColors = nullptr;
  w16h_AnswerColorDialog(TRUE, 0);
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_INITIALIZATION});
  EXPECT_FALSE(last().hasCustomColors);
  cc.lpCustColors = custom;
  cc.lStructSize = 4;
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_STRUCTSIZE});
  cc.lStructSize = sizeof cc;
  cc.Flags = CC_ENABLEHOOK;
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_NOHOOK});
  // None of the refused calls touched the result, although an accepting answer of colour 0 was
  // queued.
  EXPECT_EQ(cc.rgbResult, 0x00112233u);
  // One accepted, two cancelled, one with only a file answer and three refused make seven:
  // refusals are recorded as well.
  EXPECT_EQ(w16h_CommonDialogCalls(), 7u);
}

}  // namespace
