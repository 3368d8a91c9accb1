// Runs under faults: a blocked output folder, page names the file system
// refuses, sources that vanish or are held by another program, binary and
// very large sources, a full disk. Each run must go on to the end, count what
// failed, say so in the closing message, leave every source as it was and
// write nothing outside the output folder.

#include "test_support.h"

#include "closing_message.h"
#include "command_run.h"
#include "output_names.h"
#include "page_index.h"
#include "page_queue.h"
#include "page_writer.h"
#include "paths.h"
#include "selection.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const char kPageStart[] = "<html>\r\n<head><title>";
const char kNoTags[] = "No tags found in the selected files.\n -> Could not generate html-files!";

// What a file was before the run: enough to see any change to it.
struct FileState {
    uintmax_t size;
    fs::file_time_type modified;
    uint64_t hash;
};

// An FNV-style hash over the file's bytes, eight at a time, read in blocks
// so that a large source costs no memory.
uint64_t HashOfFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    uint64_t hash = 14695981039346656037ull;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        size_t got = static_cast<size_t>(in.gcount());
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(got), block.end(), '\0');
        hash = (hash ^ got) * 1099511628211ull;
        for (size_t i = 0; i < got; i += 8) {
            uint64_t word;
            memcpy(&word, block.data() + i, sizeof word);
            hash = (hash ^ word) * 1099511628211ull;
        }
    }
    return hash;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FaultTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fs::create_directory(PathOf("cwd"));
    }

    // Remembers every file of the folder, sources and all, as it is now.
    void RememberFiles()
    {
        before_.clear();
        entries_.clear();
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (entry.is_regular_file())
                before_[entry.path().string()] = {entry.file_size(), entry.last_write_time(), HashOfFile(entry.path())};
            entries_.push_back(EntryName(entry.path()));
        }
    }

    void Run(const std::vector<std::string>& names)
    {
        RememberFiles();
        RunRemembered(names);
    }

    // The program's start command over names, from an empty working folder
    // so that anything written relative to it shows.
    void RunRemembered(const std::vector<std::string>& names)
    {
        fs::path here = fs::current_path();
        fs::current_path(PathOf("cwd"));
        RunTotals totals = RunOver(names);
        fs::current_path(here);
        ComposeTotalsMessage(totals, &message_);
        report_ = ComposeReport(totals);
    }

    // The report names the page or index of the output folder as not
    // written, with why.
    void ExpectNotWritten(const std::string& name, const std::string& reason) const
    {
        std::string line = "not written: " + FullPathOf(folder_) + "\\Brindlewright\\" + name + " (" + reason + ")\r\n";
        EXPECT_NE(std::string::npos, report_.find(line)) << line << "not in:\n" << report_;
    }

    // The counts, the closing message ("{out}" stands for the output folder)
    // and whether it warns, the pages, and that nothing else changed.
    void ExpectRun(int tried, int failed, int notScanned, const std::vector<std::string>& pages, std::string text,
                   bool warning)
    {
        EXPECT_EQ(tried, g_pagesTried);
        EXPECT_EQ(failed, g_pagesFailed);
        EXPECT_EQ(notScanned, g_filesNotScanned);
        EXPECT_EQ(tried > 0, g_tagsFound);

        const std::string out = folder_ + "\\Brindlewright\\";
        size_t at = text.find("{out}");
        if (at != std::string::npos)
            text.replace(at, 5, out);
        EXPECT_EQ(text, message_.text);
        EXPECT_EQ(warning, message_.warning);

        // Only the pages and their index are new: no other file, no folder,
        // no stray page.
        std::vector<std::string> expected = entries_;
        for (const auto& page : pages)
            expected.push_back("Brindlewright/" + page);
        if (!pages.empty()) {
            expected.push_back("Brindlewright/");
            expected.push_back(std::string("Brindlewright/") + kIndexFileName);
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        std::vector<std::string> now;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            now.push_back(EntryName(entry.path()));
        std::sort(now.begin(), now.end());
        EXPECT_EQ(expected, now);

        for (const auto& page : pages) {
            std::string bytes = ReadFileBytes(OutputPath(page));
            EXPECT_EQ(0u, bytes.find(kPageStart)) << page << " is whole";
            EXPECT_TRUE(EndsWith(bytes, kPageEnd)) << page << " is whole";
        }
        for (const auto& [path, state] : before_) {
            SCOPED_TRACE(path);
            EXPECT_EQ(state.size, fs::file_size(path));
            EXPECT_TRUE(state.modified == fs::last_write_time(path));
            EXPECT_EQ(state.hash, HashOfFile(path));
        }
    }

    // A path below the folder with '/' separators; folders end in '/'.
    std::string EntryName(const fs::path& path) const
    {
        std::string name = fs::relative(path, folder_).generic_string();
        return fs::is_directory(path) ? name + "/" : name;
    }

    std::map<std::string, FileState> before_;  // every file before the run
    std::vector<std::string> entries_;         // every file and folder before it
    ClosingMessage message_;
    std::string report_;  // of the last run
};

