/*
 * services_fixture.h: what the tests of the runtime's services share.
 *
 * ServicesTest installs a host services table (the C heap, an environment
 * of the test's own) and makes a fresh temporary folder drive C:'s root,
 * removed again after the test.  The runtime's diagnostic stream, opened on
 * the null device at start, can be sent to a file and read back (the file
 * goes with the test's root).
 */
#ifndef SERVICES_FIXTURE_H
#define SERVICES_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "basert16/prhost.h"

namespace st {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* The host folder standing for C:\. */
  std::string root;
  /* The table the runtime runs on; a test may replace slots before use. */
  PRHostServices host{};

  /* Sets (or with an empty value removes) a variable of the environment. */
  void setEnv(const std::string &name, const std::string &value);
  /* The bytes of a file under the root ("" when there is none). */
  std::string hostBytes(const std::string &name);
  void hostFile(const std::string &name, const std::string &bytes);
};

/* Sends the diagnostic stream (the runtime must be started) to a file;
 * Diagnostics() gives what was written since. */
void CaptureDiagnostics();
std::string Diagnostics();

/* printf into a string: the expected texts that hold addresses. */
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace st

#endif
