// Win32 side of the page files: CreateFile, WriteFile and CloseHandle.

#include "platform.h"

#include <windows.h>

PlatformFile PlatformCreateFile(const char* path)
{
    // As the runtime's fopen(path, "wb") opens a file, without its lock.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE ? reinterpret_cast<PlatformFile>(file) : kNoPlatformFile;
}

bool PlatformWriteFile(PlatformFile file, const char* bytes, size_t size)
{
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool PlatformCloseFile(PlatformFile file)
{
    return CloseHandle(reinterpret_cast<HANDLE>(file)) != FALSE;
}
