// Trees run with /s: generated trees, each followed from its start page as a
// browser follows relative links, two levels deep; bad input in a tree; and
// later runs of every kind, which keep the way down.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "page_writer.h"
#include "paths.h"
#include "platform.h"
#include "selection.h"
#include "tree_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kTagged[] = "// @function %s\n// @description d\n";

// A source of a generated tree: its path below the top with '/', in the ANSI
// code page, and its text; a path ending in '/' is a folder alone.
struct TreeFile {
    std::string path;
    std::string text;
};

std::string Tagged(const std::string& name)
{
    char text[256];
    snprintf(text, sizeof text, kTagged, name.c_str());
    return text;
}

// The targets of a page's links, resolved against its folder as a browser
// resolves a relative link: percent escapes decoded to the bytes of a file
// URL (UTF-8 on Windows, the name's bytes elsewhere).
std::vector<fs::path> LinkTargets(const fs::path& page)
{
    std::vector<fs::path> targets;
    for (const std::string& bytes : LinkTargetsOf(ReadFileBytes(page)))
        targets.push_back((page.parent_path() / fs::u8path(bytes)).lexically_normal());
    return targets;
}

bool IsInside(const fs::path& path, const fs::path& top)
{
    auto parts = std::mismatch(top.begin(), top.end(), path.begin(), path.end());
    return parts.first == top.end();
}

std::string Shown(const fs::path& path) { return path.u8string(); }

// What following a start page's links finds: the indexes it links, and the
// pages that it and those indexes link.
struct Crawl {
    std::set<fs::path> indexes;
    std::set<fs::path> pages;
    std::vector<std::string> faults;  // links that lead nowhere or out of the tree; indexes with no way up
};

const char kListName[] = "functions.htm";  // the tree's list of functions, beside the start page

Crawl FollowStartPage(const fs::path& top)
{
    Crawl crawl;
    const fs::path start = (top / "Brindlewright" / "index.htm").lexically_normal();
    auto check = [&](const fs::path& from, const fs::path& target) {
        if (!IsInside(target, top))
            crawl.faults.push_back(Shown(from) + " links out of the tree: " + Shown(target));
        else if (!fs::is_regular_file(target))
            crawl.faults.push_back(Shown(from) + " links what is not there: " + Shown(target));
        else
            return true;
        return false;
    };
    if (!fs::is_regular_file(start)) {
        crawl.faults.push_back("no start page " + Shown(start));
        return crawl;
    }
    const fs::path list = start.parent_path() / kListName;
    bool listed = false;
    for (const fs::path& target : LinkTargets(start)) {
        if (!check(start, target))
            continue;
        if (target == list)
            listed = true;
        else
            (target.filename() == "index.htm" ? crawl.indexes : crawl.pages).insert(target);
    }
    if (!listed)
        crawl.faults.push_back("the start page does not link the list of functions");
    for (const fs::path& index : crawl.indexes) {
        bool up = false;
        bool beside = false;
        for (const fs::path& target : LinkTargets(index)) {
            if (!check(index, target))
                continue;
            up = up || target == start;
            beside = beside || target == list;
            if (target.extension() == ".html")
                crawl.pages.insert(target);
        }
        if (!up)
            crawl.faults.push_back(Shown(index) + " does not link up to the start page");
        if (!beside)
            crawl.faults.push_back(Shown(index) + " does not link the list of functions");
    }
    return crawl;
}

// The files below top by kind: pages and indexes in output folders, and
// everything else.
struct TreeFiles {
    std::set<fs::path> pages;
    std::set<fs::path> indexes;
    std::set<fs::path> lists;  // of functions
    size_t others = 0;
};

TreeFiles FilesBelow(const fs::path& top)
{
    TreeFiles files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        fs::path path = entry.path().lexically_normal();
        bool output = path.parent_path().filename() == "Brindlewright";
        if (output && path.extension() == ".html")
            files.pages.insert(path);
        else if (output && path.filename() == "index.htm")
            files.indexes.insert(path);
        else if (output && path.filename() == "functions.htm")
            files.lists.insert(path);
        else
            ++files.others;
    }
    return files;
}

class TreeTest : public TempFolderTest {
protected:
    std::string Top() const { return PathOf("top"); }

