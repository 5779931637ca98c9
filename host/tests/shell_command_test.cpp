// `corvane shell`: in process, a launcher's side played from the message
// source while the shell serves; as programs, boothook starting the shell
// with its command line when no shell runs.
#include "corvanerun.h"
#include "readmesession.h"
#include "shellcmd.h"

#include "win16/clock.h"
#include "win16/ddeml.h"
#include "win16/message.h"
#include "win16/window.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the launcher's side found of the shell.
struct Probe {
  // Set on the first call, so the launcher plays once. A test can also read it to learn whether
  // the shell waited for a message at all.
  bool done = false;
  LRESULT reply = -1;
  // Each transaction overwrites it, so it tells only how the last text fared.
  HDDEDATA executed = 0;
  std::vector<std::string> texts;
};

// DdeInitialize needs a callback, but this client only sends, so there is nothing to answer.
HDDEDATA clientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// Plays the launcher once the shell waits for its first message.
BOOL launcherSide(DWORD, void *closure) {
  // Every path returns FALSE: the launcher's work is done by the calls made here, not by a message
  // handed back to the shell's loop.
  auto &p = *static_cast<Probe *>(closure);
  if (p.done) return FALSE;
  // Set before the calls below, so that if one of them comes back to the message source, the
  // nested call returns at once.
  p.done = true;
  // FindWindow ignores case in titles, so the lower-case spelling finds "Corvane's Hidden Frame".
  HWND frame = FindWindow(nullptr, "corvane's hidden frame");
  if (frame == 0) return FALSE;
  // Registering the same string gives both sides the same message number. The frame's answer is
  // the value given by --reply.
  p.reply = SendMessage(frame, RegisterWindowMessage("ExitingCorvane"), 0, 0);
  DWORD inst = 0;
  DdeInitialize(&inst, clientCallback, APPCMD_CLIENTONLY, 0);
  HCONV conv = DdeConnect(inst, DdeCreateStringHandle(inst, "CVCMDLINE", CP_WINANSI),
                          DdeCreateStringHandle(inst, "WWW_ProcessCMDLINE", CP_WINANSI), nullptr);
  // The size includes the closing null, so even the empty text sends one byte. The timeout of 3000
  // ms makes each transaction wait for its result, which keeps the executes in order.
  for (const std::string &t : p.texts)
    p.executed = DdeClientTransaction(t.c_str(), static_cast<DWORD>(t.size() + 1), conv, 0, CF_TEXT,
                                      XTYP_EXECUTE, 3000, nullptr);
  // Also ends the conversation and frees the string handles made above, none of which is released
  // by itself.
  DdeUninitialize(inst);
  return FALSE;
}

// Runs the shell in this process, off the shared desktop.
int runShell(std::vector<std::string> args) {
  args.insert(args.begin(), {"shell", "--alone"});
  std::vector<char *> argv;
  // The pointers are taken only once args is complete, because inserting moves the strings and
  // would leave earlier pointers dangling.
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return corvane_RunShell(static_cast<int>(args.size()), argv.data());
}

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path again.
std::string temp(const char *name) { return ::testing::TempDir() + name + std::to_string(getpid()); }

TEST(ShellCommand, AnswersTheLauncherAndLogsItsStartAndEachExecute) {
  w16_DriveClock(0, 1000, TRUE);
  Probe probe;
  // The second text shows the log's escapes: the tab becomes \x09, the backslash \x5C and the byte
  // E9 \xE9, while spaces stay. The empty text still gives an "execute " line.
  probe.texts = {"-x one two", "tab\there \\ \xE9", ""};
  w16_SetMessageSource(launcherSide, &probe);
  const std::string log = temp("shell-log");
  // The shell's own options end at "-x", the first word it does not know. The three words from
  // there on are logged as arguments, and "a b" stays one word.
  EXPECT_EQ(runShell({"--reply", "10", "--log", log, "--for", "70000", "-x", "a b", "-"}), 0);
  // Detached before probe goes out of scope, since the source holds its address.
  w16_SetMessageSource(nullptr, nullptr);
  EXPECT_EQ(probe.reply, 10);
  EXPECT_EQ(probe.executed, TRUE);
  EXPECT_EQ(CorvaneReadAll(log), "start 3\narg -x\narg a b\narg -\n"
                                 "execute -x one two\nexecute tab\\x09here \\x5C \\xE9\nexecute \n");
  EXPECT_GE(GetTickCount(), 71000u);  // it served for the whole time
  EXPECT_EQ(FindWindow(nullptr, "Corvane's Hidden Frame"), 0);
  // Neither the shell's nor the client's DDE strings may remain once both have finished.
  EXPECT_EQ(w16_DdeStringHandleCount(), 0u);
}

