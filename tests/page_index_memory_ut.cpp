// The index when memory runs out: the run goes on and writes its pages, but
// writes no index, since whatever index it could write would miss pages; an
// earlier run's index is left as it was, since a run deletes only what it
// made.
//
// This file replaces its test program's operator new (or, under
// ThreadSanitizer, whose runtime defines it, wraps it), so that a test can
// let memory run out at a chosen allocation, on whichever thread asks next.
// Unarmed, it only passes blocks on. It is a test program of its own
// (brindlewright_memory_tests), so that AddressSanitizer keeps its checks of
// new and delete in every other test.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "page_queue.h"
#include "platform.h"
#include "selection.h"
#include "tree_place.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

namespace {

std::atomic<long> g_allocationsLeft{-1};  // before memory runs out for good; -1: it never does
std::atomic<bool> g_once{false};          // only the one allocation fails, and memory comes back
std::atomic<bool> g_memoryRanOut{false};
std::atomic<bool> g_watching{false};         // other threads' allocations are counted
std::atomic<long> g_allocationsElsewhere{0};  // by another thread than the one that armed
std::thread::id g_armedBy;

// From now on, allowed more allocations succeed and every later one fails;
// allocations of other threads are counted until WatchedAllocationsElsewhere.
void RunOutOfMemoryAfter(long allowed)
{
    g_memoryRanOut = false;
    g_allocationsElsewhere = 0;
    g_armedBy = std::this_thread::get_id();
    g_watching = true;
    g_once = false;
    g_allocationsLeft = allowed;
}

// From now on, allowed more allocations succeed, the next one fails, and
// every later one succeeds again.
void RunOutOfMemoryOnceAfter(long allowed)
{
    RunOutOfMemoryAfter(-1);
    g_once = true;
    g_allocationsLeft = allowed;
}

// How many allocations threads other than the armer asked for since it armed.
long WatchedAllocationsElsewhere()
{
    g_watching = false;
    return g_allocationsElsewhere;
}

// Gives memory back; true when an allocation failed since it ran out.
bool RestoreMemory()
{
    g_allocationsLeft = -1;
    return g_memoryRanOut;
}

// Whether this allocation may have its memory, counting it.
bool MayAllocate()
{
    if (g_watching && std::this_thread::get_id() != g_armedBy)
        ++g_allocationsElsewhere;
    long left = g_allocationsLeft.load();
    if (left < 0)
        return true;
    while (left > 0 && !g_allocationsLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) {
        long last = 0;  // of the once: the thread that takes it back fails
        if (g_once && !g_allocationsLeft.compare_exchange_strong(last, -1))
            return true;
        g_memoryRanOut = true;
        return false;
    }
    return true;
}

}  // namespace

#ifdef BRINDLEWRIGHT_WRAP_NEW

extern "C" void* __real__Znwm(std::size_t size);
extern "C" void* __real__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag);

extern "C" void* __wrap__Znwm(std::size_t size)
{
    if (!MayAllocate())
        throw std::bad_alloc();
    return __real__Znwm(size);
}

extern "C" void* __wrap__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag)
{
    return MayAllocate() ? __real__ZnwmRKSt9nothrow_t(size, tag) : nullptr;
}

#else

void* operator new(std::size_t size)
{
    if (!MayAllocate())
        throw std::bad_alloc();
    void* block = std::malloc(size > 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The blocks come from malloc above, so free is their match; GCC's warning
// takes the replaced operator new for the library's own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

#endif

namespace {

namespace fs = std::filesystem;

class IndexMemoryTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Every file readable, so that only the record and the index need
        // memory during the run. The last one gives no page and no warning:
        // memory can run out after the last page is written.
        const std::vector<std::string> names = {"a.c", "b.c", "a source without any page.c"};
        WriteSource(names[0], "@function A\n@function Shared\n");
        WriteSource(names[1], "@function B with a name too long to fit in a short string\n@function Shared\n");
        WriteSource(names[2], "written by someone@example.com\n");
        RunOver(names);
        complete_ = ReadFileBytes(OutputPath("index.htm"));
        FillSelection(g_selection, folder_, names);
    }

    // Makes the index stale and takes one page away, for the next run to
    // write anew.
    void PrepareRun() const
    {
        WriteFileBytes(OutputPath("index.htm"), "stale");
        fs::remove(OutputPath("A.html"));
    }

    std::string complete_;  // the index of a run with memory to spare
};

TEST_F(IndexMemoryTest, MemoryRunningOutAtAnyStepOfTheRecordLeavesTheEarlierIndex)
{
    ASSERT_NE(std::string::npos, complete_.find("Shared.html"));
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        PrepareRun();
        RunOutOfMemoryAfter(allowed);
        StartRun();
        ScanSelection(g_selection);
        bool ranOut = RestoreMemory();
        RunTotals totals = FinishRun(folder_.c_str());

        EXPECT_EQ(0, g_pagesFailed);
        EXPECT_TRUE(FileExists(OutputPath("A.html")));
        if (!ranOut) {
            EXPECT_EQ(complete_, ReadFileBytes(OutputPath("index.htm")));
            EXPECT_EQ(0, totals.indexesNotWritten);
            break;
        }
        EXPECT_EQ("stale", ReadFileBytes(OutputPath("index.htm"))) << "the earlier index is left as it was";
        EXPECT_EQ(1, totals.indexesNotWritten) << "the user hears that there is no new index";
    }
}

