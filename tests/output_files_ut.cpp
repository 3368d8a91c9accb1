// The output files: written whole or not at all, never through a link, and
// nothing deleted but what the run made. Names taken by links, pipes and
// folders; an output folder that is a link; temporaries that a killed run
// left; a failed rewrite that must leave the earlier file as it was.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "page_index.h"
#include "page_queue.h"
#include "platform.h"
#include "selection.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <winternl.h>

#include <mutex>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const char kPageEnd[] = "<br></p>\r\n</body>\r\n</html>\r\n";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What may stand where a file is to go; false when this system cannot make
// it here (Wine makes no symbolic links, nor pipes in a folder).
bool MakeInTheWay(const std::string& kind, const std::string& path, const std::string& outside)
{
    std::error_code error;
    if (kind == "folder")
        return fs::create_directory(path, error);
    if (kind == "link")
        return (fs::create_symlink(outside, path, error), !error);
#ifdef _WIN32
    return false;
#else
    return mkfifo(path.c_str(), 0644) == 0;
#endif
}

// The temporaries and anything else in the output folder that no run of
// this kind should leave: only pages, indexes and what stood there before.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.find("~brindlewright-") == 0)
            found.push_back(name);
    }
    return found;
}

#ifdef _WIN32
// The names this program asks the system to rename its files to, as it
// asks (NtSetInformationFile, FileRenameInformation): Wine gives a rename
// over a file of another letter case the spelling already on disk,
// whatever the program asks, and Windows the spelling asked for.
typedef NTSTATUS(NTAPI* SetInformationFile)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
SetInformationFile g_setInformationFile;  // the system's own
std::mutex g_renamesLock;
std::vector<std::wstring> g_renamedTo;  // under the lock: writer threads rename too

NTSTATUS NTAPI SetInformationNotingRenames(HANDLE file, PIO_STATUS_BLOCK status, PVOID information, ULONG length,
                                           FILE_INFORMATION_CLASS kind)
{
    const ULONG kRenameInformation = 10;
    if (static_cast<ULONG>(kind) == kRenameInformation) {
        const FILE_RENAME_INFO* rename = static_cast<const FILE_RENAME_INFO*>(information);
        std::lock_guard<std::mutex> hold(g_renamesLock);
        g_renamedTo.emplace_back(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
    }
    return g_setInformationFile(file, status, information, length, kind);
}

// Puts replacement into this program's import of function from dll, and
// gives what stood there; null when the program imports no such function.
void* ReplaceImport(const char* dll, const char* function, void* replacement)
{
    BYTE* image = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* from = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress); from->Name != 0;
         ++from) {
        if (_stricmp(reinterpret_cast<const char*>(image + from->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(image + from->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(image + from->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) ||
                strcmp(reinterpret_cast<const char*>(
                           reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image + names->u1.AddressOfData)->Name),
                       function) != 0)
                continue;
            DWORD access = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &access))
                return nullptr;
            void* was = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            (void)VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, access, &access);
            return was;
        }
    }
    return nullptr;
}
#endif

class OutputFilesTest : public TempFolderTest {
protected:
    std::string Outside() const { return PathOf("outside"); }
    std::string Report(const RunTotals& totals) const { return ComposeReport(totals); }
    std::string Out() const { return FullPath() + "\\Brindlewright"; }
    std::string FullPath() const
    {
        std::string full;
        EXPECT_TRUE(PlatformFullPath(folder_.c_str(), &full));
        return full;
    }
    RunTotals RunCommand(const std::vector<std::string>& names) const
    {
        std::vector<std::string> paths;
        for (const auto& name : names)
            paths.push_back(PathOf(name));
        return RunSourcePlan(PlanSources(paths, false));
    }
};

// A page or the index whose name is taken by anything but a plain file is
// left as it is and told, with why; the other pages and the index are
// written, and the file a link leads to is never touched.
TEST_F(OutputFilesTest, NamesTakenByAnythingButAPlainFileAreLeftAsTheyAre)
{
    static const struct {
        const char* kind;
        const char* reason;
    } kKinds[] = {{"link", "a link"}, {"folder", "a folder"}, {"pipe", "a pipe or a device"}};
    const std::string secret = "the user's own file, outside the tree";
    for (const auto& k : kKinds) {
        for (const char* taken : {"A.html", "index.htm"}) {
            SCOPED_TRACE(std::string(k.kind) + " as " + taken);
            fs::remove_all(PathOf("Brindlewright"));
            fs::create_directories(PathOf("Brindlewright"));
            fs::create_directories(Outside());
            WriteFileBytes(Outside() + "/secret.txt", secret);
            if (!MakeInTheWay(k.kind, OutputPath(taken), Outside() + "/secret.txt")) {
                std::cout << "[ skipped ] " << k.kind << ": this system makes none here\n";
                continue;
            }
            WriteSource("a.c", "@function A\n@function B\n");
            RunTotals totals = RunCommand({"a.c"});

            std::string line = "not written: " + Out() + "\\" + taken + " (" + k.reason + ")\r\n";
            EXPECT_NE(std::string::npos, Report(totals).find(line)) << Report(totals);
            EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
            EXPECT_EQ(secret, ReadFileBytes(Outside() + "/secret.txt"));
            EXPECT_EQ(std::string(k.kind) == "link", fs::is_symlink(OutputPath(taken)));
            EXPECT_EQ(std::string(k.kind) == "folder", fs::is_directory(fs::symlink_status(OutputPath(taken))));
            EXPECT_TRUE(EndsWith(ReadFileBytes(OutputPath("B.html")), kPageEnd));
            if (std::string(taken) != "index.htm") {
                EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("index.htm")).find("A (not written)"));
            }
            EXPECT_TRUE(Temporaries(PathOf("Brindlewright")).empty());
        }
    }
}

