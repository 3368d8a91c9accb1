// The file names a run gives its pages: in run order, as the file system
// compares names, a name given before numbered, so that no page of a run
// takes another's file.

#include "test_support.h"

#include "file_names.h"
#include "page_record.h"
#include "page_writer.h"
#include "selection.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Sources = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The bytes a link spells a name beyond ASCII in: UTF-8 on Windows, where the
// system holds names as characters, and the name's own bytes elsewhere.
#ifdef _WIN32
const char kSharpS[] = "\xc3\x9f";  // the cp1252 page's ß, as its link spells it
#else
const char kSharpS[] = "\xdf";
#endif

class PageNamesTest : public TempFolderTest {
protected:
    // Writes the sources into folder and runs over them in the order given.
    RunTotals RunIn(const std::string& folder, const Sources& sources) const
    {
        fs::create_directories(folder);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : sources) {
            WriteFileBytes((fs::path(folder) / name).string(), bytes);
            names.push_back(name);
        }
        return RunSelection(folder, names);
    }

    // The files of the run's pages, as the index links them, in run order.
    static std::vector<std::string> PageFiles(const std::string& folder)
    {
        return LinkTargetsOf(ReadFileBytes(fs::path(folder) / "Brindlewright" / "index.htm"));
    }
};

TEST_F(PageNamesTest, EachPageOfARunHasAFileOfItsOwnNumberedInRunOrder)
{
    const bool folds = FileNamesIgnoreCase();
    const struct {
        const char* name;
        Sources sources;
        std::vector<std::string> files;  // as the index links them, in run order
    } kCases[] = {
        {"a name again and again", {{"a.c", "@function A\n@function B\n@function A\n@function A\n"}},
         {"A.html", "B.html", "A (2).html", "A (3).html"}},
        {"letter case, as the file system compares it", {{"a.c", "@function Foo\n@function FOO\n@function foo\n"}},
         folds ? std::vector<std::string>{"Foo.html", "FOO (2).html", "foo (3).html"}
               : std::vector<std::string>{"Foo.html", "FOO.html", "foo.html"}},
        {"names that differ in replaced characters", {{"a.c", "@function a:b\n@function a/b\n@function a_b\n"}},
         {"a_b.html", "a_b (2).html", "a_b (3).html"}},
        {"device names keep their underscore", {{"a.c", "@function CON\n@function CON\n@function con\n"}},
         folds ? std::vector<std::string>{"_CON.html", "_CON (2).html", "_con (3).html"}
               : std::vector<std::string>{"_CON.html", "_CON (2).html", "_con.html"}},
        {"a numbered name given first", {{"a.c", "@function x (2)\n@function x\n@function x\n@function x (2)\n"}},
         {"x (2).html", "x.html", "x (3).html", "x (2) (2).html"}},
        {"empty names", {{"a.c", "@function\n@function \n"}}, {".html", " (2).html"}},
        {"names ending in spaces", {{"a.c", "@function t \n@function t \n"}}, {"t .html", "t  (2).html"}},
        {"across source files", {{"a.c", "@function Shared\n"}, {"b.c", "@function Other\n@function Shared\n"}},
         {"Shared.html", "Other.html", "Shared (2).html"}},
        {"a UTF-8 name and the code page's of the same letters",
         {{"u.c", "@function Stra\xc3\x9f" "e\n"}, {"w.c", "@function Stra\xdf" "e\n"}},
#ifdef _WIN32
         {"Stra\xc3\x9f" "e.html", "Stra\xc3\x9f" "e (2).html"}},
#else
         {"Stra\xc3\x9f" "e.html", std::string("Stra") + kSharpS + "e.html"}},
#endif
        {"a UTF-8 name the code page cannot spell", {{"u.c", "@function \xe6\x97\xa5\n@function \xe6\x97\xa5\n"}},
         {"\xe6\x97\xa5.html", "\xe6\x97\xa5 (2).html"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RunTotals totals = RunIn(folder_, c.sources);
        EXPECT_EQ(c.files, PageFiles(folder_));
        EXPECT_EQ(0, totals.pagesFailed);
        EXPECT_EQ(c.files.size() + 1, ListFilesBelow(PathOf("Brindlewright")).size()) << "a file for each page";
        TearDown();
        SetUp();
    }
}

// A run over the same files in the same order gives the same names; a later
// run over one file of the folder numbers within itself, its page taking the
// file of the earlier run's page of that name.
TEST_F(PageNamesTest, NumbersFollowTheRunNotTheFolder)
{
    const Sources sources = {{"a.h", "@function isEqualTo\n@description from a\n"},
                             {"b.h", "@function isEqualTo\n@description from b\n"}};
    RunIn(folder_, sources);
    const std::vector<std::string> first = PageFiles(folder_);
    RunIn(folder_, sources);
    EXPECT_EQ(first, PageFiles(folder_));
    EXPECT_EQ((std::vector<std::string>{"isEqualTo.html", "isEqualTo (2).html"}), first);

    RunSelection(folder_, {"b.h"});
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("isEqualTo.html")).find("from b"));
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("isEqualTo (2).html")).find("from b"))
        << "the earlier run's page stays, among the pages from earlier runs";
}

