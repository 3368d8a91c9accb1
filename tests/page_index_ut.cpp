// The run's index page: what it lists, how it escapes, and when it is written.

#include "test_support.h"

#include "platform.h"
#include "selection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pieces of an index, spelled out here independently of the program.
std::string IndexHead(const std::string& folder)
{
    return "<html>\n<head><title>Brindlewright - " + folder + "</title></head>\n<body>\n"
           "<p  style=\"font-size: 12pt\">\n<font style=\"font-size: 14pt\"><b>Brindlewright - " + folder +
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
const std::string kIndexFoot = "<br></p>\n</body>\n</html>\n";

std::string IndexFile(const std::string& folder, const std::string& body)
{
    return WithCrLf(IndexHead(folder) + body + kIndexFoot);
}

// Runs the program's three steps over names in folder.
void RunIn(const std::string& folder, const std::vector<std::string>& names)
{
    FillSelection(g_selection, folder, names);
    NormalizeSelection(g_selection);
    g_folderPrefix = MakeFolderPrefix(g_selection, g_folderPrefix);
    ProcessSelection(g_selection);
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
                                     Link("Free.html", "Free")),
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
        {"bytes above 127", "caf\xe9", "caf%E9.html", "caf\xe9"},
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
    RunIn(folder, {"x & y.c"});

    std::string shownFolder = folder.substr(0, folder.size() - subfolder.size()) + "R&amp;D #1 50%";
    std::string index = ReadFileBytes((fs::path(folder) / "Brindlewright" / "index.htm").string());
    EXPECT_EQ(IndexFile(shownFolder, body), index);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::string::npos, index.find(WithCrLf(Link(c.target, c.shown))));
    }
}

TEST_F(PageIndexTest, APageReplacedLaterInTheRunAppearsOnceWhereItNowLives)
{
    static const struct {
        const char* name;
        std::string a;
        std::string b;
        std::string body;
    } kCases[] = {
        {"the same name twice", "@function A\n@function B\n@function A\n", "",
         Source("a.c") + Link("B.html", "B") + Link("A.html", "A")},
        {"names that differ only in replaced characters", "@function a:b\n@function x\n@function a*b\n", "",
         Source("a.c") + Link("x.html", "x") + Link("a_b.html", "a*b")},
        {"across source files", "@function Shared\n@function OnlyA\n", "@function Shared\n",
         Source("a.c") + Link("OnlyA.html", "OnlyA") + Source("b.c") + Link("Shared.html", "Shared")},
        {"a file left without pages loses its heading", "@function Shared\n", "@function OnlyB\n@function Shared\n",
         Source("b.c") + Link("OnlyB.html", "OnlyB") + Link("Shared.html", "Shared")},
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
    RunSources({{"a.c", "@function Name\n@function Other\n@function NAME\n"}});

    std::string body = Source("a.c");
    if (!PlatformFileNamesIgnoreCase())
        body += Link("Name.html", "Name");
    body += Link("Other.html", "Other") + Link("NAME.html", "NAME");
    EXPECT_EQ(IndexFile(folder_, body), Index());
    // The files on disk tell whether the platform fact holds.
    EXPECT_EQ(PlatformFileNamesIgnoreCase() ? 3u : 4u, ListFilesBelow(PathOf("Brindlewright")).size());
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
    EXPECT_EQ(IndexFile(folder_, Source("d.c") + Link("Second.html", "Second")), Index());
}

TEST_F(PageIndexTest, ManyPagesWithRepeatedNamesAppearOnceEach)
{
    // Enough names, and long enough, that every block of the record grows.
    const int kDistinct = 600;
    std::string source;
    std::string body = Source("many.c");
    for (int i = 0; i < 2 * kDistinct; ++i) {
        char name[96];
        snprintf(name, sizeof name, "page_number_%04d_with_a_name_long_enough_to_fill_the_texts", i % kDistinct);
        source += std::string("@function ") + name + "\n@param p\n";
        if (i >= kDistinct)
            body += Link(std::string(name) + ".html", name);
    }
    RunSources({{"many.c", source}});

    EXPECT_EQ(2 * kDistinct, g_pagesTried);
    EXPECT_EQ(IndexFile(folder_, body), Index());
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

    // A relative folder keeps the machine's own folders out of the index title.
    fs::create_directories(PathOf("examples"));
    for (const auto& name : sources)
        fs::copy_file(examples / name, fs::path(PathOf("examples")) / name);
    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    RunIn("examples", sources);
    fs::current_path(before);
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
