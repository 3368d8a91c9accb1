// File names as the file system compares them: one rule for folding,
// comparing, hashing and ordering, wherever the program meets a name.

#include "test_support.h"

#include "file_names.h"
#include "platform.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(FileNames, AreOneFileAsThePlatformFoldsThem)
{
    // Under Windows the code page is the Western one (1252), as Wine gives it.
    static const struct {
        const char* name;
        const char* a;
        const char* b;
        bool sameWhereCaseIsIgnored;
    } kCases[] = {
        {"the same bytes", "Name.html", "Name.html", true},
        {"ASCII letters", "Name.html", "nAME.HTML", true},
        {"letters of the code page", "\xc4rger.html", "\xe4rger.html", true},
        {"y with diaeresis, whose capital sits below 160", "\xff.html", "\x9f.html", true},
        {"sharp s has no capital of one byte", "Stra\xdf" "e.html", "STRASSE.html", false},
        {"different letters", "a.html", "b.html", false},
        {"a letter and its look-alike", "e.html", "\xe9.html", false},
        {"different lengths", "a.html", "a.htm", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        bool same = FileNamesIgnoreCase() ? c.sameWhereCaseIsIgnored : std::string(c.a) == c.b;
        EXPECT_EQ(same, SameFileName(c.a, c.b));
        EXPECT_EQ(same, FoldedFileName(c.a) == FoldedFileName(c.b));
        if (same) {
            EXPECT_EQ(HashFileName(c.a), HashFileName(c.b));
        }
    }
}

// The page names of one run meet in the form the file system compares them
// in: on Windows letter case aside, and a UTF-8 name with the code page's
// name of the same letters; elsewhere names are bytes.
TEST(FileNames, NamesOfOneFileGiveOneKey)
{
    static const struct {
        const char* name;
        const char* a;
        bool aUtf8;
        const char* b;
        bool bUtf8;
        bool sameOnWindows;
    } kCases[] = {
        {"ASCII letters", "Name.html", false, "nAME.HTML", true, true},
        {"the code page's letters and UTF-8's", "Stra\xdf" "e.html", false, "Stra\xc3\x9f" "e.html", true, true},
        {"letters of UTF-8 in two cases", "\xc3\x84rger", true, "\xc3\xa4rger", true, true},
        {"letters beyond the code page", "\xe6\x97\xa5", true, "\xe6\x9c\xac", true, false},
        {"sharp s is no ss", "Stra\xc3\x9f" "e", true, "STRASSE", true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        bool same = c.sameOnWindows;
#else
        bool same = std::string(c.a) == c.b;
#endif
        EXPECT_EQ(same, PlatformFileNameKey(c.a, c.aUtf8) == PlatformFileNameKey(c.b, c.bUtf8));
    }
}

// Windows counts a name's characters in UTF-16 units for its limits.
TEST(FileNames, CharactersAreCountedAsTheSystemCountsThem)
{
    EXPECT_EQ(5u, FileNameCharacters("Gr\xfc\xdf" "e", false));
    EXPECT_EQ(5u, FileNameCharacters("Gr\xc3\xbc\xc3\x9f" "e", true));
    EXPECT_EQ(3u, FileNameCharacters("\xe6\x97\xa5\xf0\x9f\x98\x80", true)) << "beyond U+FFFF, two units";
}

TEST(FileNames, ComeInNameOrderWithLetterCaseIgnored)
{
    std::vector<std::string> names = {"b.c", "A.cpp", "a.cpp", "_x.h", "B.h", "a_b.c", "ab.c"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return FileNameComesBefore(a, b);
    });
    EXPECT_EQ((std::vector<std::string>{"_x.h", "A.cpp", "a.cpp", "a_b.c", "ab.c", "b.c", "B.h"}), names);
}

}  // namespace
