#ifndef CMDLINE_COMMAND_LINE_H
#define CMDLINE_COMMAND_LINE_H

// The command line: switches and paths, and the paths turned into the source
// files of each folder, ready to run as selection lists. Portable: folders
// are listed and paths looked at through the platform seam.
//
//   Brindlewright.exe [/q] [/s] PATH...

#include "folder_runs.h"
#include "run_state.h"
#include "tree_place.h"
#include "warning_report.h"

#include <string>
#include <vector>

extern const char kVersionLine[];  // what /version prints: "Brindlewright 1.1.0"
extern const char kMisspeltName[];  // why a name the code page cannot spell is not read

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

struct SourcePlan {
    std::vector<FolderGroup> groups;   // folders in the order they first appear
    std::vector<FileNotRead> problems; // paths that give no file to read, and why
    std::vector<FolderTree> trees;     // the folders taken with subfolders, none inside another
};

// Turns paths into folder groups: a file stands for itself, a pattern in the
// last part for the files it matches, a folder for its C and C++ sources
// (and, with subfolders, those of every folder below but the output
// folders, and the folder is the top of a tree). A file named twice runs
// once. The misspelt paths, which the code page cannot spell, are not read:
// each is a file of its folder's run when that folder is there.
SourcePlan PlanSources(const std::vector<std::string>& paths, bool subfolders,
                       const std::vector<std::string>& misspelt = {});

// Whether name matches a pattern of * and ? (or several, split by ';').
bool MatchesPattern(const char* name, const char* patterns, bool ignoreCase);

#endif
