#ifndef CMDLINE_WARNING_REPORT_H
#define CMDLINE_WARNING_REPORT_H

// The tag warnings of a command line's runs as its user and a CI read them:
// the report's lines in the form compilers give (Visual Studio's error list
// and most log readers take it), GitHub Actions' workflow commands, a
// baseline of known warnings that are not told again, and a SARIF 2.1.0 log.

#include "run_state.h"

#include <string>
#include <vector>

// How the report shows the warnings besides their lines.
struct WarningForm {
    bool workflowCommands = false;  // GitHub Actions: a "::warning" line behind each
    std::string currentFolder;      // where the paths of those start from
};

// "<source>(<line>): warning BW1nn: <text>", without a line end.
std::string WarningLine(const TagWarning& warning);

// Appends the report's lines of the warnings from first to last (not
// included) to lines, each ended by CR LF, each followed by its workflow
// command when form says so; lines grows once, to the size they need.
void AppendWarningLines(std::string* lines, const TagWarning* first, const TagWarning* last, const WarningForm& form);

// "::warning file=<path>,line=<n>,title=BW1nn::<text>", the path from
// currentFolder (the full path when the source is not below it) with '/'.
std::string WorkflowCommandLine(const TagWarning& warning, const std::string& currentFolder);

// source's path from currentFolder, with '/' between its parts; the full
// path with '/' when it is not below currentFolder.
std::string PathFromFolder(const std::string& source, const std::string& currentFolder);

// The form for this process: workflow commands when GITHUB_ACTIONS is
// "true", and the current folder.
WarningForm WarningFormHere();

// Reads a baseline: a file of warning lines as the report prints them. False,
// with why, when it cannot be read.
bool ReadBaseline(const std::string& path, std::vector<std::string>* lines, std::string* why);

// Takes out of totals each warning that a warning line of baseline matches,
// its "(<line>)" aside, and its path's letter case and separators, and taken
// from currentFolder where it is below it on either side. Each line of the
// baseline matches one warning, so that a warning that comes once more than
// before is told; lines that match nothing are fine.
void DropKnownWarnings(const std::vector<std::string>& baseline, const std::string& currentFolder, RunTotals* totals);

// The warning switches of a command line.
struct WarningSwitches {
    bool silent = false;                // /W0: no warning told, counted or logged
    bool asErrors = false;              // /WX: warnings end the command line with exit code 5
    std::string sarifPath;              // /SARIF:FILE; empty without
    std::string baselinePath;           // /BASELINE:FILE; empty without
    std::vector<std::string> baseline;  // its lines, read with the command line
};

// What the switches do once the runs are done: the warnings of the baseline
// and, with /W0, all of them taken out of totals; the SARIF log written, or
// noted in totals as not written, with why.
void FinishWarnings(const WarningSwitches& switches, const WarningForm& form, RunTotals* totals);

// The SARIF 2.1.0 log of the warnings in totals: the tool, its rules, and
// each warning with its source (a URI from currentFolder) and line.
std::string ComposeSarifLog(const RunTotals& totals, const std::string& currentFolder);

// Writes the log to path whole, through a temporary beside it; false, with
// the report's line for it (its path and why), when it is not in place (the
// earlier file then stays as it was).
bool WriteSarifLog(const std::string& path, const std::string& log, std::string* line);

#endif
