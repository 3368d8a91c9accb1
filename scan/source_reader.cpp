// Block reading of source files with the line and piece rules of a text
// stream. Offsets are file offsets; the block holds [blockStart, held).

#include "source_reader.h"

#include "tag_search.h"

#include <cstring>

namespace {

const size_t kBackwardLook = 256;  // bytes searched backwards for a line end

// One scan at a time, so one block serves every reader. The extra room holds
// the tail of the previous block: the start of a piece that a read splits.
char g_readBlock[kReadBlockSize + kSourceLineSize];

char* At(const SourceReader* reader, unsigned long long offset)
{
    return g_readBlock + (offset - reader->blockStart);
}

unsigned long long OffsetOf(const SourceReader* reader, const char* byte)
{
    return reader->blockStart + static_cast<unsigned long long>(byte - g_readBlock);
}

// Moves the bytes from keepFrom on to the front of the block and reads more
// behind them. Input ends at a short read or an error, and at the first
// Ctrl-Z, which the search for '@' meets first.
void ReadMore(SourceReader* reader, unsigned long long keepFrom)
{
    size_t kept = static_cast<size_t>(reader->held - keepFrom);
    memmove(g_readBlock, At(reader, keepFrom), kept);
    reader->blockStart = keepFrom;

    size_t wanted = sizeof g_readBlock - kept;
    size_t got = fread(g_readBlock + kept, 1, wanted, reader->file);
    if (got < wanted)
        reader->noMoreInput = true;
    reader->held = keepFrom + kept + got;
}

// The input ends at offset, where a Ctrl-Z is.
void EndInputAt(SourceReader* reader, unsigned long long offset)
{
    reader->held = offset;
    reader->noMoreInput = true;
}

// Moves lineStart past the last LF in [from, to). Lines are short as a rule,
// so the LF is looked for backwards over the last few bytes first; when a
// long line leaves none there, memchr finds the LFs before them forwards.
void NoteLineStart(SourceReader* reader, unsigned long long from, unsigned long long to)
{
    const char* first = At(reader, from);
    const char* p = At(reader, to);
    const char* stop = static_cast<size_t>(p - first) > kBackwardLook ? p - kBackwardLook : first;
    for (; p > stop; --p) {
        if (p[-1] == '\n') {
            reader->lineStart = from + static_cast<unsigned long long>(p - first);
            return;
        }
    }
    for (const char* lf = first; (lf = static_cast<const char*>(memchr(lf, '\n', static_cast<size_t>(stop - lf)))) != nullptr;) {
        ++lf;
        reader->lineStart = from + static_cast<unsigned long long>(lf - first);
    }
}

}  // namespace

SourceOpening OpenSourceReader(SourceReader* reader, const PlatformFolder* folder, const char* name)
{
    reader->file = PlatformOpenSourceFile(folder, name);
    if (reader->file == nullptr)
        return kSourceNotOpened;
    // The reads are already large; stdio's own buffer would only copy twice.
    setvbuf(reader->file, nullptr, _IONBF, 0);
    reader->blockStart = 0;
    reader->scanned = 0;
    reader->held = 0;
    reader->lineStart = 0;
    reader->lineEnds = 0;
    reader->pieceLine = 0;
    reader->noMoreInput = false;
    ReadMore(reader, 0);
    bool utf16 = reader->held >= 2 && ((g_readBlock[0] == '\xff' && g_readBlock[1] == '\xfe') ||
                                       (g_readBlock[0] == '\xfe' && g_readBlock[1] == '\xff'));
    if (utf16) {
        CloseSourceReader(reader);
        return kSourceInUtf16;
    }
    // The mark stays part of the first line, as it always was: it only
    // tells that the file's text is UTF-8.
    reader->utf8Mark = reader->held >= 3 && memcmp(g_readBlock, "\xEF\xBB\xBF", 3) == 0;
    return kSourceOpened;
}

void CloseSourceReader(SourceReader* reader)
{
    fclose(reader->file);
    reader->file = nullptr;
}