// A build under a sanitizer, whose memory no bound of ours holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif
#else
const bool kSanitized = false;
#endif

// Bytes of every value, NULs, CRs and Ctrl-Z among them, that hold no tag.
std::string Noise(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
        if (c == '@' || c == 26)
            c = '#';
    }
    return bytes;
}

TEST_F(FaultTest, TheRunGoesOnAndSaysWhatFailed)
{
    static const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // written before the run
        std::vector<std::string> folders;                        // made before the run
        std::vector<std::string> names;                          // the choice
        int tried, failed, notScanned;
        std::vector<std::string> pages;
        const char* message;
        bool warning;
    } kCases[] = {
        {"output folder blocked by a file",
         {{"Brindlewright", "a file where the folder would go"}, {"a.c", "@function A\n@param p\n"}, {"b.c", "@function B\n"}},
         {},
         {"a.c", "b.c"},
         2, 2, 0, {},
         "Could not write 2 of 2 html-files to\n{out}", true},
        {"page path over 511 characters",
         {{"a.c", "@function " + std::string(600, 'n') + "\n@param lost\n@function Next\n@remark kept\n"}},
         {},
         {"a.c"},
         2, 1, 0, {"Next.html"},
         "Could not write 1 of 2 html-files to\n{out}", true},
        {"page name longer than a file name may be",
         {{"a.c", "@function " + std::string(300, 'n') + "\n@param lost\n@function Next\n"}},
         {},
         {"a.c"},
         2, 1, 0, {"Next.html"},
         "Could not write 1 of 2 html-files to\n{out}", true},
        {"page file name taken by a folder",
         {{"a.c", "@function A\n@param p\n@function B\n"}},
         {"Brindlewright", "Brindlewright/A.html"},
         {"a.c"},
         2, 1, 0, {"B.html"},
         "Could not write 1 of 2 html-files to\n{out}", true},
        {"source vanished after the choice",
         {{"a.c", "@function A\n"}, {"c.c", "@function C\n"}},
         {},
         {"a.c", "gone.c", "c.c"},
         2, 0, 1, {"A.html", "C.html"},
         "Html-files generated.\n1 of the selected files could not be read.", true},
        {"a folder where the chosen file was",
         {{"a.c", "@function A\n"}},
         {"gone.c"},
         {"gone.c", "a.c"},
         1, 0, 1, {"A.html"},
         "Html-files generated.\n1 of the selected files could not be read.", true},
        {"every chosen file vanished",
         {},
         {},
         {"gone.c", "gone.h"},
         0, 0, 2, {},
         "No tags found in the selected files.\n -> Could not generate html-files!\n2 of the selected files could not "
         "be read.", true},
        {"binary files",
         {{"noise.bin", Noise(300000)},
          {"mixed.bin", Noise(5000) + "\n@function Bin\n@param " + Noise(40) + "\n" + std::string("\x1a", 1) +
                            "@function AfterCtrlZ\n"}},
         {},
         {"noise.bin", "mixed.bin"},
         1, 0, 0, {"Bin.html"},
         "Html-files generated.", false},
        {"binary file without tags", {{"noise.bin", Noise(100000)}}, {}, {"noise.bin"}, 0, 0, 0, {}, kNoTags, false},
    };
    for (int writers : {1, 4}) {
    WritersForRuns set(writers);  // on the scanner's thread, then by writer threads
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(writers) + " writers");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename() != "cwd")
                fs::remove_all(entry.path(), error);
        for (const auto& folder : c.folders)
            fs::create_directory(PathOf(folder));
        for (const auto& [name, bytes] : c.files)
            WriteSource(name, bytes);
        Run(c.names);
        ExpectRun(c.tried, c.failed, c.notScanned, c.pages, c.message, c.warning);
    }
    }
}

