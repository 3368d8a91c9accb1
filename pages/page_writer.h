#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

// The documentation pages: where they go, how their files are named, and the
// exact text of every piece of a page.

#include "run_state.h"
#include "text_writer.h"

#include <string>

const int kPagePathSize = 512;           // a page path and its NUL

extern char g_pagePath[kPagePathSize];   // path of the page being opened
extern const char* g_titlePrefix;        // first field of every page title

struct Page {
    bool open;          // false: no page, or its file could not be opened
    TextWriter writer;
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

// Opens the page file for name, creating the output folder on the run's
// first page, after a page failed to open, and when it is gone; false, with
// page->open clear, when the page cannot be written.
bool OpenPage(Page* page, const char* name);

void WritePageHeader(Page* page, const char* name);
void WriteAuthorLine(Page* page, const char* text);
void WriteDescriptionLine(Page* page, const char* text);
void WriteParametersHeading(Page* page);
void WriteReturnValueHeading(Page* page);
void WriteItemLine(Page* page, const char* text);
void WriteRemarksHeading(Page* page);
void WriteRemarkLine(Page* page, const char* text);

// Writes the footer and closes the page. A page that did not reach the disk
// whole is removed, so no truncated page is left; false then.
bool FinishPage(Page* page);

#endif
