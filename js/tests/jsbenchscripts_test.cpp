/*
 * jsbenchscripts_test.cpp: every script benchmark of bench/ runs once
 * through `corvane js -v 130` at a small size and must print the checksum
 * its "// test: SIZE k prints CHECKSUM" line states (the value the peer
 * engines print too).  Correctness only: tools/bench measures the speed.
 */
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct BenchCase {
    std::string path;
    std::string size;
    std::string expected;
};

/* The benchmarks that state a small-size checksum. */
std::vector<BenchCase> BenchCases()
{
    static const std::regex line("^// test: SIZE (\\d+) prints (.+)$");
    std::vector<BenchCase> cases;
    for (const auto &entry : std::filesystem::directory_iterator(CV_SOURCE_DIR "/bench")) {
        if (entry.path().extension() != ".js")
            continue;
        std::ifstream in(entry.path());
        std::string text;
        std::smatch m;
        while (std::getline(in, text)) {
            if (std::regex_match(text, m, line)) {
                cases.push_back({entry.path().string(), m[1], m[2]});
                break;
            }
        }
    }
    std::sort(cases.begin(), cases.end(),
              [](const BenchCase &a, const BenchCase &b) { return a.path < b.path; });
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
                             return std::filesystem::path(info.param.path).stem().string();
                         });

TEST(BenchScripts, MostStateTheirChecksum)
{
    /* A dozen benchmarks; only one may still lack its line, while the
     * feature it measures is missing. */
    EXPECT_GE(BenchCases().size(), 11u);
}

}  // namespace