    // Makes the files of a tree below the top, each folder on the way
    // through the seam, so that names are the ANSI code page's on every
    // platform.
    void Make(const std::vector<TreeFile>& files)
    {
        (void)PlatformCreateFolder(Top().c_str());  // there already when a case adds to the tree
        for (const TreeFile& file : files) {
            for (size_t slash = file.path.find('/'); slash != std::string::npos; slash = file.path.find('/', slash + 1))
                (void)PlatformCreateFolder((Top() + "/" + file.path.substr(0, slash)).c_str());  // may be there
            if (file.path.back() != '/') {
                WriteFileBytes(Top() + "/" + file.path, file.text);
                sources_ += fs::path(file.path).extension() != ".htm" ? 1 : 0;
            }
        }
    }

    RunTotals RunTree() const { return RunSourcePlan(PlanSources({Top()}, true)); }

    // Every link from the start page, two levels deep, stays in the tree and
    // opens a file; every index it reaches links back up; every page in the
    // tree's output folders is reached, and nothing but pages and indexes
    // was written.
    void ExpectTheWayDown(size_t pages) const
    {
        const fs::path top = fs::path(Top()).lexically_normal();
        Crawl crawl = FollowStartPage(top);
        for (const std::string& fault : crawl.faults)
            ADD_FAILURE() << fault;
        TreeFiles files = FilesBelow(top);
        EXPECT_EQ(pages, files.pages.size());
        for (const fs::path& page : files.pages)
            EXPECT_EQ(1u, crawl.pages.count(page)) << Shown(page) << " is not reached from the start page";
        for (const fs::path& index : files.indexes) {
            bool ours = ReadFileBytes(index).find("<meta name=\"brindlewright-pages\"") != std::string::npos;
            EXPECT_TRUE(!ours || crawl.indexes.count(index) == 1 || index == top / "Brindlewright" / "index.htm")
                << Shown(index) << " is not linked from the start page";
        }
        EXPECT_EQ(sources_, files.others) << "a file that is neither a source, a page nor an index";
    }

    std::string StartPage() const { return ReadFileBytes(Top() + "/Brindlewright/index.htm"); }

    size_t sources_ = 0;
};

// A tree of the shapes that matter: a top with no source of its own, folders
// with sources but no pages, folders with no source between folders with
// pages, a wide level of 40 folders, and names that links must escape.
std::vector<TreeFile> GeneratedTree(size_t* pages)
{
    std::vector<TreeFile> files = {
        {"empty/", ""},
        {"untagged/u.c", "// @param p\n"},
        {"untagged/below/b.c", Tagged("BelowUntagged")},
        {"no source/still none/deep/d.cpp", Tagged("Deep") + Tagged("Deeper")},
        {"a b#%/x.h", Tagged("Spaced")},
        {"caf\xe9 #1/100%/p.c", Tagged("Percent")},
        {"R&D 'x'/r.c", Tagged("Entities")},
    };
    *pages = 6;
    for (int i = 0; i < 40; ++i) {
        char name[32];
        snprintf(name, sizeof name, "wide/w%02d/", i);
        if (i % 3 == 0) {
            files.push_back({std::string(name), ""});  // a folder of the level without sources
        } else {
            files.push_back({std::string(name) + "w.c", Tagged("Wide" + std::to_string(i))});
            ++*pages;
        }
    }
    return files;
}

TEST_F(TreeTest, EveryPageOfAGeneratedTreeIsTwoLinksFromTheStartPage)
{
    size_t pages = 0;
    Make(GeneratedTree(&pages));
    RunTotals totals = RunTree();

    EXPECT_EQ(static_cast<int>(pages), totals.pagesTried);
    EXPECT_FALSE(SomethingFailed(totals));
    EXPECT_EQ(std::vector<std::string>{FullPathOf(Top()) + "\\Brindlewright\\index.htm"}, totals.startPages);
    EXPECT_EQ(kExitDone, ExitCodeFor(totals));
    ExpectTheWayDown(pages);
    // A folder of sources without pages, and a folder of none, get no index.
    EXPECT_FALSE(FileExists(Top() + "/untagged/Brindlewright"));
    EXPECT_FALSE(FileExists(Top() + "/no source/Brindlewright"));
    // An index with indexed folders below lists them too.
    std::string wide = ReadFileBytes(Top() + "/wide/w01/Brindlewright/index.htm");
    EXPECT_EQ(std::string::npos, wide.find("Folders below"));
    std::string untaggedBelow = ReadFileBytes(Top() + "/untagged/below/Brindlewright/index.htm");
    EXPECT_NE(std::string::npos, untaggedBelow.find("<title>Brindlewright - untagged\\below</title>"));
}

