// The tree's list of functions: what /s writes, what later runs of every
// kind keep of it, what they make of a list edited, cut short or replaced,
// and two runs at once over two folders of one tree.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "function_list.h"
#include "index_layout.h"
#include "platform.h"
#include "selection.h"
#include "shared_markup.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string Tagged(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "// @function " + name + "\n// @description d\n";
    return text;
}

struct Listed {
    std::string name;
    std::string source;
    std::string folder;
    bool operator==(const Listed& other) const
    {
        return name == other.name && source == other.source && folder == other.folder;
    }
};

std::ostream& operator<<(std::ostream& out, const Listed& entry)
{
    return out << "{" << entry.name << ", " << entry.source << ", " << entry.folder << "}";
}

class FunctionListTest : public TempFolderTest {
protected:
    std::string Top() const { return PathOf("top"); }
    std::string List() const { return Top() + "/Brindlewright/functions.htm"; }

    void Write(const std::string& path, const std::string& text) const
    {
        fs::create_directories(fs::path(Top() + "/" + path).parent_path());
        WriteFileBytes(Top() + "/" + path, text);
    }

    RunTotals RunTree() const { return RunSourcePlan(PlanSources({Top()}, true)); }

    // The open dialog over names of the folder below the top at path.
    RunTotals RunDialog(const std::string& path, const std::vector<std::string>& names) const
    {
        std::string full;
        EXPECT_TRUE(PlatformFullPath((Top() + (path.empty() ? "" : "/" + path)).c_str(), &full));
        FillSelection(g_selection, full, names);
        MakeFolderPrefix(g_selection, g_folderPrefix);
        return ProcessSelection(g_selection);
    }

    std::vector<Listed> Entries() const
    {
        std::vector<FunctionEntry> entries;
        bool torn = false;
        EXPECT_TRUE(ReadFunctionList(List().c_str(), &entries, &torn));
        std::vector<Listed> listed;
        for (const FunctionEntry& entry : entries)
            listed.push_back({entry.name, entry.source, entry.folder});
        return listed;
    }

    // Every link of the list opens a file inside the tree: its base is the top.
    void ExpectEveryLinkOpens() const
    {
        std::string list = ReadFileBytes(List());
        ASSERT_NE(std::string::npos, list.find("<base href=\"../\">"));
        std::vector<std::string> targets = LinkTargetsOf(list.substr(0, list.find("<script>")));
        EXPECT_FALSE(targets.empty());
        for (const std::string& target : targets) {
            EXPECT_EQ(std::string::npos, target.find("..")) << target;
#ifdef _WIN32
            const fs::path file = fs::u8path(target);  // a link spells names in UTF-8 here
#else
            const fs::path file = target;
#endif
            EXPECT_TRUE(fs::is_regular_file(fs::path(Top()) / file)) << target;
        }
    }
};

