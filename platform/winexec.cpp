// winexec.cpp: WinExec over the project's own programs (winexec.h): the
// command line is split into an argument vector by blanks alone and the
// program started with posix_spawn, never through a command shell.
#include "win16/winexec.h"

#include "win16/dosfile.h"
#include "w16kernel.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char **environ;

namespace w16exec {
namespace {

// The programs of the project a command line may start: the DOS name and
// the words put before the line's own arguments.
struct OwnProgram {
  const char *name;
  std::vector<const char *> leading;
};
// "--" ends corvane's options: the line's words are the shell's arguments,
// never options of the stand-in (its log file among them).
const OwnProgram kOwnPrograms[] = {
    {"corvane", {"shell", "--"}},  // the browser shell's stand-in
    {"boothook", {}},
};

W16WinExecRecorder g_recorder = nullptr;
void *g_recorderClosure = nullptr;
std::vector<pid_t> g_started;  // children not yet reaped

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> words(const char *line) {
  std::vector<std::string> out;
  for (const char *p = line; *p != '\0';) {
    while (isBlank(*p)) p++;
    const char *start = p;
    while (*p != '\0' && !isBlank(*p)) p++;
    if (p > start) out.emplace_back(start, p);
  }
  return out;
}

// The folder part of a DOS name (empty for a bare name), without its last
// separator, and the name after it.
void splitPath(const std::string &path, std::string *folder, std::string *name) {
  size_t cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) {
    folder->clear();
    *name = path;
    return;
  }
  *folder = path.substr(0, path[cut] == ':' ? cut + 1 : cut);
  *name = path.substr(cut + 1);
}

bool sameFolder(std::string a, std::string b) {
  for (std::string *s : {&a, &b})
    for (char &c : *s)
      if (c == '/') c = '\\';
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string programFolder() {
  char file[256];
  GetModuleFileName(0, file, sizeof file);
  std::string folder, name;
  splitPath(file, &folder, &name);
  return folder;
}

const OwnProgram *ownProgram(std::string name) {
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
    name.resize(name.size() - 4);
  for (const OwnProgram &p : kOwnPrograms)
    if (strcasecmp(p.name, name.c_str()) == 0) return &p;
  return nullptr;
}

// Why a program that is not ours cannot start: what DOS finds at its name.
UINT refusal(const std::string &path, const std::string &folder) {
  W16Stat st;
  if (dos_stat(path.c_str(), &st) == 0) return W16_EXEC_INVALID_EXE;
  if (folder.empty() || dos_stat(folder.c_str(), &st) == 0 || folder.back() == ':')
    return W16_EXEC_FILE_NOT_FOUND;
  return W16_EXEC_PATH_NOT_FOUND;
}

void reap() {
  std::erase_if(g_started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

UINT spawn(const std::vector<std::string> &argv) {
  if (access(argv[0].c_str(), X_OK) != 0) return W16_EXEC_FILE_NOT_FOUND;
  std::vector<char *> pointers;
  for (const std::string &a : argv) pointers.push_back(const_cast<char *>(a.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = 0;
  int error = posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers.data(), environ);
  if (error != 0) return error == ENOMEM || error == EAGAIN ? W16_EXEC_OUT_OF_MEMORY : W16_EXEC_INVALID_EXE;
  g_started.push_back(pid);
  return W16_EXEC_STARTED;
}

}  // namespace
}  // namespace w16exec

using namespace w16exec;

UINT WinExec(const char *commandLine, UINT show) {
  reap();
  std::vector<std::string> given = words(commandLine != nullptr ? commandLine : "");
  if (given.empty()) return W16_EXEC_FILE_NOT_FOUND;
  std::string folder, name;
  splitPath(given[0], &folder, &name);
  const OwnProgram *own = ownProgram(name);
  if (own == nullptr || (!folder.empty() && !sameFolder(folder, programFolder())))
    return refusal(given[0], folder);
  std::vector<std::string> argv = {w16kernel::besideProgram(own->name)};
  argv.insert(argv.end(), own->leading.begin(), own->leading.end());
  argv.insert(argv.end(), given.begin() + 1, given.end());
  if (g_recorder == nullptr) return spawn(argv);
  std::vector<const char *> pointers;
  for (const std::string &a : argv) pointers.push_back(a.c_str());
  pointers.push_back(nullptr);
  return g_recorder(commandLine, pointers.data(), show, g_recorderClosure);
}

W16WinExecRecorder w16_SetWinExecRecorder(W16WinExecRecorder recorder, void *closure) {
  W16WinExecRecorder previous = g_recorder;
  g_recorder = recorder;
  g_recorderClosure = closure;
  return previous;
}
