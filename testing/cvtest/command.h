/*
 * command.h: what a shell command of the machine's tools (cjpeg, djpeg,
 * Debian's python3) prints, for tests that hold our output to theirs.
 *
 * cvtest_CommandOutput runs the command through the shell and answers its
 * standard output whole ("" when it could not be started; its status is
 * not read: the callers check what it printed).
 */
#ifndef CVTEST_COMMAND_H
#define CVTEST_COMMAND_H

#include <cstdio>
#include <string>

inline std::string cvtest_CommandOutput(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

#endif