TEST_F(IndexMemoryTest, MemoryRunningOutAsTheIndexIsMadeLeavesTheEarlierIndex)
{
    PrepareRun();
    StartRun();
    ScanSelection(g_selection);
    RunOutOfMemoryAfter(0);
    RunTotals totals = FinishRun(folder_.c_str());
    EXPECT_TRUE(RestoreMemory());

    EXPECT_TRUE(FileExists(OutputPath("A.html")));
    EXPECT_EQ("stale", ReadFileBytes(OutputPath("index.htm")));
    EXPECT_EQ(1, totals.indexesNotWritten);

    // The next run has memory again and writes the whole index.
    StartRun();
    ScanSelection(g_selection);
    FinishRun(folder_.c_str());
    EXPECT_EQ(complete_, ReadFileBytes(OutputPath("index.htm")));
}

// Writer threads put pages together in memory. When it runs out, at any
// step, the run goes on writing its pages on its own thread: every page is
// whole, or, when it was a long page already partly with its writer, gone
// and counted as not written. The writers themselves never ask for memory,
// so that none of them can fail for want of it: the scanner makes room for
// all they hand back, pages that reach no writer among them.
class PageWritersMemoryTest : public TempFolderTest {};

TEST_F(PageWritersMemoryTest, EveryPageIsWholeOrCountedAsNotWritten)
{
    const std::string folder = folder_;
    const std::string tooLong = "@function " + std::string(600, 'n') + "\n";  // reaches no writer
    std::string source = tooLong + "@function Before\n@param p\n" + tooLong + "@function Long\n";
    while (source.size() < 2 * kPagePartSize + 1000)
        source += "@remark one of the many remarks of a page longer than two parts\n";
    source += "@function After\n@return r\n" + tooLong;
    WriteFileBytes(folder + "/a.c", source);
    WritersForRuns set(4);
    for (long allowed = 0;; allowed += 1 + allowed / 8) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        fs::remove_all(folder + "/Brindlewright");
        StartRunOver(folder, {"a.c"});
        RunOutOfMemoryAfter(allowed);
        ScanSelection(g_selection);
        bool ranOut = RestoreMemory();
        FinishRun(folder.c_str());

        EXPECT_EQ(0, WatchedAllocationsElsewhere()) << "a writer thread asked for memory";
        EXPECT_EQ(6, g_pagesTried);
        int missing = 0;
        for (const char* page : {"Before.html", "Long.html", "After.html"}) {
            std::string bytes = ReadFileBytes(folder + "/Brindlewright/" + page);
            if (bytes.empty()) {
                ++missing;
                EXPECT_STREQ("Long.html", page) << "only a page in parts can be cut";
            } else {
                EXPECT_EQ(bytes.size() - strlen(kPageEnd), bytes.rfind(kPageEnd)) << page << " is whole";
            }
        }
        EXPECT_EQ(missing + 3, g_pagesFailed);
        if (!ranOut)
            break;
    }
}

// A start page when memory runs out at any step of making it: the run goes
// on, and the start page is the whole new one or the earlier one as it was,
// and then told as an index not written.
class StartPageMemoryTest : public TempFolderTest {};

