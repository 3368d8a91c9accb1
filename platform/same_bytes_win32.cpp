// Win32 side of reading an earlier output file: looked at first by its
// attributes (a pipe or a device is never opened, a link or junction shows as
// a reparse point), then opened as itself and checked to be where its name
// says, in the output folder, as a file to be replaced is checked. Opened
// sharing everything, so that no other run waits on it.

#include "platform.h"

#include "entry_check_win32.h"
#include "system_path_win32.h"

#include <windows.h>

#include <cstdio>

namespace {

const DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

}  // namespace

PlatformFile PlatformOpenEarlierFile(const PlatformFolder* folder, const char* name, uint64_t* size, bool utf8Name)
{
    char path[kPlatformFolderPathSize + 3 * MAX_PATH];  // a UTF-8 name takes up to three bytes a character
    int length = snprintf(path, sizeof path, "%s\\%s", folder->path, name);
    wchar_t wide[kSystemPathSize];
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path ||
        !MakeSystemPath(path, wide, kPlainPathLimit, utf8Name))
        return kNoPlatformFile;
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kNotPlain))
        return kNoPlatformFile;
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return kNoPlatformFile;
    FILE_BASIC_INFO basic;
    LARGE_INTEGER bytes;
    if (GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & kNotPlain) || !GetFileSizeEx(file, &bytes) ||
        !IsFileOfFolder(file, folder, name, utf8Name)) {
        CloseHandle(file);
        return kNoPlatformFile;
    }
    *size = static_cast<uint64_t>(bytes.QuadPart);
    return reinterpret_cast<PlatformFile>(file);
}

long long PlatformReadFileAt(PlatformFile file, uint64_t offset, char* bytes, size_t size)
{
    // A move and a plain read: under Wine a read at an offset of its own
    // (OVERLAPPED) costs a page's comparison a third more.
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !ReadFile(handle, bytes, chunk, &got, nullptr))
        return -1;
    return got;
}