TEST(ShellCommand, AnswersTheReplyItIsGivenAndEndsAtOnceByDefault) {
  // The number is read as unsigned 32 bits, so 4294967295 has all bits set and comes back as -1 in
  // the signed LRESULT.
  for (const auto &[option, reply] : {std::pair<const char *, LRESULT>{"0", 0}, {"5", 5}, {"4294967295", -1}}) {
    w16_DriveClock(0, 1000, TRUE);
    Probe probe;
    w16_SetMessageSource(launcherSide, &probe);
    const std::string log = temp("shell-reply");
    EXPECT_EQ(runShell({"--log", log, "--reply", option, "--for", "10"}), 0);
    EXPECT_EQ(probe.reply, reply) << option;
    // Reset in place: the message source still points at this object, so done would turn true if
    // the second run waited for a message.
    probe = Probe{};
    // After "--" even words that look like the shell's options are arguments. Without --for the
    // shell logs its start and ends.
    EXPECT_EQ(runShell({"--log", log, "--", "--reply", "7"}), 0);
    EXPECT_FALSE(probe.done);  // no message was waited for
    // Holds the second run's lines alone, so each start writes the log afresh.
    EXPECT_EQ(CorvaneReadAll(log), "start 2\narg --reply\narg 7\n");
    w16_SetMessageSource(nullptr, nullptr);
  }
}

TEST(ShellCommand, RefusesBadCommandLinesAndAnUnwritableLog) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char *says;
  };
  // A bad command line gives status 2, a log that cannot be written gives 1. 4294967296 is the
  // first number past 32 bits.
  const Case cases[] = {
      {{"--reply"}, 2, "corvane shell: --reply needs a value"},
      {{"--reply", "ten"}, 2, "corvane shell: --reply takes a 32-bit number, not ten"},
      {{"--reply", "4294967296"}, 2, "corvane shell: --reply takes a 32-bit number, not 4294967296"},
      {{"--for", "-1"}, 2, "corvane shell: --for takes milliseconds up to a day, not -1"},
      {{"--log", "/nonexistent/folder/log"}, 1, "corvane shell: cannot write /nonexistent/folder/log: "},
  };
  for (const Case &c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runShell(c.args), c.status) << c.says;
    std::string err = ::testing::internal::GetCapturedStderr();
    // Searching back from position 0 matches only at the start, so whatever follows the expected
    // words is left open.
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
  }
}

