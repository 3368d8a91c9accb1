#ifndef SCAN_SOURCE_READER_H
#define SCAN_SOURCE_READER_H

// Reads a source file the way a text stream read line by line with a
// kSourceLineSize buffer would see it: CR LF arrives as LF, a lone CR stays,
// a Ctrl-Z byte ends the input, and a line longer than kSourceLineSize - 1
// bytes arrives in pieces of that size. A NUL byte is ordinary data.
//
// The file is read in large blocks and only the pieces that hold an '@' are
// handed out (every tag begins with one), so that untagged text costs one
// search for '@' and Ctrl-Z, which counts the LFs it passes (tag_search.h):
// each piece knows the number of its line, one more than the LFs before it,
// all pieces of a long line that of the line.

#include "platform.h"

#include <cstddef>
#include <cstdio>

const int kSourceLineSize = 2048;                 // one piece and its NUL
const size_t kPieceMax = kSourceLineSize - 1;    // bytes in a piece at most
const size_t kReadBlockSize = 256 * 1024;        // bytes asked of one read

struct SourceReader {
    FILE* file;
    unsigned long long blockStart;  // file offset of the block's first byte
    unsigned long long scanned;     // offset up to which '@' was searched
    unsigned long long held;        // offset just past the bytes held
    unsigned long long lineStart;   // offset where the current line began
    unsigned long long lineEnds;    // LFs before scanned
    unsigned long long pieceLine;   // the number of the line the last piece came from, from 1
    bool noMoreInput;               // end of file, read error or Ctrl-Z met
    bool utf8Mark;                  // it starts with the UTF-8 byte order mark: its pages are UTF-8
};

enum SourceOpening {
    kSourceOpened,
    kSourceNotOpened,
    kSourceInUtf16,  // it starts with a UTF-16 byte order mark: not text of a code page
};

// Opens the file name of the opened source folder for reading only, and
// reads its first block. A source in UTF-16 is closed again at once: read
// byte by byte it would seem to hold no tags.
SourceOpening OpenSourceReader(SourceReader* reader, const PlatformFolder* folder, const char* name);

void CloseSourceReader(SourceReader* reader);

// Copies the next piece that holds an '@' into line (kSourceLineSize bytes),
// NUL-terminated, and gives its length; -1 at the end of the input. Its
// line's number is then in reader->pieceLine.
int ReadTaggedPiece(SourceReader* reader, char* line);

#endif
