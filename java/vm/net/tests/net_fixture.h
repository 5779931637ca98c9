/*
 * net_fixture.h: a VM created as a host creates one, with the host's
 * services table installed, for the tests of java.net; and an echo server
 * on a runtime thread for the Java programs to talk to.
 *
 * main() installs the host's lookup and socket slots (real POSIX sockets),
 * makes a fresh folder drive C:'s root, copies the class library's and the
 * tests' archives into it and creates the VM with LoadRuntimeLibraries and
 * InitializeJavaVM.  Every connection goes to 127.0.0.1.
 */
#ifndef NET_FIXTURE_H
#define NET_FIXTURE_H

#include <string>

#include "beanvm16/jvexec.h"
#include "jvtest_common.h"

namespace nett {

int16 CreationResult();

/* The text nett.<className>.<method>() (or, with a port, (I)) returns, or
 * "threw C: message" when it leaves an exception pending (then cleared). */
std::string Run(const char *className, const char *method);
std::string Run(const char *className, const char *method, int32 port);

/* Starts a runtime thread listening on a loopback port that accepts one
 * connection and sends back every byte it reads until the end of the
 * stream; the port, or 0 when it cannot listen.  EchoedBytes is what it
 * has sent back so far. */
int32 StartEchoServer();
int32 EchoedBytes();

}  // namespace nett

#endif
