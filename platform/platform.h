#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

// The only operating-system calls the core makes. Paths are the core's own:
// 8-bit strings in the ANSI code page with backslashes as separators.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A path may start with \\?\ (\\?\UNC\ for \\server\share) or \\.\, which
// hand the rest of it to the system as it stands. Such a prefix takes
// nothing from a path's limits: buffers hold this much more.
const int kMaxPathPrefixLength = 8;

// The length of path's prefix, as much as it adds to the plain form of the
// path (\\?\UNC\server stands for \\server); 0 when it has none.
inline size_t PathPrefixLength(std::string_view path)
{
    if (path.size() < 4 || path[0] != '\\' || path[1] != '\\' || (path[2] != '?' && path[2] != '.') || path[3] != '\\')
        return 0;
    return path.substr(0, 8) == "\\\\?\\UNC\\" ? 6 : 4;
}

// Creates one folder; false when it could not be created (including when it
// already exists). Callers that only need the folder to be there ignore it.
bool PlatformCreateFolder(const char* path);

// Opens a file the user named as a binary stdio stream: "rb" to read, "wb"
// to create or truncate. Null when the file cannot be opened. Sources are
// opened through their folder instead (PlatformOpenSourceFile).
FILE* PlatformOpenFile(const char* path, const char* mode);

// How the file system compares names, byte by byte: for each byte the one
// it stands for when names are compared (a letter's lower-case form where
// letter case is ignored, any other byte itself), and which bytes begin a
// two-byte character of the code page, whose bytes are compared as they are.
struct FileNameRules {
    bool ignoreCase;  // names that differ only in letter case name one file
    unsigned char fold[256];
    bool leadByte[256];
};
void PlatformGetFileNameRules(FileNameRules* rules);

// The bytes that a file URL must spell for a file name, so that a browser
// finds the file: UTF-8 where the file system holds names as characters, the
// name's own bytes where it holds them as bytes. False when the name has no
// such form.
bool PlatformLinkBytes(const std::string& name, std::string* bytes);

// The code page of names and texts as HTML names it ("windows-1252"), or
// null when HTML has no name for it.
const char* PlatformCodePageName();

// True when a file name would open a device on Windows (CON, NUL, COM1,
// COM0, COM and a superscript digit, CONIN$ ...), as the name alone or
// with an extension (aux.c); utf8 when the name is UTF-8, whose superscript
// digits take two bytes. Such a name is a plain file on other systems, and
// on Windows too behind \\?\, as the Win32 side hands it on.
bool IsReservedDeviceName(const char* fileName, bool utf8 = false);

// Names of pages whose text is UTF-8 are UTF-8 too; these three tell the
// two kinds of name apart where the system holds names as characters, and
// take each name as it is where it holds them as bytes (natively, whose
// names are UTF-8 as a rule).

// name, in the ANSI code page, in UTF-8; false when it has no such form.
bool PlatformAnsiToUtf8(std::string_view name, std::string* utf8);

// utf8 in the ANSI code page, each character the code page lacks as '?'
// and none spelt by a look-alike; false when some character was lacking.
bool PlatformUtf8ToAnsi(std::string_view utf8, std::string* ansi);

// The form in which the file system compares name (UTF-8 when utf8, else in
// the ANSI code page): two names give one key when they name one file.
std::string PlatformFileNameKey(std::string_view name, bool utf8);

enum PathKind {
    kPathMissing,  // nothing there, or it cannot be looked at
    kPathFile,     // a file that can hold text
    kPathFolder,
    kPathOther,    // a device, a pipe or the like: never read
};

// What path names, without opening it.
PathKind PlatformPathKind(const char* path);

// The absolute form of path, taken from the current folder, with the
// platform's separators; false when there is none.
bool PlatformFullPath(const char* path, std::string* full);

struct FolderEntry {
    std::string name;  // as the file system spells it
    bool isFolder;
    bool isLink;       // a link or junction to elsewhere, which a walk of folders skips
    bool isSpecial;    // a device, a pipe or the like: never a source
    bool misspelt = false;  // the code page cannot spell the name: '?' stands for what it lacks
    std::string utf8Name = std::string();  // for a misspelt name, where the system knows its characters: the name in UTF-8
    uint64_t identity = 0;  // Windows: the entry's file id, by which its folder opened later is known; natively 0
};

// The entries of folder, without "." and "..", in no particular order;
// false when the folder cannot be listed.
bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries);

