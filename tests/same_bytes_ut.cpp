// Files that hold what a run composes for them already are left as they are:
// never opened for writing, their time stamps and identity kept. A file that
// differs anywhere, or is missing, is written whole as before, and only such
// a file.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "file_names.h"
#include "page_queue.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// What tells a file that was written again from one left as it was: its
// identity (the inode, or the file index on Windows) and its last write.
struct Stamp {
    uint64_t identity = 0;
    int64_t written = 0;
    bool operator==(const Stamp& other) const { return identity == other.identity && written == other.written; }
};

Stamp StampOf(const fs::path& path)
{
    Stamp stamp;
#ifdef _WIN32
    const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info)) {
        stamp.identity = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.written = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
#else
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        stamp.identity = info.st_ino;
        stamp.written = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
#endif
    return stamp;
}

struct OutputFile {
    std::string bytes;
    Stamp stamp;
};
using Outputs = std::map<std::string, OutputFile>;  // by path below the top, '/' separators

// The files of every output folder below top. With age, each is dated back
// to 2001 first: a file written again afterwards bears the time it was
// written, whichever resolution the disk's clock has.
Outputs OutputsBelow(const std::string& top, bool age)
{
    Outputs outputs;
    for (const std::string& file : ListFilesBelow(top)) {
        if (file.find("Brindlewright/") == std::string::npos)
            continue;
#ifdef _WIN32
        const fs::path path = fs::path(top) / fs::u8path(file);  // the listing spells names in UTF-8 here
#else
        const fs::path path = fs::path(top) / file;
#endif
        if (age)
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 25));
        outputs[file] = {ReadFileBytes(path), StampOf(path)};
    }
    return outputs;
}

// A page body long enough to go to its writer in parts.
std::string LongPageBody()
{
    std::string body;
    while (body.size() < 2 * kPagePartSize + kPagePartSize / 2)
        body += "@remark a remark line that makes the page longer than one part\n";
    return body;
}

class SameBytesTest : public TempFolderTest {
protected:
    // A tree: pages in three folders, one of them long, and more pages in
    // one folder than are compared before the writers start.
    void MakeTree()
    {
        top_ = PathOf("top");
        fs::create_directories(top_ + "/lib/sub");
        WriteFileBytes(top_ + "/t.c", "@function T\n@description the top\n@function Long\n" + LongPageBody());
        WriteFileBytes(top_ + "/lib/l.c", "@function L\n@description first\n@param p\n");
        std::string many;
        for (int i = 0; i < kPagesBeforeWriters + 4; ++i)
            many += "@function M" + std::to_string(i) + "\n@return " + std::to_string(i) + "\n";
        WriteFileBytes(top_ + "/lib/many.c", many);
        WriteFileBytes(top_ + "/lib/sub/s.c", "@function S\n@remark in sub\n");
    }
    RunTotals RunTree() const { return RunSourcePlan(PlanSources({top_}, true)); }

    std::string top_;
};

int PagesOf(const Outputs& outputs)
{
    int pages = 0;
    for (const auto& output : outputs)
        pages += output.first.size() > 5 && output.first.compare(output.first.size() - 5, 5, ".html") == 0 ? 1 : 0;
    return pages;
}

std::string UnchangedLine(int unchanged, int pages)
{
    return "unchanged: " + std::to_string(unchanged) + " of " + std::to_string(pages) + " pages left as they were\r\n";
}

// A second run over a tree that has not changed touches no file: every
// page, index, start page and list keeps its identity and time, and the
// report says that every page was left as it was.
TEST_F(SameBytesTest, ARunOverAnUnchangedTreeLeavesEveryFileAsItWas)
{
    MakeTree();
    for (int writers : {1, 3}) {
        SCOPED_TRACE("writers: " + std::to_string(writers));
        WritersForRuns set(writers);
        for (const char* folder : {"", "/lib", "/lib/sub"})
            fs::remove_all(top_ + folder + "/Brindlewright");
        RunTotals first = RunTree();
        ASSERT_EQ(kExitDone, ExitCodeFor(first)) << ComposeReport(first);
        EXPECT_EQ(0, first.pagesUnchanged);
        const Outputs before = OutputsBelow(top_, true);
        ASSERT_EQ(kPagesBeforeWriters + 8, PagesOf(before));

        RunTotals second = RunTree();
        EXPECT_EQ(kExitDone, ExitCodeFor(second));
        std::string report = ComposeReport(second);
        std::string sums = "pages written: " + std::to_string(PagesOf(before)) + ", output folders: 3";
        EXPECT_NE(std::string::npos, report.find(sums + ", pages not written: 0, files not read: 0\r\n" +
                                                 UnchangedLine(PagesOf(before), PagesOf(before))))
            << report;
        const Outputs after = OutputsBelow(top_, false);
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [file, output] : before) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(after.at(file).stamp == output.stamp);
            EXPECT_EQ(output.bytes, after.at(file).bytes);
        }
    }
}