// Makes a file one that no one, root included, may replace; false when this
// file system cannot.
bool SetUnreplaceable(const std::string& path, bool on)
{
#ifdef _WIN32
    return SetFileAttributesA(path.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != FALSE;
#else
    return system(("chattr " + std::string(on ? "+i" : "-i") + " '" + path + "' 2>/dev/null").c_str()) == 0;
#endif
}

// Another program that holds a file open for writing, for itself alone,
// until it is released: another run of this program, as it writes a page.
class FileHolder {
public:
    bool Hold(const std::string& path);  // true once the file is held
    bool Release();                      // true when the holder has ended

private:
#ifdef _WIN32
    PROCESS_INFORMATION holder_ = {};
    HANDLE held_ = nullptr;
    HANDLE release_ = nullptr;
#else
    pid_t holder_ = -1;
    int release_ = -1;  // the holder ends when this pipe closes
#endif
};

// No Windows file system holds a control character in a name: in the file
// name they become underscores, and the page keeps the name as it stands.
TEST_F(FaultTest, APageNameWithControlCharactersIsWrittenUnderUnderscores)
{
    WriteSource("a.c", "@function Bell\a\n@param kept\n@function Tab\tStop\n@function TrailTab\t\r\r\n@function Next\n");
    Run({"a.c"});
    ExpectRun(4, 0, 0, {"Bell_.html", "Next.html", "Tab_Stop.html", "TrailTab__.html"}, "Html-files generated.",
              false);
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("Bell_.html")).find("<b>Bell\a</b>"));
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("Bell_.html")).find("kept"));
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("TrailTab__.html")).find("<b>TrailTab\t\r</b>"));
}

// A page that another run is writing is waited for a little, then counted
// as not written; the file is left as the other run makes it.
TEST_F(FaultTest, APageAnotherRunIsWritingIsWaitedForThenNotWritten)
{
    WriteSource("a.c", "@function Held\n@param p\n@function Free\n");
    fs::create_directory(PathOf("Brindlewright"));
    WriteFileBytes(OutputPath("Held.html"), "<html>the other run's page</html>");
    for (int writers : {1, 4}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        WritersForRuns set(writers);
        fs::remove(OutputPath("Free.html"));
        fs::remove(OutputPath(kIndexFileName));
        RememberFiles();
        FileHolder holder;
        ASSERT_TRUE(holder.Hold(OutputPath("Held.html"))) << "the holder did not take the page";
        RunRemembered({"a.c"});
        EXPECT_TRUE(holder.Release());
        ExpectRun(2, 1, 0, {"Free.html"}, "Could not write 1 of 2 html-files to\n{out}", true);
        ExpectNotWritten("Held.html", "another program holds it");
    }
}

