// Win32 side of the platform seam: the ANSI file functions take the core's
// paths as they are.

#include "platform.h"

#include <windows.h>

bool PlatformCreateFolder(const char* path)
{
    return CreateDirectoryA(path, nullptr) != FALSE;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    return fopen(path, mode);
}

bool PlatformRemoveFile(const char* path)
{
    return DeleteFileA(path) != FALSE;
}

bool PlatformFileNamesIgnoreCase() { return true; }