TEST_F(TreeTest, TheReportNamesTheStartPageJustBeforeTheSums)
{
    Make({{"lib/l.c", Tagged("L")}, {"gone/", ""}});
    std::string report = ComposeReport(RunSourcePlan(PlanSources({Top(), Top() + "/gone/g.c"}, true)));
    EXPECT_EQ("not read: " + Top() + "/gone/g.c (no such file or folder)\r\n"
              "index: " + FullPathOf(Top()) + "\\Brindlewright\\index.htm\r\n"
              "pages written: 1, output folders: 1, pages not written: 0, files not read: 1\r\n",
              report);
}

// A stop (Ctrl+C) before the first folder: no folder begins, no page is
// written, yet the start page is, for the folders that have their index
// (here from an earlier run); the report and the exit code say that the
// user stopped it. With no folder indexed there is no start page to write.
TEST_F(TreeTest, AStopBeginsNoFolderButWritesTheStartPage)
{
    Make({{"lib/l.c", Tagged("L")}, {"t.c", Tagged("T")}});
    RequestStop();
    RunTotals none = RunTree();
    EXPECT_EQ(kExitStopped, ExitCodeFor(none));
    EXPECT_FALSE(FileExists(Top() + "/Brindlewright"));
    EXPECT_FALSE(FileExists(Top() + "/lib/Brindlewright"));

    ClearStopRequest();
    (void)RunTree();
    fs::remove_all(Top() + "/Brindlewright");
    RequestStop();
    RunTotals totals = RunTree();
    ClearStopRequest();
    EXPECT_EQ("index: " + FullPathOf(Top()) + "\\Brindlewright\\index.htm\r\n"
              "stopped: Ctrl+C\r\n"
              "pages written: 0, output folders: 0, pages not written: 0, files not read: 0\r\n",
              ComposeReport(totals));
    EXPECT_EQ(kExitStopped, ExitCodeFor(totals));
    EXPECT_NE(std::string::npos, StartPage().find("lib/Brindlewright/index.htm"));
    EXPECT_FALSE(FileExists(Top() + "/Brindlewright/T.html"));
}

