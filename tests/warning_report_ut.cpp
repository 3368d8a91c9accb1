// The warnings as a command line tells them: its switches, the report's
// lines and GitHub's, a baseline's matches, /WX and /W0, and the SARIF log
// on disk. That the log is valid SARIF is checked against the official
// schema by tests/sarif/sarif-schema.sh.

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "warning_report.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// An absolute root in the platform's own style, used both as the folder the sources lie in and as
// the current folder that paths are shortened against.
const char kTop[] = "C:\\work";
#else
const char kTop[] = "/work";
#endif

// Joins with a backslash on both platforms, so elsewhere than on Windows the tests work with mixed
// paths such as /work\src\a.cpp. The expected results therefore need both separators to count as
// the same.
std::string Source(const std::string& below) { return std::string(kTop) + "\\" + below; }

// Sets warningCount together with the list, since the two are separate fields that must agree. All
// other totals keep their defaults, which is why the sums line expected further down is all zeros.
RunTotals WithWarnings(const std::vector<TagWarning>& warnings)
{
    RunTotals totals;
    totals.tagsFound = true;
    totals.warnings = warnings;
    totals.warningCount = static_cast<int>(warnings.size());
    return totals;
}

// The second entry carries what GitHub's line has to escape: a comma and a colon in the path, a
// percent sign in the text. Its id 105 also serves the rule index check of the SARIF test.
const std::vector<TagWarning> kTwo = {
    {101, Source("src\\a.cpp"), 12, "\"@returns\" is read as \"@return\" followed by \"s\""},
    {105, Source("lib\\b,c:d.h"), 3, "\"@function\" in the middle of the line starts a page \"50%\""},
};

TEST(ParseCommandLine, WarningSwitches)
{
    // Mixes slash and dash, upper and lower case, to show that switches are matched without regard
    // to either, while the file behind the colon keeps its spelling and its backslash.
    CommandLine line = ParseCommandLine({"/W0", "-wx", "-Sarif:out\\log.sarif", "a.cpp"});
    EXPECT_EQ("", line.usageError);
    EXPECT_TRUE(line.warnings.silent);
    EXPECT_TRUE(line.warnings.asErrors);
    EXPECT_EQ("out\\log.sarif", line.warnings.sarifPath) << "the file as given";
    EXPECT_EQ((std::vector<std::string>{"a.cpp"}), line.paths);

    // The expected messages repeat a switch with the prefix and letter case it was typed in. The
    // third case shows that a baseline is already opened during parsing, so a missing one is a
    // usage error and not a failure of the run.
    static const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* usageError;
    } kWrong[] = {
        {"a log without a file", {"/SARIF:", "a.cpp"}, "/SARIF needs a file: /SARIF:FILE"},
        {"a baseline without a colon", {"-baseline", "a.cpp"}, "-baseline needs a file: -baseline:FILE"},
        {"a baseline that is not there", {"/BASELINE:no such baseline.txt", "a.cpp"},
         "the baseline no such baseline.txt cannot be read (no such file)"},
        {"near a switch", {"/W1", "a.cpp"}, "unknown switch /W1"},
    };
    for (const auto& c : kWrong) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.usageError, ParseCommandLine(c.arguments).usageError);
    }
}

