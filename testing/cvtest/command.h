/*
 * command.h: tests that run a tool of the machine (a Python model, sox,
 * PIL) and read what it printed.
 *
 * cvtest_RunCommand runs a shell command line and answers its exit status
 * (as pclose gives it; -1 when it could not start) and everything it wrote
 * to standard output and standard error.
 */
#ifndef CVTEST_COMMAND_H
#define CVTEST_COMMAND_H

#include <cstdio>
#include <string>

struct cvtest_CommandOutcome {
    int status;
    std::string output;  // standard output and error
};

inline cvtest_CommandOutcome cvtest_RunCommand(const std::string &command)
{
    cvtest_CommandOutcome r{-1, {}};
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return r;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
        r.output.append(chunk, n);
    r.status = pclose(p);
    return r;
}

#endif
