// The run's index page: what it lists, how it escapes, and when it is written.

#include "test_support.h"

#include "file_names.h"

#include "command_line.h"
#include "command_run.h"
#include "index_layout.h"
#include "page_index.h"
#include "page_record.h"
#include "platform.h"
#include "selection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pieces of an index, spelled out here independently of the program.
// An index names a folder of no tree by its own name, and tells in its head
// how many pages it links.
std::string IndexHead(const std::string& title, int pages)
{
    return "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
           "<meta name=\"brindlewright-pages\" content=\"" + std::to_string(pages) + "\">"
           "<title>Brindlewright - " + title + "</title></head>\n<body>\n"
           "<p  style=\"font-size: 12pt\">\n<font style=\"font-size: 14pt\"><b>Brindlewright - " + title +
           "</b></font><br>\n";
}
std::string Source(const std::string& name) { return "<br><b>" + name + "</b><br>\n"; }
std::string Link(const std::string& target, const std::string& text)
{
    return "<font style=\"margin-left: 30px\"><a href=\"" + target + "\">" + text + "</a></font><br>\n";
}
std::string NotWritten(const std::string& text)
{
    return "<font style=\"margin-left: 30px\">" + text + " (not written)</font><br>\n";
}
std::string Line(const std::string& text) { return "<font style=\"margin-left: 30px\">" + text + "</font><br>\n"; }
const std::string kNotReadHeading = "<br><b><i>Files that could not be read</i></b><br>\n";
const std::string kEarlierHeading = "<br><b><i>Pages from earlier runs</i></b><br>\n";
const std::string kIndexFoot = "<br></p>\n</body>\n</html>\n";

// The index of folder, in no tree, that shows body: each link in it is a page.
std::string IndexFile(const std::string& folder, const std::string& body)
{
    int pages = 0;
    for (size_t at = body.find("<a href="); at != std::string::npos; at = body.find("<a href=", at + 1))
        ++pages;
    return WithCrLf(IndexHead(fs::path(folder).filename().string(), pages) + body + kIndexFoot);
}


// The names of the files directly in folder, as the file system spells them.
std::set<std::string> FileNamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    }
    return names;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PageIndexTest : public TempFolderTest {
protected:
    std::string Index() const { return ReadFileBytes(OutputPath("index.htm")); }

    // Writes each source, then runs over them in the order given.
    void RunSources(const std::vector<std::pair<std::string, std::string>>& sources) const
    {
        std::vector<std::string> names;
        for (const auto& source : sources) {
            WriteSource(source.first, source.second);
            names.push_back(source.first);
        }
        RunOver(names);
    }
};

TEST_F(PageIndexTest, ListsThePagesOfEachSourceFileInListOrder)
{
    WriteSource("b.c", "// @function CList::Add\n// @param x\n// @function CList::Remove\n");
    WriteSource("a.c", "// @description no page in this file\n");
    WriteSource("c.c", "// @function Free\n");
    RunOver({"b.c", "a.c", "missing.c", "c.c"});

    EXPECT_EQ(IndexFile(folder_, Source("b.c") + Link("CList__Add.html", "CList::Add") +
                                     Link("CList__Remove.html", "CList::Remove") + Source("c.c") +
                                     Link("Free.html", "Free") + kNotReadHeading + Line("missing.c")),
              Index());
    EXPECT_EQ((std::vector<std::string>{"CList__Add.html", "CList__Remove.html", "Free.html", "index.htm"}),
              ListFilesBelow(PathOf("Brindlewright")));
}

