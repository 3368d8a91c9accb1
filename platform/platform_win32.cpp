// Win32 side of the platform seam: the core's paths reach the system's wide
// file functions through MakeSystemPath, as they are while they are short.

#include "platform.h"

#include "ansi_names_win32.h"
#include "folder_files_win32.h"
#include "system_path_win32.h"

#include <windows.h>
#include <io.h>

#include <cstring>
#include <cwchar>
#include <utility>

bool PlatformCreateFolder(const char* path)
{
    wchar_t wide[kSystemPathSize];
    return MakeSystemPath(path, wide, kPlainFolderLimit) && CreateDirectoryW(wide, nullptr) != FALSE;
}

namespace {

// The byte that the system's upper-case rule makes of single in the ANSI
// code page; single itself when the result is no single byte of it.
unsigned char UpperInCodePage(unsigned char single)
{
    if (single < 0x80)
        return single >= 'a' && single <= 'z' ? static_cast<unsigned char>(single - 'a' + 'A') : single;
    char ansi = static_cast<char>(single);
    WCHAR wide = 0, upper = 0;
    char back = 0;
    BOOL lossy = FALSE;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &ansi, 1, &wide, 1) != 1 ||
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &wide, 1, &upper, 1) != 1 ||
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &upper, 1, &back, 1, nullptr, &lossy) != 1 || lossy)
        return single;
    return static_cast<unsigned char>(back);
}

}  // namespace

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    wchar_t wide[kSystemPathSize];
    wchar_t wideMode[4] = {};
    for (size_t i = 0; i + 1 < sizeof wideMode / sizeof wideMode[0] && mode[i] != '\0'; ++i)
        wideMode[i] = static_cast<wchar_t>(mode[i]);
    if (!MakeSystemPath(path, wide))
        return nullptr;
    FILE* file = _wfopen(wide, wideMode);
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

void PlatformGetFileNameRules(FileNameRules* rules)
{
    // The file systems ignore letter case by upper-casing both names; two
    // bytes are one letter when their upper-case forms are one byte.
    rules->ignoreCase = true;
    CPINFO info = {};
    bool doubleBytes = GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2;
    unsigned char upper[256];
    unsigned char lower[256];  // for each upper-case form, its first lower-case byte
    bool hasLower[256] = {};
    for (int b = 0; b < 256; ++b) {
        rules->leadByte[b] = doubleBytes && IsDBCSLeadByte(static_cast<BYTE>(b));
        upper[b] = rules->leadByte[b] ? static_cast<unsigned char>(b) : UpperInCodePage(static_cast<unsigned char>(b));
        if (upper[b] != b && !hasLower[upper[b]]) {
            lower[upper[b]] = static_cast<unsigned char>(b);
            hasLower[upper[b]] = true;
        }
    }
    for (int b = 0; b < 256; ++b)
        rules->fold[b] = hasLower[upper[b]] ? lower[upper[b]] : upper[b];
}

bool PlatformLinkBytes(const std::string& name, std::string* bytes) { return PlatformAnsiToUtf8(name, bytes); }

namespace {

// text of the code page in UTF-16 into wide; false when it has no such form.
bool ToWide(UINT codePage, std::string_view text, std::wstring* wide)
{
    wide->clear();
    if (text.empty())
        return true;
    DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int length = static_cast<int>(text.size());
    int wideLength = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return false;
    wide->resize(static_cast<size_t>(wideLength));
    return MultiByteToWideChar(codePage, flags, text.data(), length, &(*wide)[0], wideLength) == wideLength;
}

std::string Utf8Of(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    int length = static_cast<int>(wide.size());
    int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(utf8Length > 0 ? static_cast<size_t>(utf8Length) : 0, '\0');
    if (utf8Length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], utf8Length, nullptr, nullptr);
    return utf8;
}

}  // namespace

bool PlatformAnsiToUtf8(std::string_view name, std::string* utf8)
{
    std::wstring wide;
    if (!ToWide(CP_ACP, name, &wide))
        return false;
    *utf8 = Utf8Of(wide);
    return true;
}

bool PlatformUtf8ToAnsi(std::string_view utf8, std::string* ansi)
{
    std::wstring wide;
    if (!ToWide(CP_UTF8, utf8, &wide)) {
        ansi->assign(utf8.size(), '?');
        return false;
    }
    bool misspelt = false;
    *ansi = AnsiName(wide.c_str(), &misspelt);
    return !misspelt;
}

std::string PlatformFileNameKey(std::string_view name, bool utf8)
{
    // The file systems compare names as their upcase table does, one UTF-16
    // unit at a time: both kinds of name meet in that form.
    std::wstring wide;
    if (!ToWide(utf8 ? CP_UTF8 : CP_ACP, name, &wide))
        return std::string(1, '\0') + std::string(name);  // no name of a file: equal to itself alone
    std::wstring upper(wide.size(), L'\0');
    if (!wide.empty() && LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                      &upper[0], static_cast<int>(upper.size())) != static_cast<int>(upper.size()))
        upper = wide;
    return std::string(reinterpret_cast<const char*>(upper.data()), upper.size() * sizeof(wchar_t));
}