namespace {

// No '@' from scanned up to what is held: the line start moves on, and the
// block is refilled, keeping what a piece holding a later '@' may start
// with. False at the end of the input.
bool RefillPastScanned(SourceReader* reader)
{
    NoteLineStart(reader, reader->scanned, reader->held);
    reader->scanned = reader->held;
    if (reader->noMoreInput)
        return false;
    // A piece holding a later '@' starts at most kPieceMax - 1 bytes before
    // it, and never before its line.
    unsigned long long keepFrom = reader->held > kPieceMax - 1 ? reader->held - (kPieceMax - 1) : 0;
    if (keepFrom < reader->lineStart)
        keepFrom = reader->lineStart;
    if (keepFrom < reader->blockStart)
        keepFrom = reader->blockStart;
    ReadMore(reader, keepFrom);
    return true;
}

// Cuts the piece from start that holds the '@' at found into line, as a
// text stream gives it: up to its LF (a CR LF as LF) or kPieceMax bytes,
// whichever comes first, and never past a Ctrl-Z, which ends the input.
// reach is where the piece may end at most, a final CR LF included.
int CutPiece(SourceReader* reader, const char* found, unsigned long long start, unsigned long long reach, char* line)
{
    unsigned long long at = OffsetOf(reader, found);
    const char* first = At(reader, start);
    const char* lf = static_cast<const char*>(memchr(found, '\n', static_cast<size_t>(reach - at)));
    // A Ctrl-Z in the piece ends it, and the input.
    const char* pieceEnd = lf != nullptr ? lf + 1 : At(reader, reach);
    const char* ctrlZ = static_cast<const char*>(memchr(found, kCtrlZ, static_cast<size_t>(pieceEnd - found)));
    if (ctrlZ != nullptr) {
        EndInputAt(reader, OffsetOf(reader, ctrlZ));
        reach = reader->held;
        lf = nullptr;  // it came after the Ctrl-Z
    }
    size_t length;
    if (lf != nullptr && lf[-1] == '\r') {
        length = static_cast<size_t>(lf - first);  // the CR becomes the LF
        memcpy(line, first, length - 1);
        line[length - 1] = '\n';
        reader->scanned = reader->lineStart = start + length + 1;
        ++reader->lineEnds;
    } else if (lf != nullptr && static_cast<size_t>(lf - first) < kPieceMax) {
        length = static_cast<size_t>(lf - first) + 1;
        memcpy(line, first, length);
        reader->scanned = reader->lineStart = start + length;
        ++reader->lineEnds;
    } else {
        length = static_cast<size_t>(reach - start);
        if (length > kPieceMax)
            length = kPieceMax;
        memcpy(line, first, length);
        reader->scanned = start + length;
    }
    line[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace

int ReadTaggedPiece(SourceReader* reader, char* line)
{
    for (;;) {
        // Below scanned, and up to the '@' found, no byte is a Ctrl-Z, and
        // every LF is counted.
        const char* end = At(reader, reader->held);
        const char* found = FindAtOrCtrlZ(At(reader, reader->scanned), end, &reader->lineEnds);
        if (found != end && *found == kCtrlZ)
            EndInputAt(reader, OffsetOf(reader, found));
        if (found == end || *found == kCtrlZ) {
            if (!RefillPastScanned(reader))
                return -1;
            continue;
        }

        unsigned long long at = OffsetOf(reader, found);
        NoteLineStart(reader, reader->scanned, at);
        reader->scanned = at;

        // Pieces cut a line every kPieceMax bytes. Only a CR LF at the line's
        // very end shrinks in translation, so these offsets hold for both.
        unsigned long long start = at - (at - reader->lineStart) % kPieceMax;
        unsigned long long reach = start + kPieceMax + 1;  // room for a final CR LF
        if (reach > reader->held && !reader->noMoreInput) {
            ReadMore(reader, start);  // the whole piece in the block, then cut
            continue;
        }
        if (reach > reader->held)
            reach = reader->held;
        reader->pieceLine = reader->lineEnds + 1;  // no LF between the piece's start and its '@'
        return CutPiece(reader, found, start, reach, line);
    }
}