// /s lists every page of the tree in name order, folded and then as
// spelt: a name of several folders once for each, a name of several files
// of one folder once for each in run order, a page not written not at all,
// hostile names as text.
TEST_F(FunctionListTest, SlashSListsEveryPageOfTheTreeInNameOrder)
{
    const std::string script = "</script><script>alert(1)</script>";
    const std::string quote = "\"; alert(1); \"";
    Write("t.c", Tagged({"Zeta", "alpha"}));
    Write("lib/l.c", Tagged({"Alpha", "beta", script, quote, "Blocked"}));
    Write("lib/m.c", Tagged({"beta"}));  // beta (2).html beside l.c's beta.html
    Write("sub dir/s.c", Tagged({"beta", ""}));
    Write("untagged/u.c", "// @param none\n");
    fs::create_directories(Top() + "/lib/Brindlewright/Blocked.html");  // a folder where the page would go
    RunTotals totals = RunTree();
    EXPECT_EQ(1, totals.pagesFailed);

    const std::vector<Listed> expected = {
        {"", "s.c", "sub dir"},     {quote, "l.c", "lib"}, {script, "l.c", "lib"},     {"Alpha", "l.c", "lib"},
        {"alpha", "t.c", ""},       {"beta", "l.c", "lib"}, {"beta", "m.c", "lib"},     {"beta", "s.c", "sub dir"},
        {"Zeta", "t.c", ""},
    };
    EXPECT_EQ(expected, Entries());
    ExpectEveryLinkOpens();
    std::string list = ReadFileBytes(List());
    EXPECT_NE(std::string::npos, list.find("&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_EQ(std::string::npos, list.find(script));
    EXPECT_NE(std::string::npos, list.find(">sub dir</a>\r\n"));
    EXPECT_NE(std::string::npos, list.find(">(no name)</a> s.c "));
    EXPECT_NE(std::string::npos, list.find("<meta http-equiv=\"Content-Type\""));
    // The start page counts it; every index links it beside its link up.
    EXPECT_NE(std::string::npos, ReadFileBytes(Top() + "/Brindlewright/index.htm").find(">All functions (9)</a>"));
    EXPECT_NE(std::string::npos, ReadFileBytes(Top() + "/lib/Brindlewright/index.htm")
                                     .find("&middot; <a href=\"../../Brindlewright/functions.htm\">All functions</a>"));
}

// A tree without pages gets no list, as it gets no start page.
TEST_F(FunctionListTest, ATreeWithoutPagesGetsNoList)
{
    Write("t.c", "// @param none\n");
    Write("lib/l.c", "// @param none\n");
    EXPECT_EQ(kExitNoTags, ExitCodeFor(RunTree()));
    EXPECT_FALSE(FileExists(Top() + "/Brindlewright"));
}

TEST_F(FunctionListTest, CountsAreShownWithThousandsSeparated)
{
    const struct {
        size_t count;
        const char* text;
    } kCases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {2978, "2,978"}, {1234567, "1,234,567"}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.text, CountText(c.count));
}

// A later run replaces the entries of the files it read with the pages it
// wrote from them; the folder's other files keep theirs. A folder removed
// since drops out with a run over a folder above it, as its link does from
// that folder's index. Each kind of run does so, and reads no more.
TEST_F(FunctionListTest, LaterRunsReplaceTheEntriesOfTheFilesTheyRead)
{
    Write("t.c", Tagged({"T"}));
    Write("lib/l.c", Tagged({"L1", "L2"}));
    Write("lib/k.c", Tagged({"K"}));
    Write("gone/g.c", Tagged({"G"}));
    Write("other/o.c", Tagged({"O"}));
    Write("lib/sub/s.c", Tagged({"S"}));
    RunTree();
    ASSERT_EQ(7u, Entries().size());

    // The dialog over one file: L2 is lost, L3 is new, k.c is not read.
    Write("lib/l.c", Tagged({"L1", "L3"}));
    fs::remove_all(Top() + "/gone");
    fs::remove_all(Top() + "/lib/sub");  // below the folder run over: drops out at once
    EXPECT_FALSE(SomethingFailed(RunDialog("lib", {"l.c"})));
    EXPECT_EQ((std::vector<Listed>{{"G", "g.c", "gone"}, {"K", "k.c", "lib"}, {"L1", "l.c", "lib"}, {"L3", "l.c", "lib"},
                                   {"O", "o.c", "other"}, {"T", "t.c", ""}}),
              Entries());
    EXPECT_TRUE(FileExists(Top() + "/lib/Brindlewright/L2.html")) << "the old page stays on disk";

    // A page of another file of the folder takes K.html over: listed where
    // it comes from now.
    Write("lib/n.c", Tagged({"K"}));
    RunDialog("lib", {"n.c"});
    EXPECT_EQ((std::vector<Listed>{{"G", "g.c", "gone"}, {"K", "n.c", "lib"}, {"L1", "l.c", "lib"}, {"L3", "l.c", "lib"},
                                   {"O", "o.c", "other"}, {"T", "t.c", ""}}),
              Entries());

    // A command line over a file that lost all its tags, and one over the
    // top folder, which drops the folder removed since.
    Write("other/o.c", "// @param none\n");
    EXPECT_EQ(kExitNoTags, ExitCodeFor(RunSourcePlan(PlanSources({Top() + "/other/o.c"}, false))));
    Write("t.c", Tagged({"T", "U"}));
    RunSourcePlan(PlanSources({Top()}, false));
    EXPECT_EQ((std::vector<Listed>{{"K", "n.c", "lib"}, {"L1", "l.c", "lib"}, {"L3", "l.c", "lib"}, {"T", "t.c", ""},
                                   {"U", "t.c", ""}}),
              Entries());
    EXPECT_NE(std::string::npos, ReadFileBytes(Top() + "/Brindlewright/index.htm").find(">All functions (5)</a>"));
    ExpectEveryLinkOpens();
    EXPECT_FALSE(FileExists(Top() + "/Brindlewright/functions.lock")) << "the hold is let go";
}

// A UTF-8 page's name is listed with character references for its letters
// beyond ASCII, linked by its file's name in UTF-8, and a later run over
// another folder keeps its entry as it was.
TEST_F(FunctionListTest, Utf8NamesAreListedByCharacterReferencesAndKept)
{
    Write("u/u.c", "// @function Stra\xc3\x9f" "e\n// @remark \xc3\xbc\n// @function \xe6\x97\xa5\xe6\x9c\xac\n");
    Write("w/w.c", Tagged({"Stra\xdf" "e"}));
    RunTree();
    const std::string utf8Entry =
        "<a href=u/Brindlewright/Stra%C3%9Fe.html>Stra&#xDF;e</a> u.c <a href=u/Brindlewright/index.htm>u</a>\r\n";
    const std::string cjkEntry = "<a href=u/Brindlewright/%E6%97%A5%E6%9C%AC.html>&#x65E5;&#x672C;</a> u.c ";
    std::string list = ReadFileBytes(List());
    EXPECT_NE(std::string::npos, list.find(utf8Entry));
    EXPECT_NE(std::string::npos, list.find(cjkEntry));
    ExpectEveryLinkOpens();

    Write("w/w.c", Tagged({"Other"}));
    RunDialog("w", {"w.c"});
    list = ReadFileBytes(List());
    EXPECT_NE(std::string::npos, list.find(utf8Entry)) << "kept as it was";
    EXPECT_NE(std::string::npos, list.find(cjkEntry));
    std::vector<FunctionEntry> entries;
    bool torn = true;
    ASSERT_TRUE(ReadFunctionList(List().c_str(), &entries, &torn));
    EXPECT_FALSE(torn);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Other", entries[0].name);
    EXPECT_EQ("Stra\xc3\x9f" "e", entries[1].name);
    EXPECT_TRUE(entries[1].utf8);
    EXPECT_EQ("\xe6\x97\xa5\xe6\x9c\xac", entries[2].name);
}

// An earlier list edited by hand, cut short or replaced: the later run
// keeps what it can trust, never a link out of the tree, tells a list that
// does not end as the program ends its lists as torn, and tells a list it
// cannot write.
TEST_F(FunctionListTest, BadEarlierListsAreRewrittenFromWhatCanBeTrusted)
{
    const struct {
        const char* name;
        std::string list;     // "" for a folder in its place
        size_t keptOfOther;   // entries of the folder "other" kept
        bool torn;            // it does not end as the program's lists end
    } kCases[] = {
        {"edited by hand",
         "<a href=other/Brindlewright/O.html>O</a> o.c <a href=other/Brindlewright/index.htm>other</a>\r\n"
         "<a href=../../x/Brindlewright/E.html>E</a> e.c <a href=../../x/Brindlewright/index.htm>..\\..\\x</a>\r\n"
         "<a href=other/Brindlewright/F.html>F</a> o.c <a href=lib/Brindlewright/index.htm>other</a>\r\n"
         "<a href=other/Brindlewright/../G.html>G</a> o.c <a href=other/Brindlewright/index.htm>other</a>\r\n"
         "<a href=other/Brindlewright/H.html>H<b></a> o.c <a href=other/Brindlewright/index.htm>other</a>\r\n"
         "</script>\r\n</body>\r\n</html>\r\n",
         1, false},
        {"cut short", "<a href=other/Brindlewright/O.html>O</a> o.c <a href=other/Brindlewright/index.htm>other</a>\r\n"
                      "<a href=other/Brindlewright/P.html>P</a> o.c <a href=other/Brind",
         1, true},
        {"junk", std::string("\x00\xff<a href=\r\n\n\n<pre>", 16) + std::string(70000, 'x') + "\n", 0, true},
        {"a folder", "", 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Write("lib/l.c", Tagged({"L"}));
        Write("other/o.c", Tagged({"O"}));
        RunTree();
        fs::remove(List());
        if (c.list.empty())
            fs::create_directories(List());
        else
            WriteFileBytes(List(), c.list);

        RunTotals totals = RunDialog("lib", {"l.c"});
        if (c.list.empty()) {
            EXPECT_EQ(1, totals.indexesNotWritten);
            EXPECT_EQ(1u, totals.unwrittenIndexes.size());
            EXPECT_NE(std::string::npos, ComposeReport(totals).find("not written: "));
            EXPECT_NE(std::string::npos, ComposeReport(totals).find("\\Brindlewright\\functions.htm (a folder)\r\n"));
            EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
            EXPECT_TRUE(fs::is_directory(List()));
        } else {
            std::string torn = "torn: " + FullPathOf(Top()) + "\\Brindlewright\\functions.htm" +
                               " (run /s over the top of the tree to list its functions again)\r\n";
            EXPECT_EQ(c.torn, ComposeReport(totals).find(torn) != std::string::npos) << ComposeReport(totals);
            EXPECT_EQ(c.torn, SomethingFailed(totals));
            std::vector<Listed> entries = Entries();
            size_t other = 0;
            for (const Listed& entry : entries) {
                EXPECT_TRUE(entry.folder == "lib" || entry.folder == "other") << entry;
                other += entry.folder == "other" ? 1 : 0;
            }
            EXPECT_EQ(c.keptOfOther, other);
            EXPECT_EQ(Listed({"L", "l.c", "lib"}), entries.front());
            ExpectEveryLinkOpens();
        }
        TearDown();
        SetUp();
    }
}

// The hold on the list, as two runs at once take it: the second waits until
// the first lets it go, and a hold let go leaves no file behind.
TEST_F(FunctionListTest, ASecondHoldWaitsForTheFirst)
{
    const std::string path = PathOf("Brindlewright/functions.lock");
    PlatformFolder folder;
    ASSERT_EQ(kFolderOpened, PlatformOpenOutputFolder(PathOf("Brindlewright").c_str(), 0, true, &folder));
    HoldOutcome outcome = kHoldFailed;
    PlatformFile first = PlatformHoldFile(&folder, "functions.lock", &outcome);
    ASSERT_NE(kNoPlatformFile, first);
    std::atomic<bool> held{false};
    std::thread second([&] {
        HoldOutcome secondOutcome = kHoldFailed;
        PlatformFile file = PlatformHoldFile(&folder, "functions.lock", &secondOutcome);
        held = file != kNoPlatformFile;
        if (file != kNoPlatformFile)
            PlatformReleaseFile(file, &folder, "functions.lock");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(held) << "the second hold did not wait";
    PlatformReleaseFile(first, &folder, "functions.lock");
    second.join();
    PlatformCloseOutputFolder(&folder);
    EXPECT_TRUE(held) << "the second hold was not taken once the first was let go";
    EXPECT_FALSE(FileExists(path));
}

// What a copy or a crash may leave at the lock's name: an empty file, which
// no live run holds, is taken over at once; anything but a plain file is
// told at once with why, and left as it is, and what a link leads to is
// never touched.
TEST_F(FunctionListTest, ALockNoLiveRunHoldsIsTakenOverAndOneThatIsNoFileIsTold)
{
    const struct {
        const char* name;
        const char* kind;    // what stands at functions.lock
        const char* reason;  // why the list is not written; null: it is
    } kCases[] = {
        {"an empty file", "file", nullptr},
        {"a folder", "folder", "functions.lock is a folder"},
#ifndef _WIN32  // Wine makes no links and no pipes
        {"a link to a file outside", "link", "functions.lock is a link"},
        {"a pipe", "pipe", "functions.lock is a pipe or a device"},
#endif
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Write("lib/l.c", Tagged({"L"}));
        RunTree();
        Write("lib/l.c", Tagged({"L", "Later"}));
        const std::string lock = Top() + "/Brindlewright/functions.lock";
        const std::string outside = PathOf("outside.txt");
        WriteFileBytes(outside, "the user's own");
        std::string kind = c.kind;
        std::error_code error;
        if (kind == "file") {
            WriteFileBytes(lock, "");
        } else if (kind == "folder") {
            fs::create_directory(lock);
        } else if (kind == "link") {
            fs::create_symlink(outside, lock, error);
        } else {
#ifndef _WIN32
            ASSERT_EQ(0, mkfifo(lock.c_str(), 0644));
#endif
        }
        ASSERT_FALSE(error) << error.message();

        RunTotals totals = RunDialog("lib", {"l.c"});
        std::string report = ComposeReport(totals);
        bool listed = ReadFileBytes(List()).find(">Later</a>") != std::string::npos;
        if (c.reason == nullptr) {
            EXPECT_FALSE(SomethingFailed(totals)) << report;
            EXPECT_TRUE(listed);
            EXPECT_FALSE(FileExists(lock)) << "the lock taken over is let go";
        } else {
            std::string line = "not written: " + FullPathOf(Top()) + "\\Brindlewright\\functions.htm (" + c.reason + ")";
            EXPECT_NE(std::string::npos, report.find(line)) << report;
            EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
            EXPECT_FALSE(listed);
            EXPECT_TRUE(fs::exists(fs::symlink_status(lock))) << "what stood there is left";
        }
        EXPECT_EQ("the user's own", ReadFileBytes(outside));
        TearDown();
        SetUp();
    }
}

#ifndef _WIN32
// Two runs at once over two folders of one tree: the list is held while
// one rewrites it, so neither loses the other's entries.
TEST_F(FunctionListTest, TwoRunsAtOnceOverTwoFoldersKeepBothEntries)
{
    Write("a/a.c", Tagged({"A0"}));
    Write("b/b.c", Tagged({"B0"}));
    RunTree();
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
        Write("a/a.c", Tagged({a}));
        Write("b/b.c", Tagged({b}));
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RunSourcePlan(PlanSources({Top() + "/b/b.c"}, false));
            _exit(0);
        }
        RunSourcePlan(PlanSources({Top() + "/a/a.c"}, false));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_EQ((std::vector<Listed>{{a, "a.c", "a"}, {b, "b.c", "b"}}), Entries());
    }
}
#endif

#ifdef __linux__
// What happened to a name in a folder, as inotify tells it, in order.
struct FolderEvent {
    uint32_t mask;
    std::string name;
};

// Reads the events waiting at the inotify descriptor onto events.
void TakeEvents(int watch, std::vector<FolderEvent>* events)
{
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events->push_back({event->mask, event->len > 0 ? std::string(event->name) : std::string()});
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool IsEvent(const FolderEvent& event, uint32_t mask, const char* name)
{
    return (event.mask & mask) != 0 && event.name == name;
}

// A run takes the list's hold before it reads the list, and lets it go only
// once the new list is in place. The other run here is the test: it holds
// the lock as a run does, waits until the run tries to take it, rewrites
// the list meanwhile, and lets go. inotify tells, in order, what the run
// did to the lock and the list; neither run loses the other's entries,
// whatever the timing.
TEST_F(FunctionListTest, ARunReadsAndWritesTheListOnlyWhileItHoldsIt)
{
    Write("a/a.c", Tagged({"A0"}));
    Write("b/b.c", Tagged({"B0"}));
    RunTree();
    const std::string out = Top() + "/Brindlewright";
    PlatformFolder folder;
    ASSERT_EQ(kFolderOpened, PlatformOpenOutputFolder(out.c_str(), 0, false, &folder));
    HoldOutcome outcome = kHoldFailed;
    PlatformFile held = PlatformHoldFile(&folder, "functions.lock", &outcome);
    ASSERT_NE(kNoPlatformFile, held);
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, out.c_str(), IN_OPEN | IN_CREATE | IN_DELETE | IN_MOVED_TO), 0);
    int ended[2];
    ASSERT_EQ(0, pipe(ended));

    Write("a/a.c", Tagged({"A1"}));
    RunTotals totals;
    std::thread run([&] {
        totals = RunSourcePlan(PlanSources({Top() + "/a/a.c"}, false));
        (void)!write(ended[1], "e", 1);
    });
    // Until the run tries to take the hold, or ends without it. (Two
    // minutes only end a test that would hang.)
    std::vector<FolderEvent> before;
    bool tried = false;
    while (!tried) {
        pollfd waits[] = {{watch, POLLIN, 0}, {ended[0], POLLIN, 0}};
        if (poll(waits, 2, 120000) <= 0 || (waits[1].revents & POLLIN) != 0)
            break;
        TakeEvents(watch, &before);
        for (const FolderEvent& event : before)
            tried = tried || IsEvent(event, IN_OPEN, "functions.lock");
    }
    EXPECT_TRUE(tried) << "the run rewrote the list without taking its hold";
    for (const FolderEvent& event : before)
        EXPECT_NE("functions.htm", event.name) << "the run read or wrote the list before it held it";
    if (tried) {
        std::string list = ReadFileBytes(List());
        for (size_t at; (at = list.find(">B0<")) != std::string::npos;)
            list.replace(at, 4, ">Bx<");
        WriteFileBytes(List(), list);  // as the other run's rewrite would
    }
    std::vector<FolderEvent> after;
    TakeEvents(watch, &after);  // the test's own, and the run's tries
    size_t released = after.size();
    PlatformReleaseFile(held, &folder, "functions.lock");
    run.join();
    PlatformCloseOutputFolder(&folder);
    TakeEvents(watch, &after);
    close(watch);
    close(ended[0]);
    close(ended[1]);

    // After the test let go (its lock removed): the run's hold made, the
    // list read and put in place, the hold let go (the lock removed), in
    // that order.
    for (; released < after.size() && !IsEvent(after[released], IN_DELETE, "functions.lock"); ++released) {
    }
    size_t taken = released;
    for (; taken < after.size() && !IsEvent(after[taken], IN_CREATE, "functions.lock"); ++taken) {
    }
    size_t letGo = taken + 1;
    for (; letGo < after.size() && !IsEvent(after[letGo], IN_DELETE, "functions.lock"); ++letGo) {
    }
    ASSERT_LT(letGo, after.size()) << "the run's hold was not made and let go";
    bool putInPlace = false;
    for (size_t i = released; i < after.size(); ++i) {
        bool holding = i > taken && i < letGo;
        if (after[i].name == "functions.htm") {
            EXPECT_TRUE(holding) << "the run touched the list outside its hold, event " << std::hex << after[i].mask;
        }
        putInPlace = putInPlace || (holding && IsEvent(after[i], IN_MOVED_TO, "functions.htm"));
    }
    EXPECT_TRUE(putInPlace) << "the new list was not put in place while the run held it";
    EXPECT_FALSE(SomethingFailed(totals)) << ComposeReport(totals);
    EXPECT_EQ((std::vector<Listed>{{"A1", "a.c", "a"}, {tried ? "Bx" : "B0", "b.c", "b"}}), Entries());
    EXPECT_FALSE(FileExists(out + "/functions.lock"));
}
#endif

}  // namespace
