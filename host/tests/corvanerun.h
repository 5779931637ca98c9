/*
 * corvanerun.h: runs the host program as a child process, as a user's shell
 * would, for the tests of its commands.
 *
 * The program reads its standard input from a file holding the text given
 * and writes its standard output and error to two files, read back whole
 * once it ended; its status is the exit status, or 128 and the signal that
 * ended it.
 */
#ifndef HOST_TESTS_CORVANERUN_H
#define HOST_TESTS_CORVANERUN_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char **environ;

struct CorvaneRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string CorvaneReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A text's lines, without their line ends.
inline std::vector<std::string> CorvaneLines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// This process's environment without the variables `drop` names and those
// `extra` sets (NAME=VALUE), then `extra`.
inline std::vector<std::string> CorvaneEnvironment(const std::vector<std::string> &drop,
                                                   const std::vector<std::string> &extra = {}) {
  std::vector<std::string> names = drop;
  for (const std::string &x : extra) names.push_back(x.substr(0, x.find('=')));
  auto dropped = [&](const std::string &entry) {
    for (const std::string &name : names)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e)
    if (!dropped(*e)) env.push_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Runs `corvane ARGS...` (the build's program) in `folder` with `env`.
inline CorvaneRun RunCorvaneIn(const std::string &folder, const std::vector<std::string> &args,
                               const std::vector<std::string> &env, const std::string &input = "") {
  const std::string stem = ::testing::TempDir() + "corvane_run_" + std::to_string(getpid());
  const std::string inPath = stem + ".in", outPath = stem + ".out", errPath = stem + ".err";
  std::ofstream(inPath, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = CV_BINARY_DIR "/bin/corvane";
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char *> envp;
  for (std::string &e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  CorvaneRun r;
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int wstatus;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = CorvaneReadAll(outPath);
  r.err = CorvaneReadAll(errPath);
  unlink(inPath.c_str());
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return r;
}

#endif
