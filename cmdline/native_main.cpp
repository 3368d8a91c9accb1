// The program's command line built natively: the same planning, runs and
// report as Brindlewright.exe from a command line, with no window and no
// message box (/q changes nothing). The browser test and the benchmark run
// it over generated trees.
//
//   brindlewright_native [/q] [/s] PATH...

#include "command_line.h"
#include "command_run.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help || !line.usageError.empty()) {
        if (!line.help)
            fprintf(stderr, "brindlewright_native: %s\n\n", line.usageError.c_str());
        fputs(kUsageText, line.help ? stdout : stderr);
        return line.help ? kExitDone : kExitUsage;
    }
    RunTotals totals = RunSourcePlan(PlanSources(line.paths, line.subfolders));
    std::string report = ComposeReport(totals);
    (void)fwrite(report.data(), 1, report.size(), stdout);  // the exit code tells the rest
    return ExitCodeFor(totals);
}