// Bad input in a tree: a clear result, and nothing written outside the
// output folders.
TEST_F(TreeTest, BadInputGivesAClearResult)
{
    static const struct {
        const char* name;
        std::vector<TreeFile> files;
        size_t pages;         // written, and reached from the start page
        bool startPage;       // the start page is written
        int filesNotRead;
    } kCases[] = {
        // Its sources are not read: the walk takes such a folder for pages.
        {"a folder named Brindlewright holding sources",
         {{"lib/l.c", Tagged("L")}, {"lib/Brindlewright/inner.c", Tagged("Inner")}, {"Brindlewright/top.c", Tagged("T")}},
         1, true, 0},
        {"a tree without a page", {{"a/a.c", "// @param p\n"}, {"b/", ""}}, 0, false, 0},
        {"a folder with a file named index.htm of its own",
         {{"own/o.c", "// @param p\n"}, {"own/Brindlewright/index.htm", "<html>not ours</html>"}, {"lib/l.c", Tagged("L")}},
         1, true, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        sources_ = 0;
        Make(c.files);
        RunTotals totals = RunTree();
        EXPECT_EQ(c.filesNotRead, totals.filesNotScanned);
        EXPECT_EQ(c.startPage, FileExists(Top() + "/Brindlewright/index.htm"));
        if (c.startPage) {
            ExpectTheWayDown(c.pages);
            EXPECT_EQ(std::string::npos, StartPage().find("Brindlewright/Brindlewright"));
            EXPECT_EQ(std::string::npos, StartPage().find("own/"));
        } else {
            EXPECT_EQ(kExitNoTags, ExitCodeFor(totals));
        }
        TearDown();
        SetUp();
    }
}

// A file where the top's output folder would go: the pages below are
// written, the start page is not and is told as an index not written, and
// the indexes below link up to nothing.
TEST_F(TreeTest, AFileWhereTheStartPageWouldGoIsAnIndexNotWritten)
{
    for (bool topHasSource : {false, true}) {
        SCOPED_TRACE(topHasSource ? "a top with a source" : "a top without a source");
        Make({{"lib/l.c", Tagged("L")}, {"lib/sub/s.c", Tagged("S")}});
        if (topHasSource)
            Make({{"t.c", Tagged("T")}});
        WriteFileBytes(Top() + "/Brindlewright", "in the way");
        RunTotals totals = RunTree();

        // The tree's list of functions would go beside the start page.
        EXPECT_EQ(2, totals.indexesNotWritten);
        EXPECT_EQ((std::vector<std::string>{FullPathOf(Top()) + "\\Brindlewright\\index.htm (a file in the way)",
                                            FullPathOf(Top()) + "\\Brindlewright\\functions.htm (a file in the way)"}),
                  totals.unwrittenIndexes);
        EXPECT_TRUE(totals.startPages.empty());
        EXPECT_EQ(topHasSource ? 1 : 0, totals.pagesFailed);
        EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
        std::string lib = ReadFileBytes(Top() + "/lib/Brindlewright/index.htm");
        EXPECT_EQ(std::string::npos, lib.find("Start page"));
        EXPECT_NE(std::string::npos, lib.find("<title>Brindlewright - lib</title>"));
        EXPECT_NE(std::string::npos, lib.find("href=\"../sub/Brindlewright/index.htm\">sub</a> (1 page)"));
        EXPECT_EQ("in the way", ReadFileBytes(Top() + "/Brindlewright"));
        TearDown();
        SetUp();
    }
}

// A link in the tree that leads back up it is not walked, so no index
// links through it; the system here must be able to make one.
TEST_F(TreeTest, AFolderThatLinksBackUpTheTreeIsNotWalked)
{
    Make({{"lib/l.c", Tagged("L")}, {"t.c", Tagged("T")}});
    std::error_code error;
    fs::create_directory_symlink(fs::path(Top()), fs::path(Top()) / "lib" / "up", error);
    if (error)
        GTEST_SKIP() << "no link can be made here: " << error.message();
    RunTotals totals = RunTree();
    EXPECT_EQ(2, totals.pagesTried);
    EXPECT_FALSE(SomethingFailed(totals));
    ExpectTheWayDown(2);
    EXPECT_EQ(std::string::npos, StartPage().find("up"));
}

// Deeper than the system's paths reach: what fits is linked, and what does
// not is told, as a file not read or a page not written.
// A tree deeper than a run's folder may be: every folder to that depth is
// walked and indexed, its pages written while their paths fit, and the
// first folder too deep is told with the limit. Made and looked at through
// the seam, which takes paths that long on every platform.
TEST_F(TreeTest, ATreeDeeperThanThePathLimitIsToldWhereItEnds)
{
    Make({});
    const std::string top = FullPathOf(Top());
    std::string folder = top;
    std::vector<std::string> folders;
    // Names of 100 characters: past the 2,046 characters of a run's folder
    // within 21 levels.
    for (int level = 0; level < 24; ++level) {
        folder += "\\" + std::string(99, 'd') + std::to_string(level % 10);
        ASSERT_TRUE(PlatformCreateFolder(folder.c_str())) << level;
        std::string text = Tagged("Level" + std::to_string(level));
        ASSERT_TRUE(WriteFileAtLength(folder + "\\s.c", text)) << level;
        folders.push_back(FullPathOf(folder));
    }
    RunTotals totals = RunTree();

    size_t walked = 0, written = 0;
    for (const std::string& below : folders) {
        walked += below.size() <= static_cast<size_t>(kMaxFolderLength) ? 1 : 0;
        written += below.size() + strlen("\\Brindlewright\\LevelNN.html") <= static_cast<size_t>(kMaxPagePathLength) ? 1 : 0;
    }
    ASSERT_GT(walked, 15u);
    ASSERT_LT(walked, folders.size());
    ASSERT_GT(written, 2u);
    EXPECT_EQ(kExitFailures, ExitCodeFor(totals)) << ComposeReport(totals);
    EXPECT_EQ(static_cast<int>(walked), totals.pagesTried);
    EXPECT_EQ(static_cast<int>(walked - written), totals.pagesFailed);
    ASSERT_EQ(1u, totals.unreadFiles.size());
    EXPECT_EQ(folders[walked], FullPathOf(totals.unreadFiles[0].path));
    EXPECT_EQ("longer than 2,046 characters", totals.unreadFiles[0].reason);
    EXPECT_EQ(1u, totals.startPages.size());
    // Each folder with pages has its index, linked from the start page by
    // its path from the top; those without pages and none below have none.
    const std::string start = StartPage();
    for (size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i < written, PlatformPathKind(IndexPathOf(folders[i]).c_str()) == kPathFile);
        std::string link = "../";
        std::string path;
        ASSERT_TRUE(PathFrom(top, folders[i], &path));
        for (char c : path)
            link += c == '\\' ? '/' : c;
        EXPECT_EQ(i < written, start.find("\"" + link + "/Brindlewright/index.htm\"") != std::string::npos);
    }
}

