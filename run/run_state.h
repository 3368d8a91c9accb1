#ifndef RUN_RUN_STATE_H
#define RUN_RUN_STATE_H

// The state of the run under way: one output folder's worth of scanning and
// writing, from its first selection list to its index. The selection run
// clears it, the scanner, the page writer and the index fill it in, and the
// run hands it on as RunTotals when it ends. This is the run's one ledger:
// everything that went wrong is noted here and read from here, by the
// index, the report and the closing message alike.

#include <string>
#include <string_view>
#include <vector>

const int kFolderPrefixSize = 2048;  // folder, one backslash and a NUL
extern const char kOutputFolderName[];  // "Brindlewright", beside the sources

// A chosen file that could not be read: its path as the user named it (or
// as the run built it), and why when that is known.
struct FileNotRead {
    std::string path;
    std::string reason;  // empty when there is nothing more to say
};

// A page of the run whose file a later page of the run took over.
struct PageReplaced {
    std::string path;       // of the page file
    std::string firstName;  // the page that was lost
    std::string laterName;  // the page that took its file
};

extern char* g_folderPrefix;     // latest run's prefix block, null before
extern bool g_tagsFound;         // a "@function" line was met in this run
extern int g_filesNotScanned;    // chosen files this run could not scan
extern int g_pagesTried;         // "@function" lines met in this run
extern int g_pagesFailed;        // pages of this run that were not written
extern bool g_outputFolderMade;  // the run's output folder is there
extern std::vector<FileNotRead> g_unreadFiles;    // in run order
extern std::vector<std::string> g_unwrittenPages; // their paths, in run order
extern std::vector<PageReplaced> g_replacedPages; // in page order

// Forgets the counts and failures of the previous run.
void ClearRunState();

// A chosen file that could not be read. Out of memory, only the count
// grows; the ledger then holds fewer files than it counts.
void NoteFileNotRead(std::string_view path, std::string_view reason = std::string_view());

// The name of an unread file as its folder's index shows it: the last part
// of its path.
std::string NameOfFileNotRead(const FileNotRead& file);

// True when every file counted as not read is in the ledger.
bool UnreadFilesAllKept();

// A page that could not be written, by the path it was to have.
void NotePageNotWritten(const std::string& path);

void NotePageReplaced(const std::string& path, const std::string& firstName, const std::string& laterName);

// What one run or several did, added up, for one closing report.
struct RunTotals {
    bool tagsFound = false;
    int pagesTried = 0;
    int pagesFailed = 0;
    int filesNotScanned = 0;
    int outputFolders = 0;       // runs that wrote at least one page
    int foldersWithFailures = 0; // runs in which some page was not written
    std::string firstFailedFolder;  // the output folder of the first of those
    std::vector<FileNotRead> unreadFiles;
    std::vector<std::string> unwrittenPages;
    int indexesNotWritten = 0;                  // index pages that should have been written
    std::vector<std::string> unwrittenIndexes;  // their paths
    std::vector<PageReplaced> replacedPages;
    std::vector<std::string> startPages;  // the start pages of the trees that were written
};

// The index page fileName of the current run's output folder should have
// been written and was not.
void NoteIndexNotWritten(RunTotals* totals, const char* fileName);

// An index page of the run's tree at path, in whichever output folder,
// should have been written and was not.
void NoteIndexPathNotWritten(RunTotals* totals, const std::string& path);

// The index page fileName of the current run's output folder is the start
// page of a tree and was written.
void NoteStartPage(RunTotals* totals, const char* fileName);

// Adds the run that just ended to totals.
void AddRunToTotals(RunTotals* totals);

// Adds the totals of more runs to totals.
void AddTotals(RunTotals* totals, const RunTotals& more);

// True when something the user asked for did not happen.
bool SomethingFailed(const RunTotals& totals);

// The output folder of the current run: the prefix and "Brindlewright\".
std::string OutputFolderPath();

#endif
