#ifndef CMDLINE_COMMAND_LINE_H
#define CMDLINE_COMMAND_LINE_H

// The command line: its switches and its paths, the parser. What the paths
// name is planned by source_plan.h, their wildcards are path_patterns.h's.
// Portable: paths are looked at through the platform seam.
//
//   Brindlewright.exe [/q] [/s] PATH...

#include "warning_report.h"

#include <string>
#include <vector>

extern const char kVersionLine[];  // what /version prints: "Brindlewright 1.1.0"

struct CommandLine {
    bool quiet = false;       // /q: no message box
    bool subfolders = false;  // /s: folders include the folders below them
    bool help = false;        // /?: the usage text and nothing else
    bool version = false;     // /version: the program's name and version, and nothing else
    std::string usageError;   // why the line cannot be run; empty when it can
    std::vector<std::string> paths;  // files, folders and patterns, as given
    std::vector<std::string> misspelt;  // paths the code page cannot spell, with '?' for what it lacks
    WarningSwitches warnings;  // /W0, /WX, /SARIF:FILE, /BASELINE:FILE, the baseline read
};

// What /? prints: the version on its first line, and the usage naming the
// program as it was started ("Brindlewright.com").
std::string UsageText(const std::string& program);

// Reads the arguments behind the program's name. A switch is one of the
// known ones, in either letter case, with / or -, anywhere before "--";
// any other argument that names an existing file or folder is a path, so
// that Unix paths under Wine (/home/me/src) are taken as paths. An argument
// marked in misspelt (as the shell found it) is a path that cannot be
// looked for: its '?'s stand for characters the code page lacks. The
// baseline of /BASELINE: is read here: one that cannot be read makes the
// line wrong.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::vector<bool>& misspelt = {});

#endif
