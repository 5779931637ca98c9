/*
 * readmesession.h: the sessions the README shows, read back so that a test
 * can run each command as it stands and compare what it prints.
 *
 * A session lies between "<!-- NAME-session -->" and "<!-- /NAME-session -->":
 * lines beginning with "$ " are commands, the lines under each its output.
 * Commands run in a shell, in a given folder, with the build's programs
 * first on the path; standard output and error come back together.
 */
#ifndef HOST_TESTS_READMESESSION_H
#define HOST_TESTS_READMESESSION_H

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

struct SessionStep {
  std::string command;
  std::string output;
};

inline std::vector<SessionStep> ReadmeSession(const std::string &name) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/README.md");
  std::vector<SessionStep> steps;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "<!-- " + name + "-session -->") inside = true;
    else if (line == "<!-- /" + name + "-session -->") inside = false;
    else if (!inside || line.rfind("```", 0) == 0) continue;
    else if (line.rfind("$ ", 0) == 0) steps.push_back({line.substr(2), ""});
    else if (!steps.empty()) steps.back().output += line + "\n";
  }
  return steps;
}

// The command's standard output and error together, and its exit status.
inline std::string RunInShell(const std::string &folder, const std::string &command, int *status) {
  std::string line = "cd " + folder + " && export PATH=" + CV_BINARY_DIR + "/bin:$PATH && (" + command + ") 2>&1";
  FILE *p = popen(line.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int raw = pclose(p);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

#endif
