/*
 * command.h: tests that run a tool of the machine (a Python model, sox,
 * PIL, cjpeg, djpeg) and read what it printed.
 *
 * cvtest_RunCommand runs a shell command line and answers its exit status
 * (as pclose gives it; -1 when it could not start) and everything it wrote
 * to standard output and standard error.  cvtest_CommandOutput answers its
 * standard output alone ("" when it could not be started; its status is
 * not read: the callers check what it printed).
 */
#ifndef CVTEST_COMMAND_H
#define CVTEST_COMMAND_H

#include <cstdio>
#include <string>

struct cvtest_CommandOutcome {
    int status;
    std::string output;
};

inline cvtest_CommandOutcome cvtest_RunPipe(const std::string &command)
{
    cvtest_CommandOutcome r{-1, {}};
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
        r.output.append(chunk, n);
    r.status = pclose(p);
    return r;
}

inline cvtest_CommandOutcome cvtest_RunCommand(const std::string &command)
{
    return cvtest_RunPipe(command + " 2>&1");
}

inline std::string cvtest_CommandOutput(const std::string &command)
{
    return cvtest_RunPipe(command).output;
}

#endif
