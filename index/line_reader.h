#ifndef INDEX_LINE_READER_H
#define INDEX_LINE_READER_H

// The program's own earlier files (indexes, lists of functions) read back
// line by line: only a plain file, never through a link nor with a wait on a
// pipe, a block at a time, and how the file ends, which tells whether it was
// cut short.

#include <cstddef>
#include <string_view>

// What a read takes: the block it reads into, the longest line worth
// keeping (longer ones are none of the program's and are passed over), and
// room for the file's last bytes.
struct LineReading {
    char* block;
    size_t blockSize;
    size_t maxLine;
    char* tail;
    size_t tailSize;
};

using LineTaker = bool (*)(void* context, std::string_view line);

// Reads the file at path: its last bytes, at most reading.tailSize of them,
// into reading.tail, as *last; then each line, without its line end (LF or
// CR LF), to take(context, line), until take gives false. The last line
// counts without a line end too. False when there is no plain file to read.
// Memory running out is thrown on, the file closed.
bool ReadLinesWith(const char* path, const LineReading& reading, std::string_view* last, LineTaker take, void* context);

// The same with take a callable of the line that gives false to stop.
template <typename Take>
bool ReadLines(const char* path, const LineReading& reading, std::string_view* last, Take take)
{
    return ReadLinesWith(
        path, reading, last, [](void* context, std::string_view line) { return (*static_cast<Take*>(context))(line); },
        &take);
}

#endif
