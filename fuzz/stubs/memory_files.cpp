// The platform seam's file and folder calls over the maps of memory_files.h:
// what the POSIX seam does on the disk, as far as a run can tell. A folder
// or file is made only inside a folder that is there; a folder opens for
// nothing; a file being written holds what was written so far.

#include "memory_files.h"

#include "../fuzz_check.h"
#include "platform.h"

#include <algorithm>
#include <cstring>
#include <mutex>

MemoryDisk g_memoryDisk;

namespace {

std::mutex g_diskLock;  // the maps, should a target run writer threads after all
std::vector<std::string> g_openPages;  // the path of each PlatformFile, by its number

// The folder that holds path: everything before its last backslash.
std::string ParentOf(const std::string& path)
{
    size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash);
}

bool CanMake(const std::string& path)
{
    return g_memoryDisk.folders.count(ParentOf(path)) != 0 && g_memoryDisk.folders.count(path) == 0;
}

}  // namespace

void ResetMemoryDisk(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_memoryDisk.folders.clear();
    g_memoryDisk.files.clear();
    g_memoryDisk.opened.clear();
    g_memoryDisk.changed.clear();
    g_openPages.clear();
    for (std::string above = folder; !above.empty(); above = ParentOf(above))
        g_memoryDisk.folders.insert(above);
}

void ReleaseMemoryDisk()
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_memoryDisk = MemoryDisk();
    std::vector<std::string>().swap(g_openPages);
}

bool PlatformCreateFolder(const char* path)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_memoryDisk.changed.emplace_back(path);
    if (!CanMake(path) || g_memoryDisk.files.count(path) != 0)
        return false;
    g_memoryDisk.folders.insert(path);
    return true;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    // The core opens files only to read them; pages and indexes are written
    // through the output folder calls below.
    FUZZ_CHECK(strcmp(mode, "rb") == 0);
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_memoryDisk.opened.emplace_back(path);
    auto file = g_memoryDisk.files.find(path);
    if (file == g_memoryDisk.files.end())
        return nullptr;
    // The stream reads the map's bytes in place: nothing writes a file
    // while the run reads it.
    return fmemopen(file->second.empty() ? nullptr : &file->second[0], file->second.size(), "rb");
}

PathKind PlatformPathKind(const char* path)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    if (g_memoryDisk.folders.count(path) != 0)
        return kPathFolder;
    return g_memoryDisk.files.count(path) != 0 ? kPathFile : kPathMissing;
}

bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    if (g_memoryDisk.folders.count(folder) == 0)
        return false;
    const std::string prefix = std::string(folder) + "\\";
    auto listInto = [&](const std::string& path, bool isFolder) {
        if (path.compare(0, prefix.size(), prefix) == 0 && path.find('\\', prefix.size()) == std::string::npos)
            entries->push_back({path.substr(prefix.size()), isFolder, false, false});
    };
    for (const std::string& path : g_memoryDisk.folders)
        listInto(path, true);
    for (const auto& file : g_memoryDisk.files)
        listInto(file.first, false);
    return true;
}

// A file of an output folder: the folder's path, a backslash and the name.
std::string PathIn(const PlatformFolder* folder, const char* name)
{
    return std::string(folder->path) + "\\" + name;
}

FolderOpening PlatformOpenSourceFolder(const char* path, size_t, uint64_t, PlatformFolder* folder)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    FUZZ_CHECK(strlen(path) < sizeof folder->path);
    if (g_memoryDisk.files.count(path) != 0)
        return kFolderNotFolder;
    strcpy(folder->path, path);
    folder->handle = 0;
    return kFolderOpened;
}

bool PlatformListOpenedFolder(const PlatformFolder* folder, std::vector<FolderEntry>* entries)
{
    return PlatformListFolder(folder->path, entries);
}

FILE* PlatformOpenSourceFile(const PlatformFolder* folder, const char* name)
{
    // The core opens files only to read them; pages and indexes are written
    // through the output folder calls below.
    FUZZ_CHECK(folder->handle == 0);
    std::string path = PathIn(folder, name);
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_memoryDisk.opened.push_back(path);
    auto file = g_memoryDisk.files.find(path);
    if (strchr(name, '\\') != nullptr || file == g_memoryDisk.files.end())
        return nullptr;  // a name that is more than a name is never opened
    // The stream reads the map's bytes in place: nothing writes a file
    // while the run reads it.
    return fmemopen(file->second.empty() ? nullptr : &file->second[0], file->second.size(), "rb");
}

// Opens path anew for writing, empty; kNoPlatformFile when its folder is not
// there or a folder stands at path. A temporary is not noted as changed: it
// is gone again once put in place or removed, and a target that finds one
// left among the files fails on it. Call with the disk's lock held.
PlatformFile CreateHeld(const std::string& path, bool temporary = false)
{
    if (!temporary)
        g_memoryDisk.changed.push_back(path);
    if (!CanMake(path))
        return kNoPlatformFile;
    g_memoryDisk.files[path].clear();
    g_openPages.push_back(path);
    return static_cast<PlatformFile>(g_openPages.size() - 1);
}