// Folders whose names end in a dot or a space, as disks written from other
// systems hold them beside the folder of the plain name: each is read as
// itself, run into its own output folder and linked from the start page by
// its own name, under /s, typed, and behind \\?\. Made through the seam,
// which hands such names to the system behind \\?\ so that it trims none.
TEST_F(TreeTest, NamesEndingInADotOrASpaceAreFoldersOfTheirOwn)
{
    Make({});
    const std::string top = FullPathOf(Top());
    const char* const kFolders[] = {"lib", "lib.", "lib "};
    for (size_t i = 0; i < 3; ++i) {
        std::string folder = top + "\\" + kFolders[i];
        ASSERT_TRUE(PlatformCreateFolder(folder.c_str())) << kFolders[i];
        std::string text = Tagged("F" + std::to_string(i));
        ASSERT_TRUE(WriteFileAtLength(folder + "\\" + std::to_string(i) + ".c", text)) << kFolders[i];
    }
    RunTotals totals = RunTree();
    EXPECT_EQ(kExitDone, ExitCodeFor(totals)) << ComposeReport(totals);
    EXPECT_EQ(3, totals.pagesTried);
    EXPECT_EQ(3, totals.outputFolders);
    std::vector<std::string> links = LinkTargetsOf(StartPage());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kFolders[i]);
        std::string folder = top + "\\" + kFolders[i];
        std::string page = folder + "\\Brindlewright\\F" + std::to_string(i) + ".html";
        EXPECT_EQ(kPathFile, PlatformPathKind(page.c_str()));
        EXPECT_EQ(1, std::count(links.begin(), links.end(), "../" + std::string(kFolders[i]) + "/Brindlewright/index.htm"));
    }

    // Named on the command line, as a file and as a folder, with the name
    // as it stands.
    const std::string dotted = top + "\\lib.";
    std::vector<std::pair<std::string, std::string>> typed = {
        {dotted + "\\1.c", dotted}, {top + "\\lib \\2.c", top + "\\lib "}, {dotted, dotted}};
#ifdef _WIN32
    typed.push_back({"\\\\?\\" + dotted, "\\\\?\\" + dotted});
#endif
    for (const auto& path : typed) {
        SCOPED_TRACE(path.first);
        SourcePlan plan = PlanSources({path.first}, false);
        EXPECT_TRUE(plan.problems.empty()) << plan.problems[0].reason;
        ASSERT_EQ(1u, plan.groups.size());
        EXPECT_EQ(FullPathOf(path.second), FullPathOf(plan.groups[0].folder));
        EXPECT_TRUE(plan.groups[0].gone.empty());
        EXPECT_EQ(1u, plan.groups[0].names.size());
    }
}