TEST_F(PageIndexTest, EscapesTheNamesItShowsAndTheTargetsItLinks)
{
    static const struct {
        const char* name;
        const char* pageName;
        const char* target;
        const char* shown;
    } kCases[] = {
        {"less-than", "operator<<", "operator__.html", "operator&lt;&lt;"},
        {"greater-than", "x>y", "x_y.html", "x&gt;y"},
        {"quotes, ampersand, spaces", "a \"b\" & c", "a%20_b_%20%26%20c.html", "a &quot;b&quot; &amp; c"},
        {"hash", "hash#tag", "hash%23tag.html", "hash#tag"},
        {"percent", "100%", "100%25.html", "100%"},
        {"plus and equals", "a+b=c", "a%2Bb%3Dc.html", "a+b=c"},
        {"unreserved bytes stay", "a~b-c_d.e", "a~b-c_d.e.html", "a~b-c_d.e"},
        // A browser finds a file by the bytes a file URL spells: its UTF-8
        // where names are characters, as on Windows; its bytes elsewhere.
#ifdef _WIN32
        {"bytes above 127", "caf\xe9", "caf%C3%A9.html", "caf\xe9"},
#else
        {"bytes above 127", "caf\xe9", "caf%E9.html", "caf\xe9"},
#endif
    };
    const std::string subfolder = "R&D #1 50%";
    const std::string folder = PathOf(subfolder);
    fs::create_directories(folder);
    std::string source;
    std::string body = Source("x &amp; y.c");
    for (const auto& c : kCases) {
        source += std::string("// @function ") + c.pageName + "\n";
        body += Link(c.target, c.shown);
    }
    WriteFileBytes((fs::path(folder) / "x & y.c").string(), source);
    RunSelection(folder, {"x & y.c"});

    std::string index = ReadFileBytes((fs::path(folder) / "Brindlewright" / "index.htm").string());
    EXPECT_EQ(IndexFile("R&amp;D #1 50%", body), index);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::string::npos, index.find(WithCrLf(Link(c.target, c.shown))));
    }
}

