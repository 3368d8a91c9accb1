// The command line: what its arguments become, how paths turn into folder
// groups on a real folder tree, and what a run over them reports.

#include "test_support.h"

#include "file_names.h"

#include "command_line.h"
#include "command_run.h"
#include "path_patterns.h"
#include "platform.h"

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <direct.h>
#define ChangeFolder _chdir
#else
#include <sys/stat.h>
#include <unistd.h>
#define ChangeFolder chdir
#endif

namespace fs = std::filesystem;

namespace {

const char kOneFunction[] = "// @function F\n// @description d\n";

TEST(ParseCommandLine, SwitchesAndPaths)
{
    static const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool quiet, subfolders, help;
        const char* usageError;
        std::vector<std::string> paths;
    } kCases[] = {
        {"a path alone", {"a.cpp"}, false, false, false, "", {"a.cpp"}},
        {"quiet and subfolders", {"/q", "/s", "src"}, true, true, false, "", {"src"}},
        {"either letter case, either mark", {"-Q", "/S", "src"}, true, true, false, "", {"src"}},
        {"switches stand anywhere", {"a.c", "/q", "b.c", "-s"}, true, true, false, "", {"a.c", "b.c"}},
        {"help", {"/?"}, false, false, true, "no file or folder given", {}},
        {"help, the other ways", {"-h", "--help", "-?", "/h", "/H"}, false, false, true, "no file or folder given", {}},
        {"an unknown switch", {"/x", "a.cpp"}, false, false, false, "unknown switch /x", {"a.cpp"}},
        {"an unknown long switch", {"--quiet", "a.cpp"}, false, false, false, "unknown switch --quiet", {"a.cpp"}},
        {"no path", {"/q", "/s"}, true, true, false, "no file or folder given", {}},
        {"-- ends the switches", {"--", "/q", "-s"}, false, false, false, "", {"/q", "-s"}},
        {"a lone dash is a path", {"-"}, false, false, false, "", {"-"}},
        {"an empty argument is a path", {""}, false, false, false, "", {""}},
        {"a path with spaces", {"my sources\\a b.cpp"}, false, false, false, "", {"my sources\\a b.cpp"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(c.quiet, line.quiet);
        EXPECT_EQ(c.subfolders, line.subfolders);
        EXPECT_EQ(c.help, line.help);
        EXPECT_EQ(std::string(c.usageError), line.usageError);
        EXPECT_EQ(c.paths, line.paths);
    }
}

// /version prints the program's name and version and does nothing else:
// it needs no path, and /? wins over it.
TEST(ParseCommandLine, VersionSwitches)
{
    for (const char* argument : {"/version", "-version", "--version", "/VERSION"}) {
        SCOPED_TRACE(argument);
        CommandLine line = ParseCommandLine({argument});
        EXPECT_TRUE(line.version);
        EXPECT_FALSE(line.help);
        EXPECT_EQ("", line.usageError);
    }
    EXPECT_EQ("unknown switch /v", ParseCommandLine({"/v", "a.cpp"}).usageError);
    EXPECT_EQ(std::string("Brindlewright ") + BRINDLEWRIGHT_VERSION, kVersionLine);  // project() in CMakeLists.txt
    std::string usage = UsageText("Brindlewright.com");
    EXPECT_EQ(0u, usage.find(std::string(kVersionLine) + " writes HTML reference pages"));
    EXPECT_NE(std::string::npos, usage.find("\nUsage: Brindlewright.com [/q] [/s] PATH...\n"));
}

TEST(MatchesPattern, StarsAndQuestionMarks)
{
    static const struct {
        const char* name;
        const char* pattern;
        bool ignoreCase;
        bool matches;
    } kCases[] = {
        {"a.cpp", "*.cpp", false, true},
        {"a.cpp", "*.c", false, false},
        {"a.c", "*.cpp;*.c;*.h", false, true},
        {"a.hpp", "*.cpp;*.c;*.h", false, false},
        {"A.CPP", "*.cpp", true, true},
        {"A.CPP", "*.cpp", false, false},
        {"ab.c", "?b.c", false, true},
        {"b.c", "?b.c", false, false},
        {"list.cpp", "l*t*.c*", false, true},
        {"noext", "*.*", false, true},
        {"", "*", false, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " against " + c.pattern);
        EXPECT_EQ(c.matches, MatchesPattern(c.name, c.pattern, c.ignoreCase));
    }
}

// A small tree of sources, with output folders where a run would make them.
class CommandLineTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        for (const char* folder : {"sub", "sub/deeper", "sub/Brindlewright", "Brindlewright", "-src"})
            fs::create_directories(PathOf(folder));
        for (const char* file : {"a.cpp", "B.h", "c.c", "notes.txt", "sub/e.cpp", "sub/deeper/f.h",
                                 "sub/Brindlewright/g.cpp", "Brindlewright/h.cpp", "-src/i.c"})
            WriteSource(file, kOneFunction);
    }