// Later runs that are not /s: over one file of the top (the dialog, a
// command line, which a drop is too), over the top folder, and over folders
// below. A run over the top keeps the way down, but for a folder removed
// since or whose index was deleted by hand; a run over a folder below keeps
// its link up and the folders below it.
TEST_F(TreeTest, LaterRunsOfEveryKindKeepTheWayDown)
{
    static const struct {
        const char* name;
        const char* folder;  // below the top, "" for the top
        const char* file;    // in it, to run over; null for the whole folder
        bool commandLine;    // else the dialog's run over the list
    } kRuns[] = {
        {"the dialog over one file of the top", "", "t.c", false},
        {"a command line without /s over one file of the top", "", "t.c", true},
        {"a command line over the top folder", "", nullptr, true},
        {"the dialog over a file of a folder below", "lib", "l.c", false},
        {"a command line over a file two folders below", "lib/sub", "s.c", true},
    };
    for (const auto& r : kRuns) {
        SCOPED_TRACE(r.name);
        Make({{"t.c", Tagged("T")},
              {"lib/l.c", Tagged("L")},
              {"lib/sub/s.c", Tagged("S")},
              {"gone/g.c", Tagged("G")},
              {"hand/h.c", Tagged("H")},
              {"a b#%/x.c", Tagged("X")}});
        RunTree();
        ASSERT_NE(std::string::npos, StartPage().find(">gone</a>"));
        const bool overTop = std::string(r.folder).empty();
        size_t unlinked = 0;  // pages that no index links any more
        if (overTop) {
            fs::remove_all(fs::path(Top()) / "gone");
            fs::remove(fs::path(Top()) / "hand" / "Brindlewright" / "index.htm");
            unlinked = 1;
        }
        // The folder run over gets other pages; its index keeps the old ones
        // as pages from earlier runs.
        const std::string folder = overTop ? Top() : Top() + "/" + r.folder;
        if (r.file != nullptr)
            WriteFileBytes(folder + "/" + r.file, Tagged("New") + Tagged("Again"));

        RunTotals totals;
        if (r.commandLine) {
            totals = RunSourcePlan(PlanSources({r.file != nullptr ? folder + "/" + r.file : folder}, false));
        } else {
            totals = RunSelection(FullPathOf(folder), {r.file});
        }
        EXPECT_FALSE(SomethingFailed(totals));
        EXPECT_TRUE(totals.startPages.empty()) << "no run but /s makes a start page";

        const fs::path top = fs::path(Top()).lexically_normal();
        Crawl crawl = FollowStartPage(top);
        for (const std::string& fault : crawl.faults)
            ADD_FAILURE() << fault;
        EXPECT_EQ(FilesBelow(top).pages.size(), crawl.pages.size() + unlinked);
        EXPECT_EQ(overTop, StartPage().find(">gone</a>") == std::string::npos);
        EXPECT_EQ(overTop, StartPage().find(">hand</a>") == std::string::npos);
        EXPECT_NE(std::string::npos, StartPage().find(">lib\\sub</a> (1 page)"));
        EXPECT_NE(std::string::npos, StartPage().find(">a b#%</a> (1 page)"));
        const std::string lib = ReadFileBytes(Top() + "/lib/Brindlewright/index.htm");
        const std::string sub = ReadFileBytes(Top() + "/lib/sub/Brindlewright/index.htm");
        EXPECT_NE(std::string::npos, lib.find("<title>Brindlewright - lib</title>"));
        EXPECT_NE(std::string::npos, lib.find("Start page: <a href=\"../../Brindlewright/index.htm\">top</a>"));
        EXPECT_NE(std::string::npos, sub.find("<title>Brindlewright - lib\\sub</title>"));
        EXPECT_NE(std::string::npos, sub.find("Start page: <a href=\"../../../Brindlewright/index.htm\">top</a>"));
        EXPECT_NE(std::string::npos, lib.find(">sub</a> ("));
        // The folder run over tells its pages now: two new, one from before.
        if (r.file != nullptr) {
            EXPECT_NE(std::string::npos, ReadFileBytes(folder + "/Brindlewright/index.htm").find("content=\"3\""));
        }
        TearDown();
        SetUp();
    }
}

