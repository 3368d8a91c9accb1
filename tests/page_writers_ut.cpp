// Pages written by writer threads: the same files, the same index and the
// same counts as a run that writes every page on the scanner's thread.

#include "test_support.h"

#include "file_names.h"

#include "page_queue.h"
#include "platform.h"
#include "selection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Sources = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// Name with its letters in upper or lower case after the bits of pattern.
std::string MixedCase(const std::string& name, unsigned pattern)
{
    std::string mixed = name;
    for (size_t i = 0; i < mixed.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(mixed[i]);
        mixed[i] = static_cast<char>((pattern >> (i % 16)) & 1 ? toupper(c) : tolower(c));
    }
    return mixed;
}

// A page body long enough to go to its writer in parts.
std::string LongPageBody()
{
    std::string body;
    while (body.size() < 3 * kPagePartSize)
        body += "@remark a remark line that makes the page longer than one part\n";
    return body;
}

std::string FoldedIfTheSystemDoes(std::string name)
{
    if (FileNamesIgnoreCase())
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return name;
}

size_t CountOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

class PageWritersTest : public TempFolderTest {
protected:
    // Writes the sources into folder and runs over them there.
    void RunIn(const std::string& folder, const Sources& sources, int writers)
    {
        WritersForRuns set(writers);
        fs::create_directories(folder);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : sources) {
            WriteFileBytes((fs::path(folder) / name).string(), bytes);
            names.push_back(name);
        }
        RunSelection(folder, names);
        unwritten_.clear();
        for (const auto& path : RunSoFar().unwrittenPages)
            unwritten_.push_back(path.substr(folder.size()));  // the same below either folder
    }

    // The run with writers and the one-thread run over the same sources, each
    // in a folder of its own, give the same counts, failures and files.
    void ExpectSameAsOneThread(const Sources& sources, int writers)
    {
        const std::string one = PathOf("one-" + std::to_string(writers));
        const std::string many = PathOf("many-" + std::to_string(writers));
        RunIn(one, sources, 1);
        const int tried = g_pagesTried, failed = g_pagesFailed;
        const std::vector<std::string> unwritten = unwritten_;
        RunIn(many, sources, writers);
        EXPECT_EQ(tried, g_pagesTried);
        EXPECT_EQ(failed, g_pagesFailed);
        EXPECT_EQ(unwritten, unwritten_);

        const std::string oneOut = one + "/Brindlewright", manyOut = many + "/Brindlewright";
        ASSERT_EQ(FileExists(oneOut), FileExists(manyOut));
        if (!FileExists(oneOut))
            return;
        std::vector<std::string> files = ListFilesBelow(oneOut);
        ASSERT_EQ(files, ListFilesBelow(manyOut));
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            std::string oneBytes = ReadFileBytes(oneOut + "/" + file), manyBytes = ReadFileBytes(manyOut + "/" + file);
            if (file == "index.htm") {
                // Its title names the folder of the run.
                oneBytes = oneBytes.substr(oneBytes.find("</b></font>"));
                manyBytes = manyBytes.substr(manyBytes.find("</b></font>"));
            }
            EXPECT_EQ(oneBytes, manyBytes);
        }
    }

    std::vector<std::string> unwritten_;  // the last run's, below its folder
};