TEST_F(StartPageMemoryTest, MemoryRunningOutAsAStartPageIsMadeLeavesItWholeOrTold)
{
    const std::string top = folder_ + "/top", lib = top + "/lib";
    fs::create_directories(lib + "/sub");
    WriteFileBytes(lib + "/l.c", "@function L\n");
    WriteFileBytes(lib + "/sub/s.c", "@function S\n");
    for (bool topHasSource : {true, false}) {
        SCOPED_TRACE(topHasSource ? "a top with a source" : "a top without a source");
        if (topHasSource)
            WriteFileBytes(top + "/t.c", "@function T\n");
        else
            fs::remove(top + "/t.c");
        fs::remove_all(top + "/Brindlewright");
        std::string full;
        ASSERT_TRUE(PlatformFullPath(top.c_str(), &full));
        const std::vector<FolderTree> trees = PlanSources({top}, true).trees;
        ASSERT_EQ(1u, trees.size());
        RunSourcePlan(PlanSources({top}, true));
        // The top's run alone lists only its own pages: the runs below it,
        // which send it theirs, do not run again here.
        TreeRuns treeRuns;
        ASSERT_TRUE(StartTreeRuns(&treeRuns, trees));
        FillSelection(g_selection, full, topHasSource ? std::vector<std::string>{"t.c"} : std::vector<std::string>{});
        MakeFolderPrefix(g_selection, g_folderPrefix);
        StartRun();
        if (topHasSource)
            ScanSelection(g_selection);
        FinishRun(full.c_str(), &treeRuns);
        const std::string complete = ReadFileBytes(top + "/Brindlewright/index.htm");
        const std::string count = topHasSource ? "All functions (1)" : "All functions (0)";
        ASSERT_NE(std::string::npos, complete.find("lib\\sub"));
        ASSERT_NE(std::string::npos, complete.find(count));
        std::string uncounted = complete;  // the list not written: its count is not known
        uncounted.replace(uncounted.find(count), count.size(), "All functions");

        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
            WriteFileBytes(top + "/Brindlewright/index.htm", "stale");
            TreeRuns runTrees;
            ASSERT_TRUE(StartTreeRuns(&runTrees, trees));
            StartRunOver(full, topHasSource ? std::vector<std::string>{"t.c"} : std::vector<std::string>{});
            if (topHasSource)
                ScanSelection(g_selection);
            RunOutOfMemoryAfter(allowed);
            RunTotals totals = FinishRun(full.c_str(), &runTrees);
            bool ranOut = RestoreMemory();

            // The start page and the list are each whole or told; one not
            // written leaves the earlier one as it was.
            const std::string index = ReadFileBytes(top + "/Brindlewright/index.htm");
            const bool indexWritten = index != "stale";
            const int listsTold = totals.indexesNotWritten - (indexWritten ? 0 : 1);
            EXPECT_TRUE(listsTold == 0 || listsTold == 1) << totals.indexesNotWritten;
            if (indexWritten) {
                EXPECT_EQ(listsTold == 0 ? complete : uncounted, index);
            }
            if (FileExists(top + "/Brindlewright/functions.htm")) {
                std::string list = ReadFileBytes(top + "/Brindlewright/functions.htm");
                EXPECT_EQ(list.size() - strlen("</html>\r\n"), list.rfind("</html>\r\n")) << "the list is whole";
            }
            if (!ranOut)
                break;
        }
    }
}

}  // namespace

// A whole tree's run, from the plan to the report, with memory running out
// at each of its allocations in turn, on the run's thread and the writers'
// alike: every folder's run ends, no exception leaves the runs, and the
// report tells what was not written. Each trial starts from no output
// folders, as a first run does, or from the pages a whole run left, which
// it compares and leaves as they are.
class TreeRunMemoryTest : public TempFolderTest {};

