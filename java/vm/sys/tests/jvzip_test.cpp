/*
 * Runs the zip reader over archives in a fresh DOS root and checks three results: the bytes of
 * each member, the return codes and the reported messages. SetUp runs a Python script in the root,
 * then empties g_messages and installs recordMessage, so the list holds just what the running test
 * caused. Most reads go through Member, which calls zip_stat for the size and then zip_get for the
 * bytes. The loops over damaged archives clear the list before each case, because their cases
 * share it.
 */
#include "sys/jvzip.h"

#include <cstring>
#include <string>
#include <vector>

#include "vm_fixture.h"

namespace {

std::vector<std::string> g_messages;

void recordMessage(zip_t *, const char *message) { g_messages.push_back(message); }

class Zip : public vt::VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    // This has to follow the base SetUp, because Shell changes into the root folder that it
    // creates.
    ASSERT_EQ(Shell("python3 " CV_SOURCE_DIR "/java/vm/sys/tests/zipcases.py ."), 0);
    g_messages.clear();
    zip_SetErrorReporter(recordMessage);
  }
  void TearDown() override {
    zip_SetErrorReporter(nullptr);
    VmTest::TearDown();
  }
  // The member's bytes through zip_stat and zip_get, or "<failed>".
  static std::string Member(zip_t *zip, const char *name) {
    zip_stat_t st;
    // The three outcomes come back as one string, so a single comparison tells a name that was not
    // found from a member that was found but could not be read. The buffer is sized from st_size
    // because zip_get refuses any other length.
    if (zip_stat(zip, name, &st) != 1) return "<missing>";
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    return zip_get(zip, name, bytes.data(), st.st_size) == 1 ? bytes : "<failed>";
  }
  // Any name but "small" gives the big text. Its lines are 35 characters each with the newline, so
  // 6000 of them make 210,000 bytes.
  std::string Expected(const std::string &which) const {
    if (which == "small") return "stored bytes, kept as they are\n";
    std::string big;
    char line[64];
    for (int i = 0; i < 6000; ++i) {
      std::snprintf(line, sizeof line, "line %06d of the deflated member\n", i);
      big += line;
    }
    return big;
  }
};

TEST_F(Zip, ReadsStoredDeflatedAndEmptyMembers) {
  vt::RunVm([&] {
    zip_t *zip = zip_open("plain.zip");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->nel, 4u);
    EXPECT_EQ(Member(zip, "a/stored.txt"), Expected("small"));
    EXPECT_EQ(Member(zip, "a/deflated.txt"), Expected("big"));  // 210,000 bytes
    EXPECT_EQ(Member(zip, "a/deflated.txt"), Expected("big"));  // the stream was reset
    // An empty member has size 0, and zip_get must still answer 1 for it, or Member would give
    // "<failed>" here.
    EXPECT_EQ(Member(zip, "b/empty"), "");
    EXPECT_EQ(Member(zip, "java/lang/Object.class"), "\xca\xfe\xba\xbe");
    // Names match whole and case counts.
    EXPECT_EQ(Member(zip, "A/STORED.TXT"), "<missing>");
    EXPECT_EQ(Member(zip, "a/stored"), "<missing>");
    // Both pointers are null, so the answer 0 has to come before anything is looked up or stored.
    EXPECT_EQ(zip_stat(nullptr, "a/stored.txt", nullptr), 0);
    zip_close(zip);
    EXPECT_TRUE(g_messages.empty());
  });
}

TEST_F(Zip, GetWantsTheExactSize) {
  vt::RunVm([&] {
    zip_t *zip = zip_open("plain.zip");
    ASSERT_NE(zip, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(zip, "a/stored.txt", &st), 1);
    const uint8 *raw = reinterpret_cast<const uint8 *>(&st);
    // Of the first 30 bytes of the status, just 14 to 17 may be nonzero. st was not initialised
    // above, so the zeros in the others have to be written by zip_stat.
    for (int i = 0; i < 30; ++i) {
      if (i < 14 || i >= 18) {
        EXPECT_EQ(raw[i], 0) << i;
      }
    }
    // The member has 31 bytes, so the two requests are for 30 and 32. Both fit in the 64, so a
    // read that went ahead by mistake would stay inside the buffer and show up as changed '#'
    // characters.
    std::string buffer(64, '#');
    EXPECT_EQ(zip_get(zip, "a/stored.txt", buffer.data(), st.st_size - 1), 0);
    EXPECT_EQ(zip_get(zip, "a/stored.txt", buffer.data(), st.st_size + 1), 0);
    EXPECT_EQ(buffer, std::string(64, '#'));  // nothing was read
    zip_close(zip);
  });
}

