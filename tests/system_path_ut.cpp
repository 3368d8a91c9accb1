// The paths the seam's Win32 side hands to the system's wide functions: as
// they stand while the system takes them so, else full and behind \\?\.
// Wine takes long plain paths that Windows refuses, so no run under Wine
// shows a long path handed on plain: the table does.

#include <gtest/gtest.h>

#include "system_path_win32.h"

#include <windows.h>

#include <string>

namespace {

// The wide path as UTF-8, to be compared with the table's.
std::string Utf8Of(const wchar_t* wide)
{
    // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair four for its two
    // units, so a path that fills a wide buffer of kSystemPathSize fits here with its null.
    char bytes[3 * kSystemPathSize];
    int made = WideCharToMultiByte(CP_UTF8, 0, wide, -1, bytes, sizeof bytes, nullptr, nullptr);
    // The call returns 0 when it fails, and bytes is then not to be read; the text given instead
    // matches no expected path, so the failure shows as a mismatch.
    return made > 0 ? std::string(bytes) : std::string("(not UTF-16)");
}

std::string Names(char letter, size_t length) { return std::string(length, letter); }

std::string CurrentFolder()
{
    char current[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    return std::string(current, length);
}

// Windows resolves nothing behind \\?\, so an expected path there has its . and .. worked out and
// its slashes turned already: C:/x/../a/./b.c has to become \\?\C:\a\b.c.
TEST(MakeSystemPath, LongPathsAndNamesTheSystemWouldChangeGoBehindTheLiteralPrefix)
{
    const std::string at259 = "C:\\" + Names('a', 256);
    const std::string at260 = "C:\\" + Names('a', 257);
    // Windows keeps room for an 8.3 name in a new folder, 12 characters less than a file's path
    // may have: 3 + 244 = 247 is the last plain length.
    const std::string folder247 = "C:\\" + Names('f', 244);
    const std::string folder248 = "C:\\" + Names('f', 245);
    const std::string share = "\\\\server\\share\\" + Names('s', 250);
    const std::string current = CurrentFolder();
    // A drive's root, such as C:\, comes with its backslash already; a second one would spoil the
    // count below and the expected path.
    const std::string root = current.back() == '\\' ? current : current + "\\";
    // Root and name come to 261 characters whatever the current folder: a root of 21 gets 240
    // letters.
    const std::string relative = Names('r', 260 - root.size() + 1);  // shorter than 260, but not in full
    static const struct {
        const char* name;
        std::string path;
        size_t limit;
        bool utf8;
        // Some literals are split after \x9f because the e that follows is a hex digit and would
        // be read into the escape.
        std::string expected;  // UTF-8; empty: the path cannot be made
    } kCases[] = {
        {"a short absolute path, as it stands", "C:\\src\\a.c", kPlainPathLimit, false, "C:\\src\\a.c"},
        {"259 characters, as they stand", at259, kPlainPathLimit, false, at259},
        {"260 characters, behind \\\\?\\", at260, kPlainPathLimit, false, "\\\\?\\" + at260},
        {"a folder to make of 247 characters", folder247, kPlainFolderLimit, false, folder247},
        {"a folder to make of 248 characters", folder248, kPlainFolderLimit, false, "\\\\?\\" + folder248},
        {"a long path on a share", share, kPlainPathLimit, false, "\\\\?\\UNC\\server\\share\\" + Names('s', 250)},
        {"a long path with . and .. and slashes", "C:/x/../" + Names('a', 257) + "/./b.c", kPlainPathLimit, false,
         "\\\\?\\C:\\" + Names('a', 257) + "\\b.c"},
        {"a name ending in a dot", "C:\\src\\b.", kPlainPathLimit, false, "\\\\?\\C:\\src\\b."},
        {"a folder ending in a space", "C:\\src \\b.c", kPlainPathLimit, false, "\\\\?\\C:\\src \\b.c"},
        {"a file named like a device", "C:\\src\\aux.c", kPlainPathLimit, false, "\\\\?\\C:\\src\\aux.c"},
        {"a folder named like a device", "C:\\CON\\in.c", kPlainPathLimit, false, "\\\\?\\C:\\CON\\in.c"},
        {"behind \\\\?\\ already", "\\\\?\\C:\\src\\b.", kPlainPathLimit, false, "\\\\?\\C:\\src\\b."},
        {"a device's name", "\\\\.\\pipe\\p", kPlainPathLimit, false, "\\\\.\\pipe\\p"},
        {"a short relative path, as it stands", "src\\a.c", kPlainPathLimit, false, "src\\a.c"},
        {"a relative path whose full path is long", relative, kPlainPathLimit, false, "\\\\?\\" + root + relative},
        {"a last name in UTF-8", "C:\\src\\Stra\xc3\x9f" "e.html", kPlainPathLimit, true,
         "C:\\src\\Stra\xc3\x9f" "e.html"},
        {"a long path with a last name in UTF-8", "C:\\" + Names('a', 250) + "\\\xe6\x97\xa5.html", kPlainPathLimit,
         true, "\\\\?\\C:\\" + Names('a', 250) + "\\\xe6\x97\xa5.html"},
        {"longer than any path the core builds", "C:\\" + Names('a', kSystemPathSize), kPlainPathLimit, false, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        wchar_t wide[kSystemPathSize];
        bool made = MakeSystemPath(c.path.c_str(), wide, c.limit, c.utf8);
        EXPECT_EQ(!c.expected.empty(), made);
        // The buffer is compared only after a success, since a refused path need not leave a
        // string in it.
        if (made && !c.expected.empty()) {
            EXPECT_EQ(c.expected, Utf8Of(wide));
        }
    }
}

}  // namespace