TEST_F(PageWritersTest, PagesOfOneFileNameAreNumberedInRunOrderAndAllKept)
{
    std::string hundred;
    for (unsigned i = 0; i < 100; ++i)
        hundred += "@function " + MixedCase("SharedName", i * 2654435761u) + "\n@param number " + std::to_string(i) + "\n";
    std::string spread;
    for (int i = 0; i < 60; ++i)
        spread += "@function Page" + std::to_string(i % 20) + "\n@return round " + std::to_string(i / 20) + "\n";
    static const struct {
        const char* name;
        Sources sources;
    } kCases[] = {
        {"100 pages of one name in mixed case", {{"a.c", hundred}}},
        {"names that differ only in replaced characters", {{"a.c", "@function a:b\n@function a*b\n@function a?b\n@function x\n"}}},
        {"one name across source files", {{"a.c", "@function Shared\n@param a\n"}, {"b.c", "@function Shared\n@param b\n"}}},
        {"twenty names three times over", {{"a.c", spread}}},
        {"a long page in parts, then a short one of its name", {{"a.c", "@function Long\n" + LongPageBody() + "@function LONG\n"}}},
        {"a short page, then a long one of the same name", {{"a.c", "@function Long\n@param p\n@function Long\n" + LongPageBody()}}},
    };
    for (int writers : {2, 4, 16}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(writers) + " writers");
            ExpectSameAsOneThread(c.sources, writers);

            // Independently of the one-thread run: each page has a file of its
            // own, numbered in run order, and the index links each once.
            std::map<std::string, std::string> pageOfFile;  // file name as given, page name
            std::map<std::string, int> taken;               // folded file names given
            for (const auto& [source, bytes] : c.sources) {
                for (size_t at = bytes.find("@function "); at != std::string::npos; at = bytes.find("@function ", at + 1)) {
                    std::string name = bytes.substr(at + 10, bytes.find('\n', at) - at - 10);
                    std::string base = name;
                    std::replace_if(base.begin(), base.end(), [](char ch) { return ch == ':' || ch == '*' || ch == '?'; }, '_');
                    std::string file = base + ".html";
                    for (int k = 2; taken.count(FoldedIfTheSystemDoes(file)) != 0; ++k)
                        file = base + " (" + std::to_string(k) + ").html";
                    taken[FoldedIfTheSystemDoes(file)] = 1;
                    pageOfFile[file] = source + " - " + name + "</title>";
                }
            }
            const std::string out = PathOf("many-" + std::to_string(writers)) + "/Brindlewright";
            std::vector<std::string> files = ListFilesBelow(out);
            ASSERT_EQ(pageOfFile.size() + 1, files.size());
            for (const auto& [file, title] : pageOfFile) {
                std::string page = ReadFileBytes(out + "/" + file);
                EXPECT_NE(std::string::npos, page.find(title)) << file;
                EXPECT_EQ(0u, page.size() - page.rfind(kPageEnd) - strlen(kPageEnd)) << file << " is whole";
            }
            EXPECT_EQ(pageOfFile.size(), CountOf(ReadFileBytes(out + "/index.htm"), "<a href=")) << "each file once";
            TearDown();
            SetUp();
        }
    }
}

TEST_F(PageWritersTest, AMixedRunEqualsTheOneThreadRunFileForFile)
{
    // Many pages over several files, names repeated in other letter case,
    // one page too long for a path, one whose file is a folder, one in parts.
    Sources sources;
    for (int f = 0; f < 6; ++f) {
        std::string bytes;
        for (int p = 0; p < 150; ++p) {
            int n = (f * 150 + p) % 400;
            bytes += "// @function " + (p % 3 ? "Func" : std::string("FUNC")) + std::to_string(n) +
                     "\n// @description page " + std::to_string(p) + " of file " + std::to_string(f) +
                     "\n// @param first\n// @param second\n// @remark r\n";
            if (f == 2 && p == 70)
                bytes += "// @function " + std::string(600, 'n') + "\n@param lost\n";
            if (f == 3 && p == 20)
                bytes += "// @function Busy\n@param kept out\n";
            if (f == 4 && p == 100)
                bytes += "// @function InParts\n" + LongPageBody();
        }
        sources.push_back({"file" + std::to_string(f) + ".cpp", bytes});
    }
    for (int writers : {2, 4, 16}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        for (const char* side : {"one-", "many-"})
            fs::create_directories(PathOf(side + std::to_string(writers)) + "/Brindlewright/Busy.html");
        ExpectSameAsOneThread(sources, writers);
        EXPECT_EQ(2, g_pagesFailed);
    }
}