// However the index is kept from being written, the user is told, and the
// pages stay: an earlier index that cannot be replaced is left as it was.
TEST_F(FaultTest, AnIndexThatCannotBeReplacedIsTold)
{
    const std::string earlier = "<html>an earlier run's index</html>";
    fs::create_directory(PathOf("Brindlewright"));
    WriteFileBytes(OutputPath(kIndexFileName), earlier);
    if (!SetUnreplaceable(OutputPath(kIndexFileName), true))
        GTEST_SKIP() << "this file system cannot keep a file from being replaced";
    if (FILE* probe = fopen(OutputPath(kIndexFileName).c_str(), "ab")) {
        fclose(probe);
        (void)SetUnreplaceable(OutputPath(kIndexFileName), false);  // the skip says it all
        GTEST_SKIP() << "a file marked read-only can still be written here";
    }
    WriteSource("a.c", "@function A\n");
    RunTotals totals = RunOver({"a.c"});
    bool undone = SetUnreplaceable(OutputPath(kIndexFileName), false);
    ComposeTotalsMessage(totals, &message_);

    EXPECT_EQ(1, totals.indexesNotWritten);
    EXPECT_EQ((std::vector<std::string>{FullPathOf(folder_) + "\\Brindlewright\\index.htm (read-only)"}),
              totals.unwrittenIndexes);
    EXPECT_EQ(std::string("Html-files generated.\nThe index page index.htm could not be written."), message_.text);
    EXPECT_TRUE(message_.warning);
    EXPECT_EQ(earlier, ReadFileBytes(OutputPath(kIndexFileName)));
    EXPECT_TRUE(FileExists(OutputPath("A.html")));
    EXPECT_TRUE(undone);
}

TEST_F(FaultTest, AnEarlierPageThatCannotBeReplacedIsLeftWhole)
{
    const std::string earlier = "<html>an earlier run's page</html>";
    fs::create_directory(PathOf("Brindlewright"));
    WriteFileBytes(OutputPath("Kept.html"), earlier);
    if (!SetUnreplaceable(OutputPath("Kept.html"), true))
        GTEST_SKIP() << "this file system cannot keep a file from being replaced";
    // Wine keeps the read-only mark as file modes, which root writes through.
    if (FILE* probe = fopen(OutputPath("Kept.html").c_str(), "ab")) {
        fclose(probe);
        (void)SetUnreplaceable(OutputPath("Kept.html"), false);  // the skip says it all
        GTEST_SKIP() << "a file marked read-only can still be written here";
    }
    WriteSource("a.c", "@function Kept\n@param p\n@function New\n");

    Run({"a.c"});
    bool undone = SetUnreplaceable(OutputPath("Kept.html"), false);

    ExpectRun(2, 1, 0, {"New.html"}, "Could not write 1 of 2 html-files to\n{out}", true);
    ExpectNotWritten("Kept.html", "read-only");
    EXPECT_EQ(earlier, ReadFileBytes(OutputPath("Kept.html")));
    EXPECT_TRUE(undone);
}

// The peak memory of this process so far, in KiB; on Linux the peak can be
// started afresh so that earlier work in the process does not hide it.
long PeakMemoryKiB();
bool ResetPeakMemory();

TEST_F(FaultTest, AVeryLargeSourceIsScannedInFlatMemory)
{
    // 320 MB of ordinary code with a page every 8 MB and one line of 4 MB
    // that holds tags along its length; written and checked block by block.
    const size_t kBlock = 1 << 20;
    const int kBlocks = 320;
    std::string code;
    while (code.size() < kBlock)
        code += "    for (int i = 0; i < count; ++i) total += items[i].weight; // sum\r\n";
    code.resize(kBlock - 1);
    code += '\n';
    {
        std::ofstream out(PathOf("huge.c"), std::ios::binary);
        for (int block = 0; block < kBlocks; ++block) {
            if (block % 8 == 0)
                out << "// @function Page" << block << "\r\n// @param p\r\n";
            if (block == 100) {
                std::string longLine;
                while (longLine.size() < 4 * kBlock)
                    longLine += std::string(1500, 'x') + " @remark r ";
                out << longLine << "\r\n";
            }
            out.write(code.data(), static_cast<std::streamsize>(code.size()));
        }
        ASSERT_TRUE(out.good()) << "no room for the large source";
    }
    std::vector<std::string> pages;
    for (int block = 0; block < kBlocks; block += 8)
        pages.push_back("Page" + std::to_string(block) + ".html");

    RememberFiles();
    bool fresh = ResetPeakMemory();
    long peakBefore = PeakMemoryKiB();
    RunRemembered({"huge.c"});
    long peak = PeakMemoryKiB();

    ExpectRun(kBlocks / 8, 0, 0, pages, "Html-files generated.", false);
    EXPECT_LT(peak - peakBefore, 16 * 1024) << "memory grew with the source";
    std::cout << "[ peak memory ] " << peak << " KiB while scanning " << kBlocks << " MiB, " << peak - peakBefore
              << " KiB above the start" << (fresh ? "" : " (peaks of the whole process)") << "\n";
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("Page96.html")).find("<br><b>Remarks:</b><br>"));
    fs::remove(PathOf("huge.c"));
}

