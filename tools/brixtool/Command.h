#pragma once

#include <stdexcept>
#include <string>
#include <vector>

/**
 * One sub-command of brixtool. Each command lives in its own source file and registers itself
 * with a static BrixToolRegistration, so main() only dispatches.
 */
struct BrixToolCommand
{
    std::string name;
    std::string usage; // argument synopsis, e.g. "PROJECT.brx"
    std::string summary; // one line for --help
    int (*run)(const std::vector<std::string> &args);
};

/** Thrown by a command for wrong arguments; main() prints the command's usage and exits 2. */
struct BrixToolUsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Refuses a call with another number of arguments than the command takes. */
inline void expectArgs(const std::vector<std::string> &args, size_t count)
{
    if (args.size() != count)
        throw BrixToolUsageError("expected " + std::to_string(count) + " argument"
            + (count == 1 ? "" : "s") + ", got " + std::to_string(args.size()));
}

std::vector<BrixToolCommand> &brixToolCommands();

struct BrixToolRegistration
{
    explicit BrixToolRegistration(BrixToolCommand command)
    {
        brixToolCommands().push_back(std::move(command));
    }
};
