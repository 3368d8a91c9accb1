// The paths of a command line planned into the source files of each folder.

#include "source_plan.h"

#include "file_names.h"
#include "output_names.h"
#include "path_patterns.h"
#include "paths.h"
#include "platform.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

const char kMisspeltName[] = "the name has characters outside the ANSI code page";

namespace {

// The C and C++ sources and headers a tree holds, matched in any letter
// case. The open dialog's filter shows fewer; a folder run takes them all.
const char kSourcePatterns[] = "*.c;*.cc;*.cpp;*.cxx;*.c++;*.h;*.hh;*.hpp;*.hxx;*.h++;*.inl;*.ipp";
const char kFolderTooLong[] = "longer than 2,046 characters";  // kMaxFolderLength
const char kFileTooLong[] = "longer than 2,047 characters";    // kMaxSourcePathLength

// Longer than limit, less any prefix.
bool TooLong(const std::string& path, int limit)
{
    return path.size() - PathPrefixLength(path) > static_cast<size_t>(limit);
}

// A folder that this program writes its pages into.
bool IsOutputFolderName(const std::string& name) { return SameFileName(name, kOutputFolderName); }

// Without its trailing separators, but a root keeps what makes it one: "/"
// stays, and "C:\" becomes "C:", which the run makes "C:\" again.
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && IsPathSeparator(path.back()))
        path.pop_back();
    return path;
}

// The names of a folder's listing: each as listed, and the first of those
// that the file system takes for each folded name.
struct Spellings {
    std::unordered_set<std::string> listed;
    std::unordered_map<std::string, std::string> byFolded;
};

// The plan being made: groups by folder and the names already in each.
// Folders and names are kept as the disk lists them, so that two that
// differ only in letter case, as a case-sensitive folder holds them, stay
// two; a name the user typed is first spelt as the disk spells it.
struct Planner {
    SourcePlan plan;
    std::vector<std::unordered_set<std::string>> namesSeen;  // per group
    std::unordered_map<std::string, size_t> groupOf;         // each folder's group, spelt as listed
    std::unordered_map<std::string, Spellings> spellings;    // per folder
    bool subfolders;
};

void AddProblem(Planner* planner, const std::string& path, const std::string& reason)
{
    planner->plan.problems.push_back({path, reason});
}

// The group of folder, made when it has none yet; identity, where not 0,
// the folder's as the walk listed it. Looked up by hash: a tree of tens of
// thousands of folders must not cost a walk of all the groups for each file.
size_t GroupFor(Planner* planner, const std::string& folder, uint64_t identity = 0)
{
    auto found = planner->groupOf.emplace(folder, planner->plan.groups.size());  // spelt as listed: see Planner
    if (found.second) {
        planner->plan.groups.push_back({folder, {}, {}});
        planner->namesSeen.emplace_back();
    }
    if (identity != 0)
        planner->plan.groups[found.first->second].identity = identity;
    return found.first->second;
}

void AddFile(Planner* planner, const std::string& folder, const std::string& name, uint64_t identity = 0)
{
    size_t group = GroupFor(planner, folder, identity);
    if (planner->namesSeen[group].insert(name).second)
        planner->plan.groups[group].names.push_back(name);
}

// Name order, letter case ignored, so that two runs over a folder agree.
bool ComesBefore(const FolderEntry& a, const FolderEntry& b) { return FileNameComesBefore(a.name, b.name); }

// A file of a listing that may be read: no folder, and nothing that opens a
// device (a Unix device under Wine). A name such as aux.c is a file of the
// folder: the seam opens it as one, never the device.
bool IsSourceCandidate(const FolderEntry& entry) { return !entry.isFolder && !entry.isSpecial; }

// Why a listed name may not be joined to its folder's path: a character
// the system would read as a separator (a Linux name may hold "\"), which
// would lead the path elsewhere, up the tree and out of it; null when it
// may.
const char* NameProblem(const std::string& name)
{
    if (name.find('\\') != std::string::npos)
        return "the name holds \"\\\"";
    if (name.find('/') != std::string::npos)
        return "the name holds \"/\"";
    if (name == "." || name == "..")
        return "the name is a folder's own";
    return nullptr;
}