TEST_F(FaultTest, APageLongerThanTheQueueHoldsIsWrittenInBoundedMemory)
{
    // Some 24 MB of page from one "@function": three times what may wait.
    const std::string remark = "@remark one of many remarks, all on the page of one function\n";
    const size_t kRemarks = 300000;
    {
        std::ofstream out(PathOf("long.c"), std::ios::binary);
        out << "@function Long\n";
        for (size_t i = 0; i < kRemarks; ++i)
            out << remark;
        ASSERT_TRUE(out.good());
    }
    const std::string item = WithCrLf(remark.substr(8) + "<br>\n");
    for (int writers : {1, 4}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        WritersForRuns set(writers);
        fs::remove_all(PathOf("Brindlewright"));
        RememberFiles();
        ResetPeakMemory();
        long peakBefore = PeakMemoryKiB();
        RunRemembered({"long.c"});
        long peak = PeakMemoryKiB();

        ExpectRun(1, 0, 0, {"Long.html"}, "Html-files generated.", false);
        if (!kSanitized) {  // a sanitizer keeps freed memory a while, and shadows it
            EXPECT_LT(peak - peakBefore, 16 * 1024) << "the page was held whole";
        }
        std::string page = ReadFileBytes(OutputPath("Long.html"));
        size_t items = 0;
        for (size_t at = page.find(item); at != std::string::npos; at = page.find(item, at + item.size()))
            ++items;
        EXPECT_EQ(kRemarks, items);
    }
}

#ifdef _WIN32

long PeakMemoryKiB()
{
    PROCESS_MEMORY_COUNTERS counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

bool ResetPeakMemory()
{
    return false;  // Windows keeps the peak for the life of the process
}

// The holder: the same test program started again with kHoldEnv naming a
// file. It opens that file with no sharing, signals, and keeps it until told.
const char kHoldEnv[] = "BRINDLEWRIGHT_HOLD_FILE";

bool HoldFileIfAsked()
{
    char path[MAX_PATH];
    char held[64], release[64];
    if (GetEnvironmentVariableA(kHoldEnv, path, sizeof path) == 0)
        return false;
    if (GetEnvironmentVariableA("BRINDLEWRIGHT_HOLD_EVENTS", held, sizeof held) == 0)
        ExitProcess(2);
    snprintf(release, sizeof release, "%s-release", held);
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE heldEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, held);
    HANDLE releaseEvent = OpenEventA(SYNCHRONIZE, FALSE, release);
    if (file == INVALID_HANDLE_VALUE || heldEvent == nullptr || releaseEvent == nullptr)
        ExitProcess(3);
    SetEvent(heldEvent);
    WaitForSingleObject(releaseEvent, 60000);
    CloseHandle(file);
    ExitProcess(0);
}

const bool g_holderDone = HoldFileIfAsked();  // never true: a holder ends here

