// The closing message says what happened, failures included.

#include "test_support.h"

#include "closing_message.h"
#include "selection.h"

#include <string>

namespace {

// Checks the exact text and the warning flag that ComposeTotalsMessage makes from a run's totals.
// The first test sets the run's globals and lets TotalsOfRun gather them; the second fills a
// RunTotals by hand, so it can describe several folders at once. Both compare the whole text, so a
// change of wording, line order or line breaks in the message must be made in these tables too.
TEST(ClosingMessage, TellsWhatTheRunDid)
{
    // Failed pages replace the "generated" line, while unread files add a line below whatever
    // comes first. Finding no tags is no warning by itself; the same text with 4 unread files is
    // one.
    static const struct {
        const char* name;
        bool found;
        int tried, failed, notScanned;
        const char* text;
        bool warning;
    } kCases[] = {
        {"pages written", true, 3, 0, 0, "Html-files generated.", false},
        {"no function line", false, 0, 0, 0, "No tags found in the selected files.\n -> Could not generate html-files!",
         false},
        {"some pages not written", true, 5, 2, 0, "Could not write 2 of 5 html-files to\nC:\\src\\Brindlewright\\", true},
        {"pages written, a file unread", true, 1, 0, 1,
         "Html-files generated.\n1 of the selected files could not be read.", true},
        {"nothing read at all", false, 0, 0, 4,
         "No tags found in the selected files.\n -> Could not generate html-files!\n4 of the selected files could not "
         "be read.",
         true},
        {"every failure at once", true, 2, 2, 3,
         "Could not write 2 of 2 html-files to\nC:\\src\\Brindlewright\\\n3 of the selected files could not be read.",
         true},
    };
    // Set before TotalsOfRun is called: the expected folder is this prefix, with its closing
    // backslash, followed by the output folder's name.
    strcpy(g_folderPrefix, "C:\\src\\");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        g_tagsFound = c.found;
        g_pagesTried = c.tried;
        g_pagesFailed = c.failed;
        g_filesNotScanned = c.notScanned;
        RunTotals totals = TotalsOfRun();  // as the run hands them on
        ClosingMessage message;
        ComposeTotalsMessage(totals, &message);
        EXPECT_EQ(std::string(c.text), message.text);
        EXPECT_EQ(c.warning, message.warning);
    }
    // The prefix is shared by the whole program, so it is emptied again for later tests. EXPECT_EQ
    // does not leave the function, so this is reached even after a row fails.
    g_folderPrefix[0] = '\0';
}

// A command line adds up its folders; pages lost in several of them are told
// with how many folders and the first of them. An index that could not be
// written is told whatever became of the pages.
TEST(ClosingMessage, AddsUpTheFoldersOfACommandLine)
{
    // Two lost indexes give the same single sentence as one, without a count, placed between the
    // pages and the unread files.
    static const struct {
        const char* name;
        int foldersWithFailures;
        int failed, notScanned, indexes;
        const char* text;
        bool warning;
    } kCases[] = {
        {"every page written", 0, 0, 0, 0, "Html-files generated.", false},
        {"pages lost in one folder", 1, 2, 0, 0, "Could not write 2 of 9 html-files to\nC:\\a\\Brindlewright\\",
         true},
        {"pages lost in three folders", 3, 4, 1, 0,
         "Could not write 4 of 9 html-files to 3 folders, the first of them\nC:\\a\\Brindlewright\\\n"
         "1 of the selected files could not be read.",
         true},
        {"the index not written", 0, 0, 0, 1, "Html-files generated.\nThe index page index.htm could not be written.",
         true},
        {"two indexes, a page and a file", 1, 1, 2, 2,
         "Could not write 1 of 9 html-files to\nC:\\a\\Brindlewright\\\n"
         "The index page index.htm could not be written.\n2 of the selected files could not be read.",
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RunTotals totals;
        totals.tagsFound = true;
        totals.pagesTried = 9;
        totals.pagesFailed = c.failed;
        totals.filesNotScanned = c.notScanned;
        totals.foldersWithFailures = c.foldersWithFailures;
        // Set in every row, so the rows with no failed folder also check that it is then left out.
        totals.firstFailedFolder = "C:\\a\\Brindlewright\\";
        totals.indexesNotWritten = c.indexes;
        ClosingMessage message;
        ComposeTotalsMessage(totals, &message);
        EXPECT_EQ(std::string(c.text), message.text);
        EXPECT_EQ(c.warning, message.warning);
    }
}

}  // namespace