// An earlier index cut short (a run killed as it wrote it, before indexes
// were put in place whole) is told, and the new one keeps the folders it
// still lists whole; a later /s over the top lists them all again.
TEST_F(TreeTest, AnEarlierIndexCutShortIsToldAndKeepsWhatItStillHolds)
{
    static const struct {
        const char* name;
        double kept;             // of the start page's bytes
        bool linksFirstFolder;   // what is left still lists the first folder below
    } kCuts[] = {
        {"cut to 60%", 0.6, true},
        {"cut to nothing", 0.0, false},
        {"its last line end gone", -2, true},
    };
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.name);
        std::vector<TreeFile> files = {{"t.c", Tagged("T")}};
        for (int i = 0; i < 10; ++i)
            files.push_back({"lib" + std::to_string(i) + "/l.c", Tagged("L" + std::to_string(i))});
        Make(files);
        RunTree();
        const std::string whole = StartPage();
        size_t keep = c.kept < 0 ? whole.size() - 2 : static_cast<size_t>(static_cast<double>(whole.size()) * c.kept);
        WriteFileBytes(Top() + "/Brindlewright/index.htm", whole.substr(0, keep));

        RunTotals totals = RunSourcePlan(PlanSources({Top() + "/t.c"}, false));
        const std::string path = FullPathOf(Top()) + "\\Brindlewright\\index.htm";
        EXPECT_EQ(std::vector<std::string>{path}, totals.tornIndexes);
        EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
        std::string report = ComposeReport(totals);
        EXPECT_NE(std::string::npos,
                  report.find("torn: " + path + " (run /s over the top of the tree to list its folders again)\r\n"))
            << report;
        EXPECT_EQ(c.linksFirstFolder, StartPage().find(">lib0</a> (1 page)") != std::string::npos);
        const std::string end = "</body>\r\n</html>\r\n";
        EXPECT_EQ(StartPage().size() - end.size(), StartPage().rfind(end)) << "whole again";
        // Every folder it still lists is one it could vouch for.
        // One cut to nothing no longer knows it is a tree's start page, and
        // so does not lead to the list of functions until the next /s.
        Crawl crawl = FollowStartPage(fs::path(Top()).lexically_normal());
        for (const std::string& fault : crawl.faults) {
            if (c.linksFirstFolder || fault != "the start page does not link the list of functions")
                ADD_FAILURE() << fault;
        }

        // The next run over that file finds a whole index; /s lists all.
        EXPECT_TRUE(RunSourcePlan(PlanSources({Top() + "/t.c"}, false)).tornIndexes.empty());
        EXPECT_FALSE(SomethingFailed(RunTree()));
        EXPECT_NE(std::string::npos, StartPage().find(">lib9</a> (1 page)"));
        TearDown();
        SetUp();
    }
}

// /s over a folder that is already in a tree keeps it there: its indexes
// still link up to the start page above, and its own index is the run's
// start page, which lists the folders below it.
TEST_F(TreeTest, ATreeRunOverAFolderOfALargerTreeKeepsItInThatTree)
{
    Make({{"t.c", Tagged("T")}, {"lib/l.c", Tagged("L")}, {"lib/sub/s.c", Tagged("S")}});
    RunTree();
    Make({{"lib/new/n.c", Tagged("N")}});
    RunTotals totals = RunSourcePlan(PlanSources({Top() + "/lib"}, true));

    EXPECT_EQ(std::vector<std::string>{FullPathOf(Top() + "/lib") + "\\Brindlewright\\index.htm"}, totals.startPages);
    std::string lib = ReadFileBytes(Top() + "/lib/Brindlewright/index.htm");
    EXPECT_NE(std::string::npos, lib.find("<title>Brindlewright - lib</title>"));
    EXPECT_NE(std::string::npos, lib.find("Start page: <a href=\"../../Brindlewright/index.htm\">top</a>"));
    EXPECT_NE(std::string::npos, lib.find(">new</a> (1 page)"));
    EXPECT_NE(std::string::npos, lib.find(">sub</a> (1 page)"));
    std::string added = ReadFileBytes(Top() + "/lib/new/Brindlewright/index.htm");
    EXPECT_NE(std::string::npos, added.find("<title>Brindlewright - lib\\new</title>"));
    EXPECT_NE(std::string::npos, added.find("Start page: <a href=\"../../../Brindlewright/index.htm\">top</a>"));
}