// Natively a folder removed while writers run is made again for the next
// pages. On Windows the writers hold it without sharing its deletion: it
// can be neither removed nor renamed (nor swapped for a link) until the run
// lets it go.
TEST_F(PageWritersTest, TheOutputFolderGoneWhileWritersRunIsMadeAgainOrCannotGo)
{
    WritersForRuns set(4);
    std::string a, b;
    for (int i = 0; i < 32; ++i) {
        a += "@function A" + std::to_string(i) + "\n";
        b += "@function B" + std::to_string(i) + "\n";
    }
    WriteSource("a.c", a);
    WriteSource("b.c", b);
    StartRunOver(folder_, {"a.c"});
    ScanSelection(g_selection);

    // Once the first file's pages are all there, every writer has made or
    // found the folder; then it goes.
    for (int i = 0; i < 32; ++i) {
        const std::string page = OutputPath("A" + std::to_string(i) + ".html");
        for (int tries = 0; tries < 2000 && ReadFileBytes(page).find(kPageEnd) == std::string::npos; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> expected = {"index.htm"};
#ifdef _WIN32
    std::error_code error;
    fs::rename(PathOf("Brindlewright"), PathOf("moved"), error);
    EXPECT_TRUE(error) << "the held output folder was renamed";
    fs::remove(PathOf("Brindlewright"), error);
    EXPECT_TRUE(fs::is_directory(PathOf("Brindlewright")));
    for (int i = 0; i < 32; ++i)
        expected.push_back("A" + std::to_string(i) + ".html");
#else
    fs::remove_all(PathOf("Brindlewright"));
#endif
    ScanMore(folder_, {"b.c"});
    FinishRun(folder_.c_str());

    EXPECT_EQ(64, g_pagesTried);
    EXPECT_EQ(0, g_pagesFailed);
    for (int i = 0; i < 32; ++i)
        expected.push_back("B" + std::to_string(i) + ".html");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListFilesBelow(PathOf("Brindlewright")));
}

#ifndef _WIN32
// A link among the pages' names fails that page alone, under writer threads
// too, and is left as it is: nothing is written through it. The link to
// /dev/full is made natively.
TEST_F(PageWritersTest, ALinkInTheMiddleOfTheQueueFailsThatPageAlone)
{
    WritersForRuns set(4);
    std::string source;
    for (int i = 0; i < 40; ++i)
        source += "@function P" + std::to_string(i) + "\n@param p\n";
    WriteSource("a.c", source);
    fs::create_directories(PathOf("Brindlewright"));
    fs::create_symlink("/dev/full", OutputPath("P20.html"));  // would open, but take no byte
    RunOver({"a.c"});

    EXPECT_EQ(40, g_pagesTried);
    EXPECT_EQ(1, g_pagesFailed);
    EXPECT_EQ(std::vector<std::string>{folder_ + "\\Brindlewright\\P20.html (a link)"}, RunSoFar().unwrittenPages);
    std::vector<std::string> files = ListFilesBelow(PathOf("Brindlewright"));
    EXPECT_EQ(40u, files.size()) << "39 pages and the index, and no temporary left";
    EXPECT_TRUE(fs::is_symlink(OutputPath("P20.html")));
    EXPECT_EQ("/dev/full", fs::read_symlink(OutputPath("P20.html")).string());
    for (const auto& file : files)
        EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath(file)).find(kPageEnd)) << file;
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("index.htm")).find("P20 (not written)"));
}
#endif

// Names that the file system takes for one file (letter case aside, in the
// code page too where it folds it) meet at one writer, so that the last of
// them wins as in a one-thread run.
TEST(PageWriterFor, NamesThatDifferInLetterCaseMeetAtOneWriter)
{
    for (int writers = 2; writers <= kMostPageWriters; ++writers) {
        SCOPED_TRACE(writers);
        std::vector<int> used(static_cast<size_t>(writers));
        for (int n = 0; n < 200; ++n) {
            const std::string name = "Name_" + std::to_string(n) + "_\xc4rger.html";
            int writer = PageWriterFor(name.c_str(), writers);
            ASSERT_GE(writer, 0);
            ASSERT_LT(writer, writers);
            ++used[static_cast<size_t>(writer)];
            for (unsigned pattern : {0u, 0xffffu, 0x5555u}) {
                std::string other = MixedCase(name, pattern);
                other[other.size() - 10] = pattern & 1 ? '\xe4' : '\xc4';  // case in the code page, too
                EXPECT_EQ(FileNamesIgnoreCase(), SameFileName(name, other)) << other;
                if (SameFileName(name, other)) {
                    EXPECT_EQ(writer, PageWriterFor(other.c_str(), writers)) << other;
                }
            }
        }
        EXPECT_EQ(0, std::count(used.begin(), used.end(), 0)) << "every writer gets pages";
    }
}

}  // namespace
