#ifndef RUN_RUN_STATE_H
#define RUN_RUN_STATE_H

// The state of the run under way: one output folder's worth of scanning and
// writing, from its first selection list to its index. The selection run
// clears it, the scanner and the page writer fill it in, and whoever started
// the run reads it afterwards. A command line of several folders adds each
// run to its totals before the next one starts.

#include <string>
#include <vector>

const int kFolderPrefixSize = 2048;  // folder, one backslash and a NUL
extern const char kOutputFolderName[];  // "Brindlewright", beside the sources

extern char* g_folderPrefix;     // latest run's prefix block, null before
extern bool g_tagsFound;         // a "@function" line was met in this run
extern int g_filesNotScanned;    // chosen files this run could not scan
extern int g_pagesTried;         // "@function" lines met in this run
extern int g_pagesFailed;        // pages of this run that were not written
extern bool g_outputFolderMade;  // the run's output folder is there
extern std::vector<std::string> g_unreadFiles;    // their paths, in run order
extern std::vector<std::string> g_unwrittenPages; // their paths, in run order

// Forgets the counts and failures of the previous run.
void ClearRunState();

// A chosen file that could not be read, by its path.
void NoteFileNotRead(const std::string& path);

// A page that could not be written, by the path it was to have.
void NotePageNotWritten(const std::string& path);

// What several runs did, added up, for one closing report.
struct RunTotals {
    bool tagsFound = false;
    int pagesTried = 0;
    int pagesFailed = 0;
    int filesNotScanned = 0;
    int outputFolders = 0;       // runs that wrote at least one page
    int foldersWithFailures = 0; // runs in which some page was not written
    std::string firstFailedFolder;  // the output folder of the first of those
    std::vector<std::string> unreadFiles;
    std::vector<std::string> unwrittenPages;
};

// Adds the run that just ended to totals.
void AddRunToTotals(RunTotals* totals);

// The output folder of the current run: the prefix and "Brindlewright\".
std::string OutputFolderPath();

#endif
