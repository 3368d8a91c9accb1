#ifndef SCAN_TAG_WARNINGS_H
#define SCAN_TAG_WARNINGS_H

// The warnings BW101 to BW105: where a tagged line most likely does not do
// what its comment meant. The scanner hands each tagged piece over as it
// reads it, once it has acted on the piece, so they cost no pass of their
// own; they go into the run's ledger (run_state.h) and change nothing else.

#include "tags.h"

// One source's warnings while it is scanned.
struct TagWarnings {
    const char* source;  // its path, as the report spells sources
    bool functionMet;    // a "@function" line came before in the source
    bool pageNamed;      // the page of the last one has a path, so it takes the tags that follow
};

void StartTagWarnings(TagWarnings* warnings, const char* source);

// A tagged piece, as the scanner has acted on it.
struct TaggedPiece {
    unsigned long long lineNumber;  // of its line in the source, from 1
    const char* line;               // the piece, NUL-terminated (a "@function" line without its LF)
    Tag tag;                        // the tag that decides it, or kNoTag
    const char* tagAt;              // where that tag stands in line
    const char* text;               // its text: for "@function" the page's name
    const char* fileName;           // for "@function", the page's file name; null when it has no path
};

// Notes every warning the piece gives, in the order of their ids.
void NoteTagWarnings(TagWarnings* warnings, const TaggedPiece& piece);

#endif
