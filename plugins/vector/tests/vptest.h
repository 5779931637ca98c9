/*
 * vptest.h: what the player's tests share: paths and the Python
 * models and generators they compare the player with.
 */
#ifndef VECPLAY_TESTS_VPTEST_H
#define VECPLAY_TESTS_VPTEST_H

#include <cstdint>
#include <string>
#include <vector>

namespace vptest {

// A path below plugins/vector of the source tree.
std::string SourcePath(const std::string &relative);
// A fresh path in the test's temporary folder (tests run in parallel).
std::string TempPath(const std::string &stem);
bool PythonAvailable();
// Runs a command, its output into the file out; true when it ends with 0.
bool Run(const std::string &command, const std::string &out);
// The results of tests/fixedmodel.py for the requests, one each.
std::vector<int64_t> FixedModel(const std::vector<std::string> &requests);

// What tests/rasteroracle.py found comparing our picture with cairo's:
// the size it decoded, the largest channel difference, the pixels beyond
// the tolerance and the mean difference; -1 where the report says nothing.
struct OracleReport {
  int width = -1, height = -1;
  int worst = -1;
  int over = -1;
  double mean = -1;
};
OracleReport ReadOracleReport(const std::string &path);

}  // namespace vptest

#endif