// Folders named twice, or inside another folder taken with /s, are one tree.
TEST_F(TreeTest, FoldersInsideATreeAreOfThatTree)
{
    Make({{"lib/l.c", Tagged("L")}, {"lib/sub/s.c", Tagged("S")}});
    for (const auto& paths : {std::vector<std::string>{Top() + "/lib", Top()}, std::vector<std::string>{Top(), Top()}}) {
        SourcePlan plan = PlanSources(paths, true);
        ASSERT_EQ(1u, plan.trees.size());
        EXPECT_EQ(FullPathOf(Top()), plan.trees[0].top);
        EXPECT_EQ((std::vector<std::string>{FullPathOf(Top() + "/lib"), FullPathOf(Top() + "/lib/sub")}),
                  plan.trees[0].folders);
    }
}

// An earlier index is the program's own, but may have been edited by hand:
// what it lists is kept only where it is a folder below, once.
class EarlierTreeTest : public TempFolderTest {};

TEST_F(EarlierTreeTest, OnlyFoldersBelowAreKeptFromAnEarlierIndex)
{
    static const struct {
        const char* name;
        std::string line;
        bool kept;
    } kLines[] = {
        {"a folder", "lib", true},
        {"two parts", "lib\\sub", true},
        {"entities", "R&amp;D", true},
        {"the same folder again", "lib", false},
        {"up the tree", "..\\lib", false},
        {"up inside", "lib\\..\\..\\x", false},
        {"this folder", ".", false},
        {"dots and spaces", ". .", false},
        {"an empty part", "lib\\\\sub", false},
        {"a network path", "\\\\server\\share", false},
        {"a slash", "lib/../..", false},
        {"an output folder", "lib\\Brindlewright", false},
        {"a stray entity", "a&b", false},
        {"a control character", "a\tb", false},
    };
    std::string index = "<html>\r\n<head><title>x</title></head>\r\n<body>\r\n"
                        "<br><b><i>Folders below</i></b><br>\r\n";
    std::vector<std::string> kept;
    for (const auto& l : kLines) {
        index += "<font style=\"margin-left: 30px\"><a href=\"../x/Brindlewright/index.htm\">" + l.line +
                 "</a> (3 pages)</font><br>\r\n";
        if (l.kept)
            kept.push_back(l.line == "R&amp;D" ? "R&D" : l.line);
    }
    index += "<font style=\"margin-left: 30px\"><a href=\"../y/Brindlewright/index.htm\">after the end</a></font><br>\r\n"
             "<br></p>\r\n</body>\r\n</html>\r\n";
    const std::string path = PathOf("index.htm");
    WriteFileBytes(path, index);
    EarlierTree tree;
    ASSERT_TRUE(ReadEarlierTree(path.c_str(), false, &tree));

    std::vector<std::string> paths;
    for (const FolderBelow& below : tree.below) {
        paths.push_back(below.path);
        EXPECT_EQ(3, below.pages);
    }
    EXPECT_EQ(kept, paths);
    EXPECT_EQ(0, tree.levels);
}

// The reader knows the program's own lines by the layout's spelling of
// them: a line of someone else's that merely begins as a section does is
// not taken for one, and the link up under it is still read.
TEST_F(EarlierTreeTest, OnlyTheProgramsOwnHeadingsEndTheWayToTheLinkUp)
{
    static const struct {
        const char* name;
        const char* before;  // the line between the title and the link up
        int levels;
    } kCases[] = {
        {"a line written by hand", "<br>a note", 1},
        {"a source's heading", "<br><b>a.c</b><br>", 0},
        {"the foot", "<br></p>", 0},
    };
    for (const auto& c : kCases) {
        const std::string index = std::string("<html>\r\n<head><title>x</title></head>\r\n<body>\r\n") + c.before +
                                  "\r\n<font style=\"font-size: 9pt\">Start page: <a href=\"../../Brindlewright/"
                                  "index.htm\">top</a></font><br>\r\n<br></p>\r\n</body>\r\n</html>\r\n";
        const std::string path = PathOf("index.htm");
        WriteFileBytes(path, index);
        EarlierTree tree;
        ASSERT_TRUE(ReadEarlierTree(path.c_str(), false, &tree)) << c.name;
        EXPECT_EQ(c.levels, tree.levels) << c.name;
        EXPECT_FALSE(tree.torn) << c.name;
    }
}

}  // namespace
