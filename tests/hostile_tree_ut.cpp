// A tree someone else made, run as it comes: names that would lead a path
// out of it, sources named like devices, an index shipped in it that climbs
// to a start page of the user's own, a folder swapped for a link between
// the plan and the run, and a stop that must not cost the list the folders
// it did not reach.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "platform.h"
#include "selection.h"
#include "tree_place.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Tagged(const std::string& name) { return "// @function " + name + "\n// @description d\n"; }

class HostileTreeTest : public TempFolderTest {
protected:
    std::string Top() const { return PathOf("top"); }

    // Makes a source below folder, its folders on the way through the seam
    // (so that names such as CON are folders on every platform), the file
    // behind \\?\ on Windows (so that aux.c is a file there too).
    void Make(const std::string& folder, const std::string& path, const std::string& text) const
    {
        (void)PlatformCreateFolder(folder.c_str());
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            (void)PlatformCreateFolder((folder + "/" + path.substr(0, slash)).c_str());
        ASSERT_TRUE(WriteFileAtLength(folder + "/" + path, text)) << path;
    }

    RunTotals RunTree(const std::string& top) const { return RunSourcePlan(PlanSources({top}, true)); }

    // The path of folder's output folder entry name, as the report spells it.
    std::string Shown(const std::string& folder, const std::string& name) const
    {
        return FullPathOf(folder) + "\\Brindlewright" + (name.empty() ? "" : "\\" + name);
    }
};

#ifndef _WIN32
// A Linux name may hold "\", which the program reads as a separator: a
// folder "..\victim" would lead the walk to the folder beside the tree, and
// a file "..\x.c" to a file outside it. Neither is joined into a path:
// each is told as not read, and nothing beside the tree changes.
TEST_F(HostileTreeTest, NamesHoldingASeparatorAreNeitherWalkedNorRead)
{
    Make(Top(), "lib/l.c", Tagged("L"));
    fs::create_directories(Top() + "/..\\victim");  // the name as it stands: a backslash is no separator here
    WriteFileBytes(Top() + "/..\\victim/v.c", Tagged("Planted"));
    WriteFileBytes(Top() + "/..\\outside.c", Tagged("Planted"));
    Make(PathOf("victim"), "v.c", Tagged("V"));
    Make(PathOf(""), "outside.c", Tagged("Outside"));

    RunTotals totals = RunTree(Top());
    std::string top = FullPathOf(Top());
    EXPECT_EQ("not read: " + top + "\\..\\outside.c (the name holds \"\\\")\r\n"
              "not read: " + top + "\\..\\victim (the name holds \"\\\")\r\n"
              "index: " + top + "\\Brindlewright\\index.htm\r\n"
              "pages written: 1, output folders: 1, pages not written: 0, files not read: 2\r\n",
              ComposeReport(totals));
    EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
    EXPECT_FALSE(FileExists(PathOf("victim/Brindlewright")));
    EXPECT_FALSE(FileExists(PathOf("Brindlewright")));
    EXPECT_FALSE(FileExists(Top() + "/..\\victim/Brindlewright"));
}
#endif

// Linux trees hold aux.c and con.h, and a \\?\ path opens them on Windows:
// each is a source as any other, in a folder named like a device too.
TEST_F(HostileTreeTest, SourcesAndFoldersNamedLikeDevicesAreRead)
{
    const std::vector<std::string> names = {"aux.c", "con.h", "nul.cpp", "prn.c", "com1.c", "lpt1.h", "CONOUT$.c",
                                            "other.c", "CON/in.c", "COM1/in.c"};
    std::vector<std::string> pages;
    for (size_t i = 0; i < names.size(); ++i) {
        pages.push_back("F" + std::to_string(i));
        Make(Top(), names[i], Tagged(pages.back()));
    }
    RunTotals totals = RunTree(Top());
    EXPECT_EQ(kExitDone, ExitCodeFor(totals)) << ComposeReport(totals);
    EXPECT_EQ(static_cast<int>(names.size()), totals.pagesTried);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        size_t slash = names[i].find('/');
        std::string folder = Top() + (slash != std::string::npos ? "/" + names[i].substr(0, slash) : "");
        EXPECT_EQ(kPathFile, PlatformPathKind((Shown(folder, pages[i] + ".html")).c_str()));
        EXPECT_EQ(kPathFile, PlatformPathKind((Shown(folder, "index.htm")).c_str()));
    }
}

