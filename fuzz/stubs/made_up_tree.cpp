// The platform seam's looking calls over a made-up folder tree of Windows
// names, for the command line's target: the planner sees this tree, and no
// disk. These functions replace the seam's own whole; full paths are made
// by Windows' rule from the made-up current folder C:\src, which no seam
// of the program has natively.

#include "made_up_tree.h"

#include "../fuzz_check.h"

#include <cstring>

namespace {

const char kCurrentFolder[] = "C:\\src";

}  // namespace

std::string Folded(std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

void Tree::Add(const std::string& folder, const std::string& name, PathKind kind, bool isLink)
{
    std::string path = folder.back() == '\\' ? folder + name : folder + "\\" + name;
    folders[Folded(folder)].push_back({name, kind == kPathFolder, isLink, kind == kPathOther});
    kinds[Folded(path)] = kind;
    spelled[Folded(path)] = path;
    if (kind == kPathFolder)
        folders[Folded(path)];
}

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

// The seam, over the tree. Nothing is ever opened or made: the planner only
// looks, and the target does not run the plan.
bool PlatformCreateFolder(const char*) { FUZZ_CHECK(false); return false; }
FILE* PlatformOpenFile(const char*, const char*) { FUZZ_CHECK(false); return nullptr; }
FILE* PlatformOpenSourceFile(const PlatformFolder*, const char*) { FUZZ_CHECK(false); return nullptr; }
// Names as Windows compares them, ASCII letters in any case.
void PlatformGetFileNameRules(FileNameRules* rules)
{
    rules->ignoreCase = true;
    for (int b = 0; b < 256; ++b) {
        rules->fold[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        rules->leadByte[b] = false;
    }
}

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

// A folder opens when the tree has it; it is listed as PlatformListFolder
// lists it.
FolderOpening PlatformOpenSourceFolder(const char* path, size_t, uint64_t, PlatformFolder* folder)
{
    std::string full;
    if (!PlatformFullPath(path, &full) || full.size() >= sizeof folder->path)
        return kFolderMissing;
    if (TheTree().folders.count(Folded(full)) == 0)
        return kFolderMissing;
    memcpy(folder->path, full.c_str(), full.size() + 1);
    folder->handle = 0;
    return kFolderOpened;
}

bool PlatformListOpenedFolder(const PlatformFolder* folder, std::vector<FolderEntry>* entries)
{
    FUZZ_CHECK(folder->handle == 0);
    return PlatformListFolder(folder->path, entries);
}

void PlatformCloseOutputFolder(PlatformFolder* folder) { folder->handle = -1; }
