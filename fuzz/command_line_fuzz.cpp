// Arbitrary command lines through the parser and the planner, over a small
// folder tree that this target makes up: one argument per line of the input.
//
// Like the selection target, it brings its own platform seam: nothing on the
// disk is looked at. The tree's names ignore letter case, as on Windows. The
// checks: the switches and paths are the arguments, every planned file is a
// file of the tree in a folder of the tree, none twice, never one from an
// output folder, and every path either plans files or is named as a problem.

#include "fuzz_check.h"

#include "command_line.h"
#include "command_run.h"
#include "platform.h"
#include "tree_index.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const char kCurrentFolder[] = "C:\\src";

std::string Folded(std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// The tree: every folder with its entries, keyed by the folded full path.
struct Tree {
    std::map<std::string, std::vector<FolderEntry>> folders;
    std::map<std::string, PathKind> kinds;
    std::map<std::string, std::string> spelled;  // folded path to its spelling

    void Add(const std::string& folder, const std::string& name, PathKind kind, bool isLink = false)
    {
        std::string path = folder.back() == '\\' ? folder + name : folder + "\\" + name;
        folders[Folded(folder)].push_back({name, kind == kPathFolder, isLink, kind == kPathOther});
        kinds[Folded(path)] = kind;
        spelled[Folded(path)] = path;
        if (kind == kPathFolder)
            folders[Folded(path)];
    }
};

const Tree& TheTree()
{
    static Tree tree = [] {
        Tree t;
        t.kinds["c:\\"] = kPathFolder;
        t.folders["c:\\"];
        t.Add("C:\\", "src", kPathFolder);
        t.Add("C:\\", "top.c", kPathFile);
        for (const char* name : {"a.cpp", "B.h", "c.c", "notes.txt", "-x.cpp", "CON.c"})
            t.Add("C:\\src", name, kPathFile);
        t.Add("C:\\src", "sub", kPathFolder);
        t.Add("C:\\src", "Brindlewright", kPathFolder);
        t.Add("C:\\src", "loop", kPathFolder, true);
        t.Add("C:\\src", "locked", kPathFolder);
        t.Add("C:\\src", "dev", kPathOther);
        t.Add("C:\\src\\sub", "e.cpp", kPathFile);
        t.Add("C:\\src\\sub", "deeper", kPathFolder);
        t.Add("C:\\src\\sub\\deeper", "f.h", kPathFile);
        t.Add("C:\\src\\Brindlewright", "g.cpp", kPathFile);
        t.Add("C:\\src\\loop", "h.c", kPathFile);
        return t;
    }();
    return tree;
}

}  // namespace