// Runs a program of the build in `folder` and reads its standard output
// until every process holding it (the program and what it started) ended;
// the program's status.
int runToTheEnd(const std::string &folder, const std::vector<std::string> &words, std::string *out,
                std::string *err) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const std::string errPath = temp("prog-err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child only; the test's own working folder stays as it was.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  // Errors go to a file rather than a second pipe, so the single read loop below cannot stall on a
  // full one.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char *> argv;
  for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // This process must drop its own write end, or the read loop would never see the end of the
  // output.
  close(pipeEnds[1]);
  char buffer[4096];
  // Ends once the last holder of the write end has gone. A shell started by boothook inherits it,
  // so its output is collected even if boothook ended earlier.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out->append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = -1;
  // The spawn result is tested first, because pid is then still 0 and waitpid(0) would wait for
  // any child of the process group.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
  *err = CorvaneReadAll(errPath);
  // A program ended by a signal gives 128 plus its number, as shells do: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ShellCommand, TheLauncherStartsItWithTheCommandLineWhenNoShellRuns) {
  // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char folder[] = "/tmp/launch-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string boothook = CV_BINARY_DIR "/bin/boothook";
  struct Case {
    std::vector<std::string> args;
    std::string log;
  };
  // Words are split again at spaces, so the five arguments of the last case arrive as nine. The
  // shell metacharacters stay plain text, and "--log pwned" is logged as arguments. With no log
  // file named, the log comes out on standard output.
  const Case cases[] = {
      {{"-x", "one", "two"}, "start 3\narg -x\narg one\narg two\n"},
      {{}, "start 0\n"},
      {{"a;touch pwned", "$(touch pwned)", "`touch pwned`", "|", "--log", "pwned"},
       "start 9\narg a;touch\narg pwned\narg $(touch\narg pwned)\narg `touch\narg pwned`\narg |\n"
       "arg --log\narg pwned\n"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> words = {boothook};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::string out, err;
    EXPECT_EQ(runToTheEnd(folder, words, &out, &err), 0);
    EXPECT_EQ(out, c.log);
    EXPECT_EQ(err, "");
  }
  struct stat st;
  // A failing stat means that no "pwned" exists: neither a touch command nor the --log word
  // created it.
  EXPECT_NE(stat((std::string(folder) + "/pwned").c_str(), &st), 0) << "the line reached a shell";
  std::string cleanup = std::string("rm -rf ") + folder;
  EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

// Starts `corvane shell ARGS...` in `folder`, its log in `log`, and waits
// until it serves on the desktop there; its process id, or -1.
pid_t startShell(const std::string &folder, const std::vector<std::string> &args) {
  std::vector<std::string> words = {CV_BINARY_DIR "/bin/corvane", "shell"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // The socket carries the new shell's process id, so its appearance shows that this very shell is
  // on the desktop.
  const std::string socket = folder + "/.cvdesk/p" + std::to_string(pid);
  // Looks every 10 ms, at most 400 times, so it waits about four seconds before giving up.
  for (int i = 0; i < 400 && access(socket.c_str(), F_OK) != 0; ++i) usleep(10000);
  return access(socket.c_str(), F_OK) == 0 ? pid : -1;
}

TEST(ShellCommand, ARunningShellGetsTheLaunchersLineByDdeOrTurnsItAway) {
  char folder[] = "/tmp/launch-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/shell.log";
  struct Case {
    const char *reply;
    std::string log;
    std::string err;
  };
  // With reply 10 the launcher's words arrive as one execute line, semicolon included. With reply
  // 5 the shell logs no execute, and the launcher prints its message box on standard error
  // instead. The launcher's status is 0 either way.
  const Case cases[] = {
      {"10", "start 1\narg up\nexecute -x one two;three\n", ""},
      {"5", "start 1\narg up\n",
       "box [Corvane] You can't start CORVANE.EXE at this time.  Wait for CORVANE.EXE to completely exit "
       "and try again.\n"},
  };
  for (const Case &c : cases) {
    // 1500 ms must be long enough for the launcher to find the shell still serving, and it also
    // lets the shell end by itself for the waitpid below.
    pid_t shell = startShell(folder, {"--reply", c.reply, "--for", "1500", "--log", log, "--", "up"});
    ASSERT_GT(shell, 0);
    std::string out, err;
    EXPECT_EQ(runToTheEnd(folder, {CV_BINARY_DIR "/bin/boothook", "-x", "one", "two;three"}, &out, &err), 0);
    EXPECT_EQ(err, c.err) << c.reply;
    EXPECT_EQ(out, "");
    int status = -1;
    // Waiting first ensures that the log is complete before it is read and that this shell is gone
    // before the next case starts one.
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(CorvaneReadAll(log), c.log) << c.reply;
  }
  struct stat st;
  EXPECT_NE(stat((std::string(folder) + "/.cvdesk").c_str(), &st), 0) << "the desktop's folder is left";
  std::string cleanup = std::string("rm -rf ") + folder;
  EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

}  // namespace

// The README's launcher session, run as it stands in a folder of its own.
TEST(ShellCommand, TheReadmeSessionRunsAsShown) {
  const std::vector<SessionStep> steps = ReadmeSession("launcher");
  // Stops the test if the README's markers are missing, since an empty session would pass the loop
  // without running anything.
  ASSERT_EQ(steps.size(), 2u);
  // Each command gets a new shell starting in the same folder, so files carry over from one step
  // to the next but variables and folder changes do not.
  for (const SessionStep &s : steps) {
    int status;
    EXPECT_EQ(RunInShell(::testing::TempDir(), s.command, &status), s.output) << s.command;
  }
}
