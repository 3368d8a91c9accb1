// The selection list: counting, the one-file form, the folder prefix and the
// run's walk over the chosen files.

#include "test_support.h"

#include "page_writer.h"
#include "selection.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A selection buffer written from strings; each string gets its NUL and the
// list its ending empty string.
struct Selection {
    char bytes[kSelectionSize];
    explicit Selection(const std::vector<std::string>& strings)
    {
        // Zeroing first supplies each string's NUL and the ending empty string, as the loop below
        // copies only the characters.
        memset(bytes, 0, sizeof bytes);
        size_t offset = 0;
        for (const auto& s : strings) {
            memcpy(bytes + offset, s.data(), s.size());
            // C:\src and a.cpp start at offsets 0 and 7, and the zero at 13 ends the list.
            offset += s.size() + 1;
        }
    }
    std::string StringAt(size_t index) const
    {
        const char* p = bytes;
        // Each step passes one string and its NUL, so the index one past the last string gives the
        // empty string that ends the list.
        for (size_t i = 0; i < index; ++i)
            p += strlen(p) + 1;
        return p;
    }
};

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("f" + std::to_string(i) + ".c");
    return names;
}

TEST(CountSelectedNames, CountsTheNamesBehindTheFolder)
{
    // An empty first string gives -1 whatever follows it. A lone string has no names behind it and
    // gives 0, which keeps the one-file form apart from a folder with names.
    static const struct {
        const char* name;
        std::vector<std::string> strings;
        int expected;
    } kCases[] = {
        {"empty list", {}, -1},
        {"empty folder before names", {"", "a.c"}, -1},
        {"one full path", {"C:\\src\\a.cpp"}, 0},
        {"folder and two names", {"C:\\src", "a.cpp", "b.h"}, 2},
        {"root folder", {"C:\\", "a.cpp"}, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Selection list(c.strings);
        EXPECT_EQ(c.expected, CountSelectedNames(list.bytes));
    }
}

TEST(CountSelectedNames, StopsOncePast2048)
{
    // The count gives up at the first name past 2,048, so 2,049 stands for any larger number, here
    // 3,000.
    std::vector<std::string> strings = {"C:\\src"};
    for (const auto& name : Names(3000))
        strings.push_back(name);
    Selection list(strings);
    EXPECT_EQ(2049, CountSelectedNames(list.bytes));

    strings.resize(1 + 2048);
    EXPECT_EQ(2048, CountSelectedNames(Selection(strings).bytes));
}

TEST(CountSelectedNames, StaysInsideAnUnterminatedBuffer)
{
    static char full[kSelectionSize];
    memset(full, 'x', sizeof full);
    EXPECT_EQ(-1, CountSelectedNames(full));

    full[10] = '\0';  // a folder, then a name that never ends
    // The folder is the ten characters before the NUL. The unended name behind it is not counted,
    // so the result is the same 0 as for one full path.
    EXPECT_EQ(0, CountSelectedNames(full));
}

TEST(NormalizeSelection, SplitsAOneFileChoiceAtItsLastBackslash)
{
    // The split costs no space: a NUL takes the place of the last backslash, so C:\src\a.cpp turns
    // into C:\src and a.cpp in the same bytes. A file in a root therefore leaves C: without its
    // backslash.
    static const struct {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } kCases[] = {
        {"file in a folder", {"C:\\src\\a.cpp"}, {"C:\\src", "a.cpp"}},
        {"file in a drive's root", {"C:\\a.cpp"}, {"C:", "a.cpp"}},
        {"deep path", {"C:\\a\\b\\c.h"}, {"C:\\a\\b", "c.h"}},
        {"several files stay as they are", {"C:\\src", "a.cpp", "b.h"}, {"C:\\src", "a.cpp", "b.h"}},
        {"a path without backslash stays", {"a.cpp"}, {"a.cpp"}},
        {"an empty list stays", {}, {""}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Selection list(c.before);
        NormalizeSelection(list.bytes);
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(c.after[i], list.StringAt(i)) << "string " << i;
        EXPECT_EQ("", list.StringAt(c.after.size())) << "the list still ends";
    }
}

TEST(MakeFolderPrefix, PutsOneBackslashBehindTheFolder)
{
    // The backslash is added without regard to how the folder ends, hence the doubled one for C:\.
    // With backslash and NUL, 2,046 characters take 2,048 bytes; one character more gives an empty
    // prefix, not a cut one.
    static const struct {
        const char* name;
        std::string folder;
        std::string prefix;
    } kCases[] = {
        {"folder", "C:\\src", "C:\\src\\"},
        {"drive of a one-file choice", "C:", "C:\\"},
        {"drive root of a several-file choice", "C:\\", "C:\\\\"},
        {"longest folder that fits", std::string(2046, 'd'), std::string(2046, 'd') + "\\"},
        {"folder too long stays empty", std::string(2047, 'd'), ""},
        {"empty list", "", ""},
    };
    char prefix[kFolderPrefixSize];
    memset(prefix, 'x', sizeof prefix);  // what an earlier run left
    // The block is not cleared between cases, so the too-long folder meets the 2,047 characters of
    // the case before and must leave none of them.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Selection list({c.folder, "a.cpp"});
        MakeFolderPrefix(list.bytes, prefix);
        EXPECT_EQ(c.prefix, std::string(prefix));
        for (int i = static_cast<int>(c.prefix.size()); i < kFolderPrefixSize; ++i)
            ASSERT_EQ('\0', prefix[i]) << "the rest of the block is zero";
    }
}

class RunTest : public TempFolderTest {};

TEST_F(RunTest, ScansEveryFileInListOrderAndCountsWhatItCouldNot)
{
    WriteSource("a.cpp", "// @function Same\n// @description from a\n");
    WriteSource("b.cpp", "// @function Same\n// @description from b\n// @function OnlyB\n");
    RunOver({"a.cpp", "missing.cpp", "b.cpp"});

    EXPECT_TRUE(g_tagsFound);
    EXPECT_EQ(1, g_filesNotScanned);
    EXPECT_EQ(3, g_pagesTried);
    EXPECT_EQ(0, g_pagesFailed);
    std::string first = ReadFileBytes(OutputPath("Same.html"));
    std::string later = ReadFileBytes(OutputPath("Same (2).html"));
    EXPECT_NE(std::string::npos, first.find("from a")) << "no page of a run replaces another";
    EXPECT_NE(std::string::npos, later.find("from b"));
    EXPECT_NE(std::string::npos, later.find("<title>b.cpp - Same</title>")) << "titled by its source file";
}

TEST_F(RunTest, OneFileChoiceIsSplitAndRun)
{
    WriteSource("one.c", "@function One\n");
    FillSelection(g_selection, folder_ + "\\one.c", {});
    // The split must come before the prefix, which is made from the first string: until then that
    // string is the whole path with the file name.
    NormalizeSelection(g_selection);
    MakeFolderPrefix(g_selection, g_folderPrefix);
    ProcessSelection(g_selection);

    EXPECT_EQ(folder_ + "\\", std::string(g_folderPrefix));
    EXPECT_TRUE(g_tagsFound);
    EXPECT_TRUE(FileExists(OutputPath("One.html")));
}

TEST_F(RunTest, FolderWithItsOwnBackslashGivesDoubledSeparators)
{
    // As for a drive's root, C:\ with a.cpp gives C:\\a.cpp; the platform accepts it.
    WriteSource("a.cpp", "@function Root\n");
    FillSelection(g_selection, folder_ + "\\", {"a.cpp"});
    MakeFolderPrefix(g_selection, g_folderPrefix);
    ProcessSelection(g_selection);

    EXPECT_EQ(0, g_filesNotScanned);
    EXPECT_TRUE(FileExists(OutputPath("Root.html")));
}

TEST_F(RunTest, RunsAtMost2049NamesAndCountsTheRest)
{
    // f0.c to f2048.c are run, 2,049 names; f2049.c and f2050.c are left and add 2 to the files
    // not scanned.
    std::vector<std::string> names = Names(2051);
    for (const auto& name : names)
        WriteSource(name, "@function page_" + name + "\n");
    RunOver(names);

    EXPECT_EQ(2049, g_pagesTried);
    EXPECT_EQ(2, g_filesNotScanned);
    EXPECT_TRUE(FileExists(OutputPath("page_f2048.c.html")));
    EXPECT_FALSE(FileExists(OutputPath("page_f2049.c.html")));
}

TEST_F(RunTest, ListsThatCannotBeRunScanNothingAndSaySo)
{
    WriteSource("a.c", "@function A\n");
    static const struct {
        const char* name;
        std::vector<std::string> strings;
        int notScanned;
    } kCases[] = {
        {"empty list", {}, 0},
        {"one path without a backslash", {"a.c"}, 1},
        {"folder longer than the prefix block", {std::string(2047, 'd'), "a.c", "b.c"}, 2},
        {"path longer than the path buffer", {"C:", std::string(2045, 'n')}, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Selection list(c.strings);
        memcpy(g_selection, list.bytes, sizeof g_selection);
        NormalizeSelection(g_selection);
        MakeFolderPrefix(g_selection, g_folderPrefix);
        // Set beforehand, so the check below shows that the run itself clears it.
        g_tagsFound = true;
        ProcessSelection(g_selection);
        EXPECT_FALSE(g_tagsFound);
        EXPECT_EQ(c.notScanned, g_filesNotScanned);
        EXPECT_EQ(0, g_pagesTried);
    }
}

}  // namespace
