// vptest_fixture.cpp: paths, files and the Python model runner of the tests.
#include "vptest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace vptest {

// Gives the tests their paths and runs outside commands through the shell, with files carrying the
// data both ways. FixedModel writes its requests to one temporary file, lets the script fill
// another and reads the numbers back; a script that fails gives an empty vector.
std::string SourcePath(const std::string &relative) {
  return std::string(CV_SOURCE_DIR) + "/plugins/vector/" + relative;
}

std::string TempPath(const std::string &stem) {
  static std::atomic<int> serial{0};
  // The process id keeps parallel test processes apart, the serial number the calls within one
  // process.
  return ::testing::TempDir() + "vecplay_" + stem + "_" + std::to_string(getpid()) + "_" +
         std::to_string(serial++);
}

bool PythonAvailable() { return std::system("python3 --version >/dev/null 2>&1") == 0; }

bool Run(const std::string &command, const std::string &out) {
  return std::system((command + " >" + out).c_str()) == 0;
}

std::vector<int64_t> FixedModel(const std::vector<std::string> &requests) {
  std::string in = TempPath("model_in");
  std::string out = TempPath("model_out");
  {
    // The inner scope closes the file, so all requests are written out before the script starts.
    std::ofstream file(in);
    for (const std::string &r : requests) file << r << '\n';
  }
  std::string command = "python3 " + SourcePath("tests/fixedmodel.py") + " " + in + " " + out;
  std::vector<int64_t> results;
  if (std::system(command.c_str()) == 0) {
    std::ifstream file(out);
    for (int64_t v; file >> v;) results.push_back(v);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return results;
}

OracleReport ReadOracleReport(const std::string &path) {
  OracleReport r;
  std::ifstream in(path);
  // Unknown words are skipped, and a key that never appears leaves its field at -1.
  for (std::string key; in >> key;) {
    if (key == "size")
      in >> r.width >> r.height;
    else if (key == "max")
      in >> r.worst;
    else if (key == "over")
      in >> r.over;
    else if (key == "mean")
      in >> r.mean;
  }
  return r;
}

}  // namespace vptest