TEST(WarningReport, LinesBeforeTheSumsAndGitHubsBehindEach)
{
    RunTotals totals = WithWarnings(kTwo);
    const std::string sums = "pages written: 0, output folders: 0, pages not written: 0, files not read: 0\r\n";
    // The plain form keeps the full path, backslashes included, and leaves the percent sign alone.
    // Lines end in CR LF on every platform.
    const std::string lines = Source("src\\a.cpp") + "(12): warning BW101: \"@returns\" is read as \"@return\" followed by \"s\"\r\n" +
                              Source("lib\\b,c:d.h") + "(3): warning BW105: \"@function\" in the middle of the line starts a page \"50%\"\r\n";
    EXPECT_EQ(lines + sums + "warnings: 2\r\n", ComposeReport(totals));

    WarningForm github;
    github.workflowCommands = true;
    github.currentFolder = kTop;
    std::string report = ComposeReport(totals, github);
    // One search string spans both lines, so it is found only if GitHub's line comes directly
    // behind the plain one. Its path is relative to currentFolder and has forward slashes.
    EXPECT_NE(std::string::npos,
              report.find("(12): warning BW101: \"@returns\" is read as \"@return\" followed by \"s\"\r\n"
                          "::warning file=src/a.cpp,line=12,title=BW101::\"@returns\" is read as \"@return\" followed by \"s\"\r\n"))
        << report;
    // In the file property a comma becomes %2C and a colon %3A, as either would otherwise be taken
    // for the command's own punctuation. In the message the percent sign becomes %25, so that it
    // isn't read as the start of an escape.
    EXPECT_NE(std::string::npos,
              report.find("::warning file=lib/b%2Cc%3Ad.h,line=3,title=BW105::\"@function\" in the middle of the line "
                          "starts a page \"50%25\"\r\n"))
        << report;

    EXPECT_EQ(sums, ComposeReport(WithWarnings({}))) << "no warnings, no count";
}

// Global because the callback given to WriteReport captures nothing and has no other place to
// leave its parts.
std::string g_written;  // what WriteReport handed over, in order
int g_parts;

TEST(WarningReport, WrittenInPartsItIsTheWholeReport)
{
    std::vector<TagWarning> many;
    for (unsigned long long line = 1; line <= 20000; ++line)  // more than two parts' worth
        many.push_back({102, Source("many.c"), line, "\"@abstract\" is not a tag of this program; the line is ignored"});
    RunTotals totals = WithWarnings(many);
    totals.unreadFiles.push_back({"gone.c", "no such file or folder"});
    WarningForm github;
    github.workflowCommands = true;
    github.currentFolder = kTop;
    // Both forms must come in the same number of parts, although GitHub's adds a second line for
    // each warning and so makes the text much longer.
    for (const WarningForm& form : {WarningForm(), github}) {
        // Without this reset the second form would be appended to the first, and both the text and
        // the count of parts would be wrong.
        g_written.clear();
        g_parts = 0;
        WriteReport(totals, form, [](const std::string& part) {
            g_written += part;
            ++g_parts;
        });
        EXPECT_EQ(ComposeReport(totals, form), g_written);
        EXPECT_EQ(4, g_parts) << "three parts of warnings and the rest";
    }
}

