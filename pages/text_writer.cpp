/*
 * Turns text into file bytes, sent to an output file through a fixed block or appended to a
 * string. Text passes through PutText, which converts line ends, and then Put, which picks the
 * destination; raw bytes enter at Put. A start function must come first, and a writer to a file
 * needs FinishTextWriter last, since the block may still hold bytes. Failures are kept in the
 * writer rather than returned by each write.
 */
#include "text_writer.h"

#include "output_file.h"

#include <cstring>
#include <new>

namespace {

// The first failure tells why the text is not whole.
void Fail(TextWriter* writer, PlatformProblem problem)
{
    if (!writer->failed)
        writer->problem = problem;
    writer->failed = true;
}

void Flush(TextWriter* writer)
{
    if (writer->used == 0)
        return;
    if (!WriteToOutputFile(writer->output, writer->block, writer->used))
        Fail(writer, PlatformLastProblem());
    // Emptied after a failed write too: Put counts on room here, and with a block still full its
    // loop would never end.
    writer->used = 0;
}

void Put(TextWriter* writer, const char* bytes, size_t count)
{
    if (writer->memory != nullptr) {
        if (writer->failed)
            return;
        try {
            writer->memory->append(bytes, count);
        } catch (const std::bad_alloc&) {
            Fail(writer, kProblemMemory);  // the caller writes the page another way
        }
        return;
    }
    while (count > 0) {
        // A full block waits until another byte comes. With 16380 bytes waiting, 10 new ones go in
        // as 4, a flush, then 6.
        if (writer->used == sizeof writer->block)
            Flush(writer);
        size_t room = sizeof writer->block - writer->used;
        size_t chunk = count < room ? count : room;
        memcpy(writer->block + writer->used, bytes, chunk);
        writer->used += chunk;
        bytes += chunk;
        count -= chunk;
    }
}

// Writes count bytes of text, each LF as CR LF.
void PutText(TextWriter* writer, const char* text, size_t count)
{
    const char* end = text + count;
    while (text < end) {
        const char* lf = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
        if (lf == nullptr) {
            Put(writer, text, static_cast<size_t>(end - text));
            return;
        }
        // A CR already ahead of the LF is kept, so CR LF passed in here comes out as CR CR LF.
        Put(writer, text, static_cast<size_t>(lf - text));
        Put(writer, "\r\n", 2);
        text = lf + 1;
    }
}

}  // namespace

void StartTextToFile(TextWriter* writer, OutputFile* output)
{
    writer->output = output;
    writer->memory = nullptr;
    writer->used = 0;
    writer->failed = false;
    writer->problem = kProblemUnknown;
}

void StartTextInMemory(TextWriter* writer, std::string* memory)
{
    writer->output = nullptr;
    writer->memory = memory;
    writer->used = 0;
    writer->failed = false;
    writer->problem = kProblemUnknown;
}

void WriteText(TextWriter* writer, const char* text)
{
    PutText(writer, text, strlen(text));
}

void WriteRaw(TextWriter* writer, const char* bytes, size_t count) { Put(writer, bytes, count); }

void WriteTemplate(TextWriter* writer, const char* format, const char* const* texts)
{
    const char* field = format;
    while ((field = strchr(field, '%')) != nullptr) {
        // Any other % stays as text: "5%%s" gives "5%" and then the next text. Nothing counts
        // texts, which needs an entry for each %s.
        if (field[1] != 's') {
            ++field;
            continue;
        }
        PutText(writer, format, static_cast<size_t>(field - format));
        const char* text = *texts++;
        WriteText(writer, text != nullptr ? text : "(null)");
        // The search resumes behind the %s in format, so a %s inside an inserted text is not
        // replaced.
        format = field = field + 2;
    }
    WriteText(writer, format);
}

bool FinishTextWriter(TextWriter* writer)
{
    Flush(writer);
    // The file is closed even when an earlier write failed.
    if (!CloseOutputFile(writer->output))
        Fail(writer, PlatformLastProblem());
    writer->output = nullptr;
    return !writer->failed;
}