// Output files (pages, indexes) are made with the system's own calls rather
// than the runtime's streams, whose open takes one lock for the whole process
// on Windows, so that threads writing pages would only take turns. The calls
// live in files of their own (platform/page_file_*.cpp), so that a test's own
// seam need not bring them.
//
// What a run promises the user: it writes nothing through a link, a junction
// or any other reparse point, and every file it puts in place is whole. A
// file is written as a temporary beside it and then put in place with one
// rename over the old file, so a reader sees the old file or the new one.
typedef intptr_t PlatformFile;       // a file open for writing
const PlatformFile kNoPlatformFile = -1;

const size_t kPlatformFolderPathSize = 2112;  // an output folder's path and its NUL, with room to spare
const size_t kTemporaryNameSize = 64;         // a temporary's name and its NUL

// An output folder, checked and opened once for the files written into it.
// It holds no memory of the heap, so that writer threads need none.
struct PlatformFolder {
    intptr_t handle = -1;                    // natively its descriptor, on Windows a handle of it; -1: not open
    char path[kPlatformFolderPathSize] = {};  // as the core spells it, without a trailing separator
    char real[kPlatformFolderPathSize] = {};  // Windows: where the system says the opened folder is
};

enum FolderOpening {
    kFolderOpened,
    kFolderMissing,    // not there, and could not be made
    kFolderIsLink,     // a link, a junction or another reparse point: nothing is written into it
    kFolderNotFolder,  // a file or a device where the folder would go
    kFolderChanged,    // a source folder that is not the one its folder's listing gave (swapped since)
};

// Opens the output folder at path for writing into, making it first when
// make. Its first named characters are the folder the user chose (a tree's
// top, or a run's folder), taken wherever it leads; every folder behind
// those, the output folder itself among them, must be a real folder of the
// one before it, never a link or a junction: a folder of the tree swapped for
// a link leads no writing out of the tree. Once opened, every file call on
// folder works in that folder, wherever its path leads later (natively
// relative to its descriptor; on Windows the folder is held without sharing
// its deletion, so that it cannot be renamed or swapped, and each file made
// in it is checked to be there). The folder must be closed.
FolderOpening PlatformOpenOutputFolder(const char* path, size_t named, bool make, PlatformFolder* folder);
void PlatformCloseOutputFolder(PlatformFolder* folder);

// Opens to as the output folder from is open, without looking at the disk
// again: for a writer thread that writes into the folder the run's thread
// opened and checked. False when it cannot.
bool PlatformCopyOutputFolder(const PlatformFolder* from, PlatformFolder* to);

// Opens the source folder at path for listing it and reading its files, as
// an output folder is opened: its first named characters are the folder the
// user chose, taken wherever it leads, and every folder behind those must be
// a real folder of the one before it. Natively the descriptors hold that;
// on Windows, where the system names an opened folder by its path a moment
// after it opened it (Wine), the folder opened must have identity, the file
// id its parent's listing gave it (FolderEntry), and without one its final
// path is checked. Once opened, its listing and its files are taken from
// the folder so opened, wherever its path leads later (natively relative to
// its descriptor, on Windows to its handle): a folder of the tree swapped
// for a link reads nothing from outside the tree. It is closed with
// PlatformCloseOutputFolder.
FolderOpening PlatformOpenSourceFolder(const char* path, size_t named, uint64_t identity, PlatformFolder* folder);

// The entries of the opened folder, as PlatformListFolder gives them.
bool PlatformListOpenedFolder(const PlatformFolder* folder, std::vector<FolderEntry>* entries);

// Opens the file name of the opened folder for reading, as a binary stdio
// stream, when it is a file of the disk (a link among the folder's files is
// followed: only the folders on the way are checked); null else. A name
// that is more than a name (it holds a separator) is never opened.
FILE* PlatformOpenSourceFile(const PlatformFolder* folder, const char* name);

enum PutOutcome {
    kPutInPlace,
    kPutFailed,          // the rename failed, or another program held the file past a short wait
    kPutNameIsLink,      // the name is taken by a link or junction, left as it is
    kPutNameIsFolder,    // by a folder
    kPutNameIsSpecial,   // by a pipe, a device or the like
    kPutNameShortened,   // the system kept the file under a shorter name: it is removed again
};

// Creates a new temporary file in folder, for writing, and gives its name.
// Its name never ends in .htm or .html, and carries this process's id and
// the time it started, so that a later run can tell when the process that
// made it is gone, even once its id is another's (Wine gives a restarted
// server's processes the same ids again).
PlatformFile PlatformCreateTemporary(const PlatformFolder* folder, char (&name)[kTemporaryNameSize]);

// A file name of an output folder is in the ANSI code page, or in UTF-8 when
// the calls below are told utf8Name (a page of UTF-8 text).