// For a page whose name was numbered, the record tells which earlier page
// was given the name, and so its source file.
TEST_F(PageNamesTest, ARecordedPageKnowsWhichPageTookItsNameFirst)
{
    WriteSource("OSArray.h", "@function isEqualTo\n@function count\n");
    WriteSource("OSSet.h", "@function isEqualTo\n");
    WriteSource("OSDictionary.h", "@function isEqualTo\n@function count\n");
    StartRunOver(folder_, {"OSArray.h", "OSSet.h", "OSDictionary.h"});
    ScanSelection(g_selection);

    const PageRecord& record = RunPageRecord();
    ASSERT_EQ(5u, record.pages.size());
    const struct {
        const char* fileName;
        int earlier;
    } kExpected[] = {{"isEqualTo.html", -1}, {"count.html", -1}, {"isEqualTo (2).html", 0},
                     {"isEqualTo (3).html", 0}, {"count (2).html", 1}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kExpected[i].fileName, record.pages[static_cast<size_t>(i)].fileName);
        EXPECT_EQ(kExpected[i].earlier, EarlierPageOfName(i));
    }
    EXPECT_EQ("OSArray.h", record.sources[record.pages[static_cast<size_t>(EarlierPageOfName(3))].source]);
    FinishRun(folder_.c_str());
}

// The page path's 511 characters count the number: a name that fits alone
// is not written once it is numbered past them.
TEST_F(PageNamesTest, TheNumberCountsTowardsTheLimitOfAPath)
{
    // Two long folders, so that the name is short of 255 characters.
    const std::string folder = PathOf(std::string(150, 'f') + "/" + std::string(150, 'g'));
    std::string full = FullPathOf(folder);
    const size_t room = static_cast<size_t>(kMaxPagePathLength) - full.size() - strlen("\\Brindlewright\\.html");
    const std::string name(room, 'n');
    RunTotals totals = RunIn(folder, {{"a.c", "@function " + name + "\n@function " + name + "\n"}});
    EXPECT_EQ(2, totals.pagesTried);
    EXPECT_EQ(1, totals.pagesFailed);
    ASSERT_EQ(1u, totals.unwrittenPages.size());
    const std::string path = totals.unwrittenPages[0],
                      end = "\\Brindlewright\\" + name + " (2).html (the path is too long)";
    EXPECT_TRUE(path.size() == full.size() + end.size() && path.compare(full.size(), end.size(), end) == 0) << path;
    EXPECT_TRUE(FileExists(folder + "/Brindlewright/" + name + ".html"));
}

}  // namespace
