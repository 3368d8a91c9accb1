// Win32 side of the page files: CreateFile, WriteFile and CloseHandle.

#include "platform.h"

#include "system_path_win32.h"

#include <windows.h>

namespace {

const DWORD kShareWaitMs = 2000;  // how long a page held by another program is waited for
const DWORD kShareStepMs = 5;

}  // namespace

PlatformFile PlatformCreateFile(const char* path)
{
    // No one else may write the file while this program does: two runs over
    // one folder at once (a parallel build, files dropped twice) would each
    // write over the other's bytes and leave pages made of both. A file that
    // another program has open is waited for a little, then given up.
    wchar_t wide[kSystemPathSize];
    if (!MakeSystemPath(path, wide))
        return kNoPlatformFile;
    for (DWORD waited = 0;; waited += kShareStepMs) {
        HANDLE file = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return reinterpret_cast<PlatformFile>(file);
        if (GetLastError() != ERROR_SHARING_VIOLATION || waited >= kShareWaitMs)
            return kNoPlatformFile;
        Sleep(kShareStepMs);
    }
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
