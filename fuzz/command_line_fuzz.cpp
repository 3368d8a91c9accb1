// Arbitrary command lines through the parser and the planner, over a small
// folder tree that this target makes up: one argument per line of the input.
//
// The planner looks at the tree of stubs/made_up_tree.cpp, not at the disk.
// The checks: the switches and paths are the arguments, every planned file
// is a file of the tree in a folder of the tree, none twice, never one from
// an output folder, and every path either plans files or is named as a
// problem.

#include "fuzz_check.h"

#include "command_line.h"
#include "command_run.h"
#include "paths.h"
#include "platform.h"
#include "source_plan.h"
#include "stubs/made_up_tree.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }

    CommandLine line = ParseCommandLine(arguments);
    FUZZ_CHECK(line.paths.size() <= arguments.size());
    for (const auto& path : line.paths)
        FUZZ_CHECK(std::find(arguments.begin(), arguments.end(), path) != arguments.end());
    FUZZ_CHECK(line.help || line.version || !line.usageError.empty() || !line.paths.empty());
    // A known switch is a path only behind "--".
    auto isSwitch = [](const std::string& a) { return Folded(a) == "/q" || Folded(a) == "-s" || a == "/?"; };
    size_t switchesBehind = 0;
    bool ended = false;
    for (const auto& argument : arguments) {
        switchesBehind += ended && isSwitch(argument);
        ended = ended || argument == "--";
    }
    FUZZ_CHECK(static_cast<size_t>(std::count_if(line.paths.begin(), line.paths.end(), isSwitch)) <= switchesBehind);

    for (bool subfolders : {false, true}) {
        SourcePlan plan = PlanSources(line.paths, subfolders);
        std::set<std::string> folders;
        size_t files = 0, gone = 0;
        for (const auto& group : plan.groups) {
            FUZZ_CHECK(folders.insert(Folded(group.folder)).second);
            FUZZ_CHECK(TheTree().kinds.count(Folded(group.folder)) == 0 ||
                       TheTree().kinds.at(Folded(group.folder)) == kPathFolder);
            FUZZ_CHECK(Folded(group.folder).find("brindlewright") == std::string::npos);
            FUZZ_CHECK(!group.names.empty() || !group.gone.empty());
            gone += group.gone.size();
            std::set<std::string> names;
            for (const auto& name : group.names) {
                FUZZ_CHECK(names.insert(Folded(name)).second);
                std::string path = group.folder.back() == '\\' ? group.folder + name : group.folder + "\\" + name;
                FUZZ_CHECK(PlatformPathKind(path.c_str()) == kPathFile);
                FUZZ_CHECK(TheTree().spelled.at(Folded(path)).substr(path.size() - name.size()) == name);
                ++files;
            }
        }
        // Each tree's top is a folder given with subfolders, inside no other
        // tree; its folders are folders of the tree below it, never an
        // output folder or one reached through a link.
        for (const auto& tree : plan.trees) {
            FUZZ_CHECK(subfolders);
            FUZZ_CHECK(PlatformPathKind(tree.top.c_str()) == kPathFolder);  // a root is named by its letter alone
            std::string below;
            for (const auto& other : plan.trees)
                FUZZ_CHECK(&other == &tree || (!PathFrom(other.top, tree.top, &below) && Folded(other.top) != Folded(tree.top)));
            for (const auto& folder : tree.folders) {
                FUZZ_CHECK(PathFrom(tree.top, folder, &below) && IsPathBelow(below));
                FUZZ_CHECK(TheTree().kinds.at(Folded(folder)) == kPathFolder);
                FUZZ_CHECK(Folded(folder).find("loop") == std::string::npos);
            }
        }
        FUZZ_CHECK(plan.problems.size() + gone <= line.paths.size());
        FUZZ_CHECK(plan.problems.size() + gone + (files > 0 ? 1 : 0) >= (line.paths.empty() ? 0u : 1u));
        RunTotals totals;
        totals.unreadFiles = plan.problems;
        totals.filesNotScanned = static_cast<int>(plan.problems.size());
        std::string report = ComposeReport(totals);
        FUZZ_CHECK(report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0);
    }
    return 0;
}
