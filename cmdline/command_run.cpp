// Running the folders of a command line through the selection run.

#include "command_run.h"

#include "page_index.h"
#include "selection.h"

#include <cstring>
#include <vector>

namespace {

// Fills list with folder and the names of group from *next on, as many as
// one list holds; *next moves past them. A name that could not fit even
// into an empty list is noted as not read and passed over.
void FillList(const FolderGroup& group, size_t* next, std::vector<char>* list)
{
    std::fill(list->begin(), list->end(), '\0');
    size_t used = group.folder.size() + 1;
    memcpy(list->data(), group.folder.c_str(), used);
    int position = 0;
    for (; *next < group.names.size() && position <= kMaxListPosition; ++*next, ++position) {
        const std::string& name = group.names[*next];
        // The name, its NUL and the list's ending NUL must fit.
        if (used + name.size() + 2 > list->size()) {
            if (position > 0)
                break;
            NoteFileNotRead(group.folder + "\\" + name);
            continue;
        }
        memcpy(list->data() + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
}

void RunGroup(const FolderGroup& group, RunTotals* totals)
{
    if (group.names.empty())
        return;  // only names that are not there: no run, no index
    std::vector<char> list(kSelectionSize);
    size_t next = 0;
    StartRun();
    for (const auto& name : group.gone)
        RecordFileNotRead(name.c_str());  // counted with the plan's problems
    FillList(group, &next, &list);
    g_folderPrefix = MakeFolderPrefix(list.data(), g_folderPrefix);
    ScanSelection(list.data());
    while (next < group.names.size()) {
        FillList(group, &next, &list);
        ScanSelection(list.data());
    }
    FinishRun(group.folder.c_str());
    AddRunToTotals(totals);
}

}  // namespace

RunTotals RunSourcePlan(const SourcePlan& plan)
{
    RunTotals totals;
    for (const auto& problem : plan.problems) {
        ++totals.filesNotScanned;
        totals.unreadFiles.push_back(problem.path + " (" + problem.reason + ")");
    }
    for (const auto& group : plan.groups)
        RunGroup(group, &totals);
    return totals;
}

std::string ComposeReport(const RunTotals& totals)
{
    std::string report;
    for (const auto& path : totals.unreadFiles)
        report += "not read: " + path + "\r\n";
    for (const auto& path : totals.unwrittenPages)
        report += "not written: " + path + "\r\n";
    report += "pages written: " + std::to_string(totals.pagesTried - totals.pagesFailed) +
              ", output folders: " + std::to_string(totals.outputFolders) +
              ", pages not written: " + std::to_string(totals.pagesFailed) +
              ", files not read: " + std::to_string(totals.filesNotScanned) + "\r\n";
    return report;
}

ExitCode ExitCodeFor(const RunTotals& totals)
{
    if (totals.pagesFailed > 0 || totals.filesNotScanned > 0)
        return kExitFailures;
    return totals.tagsFound ? kExitDone : kExitNoTags;
}