bool FileHolder::Hold(const std::string& path)
{
    (void)g_holderDone;
    char exe[MAX_PATH];
    if (GetModuleFileNameA(nullptr, exe, sizeof exe) == 0)
        return false;
    std::string events = "BrindlewrightHold-" + std::to_string(GetCurrentProcessId());
    held_ = CreateEventA(nullptr, TRUE, FALSE, events.c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, (events + "-release").c_str());
    if (held_ == nullptr || release_ == nullptr)
        return false;
    SetEnvironmentVariableA(kHoldEnv, path.c_str());
    SetEnvironmentVariableA("BRINDLEWRIGHT_HOLD_EVENTS", events.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = std::string("\"") + exe + "\"";
    BOOL started = CreateProcessA(exe, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &holder_);
    SetEnvironmentVariableA(kHoldEnv, nullptr);
    SetEnvironmentVariableA("BRINDLEWRIGHT_HOLD_EVENTS", nullptr);
    HANDLE waitFor[] = {held_, holder_.hProcess};
    return started && WaitForMultipleObjects(2, waitFor, FALSE, 30000) == WAIT_OBJECT_0;
}

bool FileHolder::Release()
{
    SetEvent(release_);
    bool ended = WaitForSingleObject(holder_.hProcess, 30000) == WAIT_OBJECT_0;
    CloseHandle(holder_.hThread);
    CloseHandle(holder_.hProcess);
    CloseHandle(held_);
    CloseHandle(release_);
    return ended;
}

TEST_F(FaultTest, ASourceHeldByAnotherProgramIsCountedUnread)
{
    WriteSource("held.c", "@function Held\n");
    WriteSource("free.c", "@function Free\n");
    RememberFiles();  // while the file can still be read
    FileHolder holder;
    ASSERT_TRUE(holder.Hold(PathOf("held.c"))) << "the holder did not take the file";
    RunRemembered({"held.c", "free.c"});
    EXPECT_TRUE(holder.Release());
    ExpectRun(1, 0, 1, {"Free.html"}, "Html-files generated.\n1 of the selected files could not be read.", true);
}

#else

long PeakMemoryKiB()
{
    // The kernel's own peak, which ResetPeakMemory can start afresh.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// The holder here: a child that takes the file's lock, as a run of this
// program takes a page's, and keeps it until its pipe closes.
bool FileHolder::Hold(const std::string& path)
{
    int taken[2], release[2];
    if (pipe(taken) != 0 || pipe(release) != 0)
        return false;
    holder_ = fork();
    if (holder_ == 0) {
        close(taken[0]);
        close(release[1]);
        int fd = open(path.c_str(), O_WRONLY);
        char done = 0;
        if (fd >= 0 && flock(fd, LOCK_EX) == 0 && write(taken[1], &done, 1) == 1)
            (void)read(release[0], &done, 1);  // till the parent closes its end
        _exit(0);
    }
    close(taken[1]);
    close(release[0]);
    release_ = release[1];
    char done = 0;
    bool held = holder_ > 0 && read(taken[0], &done, 1) == 1;
    close(taken[0]);
    return held;
}

bool FileHolder::Release()
{
    close(release_);
    int status = 0;
    return waitpid(holder_, &status, 0) == holder_ && WIFEXITED(status);
}

// Mounts a file system of size bytes over folder, seen by this process alone.
// Gives the reason when it cannot.
std::string MountSmallFileSystem(const std::string& folder, const char* size)
{
    if (geteuid() != 0)
        return "mounting a small file system needs root";
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("no mount namespace of our own: ") + strerror(errno);
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + strerror(errno);
    std::string options = std::string("size=") + size;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("no tmpfs: ") + strerror(errno);
    return "";
}

// Fills the file system at path to the last byte, then frees room bytes.
bool FillAllBut(const std::string& path, off_t room)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;)
        size += n;
    bool full = errno == ENOSPC && size > room;
    bool freed = full && ftruncate(fd, size - room) == 0;
    close(fd);
    return freed;
}

// The body of a page larger than the room the full-disk tests leave.
std::string RemarksLargerThanTheRoomLeft()
{
    std::string remarks;
    for (int i = 0; i < 2000; ++i)
        remarks += "@remark a remark long enough to make this page larger than the room left\n";
    return remarks;
}

TEST_F(FaultTest, AFullDiskLeavesNoBrokenPage)
{
    std::string why = MountSmallFileSystem(folder_, "256k");
    if (!why.empty())
        GTEST_SKIP() << why;
    fs::create_directory(PathOf("cwd"));

    // Room for the small pages, one at a time, but never for the large one:
    // it fails part-way, and removing it makes room for the next page.
    const std::string big = RemarksLargerThanTheRoomLeft();
    WriteSource("a.c", "@function Small1\n@param p\n@function Big\n" + big + "@function Small2\n@return r\n");
    ASSERT_TRUE(FillAllBut(PathOf("filler"), 3 * 4096));

    Run({"a.c"});
    ExpectRun(3, 1, 0, {"Small1.html", "Small2.html"}, "Could not write 1 of 3 html-files to\n{out}", true);
    ExpectNotWritten("Big.html", "the disk is full");
    EXPECT_EQ(0, umount2(folder_.c_str(), MNT_DETACH)) << strerror(errno);
}

