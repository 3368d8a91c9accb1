#ifndef CMDLINE_COMMAND_LINE_H
#define CMDLINE_COMMAND_LINE_H

// The command line: switches and paths, and the paths turned into the source
// files of each folder, ready to run as selection lists. Portable: folders
// are listed and paths looked at through the platform seam.
//
//   Brindlewright.exe [/q] [/s] PATH...

#include <string>
#include <vector>

extern const char kUsageText[];  // what /? prints

struct CommandLine {
    bool quiet = false;       // /q: no message box
    bool subfolders = false;  // /s: folders include the folders below them
    bool help = false;        // /?: the usage text and nothing else
    std::string usageError;   // why the line cannot be run; empty when it can
    std::vector<std::string> paths;  // files, folders and patterns, as given
};

// Reads the arguments behind the program's name. A switch is one of the
// known ones, in either letter case, with / or -, anywhere before "--";
// any other argument that names an existing file or folder is a path, so
// that Unix paths under Wine (/home/me/src) are taken as paths.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The chosen files of one folder, in the order they were first named.
struct FolderGroup {
    std::string folder;              // full path, no trailing separator
    std::vector<std::string> names;  // file names alone
    std::vector<std::string> gone;   // names given in the folder that are not there
};

// A path that gives no file to read, and why.
struct PathProblem {
    std::string path;
    std::string reason;
};

struct SourcePlan {
    std::vector<FolderGroup> groups;  // folders in the order they first appear
    std::vector<PathProblem> problems;
};

// Turns paths into folder groups: a file stands for itself, a pattern in the
// last part for the files it matches, a folder for its C and C++ sources
// (and, with subfolders, those of every folder below but the output
// folders). A file named twice runs once.
SourcePlan PlanSources(const std::vector<std::string>& paths, bool subfolders);

// Whether name matches a pattern of * and ? (or several, split by ';').
bool MatchesPattern(const char* name, const char* patterns, bool ignoreCase);

#endif
