// File names as the file system compares them: one rule for folding,
// comparing, hashing and ordering, wherever the program meets a name.

#include "test_support.h"

#include "file_names.h"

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

TEST(FileNames, ComeInNameOrderWithLetterCaseIgnored)
{
    std::vector<std::string> names = {"b.c", "A.cpp", "a.cpp", "_x.h", "B.h", "a_b.c", "ab.c"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return FileNameComesBefore(a, b);
    });
    EXPECT_EQ((std::vector<std::string>{"_x.h", "A.cpp", "a.cpp", "a_b.c", "ab.c", "b.c", "B.h"}), names);
}

}  // namespace