// Creates the file name in folder, for writing, when nothing at all stands
// there (no file, link, folder or pipe of any letter case); kNoPlatformFile
// else, and when the system would keep it under another name.
PlatformFile PlatformCreateNewFile(const PlatformFolder* folder, const char* name, bool utf8Name = false);


// Writes all of bytes; false when they did not all reach the file.
bool PlatformWriteFile(PlatformFile file, const char* bytes, size_t size);

// Closes the file; false when the system reports that writing it failed.
bool PlatformCloseFile(PlatformFile file);


// Puts the closed temporary of folder in place as the file name, over the
// file of that name, in one rename. A file there keeps the name's spelling
// on disk (where letter case is ignored), so that links to it stay right.
// A temporary that replaces a file reaches the disk (fsync,
// FlushFileBuffers) before the rename, so that after a power cut the name
// holds the earlier file or the new one; one that takes a name nothing held
// is renamed at once, as a new page is made in place. A file that another
// program holds open is waited for a short, bounded time. A file that the
// system keeps under another name than name (Wine cuts a long one short) is
// removed again. Whatever the outcome, the temporary is gone afterwards,
// unless it can no longer be found in the folder (Wine: a folder swapped
// for a link in between), when a later run removes it as a leftover.
PutOutcome PlatformPutInPlace(const PlatformFolder* folder, const char* temporary, const char* name,
                              bool utf8Name = false);

// Removes a file of folder that this process made: a temporary, or a new
// file that did not reach the disk whole. Only a plain file found in the
// folder itself is removed, never what a link stands for.
void PlatformRemoveOwnFile(const PlatformFolder* folder, const char* name, bool utf8Name = false);

// Removes the temporaries in folder that processes no longer running left
// behind (a run that was killed): each only when it is a plain file of the
// folder, opened without following any link, and removed through what was
// opened. A name of that form that is anything else is left alone.
void PlatformRemoveLeftovers(const PlatformFolder* folder);

// Why the last call on an output file of this thread failed, as far as the
// system tells: to be asked at once after the call that failed.
enum PlatformProblem {
    kProblemUnknown,   // the system said nothing that the report can name
    kProblemDiskFull,  // no room: the disk is full, a quota or the file size limit is reached
    kProblemReadOnly,  // the disk, the folder or the file may not be written
    kProblemTooLong,   // the path is longer than the system takes
    kProblemMemory,    // the system ran out of memory
    kProblemInTheWay,  // a file stands where a folder of the path goes
    kProblemHeld,      // another program holds the file open
    kProblemElsewhere, // the folder was found to lead elsewhere than where it was opened (swapped for a link)
};
PlatformProblem PlatformLastProblem();

// An earlier file of an output folder, read to find out whether it holds
// the bytes a run composed for it already (platform/same_bytes_*.cpp).
// Opens the file name of folder for reading when it is a plain file there,
// checked as a file to be replaced is (no link, junction, folder, pipe or
// device), and gives its size; kNoPlatformFile else, nothing there among
// it. It is opened sharing everything, so that no run waits on it, and is
// closed with PlatformCloseFile.
PlatformFile PlatformOpenEarlierFile(const PlatformFolder* folder, const char* name, uint64_t* size,
                                     bool utf8Name = false);

// Reads up to size bytes of file from offset: how many it read, 0 at the
// file's end, -1 when reading failed.
long long PlatformReadFileAt(PlatformFile file, uint64_t offset, char* bytes, size_t size);

// Opens path for reading only when it is a plain file, and neither it nor
// its folder is a link, a junction, a pipe or a device; null else.
FILE* PlatformOpenPlainFile(const char* path);

enum HoldOutcome {
    kHoldTaken,         // held by this run now
    kHoldByAnother,     // a live run holds it, and went on holding it past the wait
    kHoldNameIsLink,    // the name is taken by a link or junction, left as it is
    kHoldNameIsFolder,  // by a folder
    kHoldNameIsSpecial, // by a pipe, a device or the like
    kHoldFailed,        // it could not be made: PlatformLastProblem tells why
};

// Holds the file name of folder, made when it is missing, until
// PlatformReleaseFile: a mark that this run alone may rewrite what the file
// stands for. One that a live run holds is waited for, ten seconds at most;
// one that no live run holds (an empty file a copy or a crash left) is taken
// over at once; anything but a plain file of the folder is never opened,
// and told by *outcome at once. kNoPlatformFile when it is not held. The
// calls live in platform/hold_file_*.cpp.
PlatformFile PlatformHoldFile(const PlatformFolder* folder, const char* name, HoldOutcome* outcome);

// Lets the file go, and removes it: it was only ever the mark. Only the file
// that was held is removed, never one that took its name since.
void PlatformReleaseFile(PlatformFile held, const PlatformFolder* folder, const char* name);

#endif
