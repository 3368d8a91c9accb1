#ifndef PAGES_TEXT_WRITER_H
#define PAGES_TEXT_WRITER_H

// Writes text to a file as a text stream would: every LF reaches the file as
// CR LF. Text is gathered in a block and written in one go, or
// gathered in memory to be written later.

#include "platform.h"

#include <cstddef>
#include <string>

const size_t kWriteBlockSize = 16384;

struct OutputFile;  // output_file.h

struct TextWriter {
    OutputFile* output;            // where the bytes go: a file of the output folder,
    std::string* memory;           // or the end of a block of memory
    size_t used;                   // bytes waiting in block
    bool failed;                   // a write went wrong, or memory ran out: not whole
    PlatformProblem problem;       // why, when failed
    char block[kWriteBlockSize];
};

void StartTextToFile(TextWriter* writer, OutputFile* output);

// Gathers the bytes a file would get at the end of memory. When memory runs
// out, failed is set and nothing more is gathered.
void StartTextInMemory(TextWriter* writer, std::string* memory);

void WriteText(TextWriter* writer, const char* text);

// Writes count bytes as they stand: bytes a file holds already, each line
// end CR LF.
void WriteRaw(TextWriter* writer, const char* bytes, size_t count);

// Writes template with each %s replaced by the next of texts; a null text is
// written as "(null)", as the runtime's formatting does.
void WriteTemplate(TextWriter* writer, const char* format, const char* const* texts);

// Writes what is waiting and closes the file; false when any
// write failed. Not for a writer that gathers in memory.
bool FinishTextWriter(TextWriter* writer);

#endif
