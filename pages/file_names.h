#ifndef PAGES_FILE_NAMES_H
#define PAGES_FILE_NAMES_H

// File names as the file system sees them: which names it takes for one file
// (letter case, as the platform folds it), a hash and an order that agree
// with that, and the names that open devices. Every comparison of names the
// program makes or the user types goes through here; names taken from a
// listing are compared as they are spelt, since the disk listed them apart.
// The names that open devices on Windows are the system's rule, in the
// seam (IsReservedDeviceName, platform.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when two names that differ only in letter case name one file.
bool FileNamesIgnoreCase();

// The byte as names are compared: a letter's lower-case form where case is
// ignored. Bytes of a two-byte character are compared as they stand, so
// this is for bytes known to stand alone; whole names go through the rest.
unsigned char FoldedFileNameByte(unsigned char byte);

// name with every letter folded as the file system compares it.
std::string FoldedFileName(std::string_view name);

bool SameFileName(std::string_view a, std::string_view b);

// FNV-1a over the folded name: equal for names that SameFileName takes for one.
uint32_t HashFileName(std::string_view name);

// The hash and the equality of names for the standard library's sets and
// maps, with SameFileName's idea of one file.
struct FileNameHash {
    size_t operator()(std::string_view name) const { return HashFileName(name); }
};

struct FileNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameFileName(a, b); }
};

// Name order with letter case ignored, and the bytes as they stand between
// names that differ only in case, so that two runs over a folder agree.
bool FileNameComesBefore(std::string_view a, std::string_view b);

// The characters of a file name (UTF-8 when utf8, else in the ANSI code
// page) as Windows counts them for its limits: UTF-16 units.
size_t FileNameCharacters(std::string_view name, bool utf8);

#endif
