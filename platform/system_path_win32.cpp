// The one way the seam's Win32 side hands a path to the system: as it
// stands while that is safe, else full and behind \\?\.

#include "system_path_win32.h"

#include "platform.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace {

const char kLiteralPrefix[] = "\\\\?\\";   // the system takes the rest as it stands
const char kDevicePrefix[] = "\\\\.\\";    // a device's or a volume's name follows
const wchar_t kWideLiteralPrefix[] = L"\\\\?\\";
const wchar_t kWideUncPrefix[] = L"\\\\?\\UNC\\";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLiteral(const char* path)
{
    return strncmp(path, kLiteralPrefix, 4) == 0 || strncmp(path, kDevicePrefix, 4) == 0;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A full path already: a drive's root and more, or \\server\share.
bool IsAbsolute(const char* path)
{
    return (IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) ||
           (IsSeparator(path[0]) && IsSeparator(path[1]));
}

// A name that the system would trim or take apart: one that ends in a dot
// or a space, other than "." and "..".
bool HasNameTheSystemTrims(const char* path)
{
    const char* start = path;
    for (const char* p = path;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            size_t length = static_cast<size_t>(p - start);
            bool relative = (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
            if (length > 0 && !relative && (p[-1] == '.' || p[-1] == ' '))
                return true;
            if (*p == '\0')
                return false;
            start = p + 1;
        }
    }
}

// A name that the system would take for a device (aux.c, CON): only behind
// \\?\ does it name the file.
bool HasDeviceName(const char* path)
{
    const char* start = path;
    for (const char* p = path;; ++p) {
        if (*p != '\0' && !IsSeparator(*p))
            continue;
        // The device rule looks at the part before the first dot, seven
        // characters at most: a name cut to fifteen keeps its answer.
        char name[16] = {};
        size_t length = static_cast<size_t>(p - start);
        memcpy(name, start, length < sizeof name - 1 ? length : sizeof name - 1);
        if (length > 0 && IsReservedDeviceName(name))
            return true;
        if (*p == '\0')
            return false;
        start = p + 1;
    }
}

// Appends text to out at *length; false when it would not fit with its NUL.
bool Append(char* out, size_t size, size_t* length, const char* text, size_t count)
{
    if (count >= size - *length)
        return false;
    memcpy(out + *length, text, count);
    *length += count;
    out[*length] = '\0';
    return true;
}

// The root of an absolute path into out: "C:\" or "\\server\share";
// *rest is where the names behind it start.
bool CopyRoot(const char* path, char* out, size_t size, size_t* length, const char** rest)
{
    *length = 0;
    out[0] = '\0';
    if (IsDriveLetter(path[0]) && path[1] == ':') {
        *rest = path + 3;
        return Append(out, size, length, path, 2) && Append(out, size, length, "\\", 1);
    }
    // \\server\share: two names that ".." never climbs above.
    const char* p = path + 2;
    if (!Append(out, size, length, "\\\\", 2))
        return false;
    for (int part = 0; part < 2; ++part) {
        const char* start = p;
        while (*p != '\0' && !IsSeparator(*p))
            ++p;
        if (part > 0 && !Append(out, size, length, "\\", 1))
            return false;
        if (!Append(out, size, length, start, static_cast<size_t>(p - start)))
            return false;
        if (*p != '\0')
            ++p;
    }
    *rest = p;
    return true;
}

// The absolute path normalized into out: "." and empty names dropped, ".."
// taking one name away but never the root, each other name as it is.
bool Normalize(const char* path, char* out, size_t size)
{
    size_t length = 0;
    const char* rest = nullptr;
    if (!CopyRoot(path, out, size, &length, &rest))
        return false;
    const size_t rootLength = length;
    const char* start = rest;
    for (const char* p = rest;; ++p) {
        if (*p != '\0' && !IsSeparator(*p))
            continue;
        size_t count = static_cast<size_t>(p - start);
        if (count == 2 && start[0] == '.' && start[1] == '.') {
            size_t cut = length;
            while (cut > rootLength && out[cut - 1] != '\\')
                --cut;
            length = cut > rootLength ? cut - 1 : rootLength;
            out[length] = '\0';
        } else if (count > 0 && !(count == 1 && start[0] == '.')) {
            if (out[length - 1] != '\\' && !Append(out, size, &length, "\\", 1))
                return false;
            if (!Append(out, size, &length, start, count))
                return false;
        }
        if (*p == '\0')
            break;
        start = p + 1;
    }
    // A trailing separator stays, as the system's full paths keep it.
    size_t pathLength = strlen(path);
    if (pathLength > 0 && IsSeparator(path[pathLength - 1]) && out[length - 1] != '\\')
        return Append(out, size, &length, "\\", 1);
    return true;
}

// The folder that a path which is not absolute starts from, into base: the
// current folder, its drive's root for "\name", the drive's own current
// folder for "D:name". *rest is where the path's names start.
bool CopyBase(const char* path, char* base, size_t size, const char** rest)
{
    DWORD length = 0;
    DWORD room = static_cast<DWORD>(size);
    if (IsDriveLetter(path[0]) && path[1] == ':') {
        char drive[3] = {path[0], ':', '\0'};
        length = GetFullPathNameA(drive, room, base, nullptr);
        *rest = path + 2;
    } else if (IsSeparator(path[0])) {
        length = GetFullPathNameA("\\", room, base, nullptr);
        *rest = path + 1;
    } else {
        length = GetCurrentDirectoryA(room, base);
        *rest = path;
    }
    return length > 0 && length < room;
}

// path in UTF-16 into wide: in the ANSI code page, but for its last name
// when lastNameUtf8, which is UTF-8 (a page of UTF-8 text).
bool Widen(const char* path, bool lastNameUtf8, wchar_t* wide, int room)
{
    const char* last = path + strlen(path);
    while (lastNameUtf8 && last > path && !IsSeparator(last[-1]))
        --last;
    if (!lastNameUtf8)
        return MultiByteToWideChar(CP_ACP, 0, path, -1, wide, room) > 0;
    int head = 0;
    if (last > path && (head = MultiByteToWideChar(CP_ACP, 0, path, static_cast<int>(last - path), wide, room)) <= 0)
        return false;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, last, -1, wide + head, room - head) > 0;
}

}  // namespace

