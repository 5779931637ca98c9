/*
 * Gives each test a private C: drive, heap functions and environment by filling a host services
 * table before the runtime uses it. The table's slots are plain function pointers, so the state
 * they and the free helpers need lives in globals that SetUp resets or replaces. Diagnostics must
 * be captured before they are read back.
 */
#include "services_fixture.h"

#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "basert16/prthread.h"
#include "win16/dosfile.h"
#include "printernal.h"

namespace st {

namespace {

std::map<std::string, std::string> g_env;
std::string g_root;  // the current test's root
std::string g_diagnosticsPath;

void *allocate(uint16 size) { return std::malloc(size); }
void *reallocate(void *block, uint16 size) { return std::realloc(block, size); }
void *allocateZeroed(uint16 count, uint16 size) { return std::calloc(count, size); }
void release(void *block) { std::free(block); }
char *getEnv(const char *name) {
  auto it = g_env.find(name);
  // The pointer leads into the map's own string, so it holds only until that variable is changed
  // or removed.
  return it != g_env.end() ? it->second.data() : nullptr;
}

std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void ServicesTest::SetUp() {
  char tmpl[] = "/tmp/services-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  root = g_root = tmpl;
  ASSERT_TRUE(w16dos_SetRoot(root.c_str()));
  g_env.clear();
  host.allocate = allocate;
  host.reallocate = reallocate;
  host.allocateZeroed = allocateZeroed;
  host.release = release;
  host.getEnv = getEnv;
  PR_MDInit(&host);
}

void ServicesTest::TearDown() {
  // The drive is detached from the folder before the folder is deleted.
  w16dos_SetRoot(nullptr);
  std::string command = "rm -rf " + root;
  EXPECT_EQ(std::system(command.c_str()), 0);
}

void ServicesTest::setEnv(const std::string &name, const std::string &value) {
  if (value.empty()) g_env.erase(name);
  else g_env[name] = value;
}

std::string ServicesTest::hostBytes(const std::string &name) { return readAll(root + "/" + name); }

void ServicesTest::hostFile(const std::string &name, const std::string &bytes) {
  std::ofstream(root + "/" + name, std::ios::binary) << bytes;
}

void CaptureDiagnostics() {
  g_diagnosticsPath = g_root + "/.diagnostics";
  ASSERT_NE(_PR_DiagnosticStream(), nullptr);
  ASSERT_NE(std::freopen(g_diagnosticsPath.c_str(), "w", _PR_DiagnosticStream()), nullptr);
}

std::string Diagnostics() {
  // Flushing first makes text still held in the stream's buffer visible to the separate read.
  std::fflush(_PR_DiagnosticStream());
  return readAll(g_diagnosticsPath);
}

std::string Format(const char *format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  // Text beyond 4095 characters is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace st
