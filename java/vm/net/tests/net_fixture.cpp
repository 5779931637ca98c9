/*
 * Creates one VM over the host's lookups and sockets and lets the tests call static Java methods
 * in it, getting text back. main() fills the service table before the runtime takes it, lays out
 * the archives, creates the VM and only then runs the tests. Run finds the class and turns a
 * result or an exception into a string. The echo server keeps one state record, shared by its
 * starter and its own thread, so it serves one test at a time.
 */
#include "net_fixture.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>

#include "basert16/prclock.h"
#include "basert16/prsocket.h"
#include "basert16/prthread.h"
#include "beanvm16/jvconsole.h"
#include "beanvm16/jvsys.h"
#include "hostsvc/hostsockets.h"
#include "beanvm16/jvcallin.h"
#include "cvtest/startvm.h"
#include "cvtest/main.h"

namespace nett {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(CV_BINARY_DIR) / "java" / "netfix";
char g_classPath[] = "C:\\lib.zip;C:\\fix.zip";
ExecEnv g_env;
// Only the host's lookups and sockets: memory and the rest stay the
// runtime's own, as in the other VM test programs.
PRHostServices g_services;
// Starts as a failure, since 0 means the VM was created.
int16 g_result = 1;
std::string g_root;

// The echo server's state, shared with its thread.
struct Echo {
  WSSocket listener = WS_INVALID_SOCKET;
  int32 echoed = 0;
} g_echo;

int32 dropConsole(FILE *, const char *, va_list) { return 0; }

void echo(void *, void *) {
  const WSSocket peer = ACCEPT(g_echo.listener, nullptr, nullptr);
  for (char buffer[1500];;) {
    const intn n = RECV(peer, buffer, sizeof buffer, 0);
    // Zero is the end of the stream and a negative value an error. A short send ends the loop too,
    // so only chunks sent back whole are counted.
    if (n <= 0 || SEND(peer, buffer, n, 0) != n) break;
    g_echo.echoed += n;
  }
  CLOSESOCKET(peer);
  CLOSESOCKET(g_echo.listener);
}

}  // namespace

int16 CreationResult() { return g_result; }

std::string Run(const char *className, const char *method) {
  const std::string name = std::string("nett/") + className;
  ClassHandle *cb = jt::SystemClass(name.c_str());
  if (cb == nullptr) return "no class " + name;
  return jt::ResultOrThrown(
      &g_env, reinterpret_cast<JHandle *>(execute_java_static_method(&g_env, cb, method, "()Ljava/lang/String;")));
}

std::string Run(const char *className, const char *method, int32 port) {
  const std::string name = std::string("nett/") + className;
  ClassHandle *cb = jt::SystemClass(name.c_str());
  if (cb == nullptr) return "no class " + name;
  return jt::ResultOrThrown(&g_env, reinterpret_cast<JHandle *>(execute_java_static_method(
                                       &g_env, cb, method, "(I)Ljava/lang/String;", port)));
}

int32 StartEchoServer() {
  // Clears an earlier server's count before the new thread can add to it.
  g_echo = {};
  g_echo.listener = SOCKET(WS_AF_INET, WS_SOCK_STREAM, 0);
  WSSockAddrIn at = {};
  at.sin_family = WS_AF_INET;
  at.sin_addr.s_addr = HTONL(0x7F000001);
  intn length = sizeof at;
  // The port was left 0, so the system picks a free one and GETSOCKNAME reads it back. Listening
  // starts before the thread does, so a client may connect before ACCEPT is reached.
  if (BIND(g_echo.listener, reinterpret_cast<WSSockAddr *>(&at), sizeof at) != 0 || LISTEN(g_echo.listener, 1) != 0 ||
      GETSOCKNAME(g_echo.listener, reinterpret_cast<WSSockAddr *>(&at), &length) != 0)
    return 0;
  PRThread *thread = PR_CreateThread("echo", 12, 0);
  if (thread == nullptr) return 0;
  PR_Start(thread, echo, nullptr, nullptr);
  return NTOHS(at.sin_port);
}

int32 EchoedBytes() { return g_echo.echoed; }

}  // namespace nett

using namespace nett;

// The VM is created here, below every test frame, so that the collector's
// stack scan covers the objects the tests hold.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (cvtest_EachCaseAlone()) return cvtest_RunEachCaseAlone(argv[0]);
  cvtest_StartRuntime("java.net tests", [] {
    HostFillSocketSlots(&g_services);
    PR_MDInit(&g_services);
  });
  g_root = cvtest_RootWithArchives(kFixtures.string(), "cvnet");
  SetConsoleOutputHook(dropConsole);
  g_result = cvtest_CreateVM(&g_env, g_classPath);
  const int status = RUN_ALL_TESTS();
  // Given an error code, remove_all reports a failed clean-up there instead of throwing, and the
  // tests' status stands.
  std::error_code error;
  fs::remove_all(g_root, error);
  return status;
}
