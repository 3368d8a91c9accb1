#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

// The documentation pages: where they go, how their files are named, the
// exact text of every piece of a page, and the writing of a page's file. A
// page is written to its file as it is put together, on the scanner's thread,
// or put together in memory for a writer thread to write in one go (in a few
// parts when it grows long).

#include "platform.h"
#include "run_state.h"
#include "text_writer.h"

#include <string>

const int kMaxPagePathLength = 511;      // a page's path, behind any \\?\ prefix
const int kPagePathSize = kMaxPagePathLength + kMaxPathPrefixLength + 1;  // and its NUL

extern char g_pagePath[kPagePathSize];   // path of the page being put together
extern const char* g_titlePrefix;        // first field of every page title

struct Page {
    bool open;          // being put together: a path could be made, and a file in hand
    bool inMemory;      // put together in bytes for a writer thread
    bool partsSent;     // in memory: its first part has gone to be written
    int number;         // its place among the run's pages, from 1
    int entry;          // its number in the run's record, -1 when not kept
    std::string bytes;  // in memory: not yet handed on, each LF as CR LF
    TextWriter writer;  // into its file, or into bytes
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

// Opens the page file for name at g_pagePath, creating the output folder on
// the run's first page, after a page failed to open, and when it is gone;
// false, with page->open clear, when the page cannot be written.
bool OpenPage(Page* page, const char* name);

// Opens the page file at g_pagePath as OpenPage does.
bool OpenPageAtPath(Page* page);

// Starts the page whose path g_pagePath holds in memory.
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

// Opens the file at path for a page. The output folder is made first when
// *folderMade is false, and made again with one more try when the open fails
// although it was made (it was removed since): every page finds the folder
// as if made just before. *folderMade then tells whether the open worked.
PlatformFile OpenPageFile(const char* path, bool* folderMade);

// Writes a whole page to its file on this thread. A page that did not reach
// the disk whole is removed, so no truncated page is left; false then, with
// *opened telling whether its file could be opened at all.
bool WritePageFile(const char* path, const std::string& bytes, bool* folderMade, bool* opened);

// Closes a page written to its file as it was put together. A page that did
// not reach the disk whole is removed; false then.
bool ClosePageFile(Page* page);

// Writes the footer and closes a page that OpenPage opened; false when the
// page did not reach the disk whole.
bool FinishPage(Page* page);

#endif
