#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

// The documentation pages: where they go (their file names: page_names.h),
// the exact text of every piece of a page, and the writing of a page's file. A
// page is put together in memory until its texts tell whether it is a UTF-8
// page (utf8_text.h), which decides its file name and its header; then it is
// written to its file as it goes on, on the scanner's thread, or put
// together in memory for a writer thread to write in one go (in a few parts
// when it grows long).

#include "output_file.h"
#include "page_names.h"
#include "platform.h"
#include "run_state.h"
#include "text_writer.h"
#include "utf8_text.h"

#include <string>

const int kMaxPagePathLength = 511;      // a page's path in characters (UTF-16 units), behind any \\?\ prefix
const int kPagePathSize = 3 * kMaxPagePathLength + kMaxPathPrefixLength + 1;  // its bytes, three a character in UTF-8, and its NUL

extern char g_pagePath[kPagePathSize];   // path of the page being put together
extern const char* g_titlePrefix;        // first field of every page title

// The first field of the titles of a source file's pages is the file's name.
// The head of each page's header up to the end of that field, as a file of
// the page holds it (each LF as CR LF): for an ANSI page with the name as it
// stands; for a UTF-8 one behind the byte order mark, the name in UTF-8; and
// for a page not yet named the ANSI head with room in front, as long as the
// UTF-8 head. All three are empty once memory ran out in the run: its pages
// are then ANSI pages, their head written from ansi.
struct PageTitles {
    const char* ansi = nullptr;  // the name
    std::string ansiHead;
    std::string utf8Head;
    std::string roomedHead;
};

struct Page {
    bool open = false;        // being put together: in memory, or with its file in hand
    bool inMemory = false;    // put together in bytes, until named or for a writer thread
    bool partsSent = false;   // in memory: its first part has gone to be written
    bool compareEarlier = false;  // a file of its name may stand there: compared before it is written
    bool named = false;       // its file name is given: whether it is a UTF-8 page is decided
    bool utf8 = false;        // a UTF-8 page: the mark in front, its title and its file name in UTF-8
    bool markedUtf8 = false;  // its source starts with the UTF-8 byte order mark
    bool roomInFront = false; // its header went in before it was named, with room in front for the UTF-8 head
    Utf8Check check;          // what its name and tag texts said, until it is named
    size_t headerLength = 0;  // not yet named: the bytes of its header, which stay in memory
    bool spilling = false;    // not yet named and past the part size: the bytes behind its header wait in spill
    OutputFile spill;         // a temporary of the output folder
    unsigned long long spilled = 0;  // bytes in spill
    int number = 0;           // its place among the run's pages, from 1
    int entry = -1;           // its number in the run's record, -1 when not kept
    const PageTitles* titles = nullptr;  // of its source file
    char name[kPageNameSize]; // as the source spells it, from the @function line on
    char path[kPagePathSize]; // its file's, once named: its outcome, its writer and its file go by it
    std::string bytes;        // in memory: not yet handed on, each LF as CR LF
    TextWriter writer;        // into its file, or into bytes
    OutputFile output;        // written on this thread: its temporary
    NotWrittenReason problem = kNoReason;  // why it was not written, when more is known
};

// The heads of the headers of the pages of the source file whose name is
// prefix (null gives "(null)", as the runtime's formatting writes it).
void MakePageTitles(const char* prefix, PageTitles* titles);

// What became of a page's path.
enum PagePathOutcome {
    kPagePathMade,
    kPagePathTooLong,   // over kMaxPagePathLength characters, or the run has no folder
    kPageNameTooLong,   // its file name is over kMaxPageFileNameLength characters: refused as Windows refuses it
};

// Gives the page named name (UTF-8 when utf8) of record entry entry its
// file name in the run (page_names.h) into fileName, and builds its path in
// g_pagePath behind the run's folder prefix. *firstOfName tells which earlier
// page was given the name, when it had to be numbered. fileName holds the
// name even when the path cannot be made.
PagePathOutcome BuildPagePath(const char* name, bool utf8, int entry, char (&fileName)[kPageFileNameSize],
                              int* firstOfName);

// path for the report: its file name, which is UTF-8 when utf8Name, in the
// ANSI code page, '?' for each character the code page lacks.
std::string PathForReport(const std::string& path, bool utf8Name);

// Opens the page file at page->path, creating the output folder on the run's
// first page, after a page failed to open, and when it is gone; false, with
// page->open clear, when the page cannot be written.
bool OpenPageAtPath(Page* page);

// Starts the page in memory, where it is put together until it is named.
void StartPageInMemory(Page* page);

// Once a page whose header went in before it was named is named, its header
// becomes its kind's, in place: the UTF-8 head fills the room in front, or
// the room goes. Asks for no memory.
void SettlePageHeader(Page* page);

// A page not yet named that grew past a part keeps its header in memory and
// moves the bytes behind it to its spill, a temporary of the output folder,
// so that memory stays bounded while its texts go on deciding it. False
// when they could not go there.
bool SpillPage(Page* page);

// The page, named after it spilled, is being written to its file on this
// thread: the spilled bytes follow its header there, and the spill goes. One
// that cannot be read back leaves the page cut short, not whole.
void TakeBackSpill(Page* page);

// Removes the spill of a page that will not be written.
void DropSpill(Page* page);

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

// Closes a page written to its file as it was put together, and puts it in
// place when whole; false when it is not in place.
bool ClosePageFile(Page* page);

#endif
