#ifndef CMDLINE_SOURCE_PLAN_H
#define CMDLINE_SOURCE_PLAN_H

// The paths of a command line turned into the source files of each folder,
// ready to run as selection lists: the planner. Portable: folders are
// listed and paths looked at through the platform seam.

#include "folder_runs.h"
#include "run_state.h"
#include "tree_place.h"

#include <string>
#include <vector>

extern const char kMisspeltName[];  // why a name the code page cannot spell is not read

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

#endif