TEST(WarningReport, PathsFromTheCurrentFolder)
{
    // In the case that only starts alike, comparing bare prefixes would cut srcx\a.cpp down to
    // x\a.cpp; the match has to end at a separator. A path not below the folder comes back in
    // full.
    static const struct {
        const char* name;
        std::string source, folder, path;
    } kCases[] = {
        {"below", Source("src\\a.cpp"), kTop, "src/a.cpp"},
        {"the folder with a trailing separator", Source("src\\a.cpp"), std::string(kTop) + "\\", "src/a.cpp"},
        {"not below", Source("src\\a.cpp"), Source("lib"), Source("src\\a.cpp")},
        {"a folder that only starts alike", Source("srcx\\a.cpp"), Source("src"), Source("srcx\\a.cpp")},
        {"no current folder", Source("a.cpp"), "", Source("a.cpp")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string expected = c.path;
        // Forward slashes are expected even where nothing is cut off, so the table can be written
        // with Source and converted here.
        for (char& ch : expected)
            ch = ch == '\\' ? '/' : ch;
        EXPECT_EQ(expected, PathFromFolder(c.source, c.folder));
    }
}

TEST(WarningReport, ABaselineSilencesWhatItHoldsOnceEach)
{
    // Each warning has a line number of its own, so the numbers alone tell which ones are left.
    // The first two differ in nothing but the line, which makes them interchangeable to a
    // baseline.
    const std::vector<TagWarning> found = {
        {101, Source("src\\a.cpp"), 12, "\"@returns\" is read as \"@return\" followed by \"s\""},
        {101, Source("src\\a.cpp"), 40, "\"@returns\" is read as \"@return\" followed by \"s\""},
        {102, Source("src\\a.cpp"), 50, "\"@abstract\" is not a tag of this program; the line is ignored"},
        {103, Source("src\\b.cpp"), 1, "\"@param\" before any \"@function\": ignored"},
        {106, Source("src\\c.cpp"), 60, "\"Add\" is also at b.cpp(40); this page is \"Add (2).html\""},
    };
    static const struct {
        const char* name;
        std::vector<std::string> baseline;
        std::vector<unsigned long long> left;  // the lines of the warnings still told
    } kCases[] = {
        {"an earlier run's lines, moved", {Source("src\\a.cpp") + "(10): warning BW101: \"@returns\" is read as \"@return\" followed by \"s\"\r",
                                           Source("src\\a.cpp") + "(48): warning BW102: \"@abstract\" is not a tag of this program; the line is ignored\r",
                                           "pages written: 3, output folders: 1, pages not written: 0, files not read: 0\r",
                                           "warnings: 3\r"},
         {40, 1, 60}},
        {"one line silences one warning", {Source("src\\a.cpp") + "(12): warning BW101: \"@returns\" is read as \"@return\" followed by \"s\"",
                                           Source("src\\a.cpp") + "(12): warning BW101: \"@returns\" is read as \"@return\" followed by \"s\""},
         {50, 1, 60}},
        {"the path in another letter case, or from the current folder",
         {"SRC/A.CPP(1): warning BW102: \"@abstract\" is not a tag of this program; the line is ignored",
          Source("SRC\\B.cpp") + "(9): warning BW103: \"@param\" before any \"@function\": ignored"},
         {12, 40, 60}},
        {"another text or id is another warning",
         {Source("src\\b.cpp") + "(1): warning BW103: \"@return\" before any \"@function\": ignored",
          Source("src\\b.cpp") + "(1): warning BW102: \"@param\" before any \"@function\": ignored"},
         {12, 40, 50, 1, 60}},
        {"the lines a text names move too",
         {Source("src\\b.cpp") + "(1): warning BW103: \"@param\" before any \"@function\": ignored",
          Source("src\\c.cpp") + "(90): warning BW106: \"Add\" is also at b.cpp(70); this page is \"Add (2).html\""},
         {12, 40, 50}},
        {"lines of no warning", {"", "src\\b.cpp: warning BW103: \"@param\" before any \"@function\": ignored",
                                 "src\\b.cpp(x): warning BW103: \"@param\" before any \"@function\": ignored"},
         {12, 40, 50, 1, 60}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RunTotals totals = WithWarnings(found);
        // The folder lets a relative entry such as SRC/A.CPP(1) match the full path of a warning,
        // whatever its slashes and letter case.
        DropKnownWarnings(c.baseline, kTop, &totals);
        std::vector<unsigned long long> left;
        for (const TagWarning& warning : totals.warnings)
            left.push_back(warning.line);
        EXPECT_EQ(c.left, left);
        // The count must shrink with the list, or the report would still announce the silenced
        // warnings.
        EXPECT_EQ(static_cast<int>(c.left.size()), totals.warningCount);
    }
}

TEST(WarningReport, AsErrorsTheyEndWithFiveBelowAnyOtherFailure)
{
    RunTotals warned = WithWarnings(kTwo);
    EXPECT_EQ(kExitDone, ExitCodeFor(warned)) << "without /WX warnings change nothing";
    EXPECT_EQ(kExitWarnings, ExitCodeFor(warned, true));
    // Under /WX the warnings decide the exit code even when no tags were found.
    RunTotals noTags = warned;
    noTags.tagsFound = false;
    EXPECT_EQ(kExitWarnings, ExitCodeFor(noTags, true));
    RunTotals failed = warned;
    // A file that could not be scanned outranks the warnings, so a real failure isn't hidden
    // behind the code for /WX.
    failed.filesNotScanned = 1;
    EXPECT_EQ(kExitFailures, ExitCodeFor(failed, true));
    RunTotals clean = WithWarnings({});
    EXPECT_EQ(kExitDone, ExitCodeFor(clean, true));

    WarningSwitches silent;
    silent.silent = true;
    silent.asErrors = true;
    // Clears the warnings in the totals themselves, so the exit code has to be asked for after
    // this call. With both switches set, silence wins.
    FinishWarnings(silent, WarningForm(), &warned);
    EXPECT_EQ(0, warned.warningCount);
    EXPECT_TRUE(warned.warnings.empty());
    EXPECT_EQ(kExitDone, ExitCodeFor(warned, true)) << "/W0 leaves no warning to fail on";
}

class SarifLogTest : public TempFolderTest {};

TEST_F(SarifLogTest, TheLogIsWrittenWholeOrToldAsNotWritten)
{
    WarningSwitches switches;
    switches.sarifPath = PathOf("logs/run.sarif");  // a folder to make
    RunTotals totals = WithWarnings(kTwo);
    FinishWarnings(switches, WarningForm(), &totals);
    EXPECT_EQ("", totals.unwrittenLog);
    std::string log = ReadFileBytes(PathOf("logs/run.sarif"));
    // The default WarningForm has no current folder, hence the empty folder here; the file must
    // hold the composed log byte for byte.
    EXPECT_EQ(ComposeSarifLog(totals, ""), log);
    // The index counts from zero in the log's list of rules: with BW101 at 0, BW105 is at 4.
    EXPECT_NE(std::string::npos, log.find("\"ruleId\": \"BW105\", \"ruleIndex\": 4"));
    EXPECT_EQ(1u, ListFilesBelow(PathOf("logs")).size()) << "no temporary left";

    // A folder under the log's own name makes the writing fail on any platform, without playing
    // with permissions.
    fs::create_directories(PathOf("taken.sarif"));
    switches.sarifPath = PathOf("taken.sarif");
    FinishWarnings(switches, WarningForm(), &totals);
    EXPECT_EQ(PathOf("taken.sarif") + " (a folder)", totals.unwrittenLog);
    // No /WX is given here, so it is the unwritten log that fails the run, not the warnings.
    EXPECT_EQ(kExitFailures, ExitCodeFor(totals));
    EXPECT_NE(std::string::npos, ComposeReport(totals).find("not written: " + PathOf("taken.sarif") + " (a folder)\r\n"));
}

TEST(SarifLog, UrisFromTheCurrentFolderAndTextInUtf8)
{
    // The first entry holds single bytes of a code page, which are not valid UTF-8; the second is
    // UTF-8 already and must not be converted again. The literal is split before the e because a
    // hex escape would otherwise take that letter in as another digit.
    const std::vector<TagWarning> warnings = {
        {104, Source("src dir\\caf\xe9#1.c"), 7, "\"@function\" name \"Gr\xfc\xdf" "e \" ends in a blank"},
        {102, Source("src\\x.c"), 2, "\"@\xc3\xa9t\xc3\xa9\" is not a tag of this program; the line is ignored"},
    };
    std::string log = ComposeSarifLog(WithWarnings(warnings), kTop);
#ifdef _WIN32
    // The closing slash matters: relative URIs are resolved against a base by replacing what
    // follows its last slash, so without it the work folder would drop out.
    const std::string top = "file:///C:/work/";
#else
    const std::string top = "file:///work/";
#endif
    EXPECT_NE(std::string::npos, log.find("\"originalUriBaseIds\": {\"SRCROOT\": {\"uri\": \"" + top + "\"}}"));
    // The path is turned into UTF-8 first and then percent-encoded, so the one byte E9 ends up as
    // %C3%A9. An unescaped # would start a fragment and cut the file name short.
    EXPECT_NE(std::string::npos, log.find("{\"uri\": \"src%20dir/caf%C3%A9%231.c\", \"uriBaseId\": \"SRCROOT\"}"));
    EXPECT_NE(std::string::npos, log.find("\"Gr\xc3\xbc\xc3\x9f" "e \\\" ends in a blank\""))
        << "text of the code page in UTF-8, its quotes escaped";
    EXPECT_NE(std::string::npos, log.find("\"@\xc3\xa9t\xc3\xa9\\\" is not")) << "UTF-8 as it stands";
    // A run without warnings still writes the array, empty, rather than leaving results out.
    EXPECT_NE(std::string::npos, ComposeSarifLog(WithWarnings({}), kTop).find("\"results\": []"));
}

}  // namespace
