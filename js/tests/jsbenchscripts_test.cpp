/*
 * jsbenchscripts_test.cpp: every script benchmark of bench/ runs once
 * through `corvane js -v 130` at a small size and must print the checksum
 * its "// test: SIZE k prints CHECKSUM" line states (the value the peer
 * engines print too).  Correctness only: tools/bench measures the speed.
 */
#include <stdio.h>
#include <unistd.h>

#include <ctype.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cvtest/folder.h>

namespace {

struct BenchCase {
    std::string path;
    std::string size;
    std::string expected;
};

/* A line "// test: SIZE digits prints checksum" into the case's size and
 * checksum; false for any other line. */
bool ParseTestLine(const std::string &text, BenchCase *c)
{
    static const std::string head = "// test: SIZE ", middle = " prints ";
    if (text.compare(0, head.size(), head) != 0)
        return false;
    size_t digits = head.size();
    while (digits < text.size() && isdigit((unsigned char)text[digits]))
        digits++;
    if (digits == head.size() || text.compare(digits, middle.size(), middle) != 0 ||
        digits + middle.size() == text.size())
        return false;
    c->size = text.substr(head.size(), digits - head.size());
    c->expected = text.substr(digits + middle.size());
    return true;
}

/* The benchmarks that state a small-size checksum, by file name. */
std::vector<BenchCase> BenchCases()
{
    std::vector<BenchCase> cases;
    for (const std::string &path : cvtest_FilesIn(CV_SOURCE_DIR "/bench", ".js")) {
        std::ifstream in(path);
        std::string text;
        BenchCase c = {path, "", ""};
        while (std::getline(in, text)) {
            if (ParseTestLine(text, &c)) {
                cases.push_back(c);
                break;
            }
        }
    }
    return cases;
}

/* Everything the command writes, stderr included, and its exit status. */
std::string RunBench(const BenchCase &c, int *status)
{
    std::string sizeFile = ::testing::TempDir() + "bench_size_" + std::to_string(getpid()) + ".js";
    std::ofstream(sizeFile) << "var SIZE = " << c.size << ";\n";
    std::string command = "'" CV_BINARY_DIR "/bin/corvane' js -v 130 '" + sizeFile + "' '" +
                          c.path + "' 2>&1";
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (p) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        *status = pclose(p);
    }
    unlink(sizeFile.c_str());
    return out;
}

class BenchScript : public ::testing::TestWithParam<BenchCase> {};

TEST_P(BenchScript, PrintsItsChecksum)
{
    int status = -1;
    std::string out = RunBench(GetParam(), &status);
    EXPECT_EQ(out, GetParam().expected + "\n");
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Bench, BenchScript, ::testing::ValuesIn(BenchCases()),
                         [](const ::testing::TestParamInfo<BenchCase> &info) {
                             return cvtest_Stem(info.param.path);
                         });

TEST(BenchScripts, MostStateTheirChecksum)
{
    /* A dozen benchmarks; only one may still lack its line, while the
     * feature it measures is missing. */
    EXPECT_GE(BenchCases().size(), 11u);
}

}  // namespace