const char* PlatformCodePageName()
{
    static const struct {
        UINT codePage;
        const char* name;
    } kNames[] = {
        {874, "windows-874"},   {932, "shift_jis"},     {936, "gbk"},           {949, "euc-kr"},
        {950, "big5"},          {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
        {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
        {1257, "windows-1257"}, {1258, "windows-1258"}, {65001, "utf-8"},
    };
    UINT codePage = GetACP();
    for (const auto& known : kNames) {
        if (known.codePage == codePage)
            return known.name;
    }
    return nullptr;
}

PathKind PlatformPathKind(const char* path)
{
    wchar_t wide[kSystemPathSize];
    if (!MakeSystemPath(path, wide))
        return kPathMissing;
    DWORD attributes = GetFileAttributesW(wide);
    // Wine answers so for what a Unix path names that is no file or
    // folder: a pipe, a device.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_INVALID_PARAMETER ? kPathOther : kPathMissing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return kPathFolder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return kPathOther;
    return kPathFile;
}

bool PlatformFullPath(const char* path, std::string* full)
{
    char buffer[kSystemPathSize];
    if (!MakeFullPath(path, buffer, sizeof buffer))
        return false;
    full->assign(buffer);
    return true;
}

std::string AnsiName(const wchar_t* wide, bool* misspelt)
{
    UINT codePage = GetACP();
    BOOL lossy = FALSE;
    DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* lossyOrNot = codePage == CP_UTF8 ? nullptr : &lossy;  // UTF-8 spells everything
    int length = WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string name(length > 0 ? static_cast<size_t>(length) : 1, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, flags, wide, -1, &name[0], length, nullptr, lossyOrNot);
    name.resize(strlen(name.c_str()));
    *misspelt = lossy != FALSE || length <= 0;
    return name;
}

namespace {

const DWORD kListAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
const size_t kListingSize = 64 * 1024;  // entries asked of the system at once

// The entries of the folder open as folder. The wide listing tells which
// names the code page cannot spell; the ANSI one would only show them with
// '?' or a look-alike letter.
bool ListOpened(HANDLE folder, std::vector<FolderEntry>* entries)
{
    static_assert(kListingSize % sizeof(LONGLONG) == 0, "entries are aligned");
    std::vector<LONGLONG> block(kListingSize / sizeof(LONGLONG));
    std::wstring name;
    for (FILE_INFO_BY_HANDLE_CLASS asked = FileIdBothDirectoryRestartInfo;; asked = FileIdBothDirectoryInfo) {
        if (!GetFileInformationByHandleEx(folder, asked, block.data(), static_cast<DWORD>(kListingSize))) {
            // An empty drive root has not even ".".
            DWORD error = GetLastError();
            return error == ERROR_NO_MORE_FILES || (asked == FileIdBothDirectoryRestartInfo && error == ERROR_FILE_NOT_FOUND);
        }
        const char* at = reinterpret_cast<const char*>(block.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            name.assign(found->FileName, found->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                FolderEntry entry = {};
                entry.name = AnsiName(name.c_str(), &entry.misspelt);
                if (entry.misspelt)
                    entry.utf8Name = Utf8Of(name);
                entry.isFolder = (found->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                entry.isLink = (found->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
                entry.isSpecial = (found->FileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
                entry.identity = static_cast<uint64_t>(found->FileId.QuadPart);
                entries->push_back(std::move(entry));
            }
            if (found->NextEntryOffset == 0)
                break;
            at += found->NextEntryOffset;
        }
    }
}

}  // namespace

bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries)
{
    wchar_t wide[kSystemPathSize];
    if (!MakeSystemPath(folder, wide))
        return false;
    HANDLE opened = CreateFileW(wide, kListAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    bool listed = false;
    try {
        listed = ListOpened(opened, entries);
    } catch (...) {
        CloseHandle(opened);
        throw;
    }
    CloseHandle(opened);
    return listed;
}

bool PlatformListOpenedFolder(const PlatformFolder* folder, std::vector<FolderEntry>* entries)
{
    return ListOpened(reinterpret_cast<HANDLE>(folder->handle), entries);
}

FILE* PlatformOpenSourceFile(const PlatformFolder* folder, const char* name)
{
    if (strpbrk(name, "\\/") != nullptr || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return nullptr;
    // Relative to the folder's handle: where its path leads meanwhile does
    // not matter. A device (a Unix one under Wine) opens like a file but may
    // never end or may wait for input: only disk files are sources.
    HANDLE file = OpenInFolder(folder, name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                               FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return ReadStreamOf(file);
}