// An output folder that is a link gets nothing, and is named once for its
// pages and its index; the folder it leads to is not listed either.
TEST_F(OutputFilesTest, AnOutputFolderThatIsALinkGetsNothing)
{
    fs::create_directories(Outside());
    WriteFileBytes(Outside() + "/keep.html", "<html>the user's own page</html>");
    std::error_code error;
    fs::create_directory_symlink(Outside(), PathOf("Brindlewright"), error);
    if (error)
        GTEST_SKIP() << "this system makes no links to folders here";
    WriteSource("a.c", "@function A\n@function B\n");
    for (int writers : {1, 4}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        g_pageWriters = writers;
        RunTotals totals = RunCommand({"a.c"});
        g_pageWriters = 0;
        EXPECT_EQ("not written: " + Out() + " (a link)\r\n"
                  "pages written: 0, output folders: 0, pages not written: 2, files not read: 0\r\n",
                  Report(totals));
        EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
        EXPECT_EQ(std::vector<std::string>{"keep.html"}, ListFilesBelow(Outside()));
    }
}

// Temporaries of processes that are gone are removed by the next run over
// the folder, also when another process has the id since (its start time
// differs); those of a process still running, and anything else with a
// like name, stay.
TEST_F(OutputFilesTest, TemporariesOfAKilledRunAreRemovedByTheNextRun)
{
#ifdef _WIN32
    const std::string self = std::to_string(GetCurrentProcessId());
#else
    const std::string self = std::to_string(getpid());
#endif
    const std::string gone = "99999996";  // no process has so high an id
    fs::create_directories(PathOf("Brindlewright"));
    // One of this process's own, made as the run makes them: still running.
    PlatformFolder folder;
    ASSERT_EQ(kFolderOpened, PlatformOpenOutputFolder(PathOf("Brindlewright").c_str(), 0, false, &folder));
    char own[kTemporaryNameSize];
    PlatformFile file = PlatformCreateTemporary(&folder, own);
    ASSERT_NE(kNoPlatformFile, file);
    ASSERT_TRUE(PlatformWriteFile(file, "kept", 4));
    ASSERT_TRUE(PlatformCloseFile(file));
    PlatformCloseOutputFolder(&folder);
    ASSERT_EQ(0u, std::string(own).find("~brindlewright-" + self + "-"));
    EXPECT_EQ(std::string::npos, std::string(own).find(".htm"));

    const std::vector<std::string> removed = {"~brindlewright-" + gone + "-1d2e-1.tmp",
                                              "~brindlewright-" + gone + "-0-70.tmp",
                                              "~brindlewright-" + self + "-1-1.tmp"};  // an earlier process of this id
    const std::vector<std::string> kept = {own, "~brindlewright-x-1-1.tmp", "~brindlewright-" + gone + "-1-1.tmp.txt",
                                           "notes.tmp"};
    for (const auto& name : removed)
        WriteFileBytes(OutputPath(name), "<html>cut sh");
    for (const auto& name : kept) {
        if (name != own)
            WriteFileBytes(OutputPath(name), "kept");
    }
    fs::create_directory(OutputPath("~brindlewright-" + gone + "-1-2.tmp"));  // a folder, never removed
    // A link planted under such a name, to a file outside: neither it nor
    // what it leads to is removed.
    const std::string planted = OutputPath("~brindlewright-" + gone + "-1-3.tmp");
    fs::create_directories(Outside());
    WriteFileBytes(Outside() + "/planted.txt", "kept");
    bool link = MakeInTheWay("link", planted, Outside() + "/planted.txt");

    WriteSource("a.c", "@function A\n");
    EXPECT_EQ(kExitDone, ExitCodeFor(RunCommand({"a.c"})));
    for (const auto& name : removed)
        EXPECT_FALSE(FileExists(OutputPath(name))) << name;
    for (const auto& name : kept)
        EXPECT_EQ("kept", ReadFileBytes(OutputPath(name))) << name;
    EXPECT_TRUE(fs::is_directory(OutputPath("~brindlewright-" + gone + "-1-2.tmp")));
    EXPECT_EQ(link, fs::is_symlink(planted));
    EXPECT_EQ("kept", ReadFileBytes(Outside() + "/planted.txt"));
    EXPECT_EQ(std::string::npos, ReadFileBytes(OutputPath("index.htm")).find(".tmp")) << "no index lists them";
}