bool MakeFullPath(const char* path, char* full, size_t size)
{
    if (path[0] == '\0' || size == 0)
        return false;
    if (IsLiteral(path)) {
        size_t length = 0;
        return Append(full, size, &length, path, strlen(path));
    }
    if (IsAbsolute(path))
        return Normalize(path, full, size);
    char joined[kSystemPathSize];
    const char* rest = nullptr;
    if (!CopyBase(path, joined, sizeof joined, &rest))
        return false;
    size_t length = strlen(joined);
    if ((length == 0 || joined[length - 1] != '\\') && !Append(joined, sizeof joined, &length, "\\", 1))
        return false;
    return Append(joined, sizeof joined, &length, rest, strlen(rest)) && IsAbsolute(joined) &&
           Normalize(joined, full, size);
}

bool MakeSystemPath(const char* path, wchar_t (&wide)[kSystemPathSize], size_t limit, bool lastNameUtf8)
{
    const int room = static_cast<int>(kSystemPathSize);
    // The usual path, absolute and short: as it stands, as the ANSI
    // functions would hand it on.
    bool literal = IsLiteral(path);
    if (literal || (IsAbsolute(path) && strlen(path) < limit && !HasNameTheSystemTrims(path) && !HasDeviceName(path)))
        return Widen(path, lastNameUtf8, wide, room);
    char full[kSystemPathSize];
    const size_t prefixRoom = sizeof kWideUncPrefix / sizeof kWideUncPrefix[0];
    if (!MakeFullPath(path, full, sizeof full - prefixRoom))
        return false;
    if (strlen(full) < limit && !HasNameTheSystemTrims(full) && !HasDeviceName(full))
        return Widen(path, lastNameUtf8, wide, room);
    bool unc = full[0] == '\\' && full[1] == '\\';
    const wchar_t* prefix = unc ? kWideUncPrefix : kWideLiteralPrefix;
    size_t prefixLength = wcslen(prefix);
    wmemcpy(wide, prefix, prefixLength);
    return Widen(unc ? full + 2 : full, lastNameUtf8, wide + prefixLength, room - static_cast<int>(prefixLength));
}