// A rewrite that finds no room leaves the earlier page exactly as it was,
// and no temporary behind.
TEST_F(FaultTest, AFullDiskLeavesAnEarlierPageAsItWas)
{
    std::string why = MountSmallFileSystem(folder_, "256k");
    if (!why.empty())
        GTEST_SKIP() << why;
    fs::create_directory(PathOf("cwd"));
    const std::string earlier = "<html>an earlier run's page</html>";
    fs::create_directory(PathOf("Brindlewright"));
    WriteFileBytes(OutputPath("Big.html"), earlier);
    WriteSource("a.c", "@function Small1\n@param p\n@function Big\n" + RemarksLargerThanTheRoomLeft() +
                           "@function Small2\n@return r\n");
    ASSERT_TRUE(FillAllBut(PathOf("filler"), 3 * 4096));

    Run({"a.c"});
    ExpectRun(3, 1, 0, {"Small1.html", "Small2.html"}, "Could not write 1 of 3 html-files to\n{out}", true);
    EXPECT_EQ(earlier, ReadFileBytes(OutputPath("Big.html")));
    EXPECT_EQ(0, umount2(folder_.c_str(), MNT_DETACH)) << strerror(errno);
}

TEST_F(FaultTest, AFullDiskThatLeavesNoRoomForTheIndexIsTold)
{
    std::string why = MountSmallFileSystem(folder_, "256k");
    if (!why.empty())
        GTEST_SKIP() << why;
    fs::create_directory(PathOf("cwd"));
    WriteSource("a.c", "@function A\n@param p\n");
    ASSERT_TRUE(FillAllBut(PathOf("filler"), 4096));  // the page's block, and none for the index

    RunTotals totals = RunOver({"a.c"});
    EXPECT_EQ(0, totals.pagesFailed);
    EXPECT_EQ(1, totals.indexesNotWritten);
    EXPECT_EQ((std::vector<std::string>{FullPathOf(folder_) + "\\Brindlewright\\index.htm (the disk is full)"}),
              totals.unwrittenIndexes);
    EXPECT_TRUE(FileExists(OutputPath("A.html")));
    EXPECT_FALSE(FileExists(OutputPath(kIndexFileName))) << "a cut-short index is removed";
    EXPECT_EQ(0, umount2(folder_.c_str(), MNT_DETACH)) << strerror(errno);
}

TEST_F(FaultTest, AFullDiskUnderWriterThreadsFailsTheSamePages)
{
    std::string why = MountSmallFileSystem(folder_, "2m");
    if (!why.empty())
        GTEST_SKIP() << why;
    fs::create_directory(PathOf("cwd"));

    // Large pages between small ones: while a writer fills the disk with a
    // large page, the small pages of the others may find no room, and must
    // still come out as when one page is written after the other.
    const std::string big = RemarksLargerThanTheRoomLeft();
    std::string source;
    std::vector<std::string> smalls;
    for (int i = 0; i < 6; ++i) {
        source += "@function Small" + std::to_string(i) + "\n@param p\n";
        smalls.push_back("Small" + std::to_string(i) + ".html");
        if (i % 2 == 0)
            source += "@function Big" + std::to_string(i) + "\n" + big;
    }
    WriteSource("a.c", source);
    for (int writers : {1, 4}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        WritersForRuns set(writers);
        fs::remove_all(PathOf("Brindlewright"));
        ASSERT_TRUE(FillAllBut(PathOf("filler"), 7 * 4096));  // the small pages and the index
        Run({"a.c"});
        ExpectRun(9, 3, 0, smalls, "Could not write 3 of 9 html-files to\n{out}", true);
    }
    EXPECT_EQ(0, umount2(folder_.c_str(), MNT_DETACH)) << strerror(errno);
}

#endif

}  // namespace
