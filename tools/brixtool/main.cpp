// brixtool: headless command-line access to Brix projects for scripts and tests.
#include "Command.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

// The list is created on the first call, so registrations in other source files can use it
// whatever order their static objects are initialised in.
std::vector<BrixToolCommand> &brixToolCommands()
{
    static std::vector<BrixToolCommand> commands;
    return commands;
}

static void printHelp(std::ostream &out)
{
    // A sorted copy, because the registration order across source files is not fixed.
    auto commands = brixToolCommands();
    std::sort(commands.begin(), commands.end(),
        [](const auto &a, const auto &b) { return a.name < b.name; });
    out << "Usage: brixtool COMMAND [ARGS...]\n\nCommands:\n";
    for (const auto &c : commands)
        out << "  brixtool " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    out << "\nbrixtool --help shows this text.\n";
}

int main(int argc, char **argv)
{
    // Help shown for a missing command goes to the error stream with code 2; requested help goes
    // to standard output with 0.
    if (argc < 2) {
        printHelp(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(std::cout);
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto &command : brixToolCommands()) {
        if (command.name != name)
            continue;
        // Found anywhere among the arguments, --help wins and the command does not run.
        if (std::find(args.begin(), args.end(), "--help") != args.end()) {
            std::cout << "Usage: brixtool " << command.name << ' ' << command.usage << '\n'
                      << command.summary << '\n';
            return 0;
        }
        // BrixToolUsageError derives from std::exception, so it must be caught first to get the
        // usage text and code 2. Other failures give code 1.
        try {
            return command.run(args);
        } catch (const BrixToolUsageError &e) {
            std::cerr << "brixtool " << command.name << ": " << e.what() << '\n'
                      << "Usage: brixtool " << command.name << ' ' << command.usage << '\n';
            return 2;
        } catch (const std::exception &e) {
            std::cerr << "brixtool " << command.name << ": " << e.what() << '\n';
            return 1;
        }
    }
    std::cerr << "brixtool: unknown command \"" << name << "\"\n";
    printHelp(std::cerr);
    return 2;
}