// A downloaded repository ships an index whose link up climbs to a start
// page of the user's own above it. A start page leads a run only when it
// lists the way back down: the user's tree keeps its list after a run over
// a folder it holds, and a repository it never listed cannot reach it.
TEST_F(HostileTreeTest, AShippedIndexLeadsOnlyToAStartPageThatListsItsFolder)
{
    const std::string work = PathOf("work");
    Make(work, "own/o.c", Tagged("Own"));
    Make(work, "dl/x/repo/r.c", Tagged("Repo"));
    RunTree(work);
    const std::string start = ReadFileBytes(work + "/Brindlewright/index.htm");
    ASSERT_NE(std::string::npos, start.find(">dl\\x\\repo</a>"));

    // A later run over the listed folder keeps the tree's list.
    Make(work, "dl/x/repo/r.c", Tagged("Repo") + Tagged("Later"));
    RunTotals later = RunTree(work + "/dl/x/repo");
    EXPECT_FALSE(SomethingFailed(later)) << ComposeReport(later);
    EXPECT_NE(std::string::npos, ReadFileBytes(work + "/Brindlewright/functions.htm").find(">Later</a>"));

    // The same index, shipped in a repository the tree never listed.
    Make(work, "dl/y/repo/r.c", Tagged("Shipped"));
    fs::create_directories(work + "/dl/y/repo/Brindlewright");
    fs::copy_file(work + "/dl/x/repo/Brindlewright/index.htm", work + "/dl/y/repo/Brindlewright/index.htm",
                  fs::copy_options::overwrite_existing);
    const std::string list = ReadFileBytes(work + "/Brindlewright/functions.htm");
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "/s over the repository" : "a run over its file");
        RunTotals totals = tree ? RunTree(work + "/dl/y/repo")
                                : RunSourcePlan(PlanSources({work + "/dl/y/repo/r.c"}, false));
        EXPECT_FALSE(SomethingFailed(totals)) << ComposeReport(totals);
        EXPECT_EQ(start, ReadFileBytes(work + "/Brindlewright/index.htm"));
        EXPECT_EQ(list, ReadFileBytes(work + "/Brindlewright/functions.htm"));
        std::string index = ReadFileBytes(work + "/dl/y/repo/Brindlewright/index.htm");
        EXPECT_EQ(std::string::npos, index.find("Start page:")) << "it still links up";
        EXPECT_EQ(tree, FileExists(work + "/dl/y/repo/Brindlewright/functions.htm"));
    }
}

// A stop (Ctrl+C) before the folders of a /s run: the start page is written
// for the folders that have their index, and the list keeps every entry of
// the folders the run did not reach.
TEST_F(HostileTreeTest, AStopKeepsTheListOfTheFoldersNotReached)
{
    Make(Top(), "a/a.c", Tagged("A1") + Tagged("A2"));
    Make(Top(), "b/b.c", Tagged("B1"));
    Make(Top(), "t.c", Tagged("T1"));
    RunTree(Top());
    const std::string list = ReadFileBytes(Top() + "/Brindlewright/functions.htm");
    ASSERT_NE(std::string::npos, ReadFileBytes(Top() + "/Brindlewright/index.htm").find("All functions (4)"));

    RequestStop();
    RunTotals totals = RunTree(Top());
    ClearStopRequest();
    EXPECT_EQ(kExitStopped, ExitCodeFor(totals));
    EXPECT_EQ(list, ReadFileBytes(Top() + "/Brindlewright/functions.htm"));
    EXPECT_NE(std::string::npos, ReadFileBytes(Top() + "/Brindlewright/index.htm").find("All functions (4)"));
}

