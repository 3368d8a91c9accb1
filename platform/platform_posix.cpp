// POSIX side of the platform seam: the core's backslash paths become slash
// paths, which is all a native build needs to run the same code as Windows.

#include "platform.h"

#include "native_path_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>

bool PlatformCreateFolder(const char* path)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return false;
    return mkdir(native, 0777) == 0;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return nullptr;
    FILE* file = fopen(native, mode);
    // A folder opens for reading here but not on Windows, where it counts as
    // a file that could not be read; only plain files are sources.
    struct stat info;
    if (file != nullptr && mode[0] == 'r' && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        fclose(file);
        return nullptr;
    }
    return file;
}

void PlatformGetFileNameRules(FileNameRules* rules)
{
    // Names are bytes here, compared as they are.
    rules->ignoreCase = false;
    for (int byte = 0; byte < 256; ++byte) {
        rules->fold[byte] = static_cast<unsigned char>(byte);
        rules->leadByte[byte] = false;
    }
}

bool PlatformLinkBytes(const std::string& name, std::string* bytes)
{
    *bytes = name;  // a browser takes a file URL's bytes as the name's own
    return true;
}

// The pages' bytes are the sources' own; they are read as the Western code
// page that the program's Windows users have as a rule.
const char* PlatformCodePageName() { return "windows-1252"; }

// Names are bytes here, UTF-8 as a rule: each is taken as it stands.
bool PlatformAnsiToUtf8(std::string_view name, std::string* utf8)
{
    utf8->assign(name.data(), name.size());
    return true;
}

bool PlatformUtf8ToAnsi(std::string_view utf8, std::string* ansi)
{
    ansi->assign(utf8.data(), utf8.size());
    return true;
}

std::string PlatformFileNameKey(std::string_view name, bool) { return std::string(name); }

PathKind PlatformPathKind(const char* path)
{
    char native[kNativePathSize];
    struct stat info;
    if (!ToNativePath(path, native, sizeof native) || stat(native, &info) != 0)
        return kPathMissing;
    if (S_ISDIR(info.st_mode))
        return kPathFolder;
    return S_ISREG(info.st_mode) ? kPathFile : kPathOther;
}

bool PlatformFullPath(const char* path, std::string* full)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native) || native[0] == '\0')
        return false;
    std::string joined = native;
    if (native[0] != '/') {
        char current[kNativePathSize];
        if (getcwd(current, sizeof current) == nullptr)
            return false;
        joined = std::string(current) + "/" + native;
    }
    // "." and ".." are taken away as the path is read, as Windows does.
    std::vector<std::string> parts;
    for (size_t start = 0; start <= joined.size();) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    full->clear();
    for (const auto& part : parts)
        *full += "/" + part;
    if (full->empty())
        *full = "/";
    return true;
}

namespace {

// The entries of the folder open as fd, which is closed.
bool ListFolderAt(int fd, std::vector<FolderEntry>* entries)
{
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
        close(fd);
        return false;
    }
    try {
        while (const dirent* entry = readdir(listing)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            FolderEntry listed = {entry->d_name, entry->d_type == DT_DIR, entry->d_type == DT_LNK,
                                  entry->d_type != DT_REG && entry->d_type != DT_DIR};
            // The listing tells the kind of most entries; links, and file
            // systems that do not say, need a look at what they are.
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat info;
                bool there = fstatat(dirfd(listing), entry->d_name, &info, 0) == 0;
                listed.isFolder = there && S_ISDIR(info.st_mode);
                listed.isSpecial = there && !listed.isFolder && !S_ISREG(info.st_mode);
                listed.isLink = fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISLNK(info.st_mode);
            }
            entries->push_back(listed);
        }
    } catch (...) {
        closedir(listing);
        throw;
    }
    closedir(listing);
    return true;
}

}  // namespace

bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries)
{
    char native[kNativePathSize];
    if (!ToNativePath(folder, native, sizeof native))
        return false;
    int fd = open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && ListFolderAt(fd, entries);
}

bool PlatformListOpenedFolder(const PlatformFolder* folder, std::vector<FolderEntry>* entries)
{
    // An open of its own: a copy of the descriptor would share its place in
    // the listing.
    int fd = openat(static_cast<int>(folder->handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && ListFolderAt(fd, entries);
}

FILE* PlatformOpenSourceFile(const PlatformFolder* folder, const char* name)
{
    // The core's names hold no separator of its paths either.
    if (strpbrk(name, "/\\") != nullptr || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return nullptr;
    // Never waits on a pipe put in its place: only a plain file is read.
    int fd = openat(static_cast<int>(folder->handle), name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    FILE* file = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr && fd >= 0)
        close(fd);
    return file;
}
