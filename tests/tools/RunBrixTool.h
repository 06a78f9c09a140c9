#pragma once

// Running the built brixtool as a script would, for the tests of this folder.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

/** What a run printed on its standard output and the status it ended with (-1: killed). */
struct Result
{
    int status;
    std::string out;
};

inline std::string quoted(const std::string &arg)
{
    std::string q = "'";
    for (const char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/** Runs brixtool with the arguments, after prefix (words of the shell, such as a tracer). */
inline Result brixtool(const std::vector<std::string> &args, const std::string &prefix = {})
{
    std::string command = prefix + quoted(BRIXTOOL);
    for (const std::string &arg : args)
        command += ' ' + quoted(arg);
    command += " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return { -1, {} };
    Result result { 0, {} };
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
