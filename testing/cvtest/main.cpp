/*
 * main.cpp: every test program's start.  A case runs in a process of its
 * own, as CTest runs it, so the runtime, the VM and the stand-in's global
 * state start fresh for each case whether the program is run by CTest or
 * by hand.  A program with a start of its own (one that makes a VM before
 * the cases run) defines its own main, which takes the place of this weak
 * one, and asks cvtest_EachCaseAlone first (cvtest/main.h).
 *
 * A run that names its cases (--gtest_filter), lists them, repeats or
 * shuffles them runs in this process, as Google Test alone would: that is
 * how CTest runs one case, and how a developer steps through one.  A run
 * of the whole program starts itself once a case with that case's filter
 * and CTest's time zone (TZ=UTC0),
 * shows each case's verdict, shows a failed case's whole output, and ends
 * with status 1 when any case failed.
 */
#include "cvtest/main.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool disabled(const char *name) { return std::string(name).rfind("DISABLED_", 0) == 0; }

// The full names of the cases a whole run runs, in their order.
std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite &suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo &info = *suite.GetTestInfo(t);
      if (!disabled(suite.name()) && !disabled(info.name()))
        names.push_back(std::string(suite.name()) + "." + info.name());
    }
  }
  return names;
}

// Runs one case in a child of this program; its exit status (-1 when it
// could not be started) and everything it wrote.
int runCase(const char *program, const std::string &name, std::string *output) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    setenv("TZ", "UTC0", 1);  // the zone CTest gives every case
    const std::string filter = "--gtest_filter=" + name;
    execl("/proc/self/exe", program, filter.c_str(), "--gtest_color=no", static_cast<char *>(nullptr));
    std::perror("cannot start the case");
    _exit(127);
  }
  close(pipeEnds[1]);
  char chunk[65536];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) output->append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool cvtest_EachCaseAlone() {
  return GTEST_FLAG_GET(filter) == "*" && !GTEST_FLAG_GET(list_tests) && GTEST_FLAG_GET(repeat) == 1 &&
         !GTEST_FLAG_GET(shuffle) && !GTEST_FLAG_GET(also_run_disabled_tests);
}

int cvtest_RunEachCaseAlone(const char *program) {
  const std::vector<std::string> names = caseNames();
  std::vector<std::string> failed;
  for (const std::string &name : names) {
    std::string output;
    const int status = runCase(program, name, &output);
    if (status == 0) {
      std::printf("[       OK ] %s\n", name.c_str());
    } else {
      std::printf("%s[  FAILED  ] %s (status %d)\n", output.c_str(), name.c_str(), status);
      failed.push_back(name);
    }
    std::fflush(stdout);
  }
  std::printf("[==========] %zu cases ran, each in its own process.\n", names.size());
  std::printf("[  PASSED  ] %zu cases.\n", names.size() - failed.size());
  for (const std::string &name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
  return failed.empty() ? 0 : 1;
}

__attribute__((weak)) int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  return RUN_ALL_TESTS();
}