TEST_F(TreeRunMemoryTest, MemoryRunningOutAtAnyAllocationOfATreeRunEndsWithItsReport)
{
    const std::string top = folder_ + "/top";
    const std::string kept = folder_ + "/kept";
    fs::create_directories(top + "/lib/sub");
    WriteFileBytes(top + "/t.c", "@function T\n@function Shared\n");
    WriteFileBytes(top + "/lib/l.c", "@function L\n@returns a warning, counted however short memory is\n");
    WriteFileBytes(top + "/lib/sub/s.c", "@function S\n@function Shared\n");
    const SourcePlan plan = PlanSources({top}, true);
    const RunTotals complete = RunSourcePlan(plan);
    ASSERT_EQ(kExitDone, ExitCodeFor(complete)) << ComposeReport(complete);
    const RunTotals completeOver = RunSourcePlan(plan);
    ASSERT_EQ(5, completeOver.pagesUnchanged) << ComposeReport(completeOver);
    const char* const kOutputs[] = {"/Brindlewright", "/lib/Brindlewright", "/lib/sub/Brindlewright"};
    for (const char* output : kOutputs) {
        fs::create_directories(fs::path(kept + output).parent_path());
        fs::copy(top + output, kept + output);
    }

    for (bool over : {false, true}) {
        const std::string completeReport = ComposeReport(over ? completeOver : complete);
        for (int writers : {1, 3}) {
            WritersForRuns writersForRuns(writers);
            long allowed = 0;
            for (;; ++allowed) {
                SCOPED_TRACE(std::string(over ? "over earlier pages" : "no earlier pages") + ", writers: " +
                             std::to_string(writers) + ", allocations allowed: " + std::to_string(allowed));
                RunTotals totals;
                for (const char* output : kOutputs) {
                    fs::remove_all(top + output);
                    if (over)
                        fs::copy(kept + output, top + output);
                }
                RunOutOfMemoryAfter(allowed);
                bool ended = false;
                try {
                    totals = RunSourcePlan(plan);
                    ended = true;
                } catch (...) {
                }
                bool ranOut = RestoreMemory();
                ASSERT_TRUE(ended) << "an exception left the runs";
                const std::string report = ComposeReport(totals);
                if (!ranOut) {
                    EXPECT_EQ(completeReport, report);
                    break;
                }
                // The sums always; lines of the report may be missing where
                // memory ran out as they were kept. A run told as done wrote
                // every page and read every file.
                const std::string sums = completeReport.substr(completeReport.rfind("pages written: "));
                ASSERT_NE(std::string::npos, report.rfind("pages written: "));
                if (ExitCodeFor(totals) == kExitDone) {
                    EXPECT_EQ(sums, report.substr(report.rfind("pages written: "))) << report;
                }
            }
            EXPECT_GT(allowed, 10) << "the run made its allocations";
        }
    }
}

// Memory that runs out for one allocation of a tree's run, at each in turn,
// and is there again after it: whatever that cost the run (a folder not
// read, a page or an index not written) is told as memory running out, and
// the run is not told as done. Only a line of the report itself may go
// missing, its sums never.
TEST_F(TreeRunMemoryTest, MemoryRunningOutOnceIsToldWhereverItCostsTheRun)
{
    const std::string top = folder_ + "/top";
    fs::create_directories(top + "/lib/sub");
    WriteFileBytes(top + "/t.c", "@function T\n@function Shared\n");
    WriteFileBytes(top + "/lib/l.c", "@function L\n");
    WriteFileBytes(top + "/lib/sub/s.c", "@function S\n@function Shared\n");
    const SourcePlan plan = PlanSources({top}, true);
    auto fresh = [&] {
        for (const char* output : {"/Brindlewright", "/lib/Brindlewright", "/lib/sub/Brindlewright"})
            fs::remove_all(top + output);
    };
    fresh();
    const std::string complete = ComposeReport(RunSourcePlan(plan));
    const std::string sums = complete.substr(complete.rfind("pages written: "));
    ASSERT_EQ("pages written: 5, output folders: 3, pages not written: 0, files not read: 0\r\n", sums);
    for (int writers : {1, 3}) {
        WritersForRuns writersForRuns(writers);
        long allowed = 0;
        for (;; ++allowed) {
            SCOPED_TRACE("writers: " + std::to_string(writers) + ", the allocation that fails: " +
                         std::to_string(allowed));
            fresh();
            RunOutOfMemoryOnceAfter(allowed);
            RunTotals totals;
            bool ended = false;
            try {
                totals = RunSourcePlan(plan);
                ended = true;
            } catch (...) {
            }
            bool ranOut = RestoreMemory();
            ASSERT_TRUE(ended) << "an exception left the runs";
            if (!ranOut)
                break;
            const std::string report = ComposeReport(totals);
            ASSERT_NE(std::string::npos, report.rfind("pages written: "));
            if (report.substr(report.rfind("pages written: ")) != sums) {
                EXPECT_NE(std::string::npos, report.find(" (memory ran out)\r\n")) << report;
                EXPECT_EQ(kExitFailures, ExitCodeFor(totals)) << report;
            }
        }
        EXPECT_GT(allowed, 10) << "the run made its allocations";
    }
}
