// Win32 side of the platform seam: the ANSI file functions take the core's
// paths as they are.

#include "platform.h"

#include <windows.h>
#include <io.h>

#include <cstring>

bool PlatformCreateFolder(const char* path)
{
    return CreateDirectoryA(path, nullptr) != FALSE;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    FILE* file = fopen(path, mode);
    // A device (CON, a serial port, a Unix device under Wine) opens like a
    // file but may never end or may wait for input: only disk files are
    // sources.
    if (file != nullptr && mode[0] == 'r' &&
        GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        fclose(file);
        return nullptr;
    }
    return file;
}

bool PlatformRemoveFile(const char* path)
{
    return DeleteFileA(path) != FALSE;
}

bool PlatformFileNamesIgnoreCase() { return true; }

PathKind PlatformPathKind(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return kPathMissing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return kPathFolder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return kPathOther;
    return kPathFile;
}

bool PlatformFullPath(const char* path, std::string* full)
{
    char buffer[MAX_PATH];
    DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer)
        return false;
    full->assign(buffer, length);
    return true;
}

bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries)
{
    std::string pattern = std::string(folder) + "\\*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root has not even "."
    try {
        do {
            if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0)
                continue;
            entries->push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                                (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0});
        } while (FindNextFileA(search, &found));
    } catch (...) {
        FindClose(search);
        throw;
    }
    bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return complete;
}