    std::string Full(const std::string& name) const { return FullPathOf(PathOf(name)); }
};

TEST_F(CommandLineTest, PathsBecomeFolderGroups)
{
    const std::string top = FullPathOf(folder_), sub = Full("sub"), deeper = Full("sub/deeper");
    struct Group {
        std::string folder;
        std::vector<std::string> names;
    };
    const struct {
        const char* name;
        std::vector<std::string> paths;
        bool subfolders;
        std::vector<Group> groups;
    } kCases[] = {
        {"a folder gives its sources in name order", {folder_}, false, {{top, {"a.cpp", "B.h", "c.c"}}}},
        {"with subfolders, every folder below but output folders",
         {folder_},
         true,
         {{top, {"a.cpp", "B.h", "c.c"}}, {Full("-src"), {"i.c"}}, {sub, {"e.cpp"}}, {deeper, {"f.h"}}}},
        {"a pattern in the last part", {PathOf("*.c*")}, false, {{top, {"a.cpp", "c.c"}}}},
        {"a pattern picks any file", {PathOf("n?tes.*")}, false, {{top, {"notes.txt"}}}},
        {"files in the order first named, each once",
         {PathOf("c.c"), PathOf("a.cpp"), PathOf("c.c"), PathOf("sub/../a.cpp")},
         false,
         {{top, {"c.c", "a.cpp"}}}},
        {"folders in the order they first appear",
         {PathOf("sub/e.cpp"), PathOf("a.cpp"), PathOf("sub")},
         false,
         {{sub, {"e.cpp"}}, {top, {"a.cpp"}}}},
        {"a folder given with a trailing separator", {folder_ + "/"}, false, {{top, {"a.cpp", "B.h", "c.c"}}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SourcePlan plan = PlanSources(c.paths, c.subfolders);
        EXPECT_TRUE(plan.problems.empty()) << plan.problems[0].path << ": " << plan.problems[0].reason;
        ASSERT_EQ(c.groups.size(), plan.groups.size());
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(c.groups[i].folder, plan.groups[i].folder);
            EXPECT_EQ(c.groups[i].names, plan.groups[i].names);
        }
    }
}

TEST_F(CommandLineTest, FolderRunsTakeEveryCAndCppExtensionInAnyCase)
{
    fs::create_directories(PathOf("ext"));
    for (const char* file : {"a.CC", "b.Hpp", "c.c++", "d.H++", "e.inl", "f.IPP", "g.cxx", "h.hh", "i.hxx",
                             "j.C", "k.txt", "l.cs", "m.hpp~", "n.cppx", "o.ccc", "p.hp"})
        WriteSource(std::string("ext/") + file, kOneFunction);
    const std::vector<std::string> sources = {"a.CC", "b.Hpp", "c.c++", "d.H++", "e.inl",
                                              "f.IPP", "g.cxx", "h.hh", "i.hxx", "j.C"};
    for (bool subfolders : {false, true}) {
        SourcePlan plan = PlanSources({PathOf("ext")}, subfolders);
        ASSERT_EQ(1u, plan.groups.size());
        EXPECT_EQ(sources, plan.groups[0].names);  // one run, in name order
    }
}

TEST_F(CommandLineTest, NamesDifferingInCaseAreOneFileWhereTheSystemSaysSo)
{
    SourcePlan plan = PlanSources({PathOf("a.cpp"), PathOf("A.CPP")}, false);
    ASSERT_EQ(1u, plan.groups.size());
    EXPECT_EQ(std::vector<std::string>{"a.cpp"}, plan.groups[0].names);
    EXPECT_TRUE(plan.problems.empty());
    if (FileNamesIgnoreCase()) {
        EXPECT_TRUE(plan.groups[0].gone.empty());
    } else {
        // A.CPP is not there: the folder's run counts it.
        ASSERT_EQ(1u, plan.groups[0].gone.size());
        EXPECT_EQ("no such file or folder", plan.groups[0].gone[0].reason);
    }
}

// Folders typed in another letter case are the folder the disk lists,
// where the file system ignores case: one group, spelt as listed, so that
// its run and its report name it so. Elsewhere the other spelling is
// another folder, which is not there.
TEST_F(CommandLineTest, FoldersTypedInAnotherCaseAreSpeltAsListed)
{
    std::string upper = Full("sub");
    upper.replace(upper.size() - 3, 3, "SUB");
    std::vector<std::string> paths = {upper + "\\E.CPP", Full("sub/e.cpp"), upper};
    std::string drive = Full("sub/e.cpp");
    bool hasDrive = drive.size() > 2 && drive[1] == ':';
    if (hasDrive) {
        drive[0] = static_cast<char>(drive[0] ^ 0x20);  // the drive letter in the other case
        paths.push_back(drive);
    }
    SourcePlan plan = PlanSources(paths, false);
    if (FileNamesIgnoreCase()) {
        EXPECT_TRUE(plan.problems.empty());
        ASSERT_EQ(1u, plan.groups.size());
        EXPECT_EQ(Full("sub"), plan.groups[0].folder);
        EXPECT_EQ(std::vector<std::string>{"e.cpp"}, plan.groups[0].names);
    } else {
        // SUB\E.CPP and SUB are not there; SUB counts in the run of the folder that holds it.
        ASSERT_EQ(2u, plan.groups.size());
        EXPECT_EQ(Full("sub"), plan.groups[0].folder);
        EXPECT_EQ(std::vector<std::string>{"e.cpp"}, plan.groups[0].names);
        EXPECT_EQ(1u, plan.problems.size());
        EXPECT_EQ(1u, plan.groups[1].gone.size());
    }
}

TEST_F(CommandLineTest, BadPathsAreNamedWithTheirReason)
{
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } kCases[] = {
        {"a missing file", PathOf("missing.cpp"), "no such file or folder"},
        // "C:\with space\" reaches the program as C:\with space" (and takes in
        // what follows up to the next quote): the user must hear how to write it.
        {"a quoted path that kept its quote", PathOf("with space\" /s"),
         "a quoted path that ends in \\\" keeps the quote; write \"" + PathOf("with space") + "\" without the last \\"},
        {"an empty argument", "", "an empty argument"},
        {"a pattern in a folder part", PathOf("s*/e.cpp"), "a pattern in a folder part is not supported"},
        {"a pattern that matches nothing", PathOf("*.pas"), "no file matches"},
        {"a pattern in a missing folder", PathOf("gone/*.cpp"), "no such folder"},
        {"a device", "CON", "a device, not a file"},
        {"a device with an extension", PathOf("nul.cpp"), "a device, not a file"},
        {"a numbered device", "com1", "a device, not a file"},
        {"a path over 2,047 characters", PathOf(std::string(2048, 'x') + ".cpp"), "longer than 2,047 characters"},
        {"an output folder", PathOf("Brindlewright"), "an output folder of Brindlewright"},
        {"a page in an output folder", PathOf("Brindlewright/h.cpp"), "inside an output folder of Brindlewright"},
        {"a pattern in an output folder", PathOf("sub/Brindlewright/*"), "inside an output folder of Brindlewright"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SourcePlan plan = PlanSources({c.path, PathOf("a.cpp")}, false);
        ASSERT_EQ(1u, plan.groups.size());  // the good path still runs
        EXPECT_EQ(std::vector<std::string>{"a.cpp"}, plan.groups[0].names);
        // A file gone from a folder that is there is that folder's run's.
        std::vector<FileNotRead> unread = plan.problems;
        unread.insert(unread.end(), plan.groups[0].gone.begin(), plan.groups[0].gone.end());
        ASSERT_EQ(1u, unread.size());
        EXPECT_EQ(c.path.empty() ? "\"\"" : c.path, unread[0].path);
        EXPECT_EQ(c.reason, unread[0].reason);
    }
}

// An argument that starts like a switch is a path when it names something:
// Unix paths under Wine start with a slash.
TEST_F(CommandLineTest, AnArgumentNamingSomethingIsAPathNotASwitch)
{
    std::string current = fs::current_path().string();
    ASSERT_EQ(0, ChangeFolder(folder_.c_str()));
    CommandLine line = ParseCommandLine({"-src", "/q", "-src/*.c", "-gone"});
    SourcePlan plan = PlanSources(line.paths, false);
    ASSERT_EQ(0, ChangeFolder(current.c_str()));

    EXPECT_TRUE(line.quiet);
    EXPECT_EQ("unknown switch -gone", line.usageError);
    EXPECT_EQ((std::vector<std::string>{"-src", "-src/*.c"}), line.paths);
    ASSERT_EQ(1u, plan.groups.size());
    EXPECT_EQ(Full("-src"), plan.groups[0].folder);
    EXPECT_EQ(std::vector<std::string>{"i.c"}, plan.groups[0].names);

    std::string absolute = FullPathOf(folder_);
    if (absolute[0] == '/') {  // a system whose absolute paths start with a slash
        CommandLine unixLike = ParseCommandLine({"/q", absolute});
        EXPECT_EQ("", unixLike.usageError);
        EXPECT_EQ(std::vector<std::string>{absolute}, unixLike.paths);
    }
}

TEST_F(CommandLineTest, ThirtyTwoKilobytesOfArgumentsAreTaken)
{
    fs::create_directories(PathOf("long"));
    std::vector<std::string> arguments = {"/q"};
    std::vector<std::string> names;
    size_t bytes = 0;
    for (int i = 0; bytes < 32 * 1024; ++i) {
        names.push_back(std::string(48, 'n') + std::to_string(i) + ".c");
        WriteSource("long/" + names.back(), "");
        arguments.push_back(PathOf("long/" + names.back()));
        bytes += arguments.back().size() + 1;
    }
    CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ("", line.usageError);
    SourcePlan plan = PlanSources(line.paths, false);
    ASSERT_EQ(1u, plan.groups.size());
    EXPECT_EQ(names, plan.groups[0].names);
    EXPECT_TRUE(plan.problems.empty());
}

// More files than one list of the open dialog holds: they run in several
// lists, into one folder with one index that links them all.
TEST_F(CommandLineTest, AFolderOfMoreFilesThanOneListRunsWhole)
{
    const int kFiles = 2100;  // past the 2,049 names of one list
    fs::create_directories(PathOf("many"));
    for (int i = 0; i < kFiles; ++i)
        WriteSource("many/" + std::to_string(i) + ".c", "// @function P" + std::to_string(i) + "\n");
    RunTotals totals = RunSourcePlan(PlanSources({PathOf("many")}, false));

    EXPECT_EQ(kFiles, totals.pagesTried);
    EXPECT_EQ(0, totals.pagesFailed + totals.filesNotScanned);
    EXPECT_EQ(1, totals.outputFolders);
    std::string index = ReadFileBytes(PathOf("many/Brindlewright/index.htm"));
    for (int i : {0, 2048, 2049, kFiles - 1})
        EXPECT_NE(std::string::npos, index.find("<a href=\"P" + std::to_string(i) + ".html\">")) << i;
    EXPECT_EQ(static_cast<size_t>(kFiles + 1), ListFilesBelow(PathOf("many/Brindlewright")).size());
}

TEST_F(CommandLineTest, TheReportAndTheExitCodeSayWhatHappened)
{
    WriteSource("untagged.c", "// @param x\n");
    fs::create_directories(PathOf("blocked"));
    WriteSource("blocked/k.cpp", kOneFunction);
    WriteSource("blocked/Brindlewright", "a file where the output folder goes");
    const std::string blockedPage = FullPathOf(PathOf("blocked")) + "\\Brindlewright\\F.html";
    const struct {
        const char* name;
        std::vector<std::string> paths;
        ExitCode exitCode;
        std::string report;
    } kCases[] = {
        {"every page written", {PathOf("a.cpp"), PathOf("sub/e.cpp")}, kExitDone,
         "pages written: 2, output folders: 2, pages not written: 0, files not read: 0\r\n"},
        {"no @function", {PathOf("untagged.c")}, kExitNoTags,
         FullPathOf(folder_) + "\\untagged.c(1): warning BW103: \"@param\" before any \"@function\": ignored\r\n" +
             "no \"@function\" tag in the files read\r\n"
             "pages written: 0, output folders: 0, pages not written: 0, files not read: 0\r\nwarnings: 1\r\n"},
        {"no @function, and a missing file", {PathOf("untagged.c"), PathOf("gone.c")}, kExitFailures,
         FullPathOf(folder_) + "\\untagged.c(1): warning BW103: \"@param\" before any \"@function\": ignored\r\n" +
             "not read: " + PathOf("gone.c") + " (no such file or folder)\r\n"
             "pages written: 0, output folders: 0, pages not written: 0, files not read: 1\r\nwarnings: 1\r\n"},
        {"a missing file, beside a page as the first case left it", {PathOf("a.cpp"), PathOf("gone.c")}, kExitFailures,
         "not read: " + PathOf("gone.c") + " (no such file or folder)\r\n"
         "pages written: 1, output folders: 1, pages not written: 0, files not read: 1\r\n"
         "unchanged: 1 of 1 pages left as they were\r\n"},
        {"a blocked output folder", {PathOf("blocked/k.cpp")}, kExitFailures,
         "not written: " + blockedPage + " (a file in the way)\r\n"
         "pages written: 0, output folders: 0, pages not written: 1, files not read: 0\r\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RunTotals totals = RunSourcePlan(PlanSources(c.paths, false));
        EXPECT_EQ(c.report, ComposeReport(totals));
        EXPECT_EQ(c.exitCode, ExitCodeFor(totals));
    }
}

// A file named on the command line in a folder that is there, but itself
// gone, is a chosen file of that folder: its index lists it as not read.
TEST_F(CommandLineTest, AGoneFileIsListedInItsFoldersIndex)
{
    RunTotals totals = RunSourcePlan(PlanSources({PathOf("gone.c"), PathOf("a.cpp")}, false));
    EXPECT_EQ(1, totals.filesNotScanned);
    std::string index = ReadFileBytes(OutputPath("index.htm"));
    size_t unread = index.find("could not be read");
    ASSERT_NE(std::string::npos, unread);
    EXPECT_NE(std::string::npos, index.find("gone.c", unread));
}

}  // namespace

namespace {

// An argument the code page cannot spell is never looked for: its '?'s
// would be taken for a pattern and could match other files.
TEST(ParseCommandLine, AnArgumentTheCodePageCannotSpellIsNamedNotLookedFor)
{
    CommandLine line = ParseCommandLine({"/q", "C:\\src\\??.cpp", "b.c"}, {false, true, false});
    EXPECT_TRUE(line.quiet);
    EXPECT_EQ("", line.usageError);
    EXPECT_EQ(std::vector<std::string>{"b.c"}, line.paths);
    EXPECT_EQ(std::vector<std::string>{"C:\\src\\??.cpp"}, line.misspelt);
    EXPECT_EQ("", ParseCommandLine({"??.cpp"}, {true}).usageError) << "a path all the same";
}

// \\?\ and \\.\ hand the rest of a path to the system as it stands: no '?'
// or '*' of it is a wildcard, in its prefix or its last part.
TEST_F(CommandLineTest, APrefixedPathIsTakenAsTheSystemTakesIt)
{
    for (const char* prefix : {"\\\\?\\", "\\\\.\\"}) {
        SCOPED_TRACE(prefix);
        const std::string file = prefix + FullPathOf(PathOf("a.cpp"));
        const std::string star = prefix + FullPathOf(PathOf("sub")) + "\\*.cpp";
        const std::string mark = prefix + FullPathOf(PathOf("sub")) + "\\e?cpp";
        SourcePlan plan = PlanSources({file, star, mark}, false);
#ifdef _WIN32
        ASSERT_EQ(2u, plan.groups.size());
        EXPECT_EQ(prefix + FullPathOf(folder_), plan.groups[0].folder);
        EXPECT_EQ(std::vector<std::string>{"a.cpp"}, plan.groups[0].names);
        // Named in a folder that is there, and not there themselves.
        EXPECT_TRUE(plan.problems.empty()) << plan.problems[0].path << ": " << plan.problems[0].reason;
        EXPECT_TRUE(plan.groups[1].names.empty());
        ASSERT_EQ(2u, plan.groups[1].gone.size());
        EXPECT_EQ(star, plan.groups[1].gone[0].path);
        EXPECT_EQ(mark, plan.groups[1].gone[1].path);
        EXPECT_EQ("no such file or folder", plan.groups[1].gone[1].reason);
#else
        // No such prefix here; what matters is that it is no pattern.
        for (const auto& problem : plan.problems)
            EXPECT_EQ(std::string::npos, problem.reason.find("pattern")) << problem.path << ": " << problem.reason;
#endif
    }
}

#ifdef _WIN32
// A folder's file whose name the code page cannot spell is named with why;
// the ANSI listing would show it with '?' and open nothing. It is a file of
// the folder's run, and its index lists it with the others not read, as the
// report names it.
TEST_F(CommandLineTest, AListedNameTheCodePageCannotSpellIsNamed)
{
    const std::string full = FullPathOf(folder_);  // ASCII: the test's own folder
    std::wstring wide(full.begin(), full.end());
    HANDLE file = CreateFileW((wide + L"\\\x3053\x3093.cpp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    SourcePlan plan = PlanSources({folder_}, false);
    EXPECT_TRUE(plan.problems.empty());
    ASSERT_EQ(1u, plan.groups.size());
    EXPECT_EQ((std::vector<std::string>{"a.cpp", "B.h", "c.c"}), plan.groups[0].names);
    ASSERT_EQ(1u, plan.groups[0].gone.size());
    EXPECT_EQ(FullPathOf(folder_) + "\\??.cpp", plan.groups[0].gone[0].path);
    EXPECT_EQ(kMisspeltName, plan.groups[0].gone[0].reason);

    RunTotals totals = RunSourcePlan(plan);
    EXPECT_NE(std::string::npos, ComposeReport(totals).find("not read: " + FullPathOf(folder_) + "\\??.cpp ("));
    std::string index = ReadFileBytes(OutputPath("index.htm"));
    size_t unread = index.find("Files that could not be read");
    ASSERT_NE(std::string::npos, unread);
    EXPECT_NE(std::string::npos, index.find(">??.cpp</font>", unread));
}
#else
TEST_F(CommandLineTest, APipeNamedDirectlyIsNoFile)
{
    ASSERT_EQ(0, mkfifo(PathOf("pipe.cpp").c_str(), 0600));
    SourcePlan plan = PlanSources({PathOf("pipe.cpp")}, false);
    // A file of its folder's run, which counts it and lists it in its index.
    EXPECT_TRUE(plan.problems.empty());
    ASSERT_EQ(1u, plan.groups.size());
    ASSERT_EQ(1u, plan.groups[0].gone.size());
    EXPECT_EQ("a pipe or a device, not a file", plan.groups[0].gone[0].reason);
}
#endif

}  // namespace
