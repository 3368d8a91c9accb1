#ifndef CMDLINE_COMMAND_RUN_H
#define CMDLINE_COMMAND_RUN_H

// A planned command line, run: each folder group as one run of the selection,
// in lists of the open dialog's form, and the report of what they did.

#include "run_state.h"
#include "source_plan.h"
#include "warning_report.h"

#include <string>

enum ExitCode {
    kExitDone = 0,         // every page written, every file read
    kExitFailures = 1,     // some page not written or some file not read
    kExitNoTags = 2,       // no "@function" line met, nothing failed
    kExitUsage = 3,        // the command line was wrong
    kExitStopped = 4,      // Ctrl+C or Ctrl+Break stopped the runs
    kExitWarnings = 5,     // /WX: some tag gave a warning, nothing else failed
};

// Runs every group of plan, one run per folder with one index, and gives
// what they did added up; the plan's problems count as files not read. The
// top of each tree gets its start page, even when it holds no source.
RunTotals RunSourcePlan(const SourcePlan& plan);

// The lines for standard output, each ended by CR LF: one per tag warning
// (in form's way), one per file not read, one per page or index not written,
// one per start page written, "stopped: Ctrl+C" when the user stopped the
// runs, a line when no @function was found and nothing failed (exit code 2),
// then the sums, the count of pages left as they were, and the count of
// warnings when there are any. Without warningLines, the report from its
// first line that is no warning.
std::string ComposeReport(const RunTotals& totals, const WarningForm& form = WarningForm(), bool warningLines = true);

// The report as ComposeReport gives it, handed to write in parts: the lines
// of the warnings a few thousand at a time, in one piece of memory used
// again for each, then the rest. 100,000 warnings are then told for about
// what writing them costs.
void WriteReport(const RunTotals& totals, const WarningForm& form, void (*write)(const std::string& part));

// With warningsAsErrors (/WX), warnings are a failure of their own, below
// any other.
ExitCode ExitCodeFor(const RunTotals& totals, bool warningsAsErrors = false);

#endif
