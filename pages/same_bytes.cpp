/*
 * Compares new bytes with a file already on disk, piece by piece. Opening sets matched to 0,
 * MatchEarlier reads on from there and moves it forward, and MatchedWhole and CopyMatchedBytes
 * take it as the length of the common start. It survives a mismatch, so the copy can still be made
 * before the file is closed.
 */
#include "same_bytes.h"

#include <cstring>

bool OpenEarlierFile(const PlatformFolder* folder, const char* name, EarlierFile* earlier, bool utf8Name)
{
    earlier->matched = 0;
    earlier->file = PlatformOpenEarlierFile(folder, name, &earlier->size, utf8Name);
    return earlier->file != kNoPlatformFile;
}

// matched never passes size, so the subtraction cannot wrap: with size 10 and matched 6, a piece
// of 5 bytes fails at once.
bool MatchEarlier(EarlierFile* earlier, const char* bytes, size_t size)
{
    // A file of another size differs: nothing to read.
    if (size > earlier->size - earlier->matched)
        return false;
    char block[kCompareBlockSize];
    for (size_t done = 0; done < size;) {
        size_t want = size - done < sizeof block ? size - done : sizeof block;
        long long got = PlatformReadFileAt(earlier->file, earlier->matched + done, block, want);
        // A read may bring fewer bytes than wanted, and the loop goes on from there; 0 bytes, an
        // early end, counts as a difference.
        if (got <= 0 || memcmp(block, bytes + done, static_cast<size_t>(got)) != 0)
            return false;
        done += static_cast<size_t>(got);
    }
    // Moved only after the whole piece matched: a difference in its second block leaves matched
    // where the piece began.
    earlier->matched += size;
    return true;
}

bool MatchedWhole(const EarlierFile& earlier)
{
    return earlier.file != kNoPlatformFile && earlier.matched == earlier.size;
}

bool CopyMatchedBytes(const EarlierFile& earlier, PlatformFile file)
{
    char block[kCompareBlockSize];
    for (uint64_t done = 0; done < earlier.matched;) {
        uint64_t left = earlier.matched - done;
        size_t want = left < sizeof block ? static_cast<size_t>(left) : sizeof block;
        long long got = PlatformReadFileAt(earlier.file, done, block, want);
        if (got <= 0 || !PlatformWriteFile(file, block, static_cast<size_t>(got)))
            return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

void CloseEarlierFile(EarlierFile* earlier)
{
    if (earlier->file != kNoPlatformFile)
        (void)PlatformCloseFile(earlier->file);  // only read: nothing to lose
    earlier->file = kNoPlatformFile;
}
