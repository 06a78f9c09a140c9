// brixtool export: the data export of one search, as the search window's export runs it.
#include "Command.h"

#include "model/Container.h"
#include "model/ContainerSearch.h"
#include "model/ExportData.h"

// With the search command: fills the engine from KIND's criteria options.
void readSearchCriteria(
    TContainerSearch &e, const std::string &kind, const std::vector<std::string> &args);

namespace {

// Arguments after PROJECT and KIND are split: --mode and --output are consumed here with their
// values, and the rest keep their order for readSearchCriteria, which raises a usage error for
// what it does not know.
int exportData(const std::vector<std::string> &args)
{
    if (args.size() < 2)
        throw BrixToolUsageError("expected PROJECT.brx and KIND");
    // Stays empty without --mode and reaches ExportResults that way.
    std::string mode;
    std::string target;
    bool haveTarget = false;
    std::vector<std::string> criteria;
    for (size_t i = 2; i < args.size(); ++i) {
        const bool takesValue = args[i] == "--mode" || args[i] == "--output";
        if (!takesValue) {
            criteria.push_back(args[i]);
            continue;
        }
        // An option at the very end has no value: with PROJECT Notes --mode, i is 2 and the size
        // 3.
        if (i + 1 >= args.size())
            throw BrixToolUsageError(args[i] + " needs a value");
        if (args[i] == "--mode") {
            // The increment steps over the value, so it is not read as a criterion. A repeated
            // option overwrites the earlier value.
            mode = args[++i];
            if (mode != ExportSmall && mode != ExportBig)
                throw BrixToolUsageError("--mode must be ExSmall or ExBig, not \"" + mode + "\"");
        } else {
            target = args[++i];
            haveTarget = true;
        }
    }
    if (!haveTarget)
        throw BrixToolUsageError("--output TARGET is required");

    TContainer project;
    TContainerSearch engine(&project);
    // Criteria are checked before Open, so a wrong one is reported without touching the project
    // file.
    readSearchCriteria(engine, args[1], criteria);
    project.Open(args[0]);
    ExportResults(engine, args[1], mode, target);
    return 0;
}

const BrixToolRegistration exportCommand(
    { "export", "PROJECT.brx KIND [criteria] [--mode ExSmall|ExBig] --output TARGET",
        "Exports the results of a search (criteria as for search) as the project TARGET.brx;\n"
        "      ExSmall (the default) writes notes and attachments, ExBig sheets and links too.",
        exportData });

} // namespace