// The seam, over the tree. Nothing is ever opened or made: the planner only
// looks, and this target does not run the plan.
bool PlatformCreateFolder(const char*) { FUZZ_CHECK(false); return false; }
FILE* PlatformOpenFile(const char*, const char*) { FUZZ_CHECK(false); return nullptr; }
// Names as Windows compares them, ASCII letters in any case.
void PlatformGetFileNameRules(FileNameRules* rules)
{
    rules->ignoreCase = true;
    for (int b = 0; b < 256; ++b) {
        rules->fold[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        rules->leadByte[b] = false;
    }
}
bool PlatformLinkBytes(const std::string& name, std::string* bytes) { *bytes = name; return true; }
const char* PlatformCodePageName() { return "windows-1252"; }

// Absolute from C:\src, with "." and ".." taken away and / as \; a trailing
// separator stays, as the system's own full paths keep it.
bool PlatformFullPath(const char* path, std::string* full)
{
    std::string text = path;
    for (char& c : text)
        c = c == '/' ? '\\' : c;
    if (text.empty())
        return false;
    if (text.size() == 2 && text[1] == ':')
        text += '\\';  // the planner names a drive's root by its letter alone
    bool absolute = text.size() >= 3 && text[1] == ':' && text[2] == '\\';
    std::string joined = absolute ? text : std::string(kCurrentFolder) + "\\" + text;
    std::vector<std::string> parts;
    size_t start = 3;
    for (size_t end; start <= joined.size(); start = end + 1) {
        end = joined.find('\\', start);
        if (end == std::string::npos)
            end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    *full = joined.substr(0, 3);
    for (size_t i = 0; i < parts.size(); ++i)
        *full += (i > 0 ? "\\" : "") + parts[i];
    if (text.back() == '\\' && full->back() != '\\')
        *full += '\\';
    return full->size() < 1024;
}

PathKind PlatformPathKind(const char* path)
{
    std::string full;
    if (!PlatformFullPath(path, &full))
        return kPathMissing;
    while (full.size() > 3 && full.back() == '\\')
        full.pop_back();
    auto kind = TheTree().kinds.find(Folded(full));
    return kind == TheTree().kinds.end() ? kPathMissing : kind->second;
}

bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries)
{
    std::string full;
    if (!PlatformFullPath(folder, &full))
        return false;
    auto found = TheTree().folders.find(Folded(full));
    if (found == TheTree().folders.end() || Folded(full) == "c:\\src\\locked")
        return false;
    entries->insert(entries->end(), found->second.begin(), found->second.end());
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }

    CommandLine line = ParseCommandLine(arguments);
    FUZZ_CHECK(line.paths.size() <= arguments.size());
    for (const auto& path : line.paths)
        FUZZ_CHECK(std::find(arguments.begin(), arguments.end(), path) != arguments.end());
    FUZZ_CHECK(line.help || !line.usageError.empty() || !line.paths.empty());
    // A known switch is a path only behind "--".
    auto isSwitch = [](const std::string& a) { return Folded(a) == "/q" || Folded(a) == "-s" || a == "/?"; };
    size_t switchesBehind = 0;
    bool ended = false;
    for (const auto& argument : arguments) {
        switchesBehind += ended && isSwitch(argument);
        ended = ended || argument == "--";
    }
    FUZZ_CHECK(static_cast<size_t>(std::count_if(line.paths.begin(), line.paths.end(), isSwitch)) <= switchesBehind);

    for (bool subfolders : {false, true}) {
        SourcePlan plan = PlanSources(line.paths, subfolders);
        std::set<std::string> folders;
        size_t files = 0, gone = 0;
        for (const auto& group : plan.groups) {
            FUZZ_CHECK(folders.insert(Folded(group.folder)).second);
            FUZZ_CHECK(TheTree().kinds.count(Folded(group.folder)) == 0 ||
                       TheTree().kinds.at(Folded(group.folder)) == kPathFolder);
            FUZZ_CHECK(Folded(group.folder).find("brindlewright") == std::string::npos);
            FUZZ_CHECK(!group.names.empty() || !group.gone.empty());
            gone += group.gone.size();
            std::set<std::string> names;
            for (const auto& name : group.names) {
                FUZZ_CHECK(names.insert(Folded(name)).second);
                std::string path = group.folder.back() == '\\' ? group.folder + name : group.folder + "\\" + name;
                FUZZ_CHECK(PlatformPathKind(path.c_str()) == kPathFile);
                FUZZ_CHECK(TheTree().spelled.at(Folded(path)).substr(path.size() - name.size()) == name);
                ++files;
            }
        }
        // Each tree's top is a folder given with subfolders, inside no other
        // tree; its folders are folders of the tree below it, never an
        // output folder or one reached through a link.
        for (const auto& tree : plan.trees) {
            FUZZ_CHECK(subfolders);
            FUZZ_CHECK(PlatformPathKind(tree.top.c_str()) == kPathFolder);  // a root is named by its letter alone
            std::string below;
            for (const auto& other : plan.trees)
                FUZZ_CHECK(&other == &tree || (!PathFrom(other.top, tree.top, &below) && Folded(other.top) != Folded(tree.top)));
            for (const auto& folder : tree.folders) {
                FUZZ_CHECK(PathFrom(tree.top, folder, &below) && IsPathBelow(below));
                FUZZ_CHECK(TheTree().kinds.at(Folded(folder)) == kPathFolder);
                FUZZ_CHECK(Folded(folder).find("loop") == std::string::npos);
            }
        }
        FUZZ_CHECK(plan.problems.size() + gone <= line.paths.size());
        FUZZ_CHECK(plan.problems.size() + gone + (files > 0 ? 1 : 0) >= (line.paths.empty() ? 0u : 1u));
        RunTotals totals;
        totals.unreadFiles = plan.problems;
        totals.filesNotScanned = static_cast<int>(plan.problems.size());
        std::string report = ComposeReport(totals);
        FUZZ_CHECK(report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0);
    }
    return 0;
}