// A page rewritten by a later run replaces the earlier file in one step: a
// reader that holds the earlier one open still reads it whole. On Windows a
// file open without delete sharing (as the runtime opens files to read)
// cannot be replaced: after the short wait the page is told as not written,
// and the earlier file stays whole.
TEST_F(OutputFilesTest, ARewriteReplacesTheEarlierFileInOneStep)
{
    WriteSource("a.c", "@function A\n@param first\n");
    RunCommand({"a.c"});
    const std::string first = ReadFileBytes(OutputPath("A.html"));
    std::ifstream reader(OutputPath("A.html"), std::ios::binary);
    WriteSource("a.c", "@function A\n@param second\n");
    RunTotals totals = RunCommand({"a.c"});
    std::string held((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    reader.close();
    EXPECT_EQ(first, held);
#ifdef _WIN32
    EXPECT_EQ(1, totals.pagesFailed);
    EXPECT_EQ(first, ReadFileBytes(OutputPath("A.html")));
#else
    EXPECT_EQ(0, totals.pagesFailed);
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("A.html")).find("second"));
#endif
    EXPECT_TRUE(Temporaries(PathOf("Brindlewright")).empty());
}

#ifdef _WIN32
// A page that replaces a file spelt in another letter case is renamed to
// the name as the disk spells it: on Windows a rename to the page's own
// spelling would rename the file, and every link to it from elsewhere (the
// tree's list, a bookmark, a web server that tells letter case apart)
// would break.
TEST_F(OutputFilesTest, AReplacementTakesTheNameAsTheDiskSpellsIt)
{
    g_setInformationFile = reinterpret_cast<SetInformationFile>(
        ReplaceImport("ntdll.dll", "NtSetInformationFile", reinterpret_cast<void*>(SetInformationNotingRenames)));
    ASSERT_NE(nullptr, g_setInformationFile);
    fs::create_directories(PathOf("Brindlewright"));
    WriteFileBytes(OutputPath("Kept.html"), "<html>an earlier page</html>");
    WriteSource("a.c", "@function kept\n@description the new page\n");
    RunTotals totals = RunCommand({"a.c"});
    (void)ReplaceImport("ntdll.dll", "NtSetInformationFile", reinterpret_cast<void*>(g_setInformationFile));

    EXPECT_EQ(kExitDone, ExitCodeFor(totals)) << Report(totals);
    EXPECT_EQ((std::vector<std::string>{"Kept.html", "index.htm"}), ListFilesBelow(PathOf("Brindlewright")));
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("Kept.html")).find("the new page"));
    std::lock_guard<std::mutex> hold(g_renamesLock);
    EXPECT_EQ(1, std::count(g_renamedTo.begin(), g_renamedTo.end(), L"Kept.html"));
    EXPECT_EQ(0, std::count(g_renamedTo.begin(), g_renamedTo.end(), L"kept.html")) << "renamed to its own spelling";
}
#endif

// A page's file name over 255 characters is refused before any call, as
// Windows refuses it; one that the system would keep under a shorter name
// (Wine cuts a name whose UTF-8 passes the 255 bytes of a Unix name) is
// removed again. Either way the page is told as not written, with why, and
// nothing is left under another name.
TEST_F(OutputFilesTest, NoPageIsLeftUnderAnotherName)
{
    const std::string tooLong(256, 'n');
    const std::string longInUtf8 = std::string(7, 'a') + std::string(125, '\xfc');  // 132 letters, 257 bytes of UTF-8
    WriteSource("a.c", "@function " + tooLong + "\n@function " + longInUtf8 + "\n@function Short\n");
    RunTotals totals = RunCommand({"a.c"});
    const std::string out = Out() + "\\";
    ASSERT_FALSE(totals.unwrittenPages.empty());
    EXPECT_EQ(out + tooLong + ".html (the name is longer than 255 characters)", totals.unwrittenPages[0]);
    bool underWine = false;
#ifdef _WIN32
    underWine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#endif
    if (underWine) {
        ASSERT_EQ(2u, totals.unwrittenPages.size());
        EXPECT_EQ(out + longInUtf8 + ".html (the file system shortened the name)", totals.unwrittenPages[1]);
    }
    // Whatever stands in the folder is a page of the run, under its own name.
    size_t pages = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(PathOf("Brindlewright"), error)) {
        std::string name = entry.path().filename().string();
        if (name == "index.htm")
            continue;
        ++pages;
        EXPECT_TRUE(name == "Short.html" || name.size() > longInUtf8.size()) << name;
    }
    EXPECT_EQ(static_cast<size_t>(totals.pagesTried - totals.pagesFailed), pages);
}

}  // namespace
