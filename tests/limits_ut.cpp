// The limits of the README's table, each at its limit and one past it: the
// paths of sources, of a run's folder and of pages, as the open dialog, the
// command line and /s give them. Run natively and, built for Win32, under
// Wine, where every path of 260 characters or more must reach the system
// behind \\?\. (The table's other rows have their edges tested with their
// modules: RunTest.RunsAtMost2049NamesAndCountsTheRest, DecideChooserEnd for
// the dialog's buffer, SourceReaderTest for the pieces of a line.)

#include "test_support.h"

#include "command_line.h"
#include "command_run.h"
#include "page_writer.h"
#include "platform.h"
#include "selection.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kTagged[] = "// @function F\n";
const char kSourceName[] = "s.c";             // the source in each folder made here
const size_t kLongestName = 200;              // of a folder made on the way

class LimitsTest : public TempFolderTest {
protected:
    // A new folder below the test's whose full path, as the program spells
    // it, is length characters long, made through the seam with folders of
    // at most kLongestName characters on the way.
    std::string FolderOfLength(size_t length)
    {
        std::string folder = Full(PathOf("r" + std::to_string(++made_)));
        EXPECT_TRUE(PlatformCreateFolder(folder.c_str()));
        EXPECT_LT(folder.size() + 2, length);
        size_t remaining = length - folder.size();
        while (remaining > kLongestName + 50) {
            folder += "\\" + std::string(kLongestName, 'f');
            remaining -= kLongestName + 1;
            EXPECT_TRUE(PlatformCreateFolder(folder.c_str()));
        }
        folder += "\\" + std::string(remaining - 1, 'g');
        EXPECT_TRUE(PlatformCreateFolder(folder.c_str())) << folder.size();
        folder = Full(folder);
        EXPECT_EQ(length, folder.size());
        return folder;
    }

    // A source of one page at path, made through the seam.
    static void MakeSource(const std::string& path)
    {
        ASSERT_TRUE(WriteFileAtLength(path, kTagged)) << path.size();
    }

    static std::string Full(const std::string& path)
    {
        std::string full;
        EXPECT_TRUE(PlatformFullPath(path.c_str(), &full)) << path;
        return full;
    }

    int made_ = 0;
};

// What a run tells of the one file it could not read, "read" when it read
// every file.
std::string UnreadOrRead(const RunTotals& totals)
{
    if (totals.unreadFiles.empty())
        return totals.tagsFound && totals.filesNotScanned == 0 ? "read" : "nothing";
    return totals.unreadFiles[0].reason;
}

// Runs the selection list of folder and name as the open dialog gives it.
RunTotals RunDialogList(const std::string& folder, const std::string& name)
{
    FillSelection(g_selection, folder, {name});
    MakeFolderPrefix(g_selection, g_folderPrefix);
    return ProcessSelection(g_selection);
}

TEST_F(LimitsTest, EveryPathOfTheTableHoldsAtItsLimitAndIsToldOnePast)
{
    const size_t kNameAndSeparator = 1 + strlen(kSourceName);
    const size_t kPageFolder = 300;  // past MAX_PATH, so that the page needs \\?\ too
    const std::string kOutput = "\\Brindlewright\\";
    const struct {
        const char* name;
        size_t limit;
        std::function<std::string(size_t length)> run;  // what a path of length gives
        const char* atLimit;
        const char* pastLimit;
    } kCases[] = {
        {"a source's path, in the open dialog's list", static_cast<size_t>(kMaxSourcePathLength),
         [&](size_t length) {
             std::string folder = FolderOfLength(length - kNameAndSeparator);
             MakeSource(folder + "\\" + kSourceName);
             return UnreadOrRead(RunDialogList(folder, kSourceName));
         },
         "read", "the path is too long"},
        {"a source's path, its folder on the command line", static_cast<size_t>(kMaxSourcePathLength),
         [&](size_t length) {
             std::string folder = FolderOfLength(length - kNameAndSeparator);
             MakeSource(folder + "\\" + kSourceName);
             return UnreadOrRead(RunSourcePlan(PlanSources({folder}, false)));
         },
         "read", "the path is too long"},
        {"a source's path, named on the command line", static_cast<size_t>(kMaxSourcePathLength),
         [&](size_t length) {
             std::string folder = FolderOfLength(length - kNameAndSeparator);
             MakeSource(folder + "\\" + kSourceName);
             return UnreadOrRead(RunSourcePlan(PlanSources({folder + "\\" + kSourceName}, false)));
         },
         "read", "longer than 2,047 characters"},
        {"a run's folder, in the open dialog's list", static_cast<size_t>(kMaxFolderLength),
         [&](size_t length) { return UnreadOrRead(RunDialogList(FolderOfLength(length), kSourceName)); },
         "the path is too long", "the folder's path is too long"},
        {"a run's folder, on the command line", static_cast<size_t>(kMaxFolderLength),
         [&](size_t length) {
             SourcePlan plan = PlanSources({FolderOfLength(length)}, false);
             return plan.problems.empty() ? std::string("taken") : plan.problems[0].reason;
         },
         "taken", "longer than 2,046 characters"},
        {"a run's folder, met under /s", static_cast<size_t>(kMaxFolderLength),
         [&](size_t length) {
             std::string folder = FolderOfLength(length);
             MakeSource(folder + "\\" + kSourceName);
             std::string top = folder.substr(0, folder.find_last_of("\\/"));
             return UnreadOrRead(RunSourcePlan(PlanSources({top}, true)));
         },
         "the path is too long", "longer than 2,046 characters"},
        {"a page's path", static_cast<size_t>(kMaxPagePathLength),
         [&](size_t length) {
             std::string folder = FolderOfLength(kPageFolder);
             std::string name(length - kPageFolder - kOutput.size() - strlen(".html"), 'p');
             std::string text = "// @function " + name + "\n";
             EXPECT_TRUE(WriteFileAtLength(folder + "\\" + kSourceName, text)) << folder.size();
             RunTotals totals = RunSourcePlan(PlanSources({folder}, false));
             std::string page = folder + kOutput + name + ".html";
             bool there = PlatformPathKind(page.c_str()) == kPathFile;
             if (totals.pagesFailed == 0 && there && totals.indexesNotWritten == 0)
                 return std::string("written");
             return totals.unwrittenPages.size() == 1 && totals.unwrittenPages[0] == page + " (the path is too long)"
                        ? std::string("not written")
                                                                                           : ComposeReport(totals);
         },
         "written", "not written"},
#ifdef _WIN32
        {"a source's path behind \\\\?\\, named on the command line", static_cast<size_t>(kMaxSourcePathLength),
         [&](size_t length) {
             std::string folder = FolderOfLength(length - kNameAndSeparator);
             MakeSource(folder + "\\" + kSourceName);
             return UnreadOrRead(RunSourcePlan(PlanSources({"\\\\?\\" + folder + "\\" + kSourceName}, false)));
         },
         "read", "longer than 2,047 characters"},
        {"a run's folder behind \\\\?\\, on the command line", static_cast<size_t>(kMaxFolderLength),
         [&](size_t length) {
             SourcePlan plan = PlanSources({"\\\\?\\" + FolderOfLength(length)}, false);
             return plan.problems.empty() ? std::string("taken") : plan.problems[0].reason;
         },
         "taken", "longer than 2,046 characters"},
#endif
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.atLimit, c.run(c.limit)) << "at the limit";
        EXPECT_EQ(c.pastLimit, c.run(c.limit + 1)) << "one past it";
    }
}

}  // namespace