// A source folder is listed and its files read as it was opened, wherever
// its path leads afterwards. Opened again, the folder now in its place is
// not the one that was listed (on Windows it is known by the file id its
// parent's listing gave). Natively a link on its way below the folder the
// user named is never opened, while the named folder itself is taken
// wherever it leads.
TEST_F(HostileTreeTest, ASourceFolderIsListedAndReadAsItWasOpened)
{
    Make(Top(), "sub/a.c", "inside");
    const std::string top = FullPathOf(Top());
    const std::string sub = top + "\\sub";
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(PlatformListFolder(top.c_str(), &entries));
    ASSERT_EQ(1u, entries.size());
    const uint64_t identity = entries[0].identity;
#ifdef _WIN32
    EXPECT_NE(0u, identity);
#endif
    PlatformFolder opened;
    ASSERT_EQ(kFolderOpened, PlatformOpenSourceFolder(sub.c_str(), top.size(), identity, &opened));
    fs::rename(Top() + "/sub", Top() + "/moved");
    Make(Top(), "sub/a.c", "elsewhere");
    Make(Top(), "sub/other.c", "elsewhere");
    entries.clear();
    EXPECT_TRUE(PlatformListOpenedFolder(&opened, &entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("a.c", entries[0].name);
    FILE* file = PlatformOpenSourceFile(&opened, "a.c");
    ASSERT_NE(nullptr, file);
    char bytes[16] = {};
    EXPECT_EQ(6u, fread(bytes, 1, sizeof bytes, file));
    fclose(file);
    EXPECT_EQ("inside", std::string(bytes));
    for (const char* name : {"..\\moved\\a.c", "../moved/a.c", "..", "."})
        EXPECT_EQ(nullptr, PlatformOpenSourceFile(&opened, name)) << name;
    PlatformCloseOutputFolder(&opened);
    EXPECT_EQ(identity != 0 ? kFolderChanged : kFolderOpened,
              PlatformOpenSourceFolder(sub.c_str(), top.size(), identity, &opened));
    PlatformCloseOutputFolder(&opened);
#ifndef _WIN32
    fs::remove_all(Top() + "/sub");
    fs::create_directory_symlink(PathOf("outside"), Top() + "/sub");
    Make(PathOf("outside"), "a.c", "outside");
    EXPECT_EQ(kFolderIsLink, PlatformOpenSourceFolder(sub.c_str(), top.size(), 0, &opened));
    EXPECT_EQ(kFolderIsLink, PlatformOpenSourceFolder((sub + "\\deeper").c_str(), top.size(), 0, &opened));
    EXPECT_EQ(kFolderOpened, PlatformOpenSourceFolder(sub.c_str(), sub.size(), 0, &opened));  // the folder the user named
    PlatformCloseOutputFolder(&opened);
#endif
}

#ifndef _WIN32
// A folder of the tree swapped for a link to a folder outside it, after the
// walk planned it and before its run: its sources are not read through the
// link, it gets no pages, and nothing outside changes. (The system here
// makes links; Wine makes none.)
TEST_F(HostileTreeTest, AFolderSwappedForALinkAfterTheWalkLeadsNothingOut)
{
    Make(Top(), "sub/s.c", Tagged("S"));
    Make(Top(), "t.c", Tagged("T"));
    Make(PathOf("outside"), "s.c", Tagged("O"));
    RunTree(PathOf("outside"));
    const std::vector<std::string> outside = ListFilesBelow(PathOf("outside"));
    const std::string outsideIndex = ReadFileBytes(PathOf("outside/Brindlewright/index.htm"));

    SourcePlan plan = PlanSources({Top()}, true);
    fs::rename(Top() + "/sub", Top() + "/moved");
    fs::create_directory_symlink(PathOf("outside"), Top() + "/sub");
    RunTotals totals = RunSourcePlan(plan);
    EXPECT_EQ(outside, ListFilesBelow(PathOf("outside")));
    EXPECT_EQ(outsideIndex, ReadFileBytes(PathOf("outside/Brindlewright/index.htm")));
    EXPECT_NE(std::string::npos, ComposeReport(totals).find("s.c (its folder is reached through a link)\r\n"))
        << ComposeReport(totals);
    EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
}
#endif

#ifndef _WIN32
// A folder swapped for a link in the middle of its run, once its first
// list has been read and its output folder opened: the files of its next
// list are read through the folder as it was opened for them, never where
// the link leads, so no byte of the folder outside reaches a page, an index
// or the tree's list.
TEST_F(HostileTreeTest, AFolderSwappedForALinkDuringItsRunReadsNothingOutside)
{
    Make(Top(), "sub/a.c", Tagged("Inside"));
    Make(Top(), "sub/b.c", Tagged("InsideToo"));
    Make(PathOf("outside"), "b.c", Tagged("Outside"));
    SourcePlan plan = PlanSources({Top()}, true);
    ASSERT_EQ(1u, plan.groups.size());
    const FolderGroup& sub = plan.groups[0];
    ASSERT_EQ(2u, sub.names.size());
    std::vector<char> lists[2];
    for (int i = 0; i < 2; ++i) {
        lists[i].assign(sub.folder.begin(), sub.folder.end());
        lists[i].push_back('\0');
        lists[i].insert(lists[i].end(), sub.names[i].begin(), sub.names[i].end());
        lists[i].insert(lists[i].end(), 2, '\0');
    }
    TreeRuns trees;
    ASSERT_TRUE(StartTreeRuns(&trees, plan.trees));
    int given = 0;
    RunTotals totals = RunFolder(sub.folder.c_str(), {}, [&]() -> const char* {
        if (given == 1) {
            fs::rename(Top() + "/sub", Top() + "/moved");
            fs::create_directory_symlink(PathOf("outside"), Top() + "/sub");
        }
        return given < 2 ? lists[given++].data() : nullptr;
    }, &trees);
    for (const std::string& file : ListFilesBelow(Top())) {
        SCOPED_TRACE(file);
        EXPECT_EQ(std::string::npos, ReadFileBytes(Top() + "/" + file).find("Outside"));
    }
    EXPECT_NE(std::string::npos, ComposeReport(totals).find("b.c (its folder is reached through a link)\r\n"))
        << ComposeReport(totals);
    EXPECT_EQ(std::vector<std::string>{"b.c"}, ListFilesBelow(PathOf("outside")));
}
#endif

#ifndef _WIN32
// A top whose output folder is a link: its start page and its list are
// told, each on a line of its own, and the list's lock is never made,
// taken or removed through the link.
TEST_F(HostileTreeTest, ATopWhoseOutputFolderIsALinkTakesNoLockThroughIt)
{
    Make(Top(), "lib/l.c", Tagged("L"));
    Make(Top(), "t.c", Tagged("T"));
    fs::create_directories(PathOf("outside"));
    WriteFileBytes(PathOf("outside/functions.lock"), "the user's own");
    fs::create_directory_symlink(PathOf("outside"), Top() + "/Brindlewright");
    RunTotals totals = RunTree(Top());
    const std::string out = Shown(Top(), "");
    std::string report = ComposeReport(totals);
    for (const std::string& line : {out + " (a link)", out + "\\index.htm (a link)", out + "\\functions.htm (a link)"})
        EXPECT_NE(std::string::npos, report.find("not written: " + line + "\r\n")) << line << " in:\n" << report;
    EXPECT_EQ(std::vector<std::string>{"functions.lock"}, ListFilesBelow(PathOf("outside")));
    EXPECT_EQ("the user's own", ReadFileBytes(PathOf("outside/functions.lock")));
}

// An earlier index, start page or list that is a link, or that stands in an
// output folder that is one, is never read: what it would tell (a folder's
// page count, the way down from a start page, a file cut short) comes from
// wherever the link leads. Each link here leads to a file of ours outside
// the tree, whole or cut short, which a read would believe.
TEST_F(HostileTreeTest, AnEarlierIndexOrListThroughALinkIsNotRead)
{
    const std::string outside = PathOf("outside");
    Make(outside, "top/t.c", Tagged("T"));
    Make(outside, "top/sub/s.c", Tagged("S"));
    RunTree(outside + "/top");
    fs::create_directories(outside + "/torn");
    for (const char* name : {"sub/Brindlewright/index.htm", "Brindlewright/functions.htm"}) {
        std::string whole = ReadFileBytes(outside + "/top/" + name);
        WriteFileBytes(outside + "/torn/" + fs::path(name).filename().string(), whole.substr(0, whole.size() / 2));
    }
    const std::vector<std::string> files = ListFilesBelow(outside);

    static const struct {
        const char* name;
        const char* link;    // in the tree, from its top
        const char* target;  // outside
        bool tree;           // the run: /s over the top, else a run over sub
        const char* file;    // what must not hold text, from the top; null: the report
        const char* text;
    } kCases[] = {
        {"a folder's index, for the start page's count", "sub/Brindlewright/index.htm",
         "top/sub/Brindlewright/index.htm", true, "Brindlewright/index.htm", ">sub</a>"},
        {"a folder's output folder, for the start page's count", "sub/Brindlewright", "top/sub/Brindlewright", true,
         "Brindlewright/index.htm", ">sub</a>"},
        {"the start page, vouching for a folder below", "Brindlewright/index.htm", "top/Brindlewright/index.htm",
         false, "sub/Brindlewright/index.htm", "Start page:"},
        {"the start page's output folder, vouching", "Brindlewright", "top/Brindlewright", false,
         "sub/Brindlewright/index.htm", "Start page:"},
        {"a folder's own index, cut short", "sub/Brindlewright/index.htm", "torn/index.htm", false, nullptr, "torn: "},
        {"the list, cut short", "Brindlewright/functions.htm", "torn/functions.htm", false, nullptr, "torn: "},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const auto& c = kCases[i];
        SCOPED_TRACE(c.name);
        const std::string top = PathOf("tree" + std::to_string(i));
        Make(top, "t.c", Tagged("T"));
        Make(top, "sub/s.c", Tagged("S"));
        RunTree(top);
        fs::remove_all(top + "/" + c.link);
        fs::create_symlink(outside + "/" + c.target, top + "/" + c.link);

        RunTotals totals = c.tree ? RunTree(top) : RunSourcePlan(PlanSources({top + "/sub"}, false));
        std::string checked = c.file != nullptr ? ReadFileBytes(top + "/" + c.file) : ComposeReport(totals);
        EXPECT_EQ(std::string::npos, checked.find(c.text)) << checked;
        EXPECT_TRUE(fs::is_symlink(top + "/" + c.link));
        EXPECT_EQ(files, ListFilesBelow(outside));
    }
}
#endif

}  // namespace