TEST_F(Zip, SelfExtractingStubWithAndWithoutAdjustedOffsets) {
  // The stub is 3000 'x' characters. Putting it in front of made.zip moves every record 3000 bytes
  // on while the stored offsets stay as they were; zip -A then rewrites the offsets in the copy
  // sfxa.zip. The reader has to find the member either way.
  ASSERT_EQ(Shell("printf 'x%.0s' $(seq 3000) > stub && mkdir -p t/a && cp plain.zip t/ && "
                  "printf 'hello from zip\\n' > t/a/hello.txt && "
                  "(cd t && zip -q -9 ../made.zip a/hello.txt) && cat stub made.zip > sfx.zip && "
                  "cp sfx.zip sfxa.zip && zip -q -A sfxa.zip"),
            0);
  vt::RunVm([&] {
    for (const char *name : {"made.zip", "sfx.zip", "sfxa.zip"}) {
      SCOPED_TRACE(name);
      zip_t *zip = zip_open(name);
      ASSERT_NE(zip, nullptr);
      EXPECT_EQ(Member(zip, "a/hello.txt"), "hello from zip\n");
      zip_close(zip);
    }
    EXPECT_TRUE(g_messages.empty());
  });
}

TEST_F(Zip, EndRecordBehindTheLongestCommentFound) {
  vt::RunVm([&] {
    zip_t *zip = zip_open("cmtmax.zip");
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(Member(zip, "x"), Expected("small"));
    zip_close(zip);
    EXPECT_EQ(zip_open("cmtover.zip"), nullptr);
    EXPECT_EQ(zip_open("notzip.zip"), nullptr);
    EXPECT_EQ(zip_open("missing.zip"), nullptr);
    // Three opens fail but two messages are expected, so a file that can't be opened has to be
    // refused silently. The list also covers cmtmax.zip, which must open and read without a
    // message.
    EXPECT_EQ(g_messages, (std::vector<std::string>{
                              "Unable to locate end-of-central-directory record",
                              "Unable to locate end-of-central-directory record"}));
  });
}

// Archives that open but whose member can't be read: 0 and the message.
TEST_F(Zip, DamagedMembersFailWithTheirMessage) {
  struct Case {
    const char *archive, *member, *message;
  };
  const Case cases[] = {
      {"encrypt.zip", "secret", "Member is encrypted"},
      {"method9.zip", "m9", "Unsupported compression method"},
      {"corrupt.zip", "bad", "invalid block type"},
      {"under.zip", "big", "Invalid entry compressed size"},
      {"over.zip", "big", "Invalid entry compressed size"},
      {"badloc.zip", "l", "Invalid LOC header signature"},
      {"longloc.zip", "l", "Invalid LOC header"},
      {"truncate.zip", "t", "Unexpected EOF"},
  };
  vt::RunVm([&] {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.archive);
      g_messages.clear();
      zip_t *zip = zip_open(c.archive);
      ASSERT_NE(zip, nullptr);
      // "<failed>" rather than "<missing>" shows that zip_stat still found the member and that the
      // read is what failed. Comparing the whole list then demands exactly one message per
      // failure.
      EXPECT_EQ(Member(zip, c.member), "<failed>");
      EXPECT_EQ(g_messages, std::vector<std::string>{c.message});
      zip_close(zip);
    }
    // The inflater still works after every failure.
    zip_t *zip = zip_open("plain.zip");
    EXPECT_EQ(Member(zip, "a/deflated.txt"), Expected("big"));
    zip_close(zip);
  });
}

// Archives whose directory is damaged: zip_open gives null and the message.
TEST_F(Zip, DamagedDirectoriesAreRefused) {
  struct Case {
    const char *archive, *message;
  };
  const Case cases[] = {
      {"longname.zip", "Invalid CEN header"},
      {"shortcen.zip", "Invalid CEN header"},
      {"badoff.zip", "Invalid CEN header"},
      {"badend.zip", "Invalid end-of-central-directory header"},
      {"twodisk.zip", "Cannot contain more than one drive"},
  };
  vt::RunVm([&] {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.archive);
      g_messages.clear();
      EXPECT_EQ(zip_open(c.archive), nullptr);
      EXPECT_EQ(g_messages, std::vector<std::string>{c.message});
    }
  });
}