// Pages of UTF-8 text, their names beyond the code page, numbered names and
// a long page that its last text makes a UTF-8 page are compared as any:
// a second run leaves each as it was.
TEST_F(SameBytesTest, Utf8AndNumberedPagesThatHoldTheirBytesAreLeftAsTheyWere)
{
    top_ = PathOf("top");
    fs::create_directories(top_);
    WriteFileBytes(top_ + "/u.c", "@function Stra\xc3\x9f" "e\n@description Gr\xc3\xbc\xc3\x9f" "e\n"
                                  "@function \xe6\x97\xa5\xe6\x9c\xac\n@function Twice\n@function Twice\n"
                                  "@function Long\n" + LongPageBody() + "@remark \xc3\xbc\n");
    for (int writers : {1, 3}) {
        SCOPED_TRACE("writers: " + std::to_string(writers));
        WritersForRuns set(writers);
        fs::remove_all(top_ + "/Brindlewright");
        ASSERT_EQ(kExitDone, ExitCodeFor(RunTree()));
        const Outputs before = OutputsBelow(top_, true);
        ASSERT_EQ(5, PagesOf(before));
        RunTotals second = RunTree();
        EXPECT_NE(std::string::npos, ComposeReport(second).find(UnchangedLine(5, 5))) << ComposeReport(second);
        const Outputs after = OutputsBelow(top_, false);
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [file, output] : before) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(after.at(file).stamp == output.stamp);
        }
    }
}

// After a change to the sources or to the files themselves, exactly the
// files whose bytes differ from what the run composes are written, whole:
// a page whose text changed, a new page and the indexes and list that
// name it, a page damaged by hand (in its size, or with its size and time
// kept), a long page damaged past its first part. Every other file keeps
// its identity and time.
TEST_F(SameBytesTest, OnlyTheFilesWhoseBytesDifferAreWritten)
{
    const std::string kLong = "Brindlewright/Long.html";
    const struct {
        const char* name;
        void (*change)(const std::string& top);
        bool byHand;                       // the output files were changed, not the sources
        std::vector<std::string> written;  // the files whose bytes the change makes differ
    } kCases[] = {
        {"a changed description",
         [](const std::string& top) {
             WriteFileBytes(top + "/lib/l.c", "@function L\n@description second\n@param p\n");
         },
         false, {"lib/Brindlewright/L.html"}},
        {"a new function",
         [](const std::string& top) {
             WriteFileBytes(top + "/lib/sub/s.c", "@function S\n@remark in sub\n@function Added\n");
         },
         false, {}},  // its page, and the indexes and list that count or name it: found from the bytes below
        {"a page damaged by hand, its size and time kept",
         [](const std::string& top) {
             std::string path = top + "/lib/sub/Brindlewright/S.html";
             auto time = fs::last_write_time(path);
             std::string bytes = ReadFileBytes(path);
             bytes[bytes.size() / 2] ^= 1;
             WriteFileBytes(path, bytes);
             fs::last_write_time(path, time);
         },
         true, {"lib/sub/Brindlewright/S.html"}},
        {"a page cut short and one with more behind it",
         [](const std::string& top) {
             std::string cut = top + "/lib/Brindlewright/M1.html";
             WriteFileBytes(cut, ReadFileBytes(cut).substr(0, 40));
             std::string longer = top + "/lib/Brindlewright/M2.html";
             WriteFileBytes(longer, ReadFileBytes(longer) + "more");
         },
         true, {"lib/Brindlewright/M1.html", "lib/Brindlewright/M2.html"}},
        {"a long page damaged in its last part",
         [](const std::string& top) {
             std::string path = top + "/Brindlewright/Long.html";
             std::string bytes = ReadFileBytes(path);
             bytes[bytes.size() - 100] = '#';
             WriteFileBytes(path, bytes);
         },
         true, {"Brindlewright/Long.html"}},
        {"an index damaged by hand",
         [](const std::string& top) {
             std::string path = top + "/lib/Brindlewright/index.htm";
             WriteFileBytes(path, ReadFileBytes(path) + "<p>a note</p>\r\n");
         },
         true, {"lib/Brindlewright/index.htm"}},
    };
    for (int writers : {1, 3}) {
        WritersForRuns set(writers);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", writers: " + std::to_string(writers));
            fs::remove_all(PathOf("top"));
            MakeTree();
            RunTree();
            const Outputs composed = OutputsBelow(top_, false);  // what the sources give: kept for the damaged files
            c.change(top_);
            const Outputs before = OutputsBelow(top_, true);

            RunTotals totals = RunTree();
            EXPECT_EQ(kExitDone, ExitCodeFor(totals)) << ComposeReport(totals);
            const Outputs after = OutputsBelow(top_, false);
            std::vector<std::string> written;
            for (const auto& [file, output] : after) {
                auto earlier = before.find(file);
                bool kept = earlier != before.end() && earlier->second.stamp == output.stamp;
                EXPECT_EQ(earlier != before.end() && earlier->second.bytes == output.bytes, kept) << file;
                if (!kept)
                    written.push_back(file);
                auto sources = composed.find(file);
                if (sources != composed.end() && c.byHand) {
                    EXPECT_EQ(sources->second.bytes, output.bytes) << file << ": as the sources give it";
                }
            }
            if (!c.written.empty()) {
                EXPECT_EQ(c.written, written);
            } else {
                // The new page, the index of its folder, the start page, whose
                // folders below count it, and the list of functions.
                for (const char* file : {"lib/sub/Brindlewright/Added.html", "lib/sub/Brindlewright/index.htm",
                                         "Brindlewright/index.htm", "Brindlewright/functions.htm"})
                    EXPECT_NE(written.end(), std::find(written.begin(), written.end(), file)) << file;
                EXPECT_EQ(written.end(), std::find(written.begin(), written.end(), kLong));
            }
            int pages = PagesOf(after);
            int rewritten = 0;
            for (const std::string& file : written)
                rewritten += PagesOf({{file, {}}});
            EXPECT_NE(std::string::npos, ComposeReport(totals).find(UnchangedLine(pages - rewritten, pages)))
                << ComposeReport(totals);
        }
    }
}

