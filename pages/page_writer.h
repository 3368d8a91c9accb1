#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

// The documentation pages: where they go, how their files are named, the
// exact text of every piece of a page, and the writing of a page's file.
// A page is put together in memory and written to its file in one go (or in
// a few parts when it grows long), by whichever thread writes it.

#include "platform.h"
#include "run_state.h"
#include "text_writer.h"

#include <string>

const int kPagePathSize = 512;           // a page path and its NUL

extern char g_pagePath[kPagePathSize];   // path of the page being started
extern const char* g_titlePrefix;        // first field of every page title

struct Page {
    bool open;          // being put together: a path could be made for it
    int number;         // its place among the run's pages, from 1
    int entry;          // its number in the run's record, -1 when not kept
    bool partsSent;     // its first part has gone to be written
    std::string path;   // its file
    std::string bytes;  // put together and not yet handed on, each LF as CR LF
    TextWriter writer;  // gathers into bytes
};

// Replaces the characters that file names cannot hold with underscores, in
// place, and gives back text.
char* SanitizePageName(char* text);

// True when a file name would open a device on Windows (CON, NUL, COM1 ...).
bool IsReservedDeviceName(const char* fileName);

// Builds the page path for name in g_pagePath behind the run's folder prefix;
// false, with g_pagePath holding what fitted, when it would not fit.
bool BuildPagePath(const char* name);

// The path of the page for name, for a report: what BuildPagePath gives, or
// would give were the path not too long.
std::string DescribePagePath(const char* name);

// Starts the page for name in memory, its path in g_pagePath too; false,
// with page->open clear, when no path can be made for it.
bool OpenPage(Page* page, const char* name);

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

// Writes the footer and the page, now and on this thread, as a one-thread
// run does; false when the page did not reach the disk whole.
bool FinishPage(Page* page);

#endif
