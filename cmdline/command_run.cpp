// A command line's plan, run through the selection layer, and its report.

#include "command_run.h"

#include "folder_runs.h"

#include <new>
#include <utility>

// Runs the planned folder groups and turns their totals into a report and an exit code.
// RunSourcePlan enters the plan's problems into the totals first, then hands these to
// RunFolderGroups to go on from. WriteReport sends the warning lines out in parts and leaves the
// rest to ComposeReport, which asks ExitCodeFor whether no tags were found, so that text and exit
// code follow one rule.
RunTotals RunSourcePlan(const SourcePlan& plan)
{
    RunTotals totals;
    for (const auto& problem : plan.problems) {
        // Counted before the push, which may run out of memory: the count can then be higher than
        // the number of files listed.
        ++totals.filesNotScanned;
        try {
            totals.unreadFiles.push_back(problem);
        } catch (const std::bad_alloc&) {
            // the count stays
        }
    }
    return RunFolderGroups(plan.groups, plan.trees, std::move(totals));
}

std::string ComposeReport(const RunTotals& totals, const WarningForm& form, bool warningLines)
{
    std::string report;
    if (warningLines)
        AppendWarningLines(&report, totals.warnings.data(), totals.warnings.data() + totals.warnings.size(), form);
    for (const auto& file : totals.unreadFiles)
        report += "not read: " + file.path + (file.reason.empty() ? "" : " (" + file.reason + ")") + "\r\n";
    for (const auto& path : totals.unwrittenPages)
        report += "not written: " + path + "\r\n";
    for (const auto& path : totals.unwrittenIndexes)
        report += "not written: " + path + "\r\n";
    if (!totals.unwrittenLog.empty())
        report += "not written: " + totals.unwrittenLog + "\r\n";
    for (const auto& path : totals.tornIndexes)
        report += "torn: " + path + " (run /s over the top of the tree to list its folders again)\r\n";
    for (const auto& path : totals.tornLists)
        report += "torn: " + path + " (run /s over the top of the tree to list its functions again)\r\n";
    for (const auto& path : totals.startPages)
        report += "index: " + path + "\r\n";
    // A stopped run may not have reached the tags, so it gets no line about missing ones.
    // ExitCodeFor is asked without warningsAsErrors, so /WX does not change the report.
    if (totals.stopped)
        report += "stopped: Ctrl+C\r\n";
    else if (ExitCodeFor(totals) == kExitNoTags)
        report += "no \"@function\" tag in the files read\r\n";  // or the zeros below would be all it says
    report += "pages written: " + std::to_string(totals.pagesTried - totals.pagesFailed) +
              ", output folders: " + std::to_string(totals.outputFolders) +
              ", pages not written: " + std::to_string(totals.pagesFailed) +
              ", files not read: " + std::to_string(totals.filesNotScanned) + "\r\n";
    // Told against the pages written, not those tried: with 10 tried, 2 failed and 5 unchanged, it
    // says 5 of 8.
    if (totals.pagesUnchanged > 0)
        report += "unchanged: " + std::to_string(totals.pagesUnchanged) + " of " +
                  std::to_string(totals.pagesTried - totals.pagesFailed) + " pages left as they were\r\n";
    if (totals.warningCount > 0)
        report += "warnings: " + std::to_string(totals.warningCount) + "\r\n";
    return report;
}

void WriteReport(const RunTotals& totals, const WarningForm& form, void (*write)(const std::string& part))
{
    const size_t kWarningsAPart = 8192;  // lines of about 100 bytes: a part of about 1 MB
    const TagWarning* first = totals.warnings.data();
    const TagWarning* end = first + totals.warnings.size();
    std::string part;
    // 20,000 warnings go out as parts of 8192, 8192 and 3616 lines; without warnings the loop is
    // skipped and write is called once, below.
    while (first != end) {
        const TagWarning* last = static_cast<size_t>(end - first) > kWarningsAPart ? first + kWarningsAPart : end;
        part.clear();  // its memory stays for the next part
        AppendWarningLines(&part, first, last, form);
        // The next round overwrites part, so write must be done with the text, or have copied it,
        // when it returns.
        write(part);
        first = last;
    }
    write(ComposeReport(totals, form, false));
}

ExitCode ExitCodeFor(const RunTotals& totals, bool warningsAsErrors)
{
    // The order of the tests is the order of precedence: a stopped run with failed pages gives 4,
    // not 1, and a failure hides warnings under /WX.
    if (totals.stopped)
        return kExitStopped;
    if (SomethingFailed(totals))
        return kExitFailures;
    if (warningsAsErrors && totals.warningCount > 0)
        return kExitWarnings;
    return totals.tagsFound ? kExitDone : kExitNoTags;
}
