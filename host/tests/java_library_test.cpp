// The class library against outside answers, through `corvane java`: every
// character of java.lang.Character against Python's unicodedata, a text of
// a megabyte through the readers, writers and tokenizers against this
// test's own count of it, and the time Properties.save writes against the
// C library's clock.  The smaller cases of the library's methods are
// tables in javacases/library.txt.
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandfolder.h"
#include "cvtest/needs.h"
#include "readmesession.h"

namespace {

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The names of a CharTable line's fields, for the report of a difference.
const char *const kCharFields[] = {"code", "type", "flags", "upper", "lower", "title", "digit", "numeric"};

std::string Differences(const std::string &expected, const std::string &actual) {
  std::istringstream e(expected), a(actual);
  std::ostringstream report;
  for (std::string want, got, field; std::getline(e, want) && std::getline(a, got);) {
    std::istringstream w(want), g(got);
    std::string x, y;
    for (const char *name : kCharFields) {
      w >> x;
      g >> y;
      if (x != y) report << want.substr(0, 4) << " " << name << ": Python " << x << ", Java " << y << "\n";
    }
  }
  return report.str();
}

// Every character's classes, cases, digit and numeric value (the fields
// of host/tests/java/CharTable.java) are what unicodedata gives for the
// characters of Unicode 2.1 in the version nearest to them
// (host/tests/unicodeperiod.py says how it reads them).
TEST(JavaLibrary, EveryCharacterAsUnicodeOfTheDayHasIt) {
  CVTEST_NEEDS(std::ifstream("/usr/share/unicode/DerivedAge.txt") && system("python3 --version >/dev/null 2>&1") == 0,
               "the Unicode character database (unicode-data) and python3");
  int status = -1;
  const std::string expected = RunInShell(CV_SOURCE_DIR, "python3 host/tests/unicodeperiod.py", &status);
  ASSERT_EQ(status, 0) << expected;
  ASSERT_EQ(Lines(expected).size(), 65536u);
  // The collection stress would collect the heap before each of the
  // program's million allocations.
  const std::string actual = RunInShell(CV_JAVA_FIXTURES, "JAVA_GC_STRESS=0 corvane java CharTable", &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(Lines(actual).size(), 65536u) << actual.substr(0, 300);
  const std::string report = Differences(expected, actual);
  EXPECT_EQ(report, "") << "first differences:\n" << report.substr(0, 2000);
}

// A text of a megabyte and more: words of one to four UTF-8 bytes a
// character (a surrogate pair among them), runs of spaces and tabs, empty
// lines, lines ended by LF, CR LF and CR alike.
struct BigText {
  std::string utf8;        // the file as written
  std::string joinedUtf8;  // its lines, each ended by LF
  std::u16string joined;   // the same as Java's characters
  int lines = 0, tokens = 0, delimiters = 0, wide = 0;
};

BigText MakeBigText() {
  const char *const words[] = {"alpha", "\xCE\xB2\xCE\xAE\xCF\x84\xCE\xB1", "\xE6\x97\xA5\xE6\x9C\xAC",
                               "na\xC3\xAFve", "\xE2\x82\xACuro", "\xF0\x9F\x98\x80", "x", "\xCE\xA9mega"};
  const char16_t *const words16[] = {u"alpha", u"\u03b2\u03ae\u03c4\u03b1", u"\u65e5\u672c", u"na\u00efve",
                                     u"\u20acuro", u"\U0001F600", u"x", u"\u03a9mega"};
  const char *const gaps[] = {" ", "  ", "\t", " \t "};
  const char *const ends[] = {"\n", "\r\n", "\r"};
  BigText t;
  for (int n = 0; t.utf8.size() < (1u << 20); ++n) {
    std::string line, line8;
    std::u16string line16;
    if (n % 5 == 0) {
      line8 += " ";
      line16 += u" ";
      ++t.delimiters;
    }
    // An empty line after a CR would make a CR LF of the two.
    const int count = n % 11 == 0 && n % 3 == 0 && n % 5 != 0 ? 1 : n % 11;
    for (int k = 0; k < count; ++k) {
      const int w = (n * 7 + k * 3) % 8;
      line8 += words[w];
      line16 += words16[w];
      ++t.tokens;
      if (k + 1 < count) {
        const std::string gap = gaps[(n + k) % 4];
        line8 += gap;
        for (char c : gap) line16 += static_cast<char16_t>(c);
        t.delimiters += static_cast<int>(gap.size());
      }
    }
    t.utf8 += line8 + ends[n % 3];
    t.joinedUtf8 += line8 + "\n";
    t.joined += line16 + u"\n";
    ++t.delimiters;
    ++t.lines;
  }
  for (char16_t c : t.joined) t.wide += c > 0xFF ? 1 : 0;
  return t;
}

class JavaLibraryFiles : public CommandFolder {};

TEST_F(JavaLibraryFiles, AMegabyteOfTextThroughTheReadersWritersAndTokenizers) {
  const BigText t = MakeBigText();
  WriteFile("in.txt", t.utf8);
  int status = -1;
  const std::string out = RunInShell(root,
                                     "JAVA_GC_STRESS=0 corvane java -classpath " CV_JAVA_FIXTURES
                                     "/classes TextRound in.txt out.txt latin.txt",
                                     &status);
  EXPECT_EQ(status, 0);
  const size_t chars = t.joined.size();
  const int words = t.tokens;
  std::ostringstream want;
  want << "lines " << t.lines << ", tokens " << words << ", countTokens agrees true, characters " << chars << "\r\n"
       << "through the string and array readers and writers: true\r\n"
       << "the whole text: tokens " << words << ", with the delimiters " << words + t.delimiters << ", delimiters "
       << t.delimiters << "\r\n"
       << "through FileWriter and FileReader: characters " << chars << ", question marks " << t.wide << "\r\n"
       << "bytes " << t.utf8.size() << ", line ends " << t.lines << "\r\n";
  EXPECT_EQ(out, want.str());
  const std::string written = ReadFile("out.txt");
  EXPECT_EQ(written.size(), t.joinedUtf8.size());
  EXPECT_TRUE(written == t.joinedUtf8) << "out.txt is not the text's lines in UTF-8";
  std::string latin;
  for (char16_t c : t.joined) latin += c > 0xFF ? '?' : static_cast<char>(c);
  const std::string latinWritten = ReadFile("latin.txt");
  EXPECT_EQ(latinWritten.size(), latin.size());
  EXPECT_TRUE(latinWritten == latin) << "latin.txt is not the text in 8859_1";
}

// The second line Properties.save writes is the time in GMT as
// "Thu Jan 01 00:00:00 GMT 1970", the one of the moment it saved.
TEST(JavaLibrary, PropertiesSaveWritesTheTimeInGmt) {
  const time_t before = time(nullptr);
  int status = -1;
  const std::string out = RunInShell(CV_JAVA_FIXTURES, "corvane java PropSave", &status);
  const time_t after = time(nullptr);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 3u) << out;
  EXPECT_EQ(lines[0], "#saved by PropSave\r");
  EXPECT_EQ(lines[2], "key=value\r");
  bool found = false;
  for (time_t t = before - 1; t <= after + 1 && !found; ++t) {
    struct tm parts;
    gmtime_r(&t, &parts);
    char text[64];
    strftime(text, sizeof text, "#%a %b %d %H:%M:%S GMT %Y\r", &parts);
    found = lines[1] == text;
  }
  EXPECT_TRUE(found) << lines[1];
}

}  // namespace
