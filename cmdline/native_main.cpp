// The program's command line built natively: the same planning, runs and
// report as Brindlewright.exe from a command line, with no window and no
// message box (/q changes nothing). The browser test and the benchmark run
// it over generated trees. Ctrl+C (SIGINT) stops it as it stops the Windows
// program, and a second one ends it at once.
//
//   brindlewright_native [/q] [/s] [/W0] [/WX] [/SARIF:FILE] [/BASELINE:FILE] PATH...

#include "command_line.h"
#include "command_run.h"
#include "source_plan.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t interrupts = 0;  // SIGINTs so far

void OnInterrupt(int signal)
{
    if (interrupts++ > 0)
        std::_Exit(128 + signal);
    RequestStop();  // a lock-free atomic store: safe in a handler
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.version && !line.help) {
        printf("%s\n", kVersionLine);
        return kExitDone;
    }
    if (line.help || !line.usageError.empty()) {
        std::string program = argc > 0 ? argv[0] : "brindlewright_native";
        program = program.substr(program.find_last_of('/') + 1);
        if (!line.help)
            fprintf(stderr, "%s: %s\n\n", program.c_str(), line.usageError.c_str());
        fputs(UsageText(program).c_str(), line.help ? stdout : stderr);
        return line.help ? kExitDone : kExitUsage;
    }
    (void)std::signal(SIGINT, OnInterrupt);  // the default ends the run anywhere
#ifdef SIGXFSZ
    // A file size limit (ulimit -f) then fails the write, which is told as
    // a full disk, instead of ending the run without a report.
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
    RunTotals totals = RunSourcePlan(PlanSources(line.paths, line.subfolders));
    WarningForm form = WarningFormHere();
    FinishWarnings(line.warnings, form, &totals);
    WriteReport(totals, form, [](const std::string& part) {
        (void)fwrite(part.data(), 1, part.size(), stdout);  // the exit code tells the rest
    });
    return ExitCodeFor(totals, line.warnings.asErrors);
}
