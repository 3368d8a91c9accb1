#ifndef RUN_RUN_STATE_H
#define RUN_RUN_STATE_H

// The state of the run under way: one output folder's worth of scanning and
// writing, from its first selection list to its index. The selection run
// clears it, the scanner, the page writer and the index fill it in, and the
// run hands it on as RunTotals when it ends. This is the run's one ledger:
// everything that went wrong is noted here and read from here, by the
// index, the report and the closing message alike.

#include "platform.h"

#include <string>
#include <string_view>
#include <vector>

const int kMaxFolderLength = 2046;      // a run's folder, behind any \\?\ prefix
const int kMaxSourcePathLength = 2047;  // a source: folder, backslash and name, behind any prefix
const int kFolderPrefixSize = kMaxFolderLength + kMaxPathPrefixLength + 2;  // folder, one backslash and a NUL

// A chosen file that could not be read: its path as the user named it (or
// as the run built it), and why when that is known.
struct FileNotRead {
    std::string path;
    std::string reason;  // empty when there is nothing more to say
};

// What a run tells the author about a tag that most likely does not do what
// its comment meant. The ids are stable: a later version may add ids, never
// give one another meaning.
enum WarningId {
    kWarnReadAsShorterTag = 101,  // BW101: a longer word that starts with a tag is read as the tag
    kWarnNoTagOfOurs = 102,       // BW102: the comment starts with an @word that is no tag
    kWarnNoPageOpen = 103,        // BW103: a tag line with no page to go to
    kWarnNameMissing = 104,       // BW104: a "@function" without a name, or one ending in blanks
    kWarnTagInMidLine = 105,      // BW105: the deciding tag stands behind other text
    kWarnNameTaken = 106,         // BW106: an earlier page of the run has the page's file name: it is numbered
};
const int kFirstWarningId = kWarnReadAsShorterTag;
const int kLastWarningId = kWarnNameTaken;

struct TagWarning {
    int id;                   // a WarningId
    std::string source;       // the source file, as the report spells sources
    unsigned long long line;  // the number of its line, from 1
    std::string text;
};

extern char g_folderPrefix[kFolderPrefixSize];  // the run's folder and one backslash; empty before any run, and for a folder too long
extern size_t g_namedPrefixLength;  // of g_folderPrefix, the folder the user named (a tree's top); 0: the run's folder
extern bool g_tagsFound;         // a "@function" line was met in this run
extern int g_filesNotScanned;    // chosen files this run could not scan
extern int g_pagesTried;         // "@function" lines met in this run
extern int g_pagesFailed;        // pages of this run that were not written

// Forgets the counts and the totals of the previous run.
void ClearRunState();

// A chosen file that could not be read. Out of memory, only the count
// grows; the ledger then holds fewer files than it counts.
void NoteFileNotRead(std::string_view path, std::string_view reason = std::string_view());

// The name of an unread file as its folder's index shows it: the last part
// of its path.
std::string NameOfFileNotRead(const FileNotRead& file);

// True when every file counted as not read is in the ledger.
bool UnreadFilesAllKept();

// Why a page, an index or a list was not written: every line of the report
// that names one tells why.
enum NotWrittenReason {
    kNoReason,            // the system refused it, and said nothing the report can name
    kOutputFolderIsLink,  // the output folder is a link or junction, or leads elsewhere than it did
    kNameIsLink,          // the file's name is taken by a link or junction
    kNameIsFolder,        // by a folder
    kNameIsSpecial,       // by a pipe, a device or the like
    kFileInTheWay,        // a file stands where the output folder goes
    kReadOnly,            // the disk, the folder or the file may not be written
    kDiskFull,            // no room: the disk is full, or a quota or the file size limit is reached
    kOutOfMemory,         // memory ran out
    kPathTooLong,         // the path is longer than the program or the system takes
    kHeldByProgram,       // another program holds the file, past the wait
    kLockHeld,            // the list's lock: a live run holds it, past the wait
    kLockIsLink,          // the list's lock is a link
    kLockIsFolder,        // a folder
    kLockIsSpecial,       // a pipe, a device or the like
    kNameTooLong,         // a page's file name over 255 characters, which Windows refuses
    kNameShortened,       // the system kept the file under a shorter name, and it was removed again
};

// path and, in parentheses, why it was not written: a line of the report
// behind "not written: ".
std::string NotWrittenLine(const std::string& path, NotWrittenReason reason);