// Where names ignore letter case, a page whose file is spelt otherwise on
// the disk and holds its bytes is left as it is: the file keeps its
// spelling, and the index links it so.
TEST_F(SameBytesTest, AFileSpeltOtherwiseThatHoldsThePageKeepsItsSpelling)
{
    if (!FileNamesIgnoreCase()) {
        std::cout << "[ skipped ] names here tell letter case apart\n";
        return;
    }
    WriteSource("a.c", "@function Foo\n@description the page\n");
    RunSelection(folder_, {"a.c"});
    fs::rename(OutputPath("Foo.html"), OutputPath("foo.tmp"));
    fs::rename(OutputPath("foo.tmp"), OutputPath("foo.html"));
    const Outputs before = OutputsBelow(folder_, true);

    RunTotals totals = RunSelection(folder_, {"a.c"});
    EXPECT_EQ(1, totals.pagesUnchanged);
    EXPECT_EQ(std::vector<std::string>({"foo.html", "index.htm"}), ListFilesBelow(PathOf("Brindlewright")));
    const Outputs after = OutputsBelow(folder_, false);
    ASSERT_EQ(1u, after.count("Brindlewright/foo.html"));
    EXPECT_TRUE(after.at("Brindlewright/foo.html").stamp == before.at("Brindlewright/foo.html").stamp);
    EXPECT_NE(std::string::npos, after.at("Brindlewright/index.htm").bytes.find("href=\"foo.html\""));
}

// A page that another program holds open to read it, without sharing its
// deletion, cannot be replaced on Windows; when it holds the page already,
// there is nothing to replace, and the page counts as written.
TEST_F(SameBytesTest, APageHeldOpenByAReaderThatHoldsItAlreadyIsWritten)
{
    WriteSource("a.c", "@function A\n");
    RunSelection(folder_, {"a.c"});
    std::ifstream reader(OutputPath("A.html"), std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    RunTotals totals = RunSelection(folder_, {"a.c"});
    EXPECT_EQ(0, totals.pagesFailed);
    EXPECT_EQ(1, totals.pagesUnchanged);
}

// A link at a page's name is told as a link, even when what it leads to
// holds the page's bytes: the page is not in the output folder.
TEST_F(SameBytesTest, ALinkToAFileThatHoldsThePageIsStillTold)
{
    WriteSource("a.c", "@function A\n");
    RunSelection(folder_, {"a.c"});
    fs::rename(OutputPath("A.html"), PathOf("outside.html"));
    std::error_code error;
    fs::create_symlink(PathOf("outside.html"), OutputPath("A.html"), error);
    if (error) {
        std::cout << "[ skipped ] this system makes no links here\n";
        return;
    }
    RunTotals totals = RunSourcePlan(PlanSources({PathOf("a.c")}, false));
    EXPECT_EQ(1, totals.pagesFailed);
    EXPECT_EQ(0, totals.pagesUnchanged);
    EXPECT_NE(std::string::npos, ComposeReport(totals).find("A.html (a link)")) << ComposeReport(totals);
    EXPECT_TRUE(fs::is_symlink(OutputPath("A.html")));
}

}  // namespace