FolderOpening PlatformOpenOutputFolder(const char* path, size_t, bool make, PlatformFolder* folder)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    FUZZ_CHECK(strlen(path) < sizeof folder->path);
    if (g_memoryDisk.files.count(path) != 0)
        return kFolderNotFolder;
    if (g_memoryDisk.folders.count(path) == 0) {
        g_memoryDisk.changed.emplace_back(path);
        if (!make || !CanMake(path))
            return kFolderMissing;
        g_memoryDisk.folders.insert(path);
    }
    strcpy(folder->path, path);
    folder->handle = 0;
    return kFolderOpened;
}

void PlatformCloseOutputFolder(PlatformFolder* folder) { folder->handle = -1; }

bool PlatformCopyOutputFolder(const PlatformFolder* from, PlatformFolder* to)
{
    *to = *from;
    return true;
}

PlatformFile PlatformCreateTemporary(const PlatformFolder* folder, char (&name)[kTemporaryNameSize])
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    snprintf(name, sizeof name, "~temporary-%zu.tmp", g_openPages.size());
    return CreateHeld(PathIn(folder, name), true);
}

PlatformFile PlatformCreateNewFile(const PlatformFolder* folder, const char* name, bool)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    std::string path = PathIn(folder, name);
    if (g_memoryDisk.files.count(path) != 0 || g_memoryDisk.folders.count(path) != 0)
        return kNoPlatformFile;
    return CreateHeld(path);
}

bool PlatformWriteFile(PlatformFile file, const char* bytes, size_t size)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    FUZZ_CHECK(file >= 0 && static_cast<size_t>(file) < g_openPages.size());
    const std::string& path = g_openPages[static_cast<size_t>(file)];
    FUZZ_CHECK(!path.empty());  // not closed yet
    auto written = g_memoryDisk.files.find(path);
    if (written == g_memoryDisk.files.end())
        return false;  // removed while open: the bytes go nowhere
    written->second.append(bytes, size);
    return true;
}

bool PlatformCloseFile(PlatformFile file)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    FUZZ_CHECK(file >= 0 && static_cast<size_t>(file) < g_openPages.size());
    FUZZ_CHECK(!g_openPages[static_cast<size_t>(file)].empty());  // closed once
    g_openPages[static_cast<size_t>(file)].clear();
    return true;
}

PutOutcome PlatformPutInPlace(const PlatformFolder* folder, const char* temporary, const char* name, bool)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    std::string from = PathIn(folder, temporary);
    std::string to = PathIn(folder, name);
    g_memoryDisk.changed.push_back(to);
    auto made = g_memoryDisk.files.find(from);
    FUZZ_CHECK(made != g_memoryDisk.files.end());
    if (g_memoryDisk.folders.count(to) != 0) {
        g_memoryDisk.files.erase(made);
        return kPutNameIsFolder;
    }
    std::string bytes = std::move(made->second);
    g_memoryDisk.files.erase(made);
    g_memoryDisk.files[to] = std::move(bytes);
    return kPutInPlace;
}

// An earlier file, read through the number of its path as a file being
// written is: it holds what the disk holds when it is read.
PlatformFile PlatformOpenEarlierFile(const PlatformFolder* folder, const char* name, uint64_t* size, bool)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    std::string path = PathIn(folder, name);
    auto file = g_memoryDisk.files.find(path);
    if (file == g_memoryDisk.files.end())
        return kNoPlatformFile;
    *size = file->second.size();
    g_openPages.push_back(path);
    return static_cast<PlatformFile>(g_openPages.size() - 1);
}

long long PlatformReadFileAt(PlatformFile file, uint64_t offset, char* bytes, size_t size)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    FUZZ_CHECK(file >= 0 && static_cast<size_t>(file) < g_openPages.size());
    auto read = g_memoryDisk.files.find(g_openPages[static_cast<size_t>(file)]);
    if (read == g_memoryDisk.files.end() || offset >= read->second.size())
        return 0;
    size_t count = std::min(size, static_cast<size_t>(read->second.size() - offset));
    memcpy(bytes, read->second.data() + offset, count);
    return static_cast<long long>(count);
}

void PlatformRemoveOwnFile(const PlatformFolder* folder, const char* name, bool)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    g_memoryDisk.files.erase(PathIn(folder, name));
}

void PlatformRemoveLeftovers(const PlatformFolder*) {}  // no run before this one left any

// Earlier indexes and lists of functions: read as sources are, but not
// noted among the files opened, which are the sources a run read.
FILE* PlatformOpenPlainFile(const char* path)
{
    std::lock_guard<std::mutex> hold(g_diskLock);
    auto file = g_memoryDisk.files.find(path);
    if (file == g_memoryDisk.files.end())
        return nullptr;
    return fmemopen(file->second.empty() ? nullptr : &file->second[0], file->second.size(), "rb");
}
