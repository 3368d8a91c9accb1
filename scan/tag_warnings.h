#ifndef SCAN_TAG_WARNINGS_H
#define SCAN_TAG_WARNINGS_H

// The warnings BW101 to BW106: where a tagged line most likely does not do
// what its comment meant. The scanner hands each tagged piece over as it
// reads it, once it has acted on the piece, and each page once it is closed
// and named, so they cost no pass of their own; they go into the run's
// ledger (run_state.h) and change nothing else.

#include "page_writer.h"
#include "tags.h"

#include <cstddef>

// One source's warnings while it is scanned.
struct TagWarnings {
    const char* source;  // its path, as the report spells sources
    bool functionMet;    // a "@function" line came before in the source
    int pageEntry;       // the record's entry of the page of the last one, -1 once it was told
    size_t first;        // where the source's warnings begin in the run's ledger
};

void StartTagWarnings(TagWarnings* warnings, const char* source);

// Whether page is closed for want of a path: a tag that comes has no page to
// go to. A page whose file cannot be made is no such page: its tags are put
// together all the same when threads make the files, and a run with threads
// must tell what a run without them tells.
bool PageWithoutPath(const Page& page);

// A tagged piece, as the scanner has acted on it.
struct TaggedPiece {
    unsigned long long lineNumber;  // of its line in the source, from 1
    const char* line;               // the piece, NUL-terminated (a "@function" line without its LF)
    Tag tag;                        // the tag that decides it, or kNoTag
    const char* tagAt;              // where that tag stands in line
    const char* text;               // its text: for "@function" the page's name
    int entry;                      // for "@function", the record's entry of its page
    bool pageWithoutPath;           // the page it came to was closed for want of a path (PageWithoutPath)
};

// Notes every warning the piece gives but those of its page's name.
void NoteTagWarnings(TagWarnings* warnings, const TaggedPiece& piece);

// The page of the last "@function" line is closed, and named: the warnings
// of its name, now that its file name is known (BW104, BW106).
void NoteClosedPage(TagWarnings* warnings);

// The source is read: its warnings in the order of their lines, and of
// their ids in a line.
void FinishTagWarnings(TagWarnings* warnings);

#endif
