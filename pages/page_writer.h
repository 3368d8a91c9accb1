#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

// The documentation pages: where they go, how their files are named, the
// exact text of every piece of a page, and the writing of a page's file. A
// page is written to its file as it is put together, on the scanner's thread,
// or put together in memory for a writer thread to write in one go (in a few
// parts when it grows long).

#include "platform.h"
#include "run_state.h"
#include "same_bytes.h"
#include "text_writer.h"

#include <string>

const int kMaxPagePathLength = 511;      // a page's path, behind any \\?\ prefix
const int kPagePathSize = kMaxPagePathLength + kMaxPathPrefixLength + 1;  // and its NUL

extern char g_pagePath[kPagePathSize];   // path of the page being put together
extern const char* g_titlePrefix;        // first field of every page title

// A file of the output folder being written: a temporary until it is put in
// place, whole, with one rename; or, for a page whose name nothing holds
// yet, the new file itself (under Wine a rename costs a run over thousands
// of pages more than twice its time: docs/performance.md). While its bytes
// are those of the file of its name already, it is only compared with that
// file (same_bytes.h), and made where they first differ.
struct OutputFile {
    PlatformFile file = kNoPlatformFile;
    bool inPlace = false;  // the new file itself, no temporary
    char temporary[kTemporaryNameSize] = {};
    EarlierFile earlier;     // the file of its name, while every byte so far is the same
    bool unchanged = false;  // put in place: it held the bytes already, and was left as it was
    const char* path = nullptr;        // the file's, and the folder it is written in,
    PlatformFolder* folder = nullptr;  // for when its bytes come to differ
};

// The output folder as the run's own thread holds it open, for the pages it
// writes itself and the index; released when the run ends.
extern PlatformFolder g_runOutputFolder;

struct Page {
    bool open;          // being put together: a path could be made, and a file in hand
    bool inMemory;      // put together in bytes for a writer thread
    bool partsSent;     // in memory: its first part has gone to be written
    bool compareEarlier;  // a file of its name may stand there: compared before it is written
    int number;         // its place among the run's pages, from 1
    int entry;          // its number in the run's record, -1 when not kept
    char path[kPagePathSize];  // its file's, from BeginPage on: its outcome, its writer and its file go by it
    std::string bytes;  // in memory: not yet handed on, each LF as CR LF
    TextWriter writer;  // into its file, or into bytes
    OutputFile output;  // written on this thread: its temporary
    NotWrittenReason problem;  // why it was not written, when more is known
};

// Replaces the characters that file names cannot hold (the control
// characters, / \ : * ? " < > |) with underscores, in place, and gives back
// text.
char* SanitizePageName(char* text);

// Builds the page path for name in g_pagePath behind the run's folder prefix;
// false, with g_pagePath holding what fitted, when it would not fit.
bool BuildPagePath(const char* name);

// The path of the page for name, for a report: what BuildPagePath gives, or
// would give were the path not too long.
std::string DescribePagePath(const char* name);

// Opens the page file at page->path, creating the output folder on the run's
// first page, after a page failed to open, and when it is gone; false, with
// page->open clear, when the page cannot be written.
bool OpenPageAtPath(Page* page);

// Starts the page in memory.
void StartPageInMemory(Page* page);

// For a page in memory: opens its file as OpenPageAtPath does, writes what it
// holds, and goes on into the file; false, with page->open clear, when the
// file cannot be opened.
bool MovePageToItsFile(Page* page);

void WritePageHeader(Page* page, const char* name);
void WriteAuthorLine(Page* page, const char* text);
void WriteDescriptionLine(Page* page, const char* text);
void WriteParametersHeading(Page* page);
void WriteReturnValueHeading(Page* page);
void WriteItemLine(Page* page, const char* text);
void WriteRemarksHeading(Page* page);
void WriteRemarkLine(Page* page, const char* text);
void WritePageFooter(Page* page);

// Opens the file at path (a page or an index) in the output folder that
// holds it: the plain file that stands there already, to be compared with,
// or else a temporary. *folder is opened first when it is not open or is
// another folder, the folder made when missing, and opened again with one
// more try when the temporary cannot be made although it was open (the
// folder was removed since): every file finds the folder as if made just
// before. With newInPlace, a file whose name nothing holds is made itself,
// without a temporary. False, with *problem, when the file cannot be
// written. Without compare, no file is looked for: the output folder was
// not there as the run began. path and *folder must last as long as file is
// open.
bool OpenOutputFile(const char* path, PlatformFolder* folder, OutputFile* file, NotWrittenReason* problem,
                    bool newInPlace, bool compare = true);

// Writes bytes to file, or compares them while it is compared; false when
// they did not reach it.
bool WriteToOutputFile(OutputFile* file, const char* bytes, size_t size);

// Closes what file writes to; false when the system reports that writing
// it failed.
bool CloseOutputFile(OutputFile* file);

// Puts the closed temporary of file in place as path's file when whole, and
// removes it else; false, with *problem, when the file is not in place (not
// whole: *problem is the caller's, why the writing failed). A file compared
// to its end with every byte the same is in place as it is, with
// file->unchanged. A file that was there stays as it was unless the whole
// new one replaced it.
bool PutOutputFile(const char* path, const PlatformFolder* folder, OutputFile* file, bool whole,
                   NotWrittenReason* problem);

// Closes and removes the file at path, which will not be whole: its
// temporary, or the new file this run made.
void AbandonOutputFile(const char* path, const PlatformFolder* folder, OutputFile* file);

// Opens g_runOutputFolder, the folder of the page file at path, when it is
// there; false, and nothing made, when it is not.
bool OpenRunOutputFolder(const char* path);

// Opens g_runOutputFolder for the page file at path, making the folder when
// it is missing, unless it is open already: before the writer threads start,
// which take their copies of it.
void HoldRunOutputFolder(const char* path);

// Writes bytes whole to the page file at path through file on this thread,
// as the calls above do; false, with *problem, when it is not in place.
bool WriteOutputFile(const char* path, const std::string& bytes, PlatformFolder* folder, OutputFile* file,
                     NotWrittenReason* problem);

// Why a file was not written, from what the system said of the failure.
NotWrittenReason ReasonOfProblem(PlatformProblem problem);

// Closes the run's hold on its output folder.
void ReleaseRunOutputFolder();

// Closes a page written to its file as it was put together, and puts it in
// place when whole; false when it is not in place.
bool ClosePageFile(Page* page);

#endif