TEST_F(Zip, OnlyOneArchiveKeepsItsFileOpen) {
  vt::RunVm([&] {
    zip_t *a = zip_open("plain.zip");
    zip_t *b = zip_open("other.zip");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // An fd of 0 marks an archive whose file is closed. Opening b closed a's file, and reading
    // from a reopens it and closes b's, so both archives stay usable while one file is open.
    EXPECT_EQ(a->fd, 0);
    EXPECT_NE(b->fd, 0);
    EXPECT_EQ(Member(a, "a/stored.txt"), Expected("small"));
    EXPECT_NE(a->fd, 0);
    EXPECT_EQ(b->fd, 0);
    EXPECT_EQ(Member(b, "other.txt"), "from the other archive\n");
    EXPECT_EQ(Member(a, "a/deflated.txt"), Expected("big"));
    EXPECT_NE(a->fd, 0);
    EXPECT_EQ(b->fd, 0);
    // This also covers both states at closing time: b's file is already closed here, while a's is
    // open.
    zip_close(b);
    zip_close(a);
  });
}

TEST_F(Zip, FiveThousandMembersAndAFourMegabyteOne) {
  ASSERT_EQ(Shell("python3 -c \"import zipfile\n"
                  "z = zipfile.ZipFile('many.zip', 'w', zipfile.ZIP_DEFLATED)\n"
                  "for i in range(5000): z.writestr('p/C%04d.class' % i, 'class %d' % i)\n"
                  "z.writestr('huge.bin', bytes(range(256)) * 16384)\n"
                  "z.close()\""),
            0);
  vt::RunVm([&] {
    zip_t *zip = zip_open("many.zip");
    ASSERT_NE(zip, nullptr);
    // The archive has 5001 members; huge.bin doesn't end in ".class" and is not counted.
    EXPECT_EQ(zip_get_no_of_elements(zip, ".class"), 5000);
    EXPECT_EQ(Member(zip, "p/C0000.class"), "class 0");
    EXPECT_EQ(Member(zip, "p/C4999.class"), "class 4999");
    EXPECT_EQ(Member(zip, "p/C5000.class"), "<missing>");
    std::string huge = Member(zip, "huge.bin");
    ASSERT_EQ(huge.size(), 4194304u);
    bool ok = true;
    // The loop stops at the first wrong byte and reports once, instead of running an expectation
    // for each of 4,194,304 bytes. The cast matters because a signed char would compare as
    // negative from 128 up.
    for (size_t i = 0; i < huge.size() && ok; ++i) ok = static_cast<uint8>(huge[i]) == i % 256;
    EXPECT_TRUE(ok);
    zip_close(zip);
  });
}

TEST_F(Zip, CountsAndListsBySuffix) {
  vt::RunVm([&] {
    zip_t *zip = zip_open("list.zip");
    ASSERT_NE(zip, nullptr);
    // An empty suffix matches every name, and a suffix longer than a name must not match it.
    EXPECT_EQ(zip_get_no_of_elements(zip, ""), 4);
    EXPECT_EQ(zip_get_no_of_elements(zip, ".c"), 3);
    EXPECT_EQ(zip_get_no_of_elements(zip, "a.c"), 1);
    EXPECT_EQ(zip_get_no_of_elements(zip, "longer than every name.c"), 0);
    // 7 + 18 + 7 characters in 20 bytes: the long name is skipped.
    char buffer[20];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(zip_list_files(zip, ".c", buffer, sizeof buffer), 2);
    // Names are packed with their terminators. After the 8 bytes of "aaaaa.c" there are 12 left,
    // too few for the 19 of the long name but enough for the 8 of "ccccc.c", so listing goes on
    // past a name that doesn't fit. The explicit length 16 keeps the embedded zeros in the
    // comparison.
    EXPECT_EQ(std::string(buffer, 16), std::string("aaaaa.c\0ccccc.c\0", 16));
    EXPECT_EQ(buffer[16], '#');
    char all[64];
    EXPECT_EQ(zip_list_files(zip, "", all, sizeof all), 4);
    // The names before it take 8, 19 and 8 bytes, so the fourth starts at offset 35.
    EXPECT_STREQ(all + 8 + 19 + 8, "ddddd.h");
    zip_close(zip);
  });
}

}  // namespace