// A page that could not be written, by the path it was to have. Out of an
// output folder that is a link, the folder alone is named, once.
void NotePageNotWritten(const std::string& path, NotWrittenReason reason = kNoReason);

// An earlier index, by its path, that the run read and found cut short.
void NoteIndexTorn(const std::string& path);

// A tag warning of the source being scanned. Out of memory only the count
// grows.
void NoteTagWarning(int id, std::string_view source, unsigned long long line, std::string_view text);

// A tag warning whose text memory ran out for: counted, not told.
void NoteTagWarningUntold();

// Puts the warnings of the run from the first-th on in the order of their
// lines, and of their ids in a line, each line's as they were found
// otherwise.
void SortTagWarningsFrom(size_t first);

// An earlier list of functions, by its path, that the run read and found
// cut short.
void NoteListTorn(const std::string& path);

// A page written whose file held it already, and was left as it was.
void NotePageUnchanged();

// What one run or several did, added up, for one closing report.
struct RunTotals {
    bool tagsFound = false;
    int pagesTried = 0;
    int pagesFailed = 0;
    int pagesUnchanged = 0;      // of the pages written, those whose files held them already
    int filesNotScanned = 0;
    int outputFolders = 0;       // runs that wrote at least one page
    int foldersWithFailures = 0; // runs in which some page was not written
    std::string firstFailedFolder;  // the output folder of the first of those
    std::vector<FileNotRead> unreadFiles;
    std::vector<std::string> unwrittenPages;
    int indexesNotWritten = 0;                  // index pages that should have been written
    std::vector<std::string> unwrittenIndexes;  // their paths, and why when that is known
    std::vector<std::string> tornIndexes;       // earlier indexes found cut short
    std::vector<std::string> tornLists;         // earlier lists of functions found cut short
    std::vector<std::string> startPages;  // the start pages of the trees that were written
    bool stopped = false;                 // the user stopped the runs (Ctrl+C) before their end
    int warningCount = 0;                 // the tag warnings found; out of memory more than are kept
    std::vector<TagWarning> warnings;     // in the order they were found
    std::string unwrittenLog;             // the warnings' log (/SARIF:) that could not be written, and why
};

// The run under way as totals: everything noted into it so far (the files
// not read, the pages and indexes not written, the torn indexes, the start
// pages); its counts are the g_ counts above, until
// TotalsOfRun. ClearRunState resets it; every outcome of the run is noted
// into it by the Note functions here, and by nothing else.
const RunTotals& RunSoFar();

// The index page fileName of the current run's output folder should have
// been written and was not. Out of an output folder that is a link, the
// folder alone is named, once, unless the index is a start page, which is
// always named.
void NoteIndexNotWritten(const char* fileName, NotWrittenReason reason, bool startPage = false);

// An index page of the run's tree at path, in whichever output folder (a
// start page, a list of functions), should have been written and was not.
void NoteIndexPathNotWritten(const std::string& path, NotWrittenReason reason);

// The index page fileName of the current run's output folder is the start
// page of a tree and was written.
void NoteStartPage(const char* fileName);

// The run that just ended, as totals: its counts and all that was noted
// into it.
RunTotals TotalsOfRun();

// Adds the totals of more runs to totals: the one way runs are added up.
// Totals that are done with give their warnings up instead of a copy: a run
// may have hundreds of thousands.
void AddTotals(RunTotals* totals, const RunTotals& more);
void AddTotals(RunTotals* totals, RunTotals&& more);

// True when something the user asked for did not happen.
bool SomethingFailed(const RunTotals& totals);

// Asks the runs under way to stop: the page being composed is finished and
// written, no new page or file is begun, and each folder that ran gets its
// index. Safe to call from any thread, as a console's Ctrl+C handler is.
void RequestStop();

// True once RequestStop was called, until ClearStopRequest: a stop holds
// for every run left of a command line.
bool StopRequested();
void ClearStopRequest();

// The one way to a path in the current run's output folder: the prefix,
// "Brindlewright", a backslash and name (empty for the folder itself), into
// path of size bytes. Gives its length; -1, with path holding what fitted,
// when the run has no folder or the path does not fit. No memory is taken.
int BuildOutputPath(const char* name, char* path, size_t size);

const size_t kOutputFolderPathSize = kFolderPrefixSize + 16;  // the prefix, "Brindlewright\" and a NUL

// The output folder of the current run: the prefix and "Brindlewright\".
std::string OutputFolderPath();

#endif