// The folder's entries in name order, listed through the folder as opened
// from the first named characters of its path (the folder the user named)
// through real folders only: a folder swapped for a link since its parent
// was listed lists nothing of where it leads. Null when it was listed, else
// why not.
const char* ListSorted(const std::string& folder, size_t named, uint64_t identity, std::vector<FolderEntry>* entries)
{
    PlatformFolder opened;
    FolderOpening opening = PlatformOpenSourceFolder(folder.c_str(), named, identity, &opened);
    bool listed = false;
    try {
        listed = opening == kFolderOpened && PlatformListOpenedFolder(&opened, entries);
    } catch (...) {
        PlatformCloseOutputFolder(&opened);
        throw;
    }
    PlatformCloseOutputFolder(&opened);
    if (!listed)
        return opening == kFolderIsLink    ? "reached through a link"
               : opening == kFolderChanged ? "not the folder that was listed"
                                           : "the folder cannot be listed";
    std::sort(entries->begin(), entries->end(), ComesBefore);
    return nullptr;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return IsPathSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

// name as the folder's listing spells it, as the open dialog would give it:
// itself when listed so, else the listed name that the file system takes
// for it; name itself when the folder cannot be listed.
std::string SpelledName(Planner* planner, const std::string& folder, const std::string& name)
{
    auto known = planner->spellings.find(folder);
    if (known == planner->spellings.end()) {
        known = planner->spellings.emplace(folder, Spellings()).first;
        std::vector<FolderEntry> entries;
        if (PlatformListFolder(folder.c_str(), &entries)) {
            for (const auto& entry : entries) {
                known->second.listed.insert(entry.name);
                known->second.byFolded.emplace(FoldedFileName(entry.name), entry.name);
            }
        }
    }
    if (known->second.listed.count(name) != 0)
        return name;
    auto spelled = known->second.byFolded.find(FoldedFileName(name));
    return spelled != known->second.byFolded.end() ? spelled->second : name;
}

// The full path as the disk spells each of its folders and its name, where
// letter case is ignored and the user may have typed it otherwise; a drive
// letter in upper case. A server's root, a prefixed path and what is not
// there stay as given.
std::string DiskSpelling(Planner* planner, const std::string& full)
{
    if (!FileNamesIgnoreCase() || IsPrefixed(full))
        return full;
    size_t start = 0;
    bool drive = full.size() >= 2 && full[1] == ':' && (full.size() == 2 || IsPathSeparator(full[2]));
    if (drive) {
        start = full.size() == 2 ? 2 : 3;  // a root is named by its letter alone
    } else if (full.size() >= 2 && IsPathSeparator(full[0]) && IsPathSeparator(full[1])) {
        start = full.find_first_of("\\/", 2);  // past the server
        start = start == std::string::npos ? full.size() : full.find_first_of("\\/", start + 1);  // and the share
        start = start == std::string::npos ? full.size() : start + 1;
    } else {
        return full;
    }
    std::string spelled = full.substr(0, start);
    if (drive && spelled[0] >= 'a' && spelled[0] <= 'z')
        spelled[0] = static_cast<char>(spelled[0] - 'a' + 'A');
    while (start < full.size()) {
        size_t end = full.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = full.size();
        std::string folder = WithoutTrailingSeparators(spelled);
        spelled += SpelledName(planner, folder, full.substr(start, end - start));
        if (end < full.size())
            spelled += '\\';
        start = end + 1;
    }
    return spelled;
}

// A file of a listing: a source of the folder's run, or, when the code page
// cannot spell its name, a file of the run that cannot be opened by it,
// which the folder's index lists with the others not read. identity: the
// folder's, as the walk listed it; 0 when none.
void AddListedFile(Planner* planner, const std::string& folder, const FolderEntry& entry, uint64_t identity = 0)
{
    if (entry.misspelt)
        planner->plan.groups[GroupFor(planner, folder, identity)].gone.push_back({Joined(folder, entry.name), kMisspeltName});
    else
        AddFile(planner, folder, entry.name, identity);
}

// The folder's sources, and with subfolders those of the folders below it;
// identity: the folder's file id as its parent's listing gave it, which it
// must still have, 0 for a folder that was named.
void AddFolder(Planner* planner, const std::string& folder, const std::string& shown, uint64_t identity = 0)
{
    std::vector<FolderEntry> entries;
    size_t named = planner->subfolders ? planner->plan.trees.back().top.size() : folder.size();
    if (const char* problem = ListSorted(folder, named, identity, &entries)) {
        AddProblem(planner, shown, problem);
        return;
    }
    bool mayHaveIndex = false;  // it holds sources, or an output folder from an earlier run
    for (const auto& entry : entries) {
        if (IsSourceCandidate(entry) && MatchesPattern(entry.name.c_str(), kSourcePatterns, true)) {
            if (const char* problem = NameProblem(entry.name)) {
                AddProblem(planner, Joined(folder, entry.name), problem);
                continue;
            }
            AddListedFile(planner, folder, entry, identity);
            mayHaveIndex = true;
        }
        mayHaveIndex = mayHaveIndex || (entry.isFolder && !entry.isLink && IsOutputFolderName(entry.name));
    }
    if (!planner->subfolders)
        return;
    // The tree's folders in walk order: each before the folders below it.
    FolderTree& tree = planner->plan.trees.back();
    if (mayHaveIndex && folder != tree.top)
        tree.folders.push_back(folder);
    for (const auto& entry : entries) {
        // Links may lead back up the tree; the output folders hold pages.
        if (entry.isFolder && !entry.isLink && !IsOutputFolderName(entry.name)) {
            std::string below;
            if (const char* problem = NameProblem(entry.name))
                AddProblem(planner, Joined(folder, entry.name), problem);
            else if (entry.misspelt)
                AddProblem(planner, Joined(folder, entry.name), kMisspeltName);
            else if (!PlatformFullPath(Joined(folder, entry.name).c_str(), &below) || TooLong(below, kMaxFolderLength))
                AddProblem(planner, Joined(folder, entry.name), kFolderTooLong);
            else
                AddFolder(planner, below, below, entry.identity);
        }
    }
}

void AddPattern(Planner* planner, const std::string& path, size_t lastPart)
{
    std::string folderAsGiven = lastPart > 0 ? path.substr(0, lastPart) : ".";
    std::string folder;
    if (!PlatformFullPath(folderAsGiven.c_str(), &folder) || PlatformPathKind(folder.c_str()) != kPathFolder) {
        AddProblem(planner, path, "no such folder");
        return;
    }
    folder = DiskSpelling(planner, WithoutTrailingSeparators(folder));
    if (TooLong(folder, kMaxFolderLength)) {
        AddProblem(planner, path, kFolderTooLong);
        return;
    }
    if (IsOutputFolderName(folder.substr(LastPartStart(folder)))) {
        AddProblem(planner, path, "inside an output folder of Brindlewright");
        return;
    }
    std::vector<FolderEntry> entries;
    if (const char* problem = ListSorted(folder, folder.size(), 0, &entries)) {
        AddProblem(planner, path, problem);
        return;
    }
    std::string pattern = path.substr(lastPart);
    bool matched = false;
    for (const auto& entry : entries) {
        if (IsSourceCandidate(entry) && MatchesPattern(entry.name.c_str(), pattern.c_str(), FileNamesIgnoreCase())) {
            if (const char* problem = NameProblem(entry.name))
                AddProblem(planner, Joined(folder, entry.name), problem);
            else
                AddListedFile(planner, folder, entry);
            matched = true;
        }
    }
    if (!matched)
        AddProblem(planner, path, "no file matches");
}

// Why path cannot name anything to run, from its shape alone; null when it
// may.
const char* ShapeProblem(const std::string& path, size_t lastPart)
{
    if (TooLong(path, kMaxSourcePathLength))
        return kFileTooLong;
    if (HasWildcardInFolder(path, lastPart))
        return "a pattern in a folder part is not supported";
    // CON, NUL, COM1 and the like open devices that may wait forever.
    if (IsReservedDeviceName(path.c_str() + lastPart))
        return "a device, not a file";
    return nullptr;
}

// Why path names nothing. Windows allows no quote in a name: one in a path
// is the quote of "C:\with space\", which the command line's rules read as
// a quote inside the argument, so the user hears how to write it.
std::string MissingPathReason(const std::string& path)
{
    size_t quote = path.find('"');
    if (quote == std::string::npos)
        return "no such file or folder";
    return "a quoted path that ends in \\\" keeps the quote; write \"" + path.substr(0, quote) +
           "\" without the last \\";
}

// A path that names nothing to read (kind missing or other). A name chosen
// in a folder that is there: that folder's run counts it, and its index
// lists it.
void AddGonePath(Planner* planner, const std::string& path, const std::string& parent, bool inOutputFolder,
                 PathKind kind)
{
    std::string reason = kind == kPathMissing ? MissingPathReason(path) : "a pipe or a device, not a file";
    if (!parent.empty() && !inOutputFolder && PlatformPathKind(parent.c_str()) == kPathFolder)
        planner->plan.groups[GroupFor(planner, parent)].gone.push_back({path, reason});
    else
        AddProblem(planner, path, reason);
}

// A path that names a folder, full as the disk spells it.
void AddFolderPath(Planner* planner, const std::string& path, const std::string& full, const std::string& lastName)
{
    if (IsOutputFolderName(lastName)) {
        AddProblem(planner, path, "an output folder of Brindlewright");
    } else if (TooLong(full, kMaxFolderLength)) {
        AddProblem(planner, path, kFolderTooLong);
    } else {
        if (planner->subfolders)
            planner->plan.trees.push_back({full, {}});
        AddFolder(planner, full, path);
    }
}

// A path that names a file in parent.
void AddFilePath(Planner* planner, const std::string& path, const std::string& parent, const std::string& lastName,
                 bool inOutputFolder)
{
    if (inOutputFolder)
        AddProblem(planner, path, "inside an output folder of Brindlewright");
    else
        AddFile(planner, parent, SpelledName(planner, parent, lastName));
}

void AddPath(Planner* planner, const std::string& path)
{
    if (path.empty()) {
        AddProblem(planner, "\"\"", "an empty argument");
        return;
    }
    size_t lastPart = LastPartStart(path);
    if (const char* problem = ShapeProblem(path, lastPart)) {
        AddProblem(planner, path, problem);
        return;
    }
    if (IsPattern(path, lastPart)) {
        AddPattern(planner, path, lastPart);
        return;
    }

    std::string full;
    if (!PlatformFullPath(path.c_str(), &full) || TooLong(full, kMaxSourcePathLength)) {
        AddProblem(planner, path, kFileTooLong);
        return;
    }
    full = DiskSpelling(planner, WithoutTrailingSeparators(full));
    size_t lastStart = LastPartStart(full);
    std::string lastName = full.substr(lastStart);
    std::string parent = WithoutTrailingSeparators(full.substr(0, lastStart));
    bool inOutputFolder = IsOutputFolderName(parent.substr(LastPartStart(parent)));
    PathKind kind = PlatformPathKind(full.c_str());
    switch (kind) {
    case kPathMissing:
    case kPathOther: AddGonePath(planner, path, parent, inOutputFolder, kind); break;
    case kPathFolder: AddFolderPath(planner, path, full, lastName); break;
    case kPathFile: AddFilePath(planner, path, parent, lastName, inOutputFolder); break;
    }
}

// A path the code page cannot spell: never looked for, since its '?'s could
// match other files. When its folder is spelt whole and there, the file is
// that folder's run's, and its index lists it with the others not read.
void AddMisspeltPath(Planner* planner, const std::string& path)
{
    size_t lastStart = LastPartStart(path);
    std::string parent = WithoutTrailingSeparators(path.substr(0, lastStart));
    std::string full;
    if (lastStart > 0 && parent.find('?', PathPrefixLength(parent)) == std::string::npos &&
        PlatformFullPath(parent.c_str(), &full) && !TooLong(full, kMaxFolderLength) &&
        PlatformPathKind(full.c_str()) == kPathFolder) {
        full = DiskSpelling(planner, WithoutTrailingSeparators(full));
        if (!IsOutputFolderName(full.substr(LastPartStart(full)))) {
            planner->plan.groups[GroupFor(planner, full)].gone.push_back({path, kMisspeltName});
            return;
        }
    }
    AddProblem(planner, path, kMisspeltName);
}

}  // namespace

SourcePlan PlanSources(const std::vector<std::string>& paths, bool subfolders, const std::vector<std::string>& misspelt)
{
    Planner planner;
    planner.subfolders = subfolders;
    for (const auto& path : misspelt)
        AddMisspeltPath(&planner, path);
    for (const auto& path : paths)
        AddPath(&planner, path);
    // A folder inside another one's tree, or given twice, is part of that
    // tree: its walk saw it all.
    std::vector<FolderTree>& trees = planner.plan.trees;
    std::vector<bool> inside(trees.size());
    for (size_t i = 0; i < trees.size(); ++i) {
        std::string below;
        for (size_t j = 0; j < trees.size() && !inside[i]; ++j) {
            inside[i] = j != i && (PathFrom(trees[j].top, trees[i].top, &below) ||
                                   (j < i && trees[j].top == trees[i].top));
        }
    }
    std::vector<FolderTree> tops;
    for (size_t i = 0; i < trees.size(); ++i) {
        if (!inside[i])
            tops.push_back(std::move(trees[i]));
    }
    trees = std::move(tops);
    return std::move(planner.plan);
}
