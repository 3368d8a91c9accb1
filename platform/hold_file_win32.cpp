// Win32 side of a held file: a file opened for no one else, deleted when
// it is closed (and so when the process ends, however it ends).

#include "platform.h"

#include <windows.h>

namespace {

const DWORD kHoldWaitMs = 10000;  // how long a file held by another run is waited for
const DWORD kHoldStepMs = 5;

}  // namespace

PlatformFile PlatformHoldFile(const char* path)
{
    for (DWORD waited = 0;; waited += kHoldStepMs) {
        HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return reinterpret_cast<PlatformFile>(file);
        // Held by another run, or being deleted as that run lets it go.
        DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || waited >= kHoldWaitMs)
            return kNoPlatformFile;
        Sleep(kHoldStepMs);
    }
}

void PlatformReleaseFile(PlatformFile held, const char*)
{
    CloseHandle(reinterpret_cast<HANDLE>(held));
}