// No page of a run takes another's file: every page is listed under its
// source file where the run met it, a name given before numbered.
TEST_F(PageIndexTest, EveryPageOfTheRunIsListedWhereTheRunMetIt)
{
    static const struct {
        const char* name;
        std::string a;
        std::string b;
        std::string body;
    } kCases[] = {
        {"the same name twice", "@function A\n@function B\n@function A\n", "",
         Source("a.c") + Link("A.html", "A") + Link("B.html", "B") + Link("A%20%282%29.html", "A")},
        {"names that differ only in replaced characters", "@function a:b\n@function x\n@function a*b\n", "",
         Source("a.c") + Link("a_b.html", "a:b") + Link("x.html", "x") + Link("a_b%20%282%29.html", "a*b")},
        {"across source files", "@function Shared\n@function OnlyA\n", "@function Shared\n",
         Source("a.c") + Link("Shared.html", "Shared") + Link("OnlyA.html", "OnlyA") + Source("b.c") +
             Link("Shared%20%282%29.html", "Shared")},
        {"each file keeps its pages", "@function Shared\n", "@function OnlyB\n@function Shared\n",
         Source("a.c") + Link("Shared.html", "Shared") + Source("b.c") + Link("OnlyB.html", "OnlyB") +
             Link("Shared%20%282%29.html", "Shared")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RunSources({{"a.c", c.a}, {"b.c", c.b}});
        EXPECT_EQ(IndexFile(folder_, c.body), Index());
        TearDown();
        SetUp();
    }
}

TEST_F(PageIndexTest, NamesThatDifferInLetterCaseFollowTheFileSystem)
{
    RunSources({{"a.c", "@function Name\n@function Other\n@function NAME\n@function \xc4rger\n@function \xe4rger\n"}});

    // Where case is ignored, NAME is numbered, and the code page's letters
    // fold as well.
    std::string body = Source("a.c") + Link("Name.html", "Name") + Link("Other.html", "Other");
#ifdef _WIN32
    const std::string upper = "%C3%84rger", lower = "%C3%A4rger";
#else
    const std::string upper = "%C4rger", lower = "%E4rger";
#endif
    if (FileNamesIgnoreCase())
        body += Link("NAME%20%282%29.html", "NAME") + Link(upper + ".html", "\xc4rger") +
                Link(lower + "%20%282%29.html", "\xe4rger");
    else
        body += Link("NAME.html", "NAME") + Link(upper + ".html", "\xc4rger") + Link(lower + ".html", "\xe4rger");
    EXPECT_EQ(IndexFile(folder_, body), Index());
    EXPECT_EQ(6u, ListFilesBelow(PathOf("Brindlewright")).size());
}

// The index declares the code page of the names it shows as they stand; a
// UTF-8 page's name shows its letters beyond ASCII as character references,
// and its link spells its file's name in UTF-8, whatever the code page.
TEST_F(PageIndexTest, AUtf8PagesNameIsShownByCharacterReferences)
{
    const std::string utf8 = "@function Stra\xc3\x9f" "e & \xe6\x97\xa5\n@remark \xc3\xbc\n";
    const std::string ansi = "@function Stra\xdf" "e\n";
    RunSources({{"u.c", utf8}, {"w.c", ansi}});
    const std::string utf8Link = "Stra%C3%9Fe%20%26%20%E6%97%A5.html";
    const std::string utf8Shown = "Stra&#xDF;e &amp; &#x65E5;";
#ifdef _WIN32
    const std::string ansiLink = "Stra%C3%9Fe.html";
#else
    const std::string ansiLink = "Stra%DFe.html";
#endif
    EXPECT_EQ(IndexFile(folder_, Source("u.c") + Link(utf8Link, utf8Shown) + Source("w.c") +
                                     Link(ansiLink, "Stra\xdf" "e")),
              Index());

    // From a later run's index the page of the earlier run is linked by the
    // name the disk lists: where the system holds names as characters, one
    // the code page cannot spell shows as the UTF-8 page's name does.
    RunSources({{"w.c", ansi}});
#ifdef _WIN32
    const std::string earlier = Link(utf8Link, utf8Shown + ".html");
#else
    const std::string earlier = Link(utf8Link, "Stra\xc3\x9f" "e &amp; \xe6\x97\xa5.html");
#endif
    EXPECT_EQ(IndexFile(folder_, Source("w.c") + Link(ansiLink, "Stra\xdf" "e") + kEarlierHeading + earlier), Index());
}

TEST_F(PageIndexTest, AnIndexThatCannotBeWrittenIsToldAndThePagesStay)
{
    WriteSource("a.c", "@function A\n");
    fs::create_directories(OutputPath("index.htm"));  // a folder where the index would go
    RunTotals totals = RunOver({"a.c"});

    EXPECT_EQ(1, totals.pagesTried);
    EXPECT_EQ(0, totals.pagesFailed);
    EXPECT_EQ(1, totals.indexesNotWritten);
    EXPECT_EQ(std::vector<std::string>{folder_ + "\\Brindlewright\\index.htm (a folder)"}, totals.unwrittenIndexes);
    EXPECT_TRUE(SomethingFailed(totals));
    EXPECT_TRUE(FileExists(OutputPath("A.html")));

    // A run that writes no page leaves the index alone, and says nothing of it.
    WriteSource("b.c", "@param p\n");
    EXPECT_EQ(0, RunOver({"b.c"}).indexesNotWritten);
}

TEST_F(PageIndexTest, AnEmptyNameIsLinkedAsNoName)
{
    RunSources({{"a.c", "@function\n@function Named\n@function " + std::string(600, 'n') + "\n"}});
    EXPECT_EQ(IndexFile(folder_, Source("a.c") + Link(".html", "(no name)") + Link("Named.html", "Named") +
                                     NotWritten(std::string(600, 'n'))),
              Index());
}

TEST_F(PageIndexTest, APageThatCouldNotBeWrittenIsShownWithoutALink)
{
    const std::string longName = "a<b" + std::string(600, 'n');
    fs::create_directories(OutputPath("Busy.html"));  // a folder where the page would go
    RunSources({{"a.c", "@function " + longName + "\n@function Busy\n@function Fine\n"}});

    EXPECT_EQ(2, g_pagesFailed);
    EXPECT_EQ(IndexFile(folder_, Source("a.c") + NotWritten("a&lt;b" + std::string(600, 'n')) + NotWritten("Busy") +
                                     Link("Fine.html", "Fine")),
              Index());
}

TEST_F(PageIndexTest, AnEarlierIndexStaysUntilARunWritesAPage)
{
    RunSources({{"a.c", "@function First\n"}});
    const std::string first = Index();
    EXPECT_EQ(IndexFile(folder_, Source("a.c") + Link("First.html", "First")), first);

    // Tags but no page line, and a page whose path is too long: nothing written.
    RunSources({{"b.c", "@param p\n@remark r\n"}, {"c.c", "@function " + std::string(600, 'n') + "\n"}});
    EXPECT_EQ(first, Index());

    RunSources({{"d.c", "@function Second\n"}});
    EXPECT_EQ(IndexFile(folder_, Source("d.c") + Link("Second.html", "Second") + kEarlierHeading +
                                     Link("First.html", "First.html")),
              Index());
}

TEST_F(PageIndexTest, ManyPagesWithRepeatedNamesAreEachListed)
{
    // Enough names, and long enough, that the record grows many times over.
    const int kDistinct = 600;
    std::string source;
    std::string body = Source("many.c");
    for (int i = 0; i < 2 * kDistinct; ++i) {
        char name[96];
        snprintf(name, sizeof name, "page_number_%04d_with_a_name_long_enough_to_fill_the_texts", i % kDistinct);
        source += std::string("@function ") + name + "\n@param p\n";
        body += Link(std::string(name) + (i < kDistinct ? "" : "%20%282%29") + ".html", name);
    }
    RunSources({{"many.c", source}});

    EXPECT_EQ(2 * kDistinct, g_pagesTried);
    EXPECT_EQ(IndexFile(folder_, body), Index());
}

TEST_F(PageIndexTest, EveryLinkNamesAFileOfTheFolderAsItIsSpelt)
{
    // Where names ignore case, a page written over a file of the same name in
    // another case leaves the file its first spelling: the link must carry
    // that one, or it breaks on a web server.
    static const struct {
        const char* name;
        std::vector<std::string> before;  // in the output folder ahead of the run
        std::string a;
        std::string b;
    } kCases[] = {
        {"one name in three spellings", {}, "@function Twice\n@function twice\n@function TWICE\n", ""},
        {"across source files", {}, "@function Mixed\n@function Other\n", "@function mixed\n@function MIXED\n"},
        {"a file from before the run", {"Kept.html"}, "@function kept\n", "@function KEPT\n"},
        {"names that need escaping", {"old page #1.html", "Old Page #1.txt"}, "@function A b%c\n",
         "@function a B%C\n@function old PAGE #1\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(OutputPath(""));
        for (const auto& file : c.before)
            WriteFileBytes(OutputPath(file), "<html>from an earlier run</html>");
        RunSources({{"a.c", c.a}, {"b.c", c.b}});

        const std::set<std::string> onDisk = FileNamesIn(PathOf("Brindlewright"));
        const std::vector<std::string> linked = LinkTargetsOf(Index());
        for (const auto& file : linked)
            EXPECT_EQ(1u, onDisk.count(file)) << file << " is linked but not in the folder";
        EXPECT_EQ(linked.size(), std::set<std::string>(linked.begin(), linked.end()).size()) << "a file linked twice";
        for (const auto& file : onDisk) {
            bool isLinked = std::find(linked.begin(), linked.end(), file) != linked.end();
            EXPECT_TRUE(isLinked || !EndsWith(file, ".html")) << file << " is not linked";
        }
        // A page written over a file keeps the file's spelling: links from
        // elsewhere (an earlier list, a bookmark) still find it.
        for (const auto& file : c.before)
            EXPECT_EQ(1u, onDisk.count(file)) << file << " was renamed";
        TearDown();
        SetUp();
    }
}

TEST_F(PageIndexTest, ListsTheChosenFilesThatCouldNotBeReadAfterThePages)
{
    // One run over two lists of the folder: a missing file, a folder, a name
    // too long for a path, and names past the last position that is run.
    const std::string longName = std::string(2100, 'L') + ".c";
    WriteSource("a.c", "@function A\n");
    WriteSource("b.c", "@function B\n");
    fs::create_directories(PathOf("sub.c"));
    std::vector<std::string> second = {"b.c"};
    std::string unread = Line("missing &amp; gone.c") + Line("sub.c") + Line(longName);
    for (int i = 0; i < kMaxListPosition + 2; ++i) {
        second.push_back("n" + std::to_string(i) + ".c");
        unread += Line(second.back());
    }

    StartRunOver(folder_, {"a.c", "missing & gone.c", "sub.c", longName});
    ScanSelection(g_selection);
    ScanMore(folder_, second);
    FinishRun(folder_.c_str());

    EXPECT_EQ(3 + kMaxListPosition + 2, g_filesNotScanned);
    EXPECT_EQ(IndexFile(folder_, Source("a.c") + Link("A.html", "A") + Source("b.c") + Link("B.html", "B") +
                                     kNotReadHeading + unread),
              Index());
}

TEST_F(PageIndexTest, ShowsThePagesThatEarlierRunsLeftAndKeepsThem)
{
    RunSources({{"a.c", "@function A\n@function B\n@function Odd name\n"}});
    WriteFileBytes(OutputPath("Earlier.html"), "<html></html>");
    WriteFileBytes(OutputPath("notes.txt"), "not a page");
    fs::create_directories(OutputPath("Folder.html"));

    RunSources({{"a.c", "@function A\n"}});
    EXPECT_EQ(IndexFile(folder_, Source("a.c") + Link("A.html", "A") + kEarlierHeading + Link("B.html", "B.html") +
                                     Link("Earlier.html", "Earlier.html") +
                                     Link("Odd%20name.html", "Odd name.html")),
              Index());
    EXPECT_EQ((std::vector<std::string>{"A.html", "B.html", "Earlier.html", "Odd name.html", "index.htm",
                                        "notes.txt"}),
              ListFilesBelow(PathOf("Brindlewright")));
}

TEST_F(PageIndexTest, OutcomesThatArriveAtTheEndGiveTheSameIndex)
{
    // Pages as the scanner records them; writer threads may give every
    // outcome only once the last page is recorded.
    static const struct {
        const char* source;
        const char* name;
        const char* fileName;
        bool written;
    } kPages[] = {
        {"a.c", "One", "One.html", true},
        {"a.c", "Two", nullptr, false},          // no path could be made
        {"a.c", "Busy", "Busy.html", false},     // could not be opened
        {"a.c", "One", "One (2).html", true},    // its name numbered
        {"a.c", "Three", "Three.html", false},   // cut short, and removed
        {"b.c", "Lost", "Lost.html", true},
        {"b.c", "Four", "Four.html", true},
        {"b.c", "Lost", "Lost (2).html", false},  // cut short, and removed
    };
    const std::string expected =
        IndexFile(folder_, Source("a.c") + Link("One.html", "One") + NotWritten("Two") + NotWritten("Busy") +
                               Link("One%20%282%29.html", "One") + NotWritten("Three") + Source("b.c") +
                               Link("Lost.html", "Lost") + Link("Four.html", "Four") + NotWritten("Lost"));
    fs::create_directories(OutputPath(""));
    WriteFileBytes(OutputPath("One.html"), "one");
    WriteFileBytes(OutputPath("Four.html"), "four");
    FillSelection(g_selection, folder_, {"a.c"});
    MakeFolderPrefix(g_selection, g_folderPrefix);

    for (bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "outcomes at the end" : "each outcome after its page");
        fs::remove(OutputPath("index.htm"));
        StartPageIndex();
        std::vector<int> numbers;
        const char* source = "";
        for (const auto& page : kPages) {
            if (strcmp(source, page.source) != 0)
                RecordSourceFile(source = page.source);
            numbers.push_back(RecordPage(page.name, page.fileName));
            if (!atTheEnd)
                RecordPageOutcome(numbers.back(), page.written);
        }
        for (size_t i = 0; atTheEnd && i < numbers.size(); ++i)
            RecordPageOutcome(numbers[i], kPages[i].written);
        NotWrittenReason problem;
        FinishPageIndex(folder_.c_str(), FolderInTrees(), &problem);
        EXPECT_EQ(expected, Index());
    }
}

// A tree run with /s: the top's index is the start page and lists every
// indexed folder below, at any depth, by its path from the top and its page
// count; each index below names its folder by that path and links up. Names
// with spaces, '#', '%', '&' and a letter beyond ASCII stay one link segment
// each.
TEST_F(PageIndexTest, TheIndexesOfATreeLinkUpToTheStartPageAndDownToEveryFolderBelow)
{
#ifdef _WIN32
    const std::string e = "%C3%A9";  // a browser finds a file by the UTF-8 of its name here
#else
    const std::string e = "%E9";
#endif
    // Paths joined as bytes: the names are the ANSI code page's.
    const std::string top = PathOf("top");
    for (const char* folder : {"", "/a b#%", "/caf\xe9", "/caf\xe9/deep", "/R&D", "/R&D/none"})
        ASSERT_TRUE(PlatformCreateFolder((top + folder).c_str())) << folder;
    WriteFileBytes(top + "/t.c", "@function Top\n");
    WriteFileBytes(top + "/a b#%/x.c", "@function X\n@function Y\n");
    WriteFileBytes(top + "/caf\xe9/deep/d.c", "@function D\n");
    WriteFileBytes(top + "/R&D/r.c", "@function R\n");
    WriteFileBytes(top + "/R&D/none/n.c", "@param no page here\n");
    RunTotals totals = RunSourcePlan(PlanSources({top}, true));
    EXPECT_EQ(5, totals.pagesTried);

    const std::string foldersBelow = "<br><b><i>Folders below</i></b><br>\n";
    auto below = [](const std::string& target, const std::string& shown, const char* count) {
        return "<font style=\"margin-left: 30px\"><a href=\"" + target + "\">" + shown + "</a> (" + count +
               ")</font><br>\n";
    };
    // Beside the link up, the link to the tree's list of functions.
    auto up = [](const std::string& target) {
        std::string list = target.substr(0, target.rfind('/') + 1) + "functions.htm";
        return "<font style=\"font-size: 9pt\">Start page: <a href=\"" + target + "\">top</a> &middot; <a href=\"" +
               list + "\">All functions</a></font><br>\n";
    };
    auto index = [](const std::string& title, int pages, const std::string& body) {
        return WithCrLf(IndexHead(title, pages) + body + kIndexFoot);
    };
    // The start page links the list with its count and has the box, and
    // behind the foot's paragraph the list's names, for the box to count,
    // and its script.
    auto startPage = [](const std::string& title, int pages, const std::string& body) {
        std::string script;
        AppendStartPageScript(&script);
        return WithCrLf(IndexHead(title, pages) +
                        "<font style=\"font-size: 9pt\"><a href=\"functions.htm\">All functions (5)</a></font>"
                        "<span id=\"box\" hidden> <input id=\"q\" size=\"30\" autofocus> <span id=\"n\"></span></span><br>\n" +
                        body + "<br></p>\n<script type=\"text/plain\" id=\"names\">\nD\nR\nTop\nX\nY\n</script>\n" + script +
                        "</body>\n</html>\n");
    };
    EXPECT_EQ(startPage("top", 1,
                    Source("t.c") + Link("Top.html", "Top") + foldersBelow +
                        below("../a%20b%23%25/Brindlewright/index.htm", "a b#%", "2 pages") +
                        below("../caf" + e + "/deep/Brindlewright/index.htm", "caf\xe9\\deep", "1 page") +
                        below("../R%26D/Brindlewright/index.htm", "R&amp;D", "1 page")),
              ReadFileBytes(top + "/Brindlewright/index.htm"));
    EXPECT_EQ(index("caf\xe9\\deep", 1,
                    up("../../../Brindlewright/index.htm") + Source("d.c") + Link("D.html", "D")),
              ReadFileBytes(top + "/caf\xe9/deep/Brindlewright/index.htm"));
    EXPECT_EQ(index("R&amp;D", 1, up("../../Brindlewright/index.htm") + Source("r.c") + Link("R.html", "R")),
              ReadFileBytes(top + "/R&D/Brindlewright/index.htm"));
    EXPECT_FALSE(FileExists(top + "/R&D/none/Brindlewright"));
    EXPECT_EQ(std::vector<std::string>{top + "\\Brindlewright\\index.htm"}, totals.startPages);
}

// The committed example: its pages and index are what the program writes now.
// Every file directly in examples/ is a source of the example's run.
// With BRINDLEWRIGHT_UPDATE_EXAMPLES=1 in the environment the test writes
// them into the examples folder instead.
TEST_F(PageIndexTest, CommittedExampleIsWhatTheProgramWrites)
{
    const fs::path examples = BRINDLEWRIGHT_EXAMPLES_DIR;
    const fs::path committed = examples / "Brindlewright";
    std::vector<std::string> sources;
    for (const auto& entry : fs::directory_iterator(examples)) {
        if (entry.is_regular_file())
            sources.push_back(entry.path().filename().string());
    }
    std::sort(sources.begin(), sources.end());
    ASSERT_FALSE(sources.empty()) << examples;

    fs::create_directories(PathOf("examples"));
    for (const auto& name : sources)
        fs::copy_file(examples / name, fs::path(PathOf("examples")) / name);
    RunSelection(PathOf("examples"), sources);
    const fs::path written = fs::path(PathOf("examples")) / "Brindlewright";

    const char* update = getenv("BRINDLEWRIGHT_UPDATE_EXAMPLES");
    if (update != nullptr && strcmp(update, "1") == 0) {
        fs::remove_all(committed);
        fs::copy(written, committed);
    }
    std::vector<std::string> files = ListFilesBelow(written.string());
    ASSERT_EQ(files, ListFilesBelow(committed.string())) << "regenerate with scripts/update-examples.sh";
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadFileBytes((written / file).string()), ReadFileBytes((committed / file).string()));
    }
}

}  // namespace
