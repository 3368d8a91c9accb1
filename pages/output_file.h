#ifndef PAGES_OUTPUT_FILE_H
#define PAGES_OUTPUT_FILE_H

// The files of an output folder, each written whole or not at all: made as a
// temporary of its folder and put in place with one rename, or made new in
// place; compared first with the file of its name, and left as it is when
// it holds the bytes already. Pages, indexes, the list of functions and the
// warnings' log are all written so.

#include "platform.h"
#include "run_state.h"
#include "same_bytes.h"

#include <string>

// A file of the output folder being written: a temporary until it is put in
// place, whole, with one rename; or, for a page whose name nothing holds
// yet, the new file itself (under Wine a rename costs a run over thousands
// of pages more than twice its time: docs/performance.md). While its bytes
// are those of the file of its name already, it is only compared with that
// file (same_bytes.h), and made where they first differ.
struct OutputFile {
    PlatformFile file = kNoPlatformFile;
    bool inPlace = false;  // the new file itself, no temporary
    bool utf8Name = false; // its name is UTF-8
    char temporary[kTemporaryNameSize] = {};
    EarlierFile earlier;     // the file of its name, while every byte so far is the same
    bool unchanged = false;  // put in place: it held the bytes already, and was left as it was
    const char* path = nullptr;        // the file's, and the folder it is written in,
    PlatformFolder* folder = nullptr;  // for when its bytes come to differ
};

// The output folder as the run's own thread holds it open, for the pages it
// writes itself and the index; released when the run ends.
extern PlatformFolder g_runOutputFolder;

// Opens the file at path (a page or an index, its name UTF-8 when
// utf8Name) in the output folder that holds it: the plain file that stands
// there already, to be compared with, or else a temporary. *folder is opened first when it is not open or is
// another folder, the folder made when missing, and opened again with one
// more try when the temporary cannot be made although it was open (the
// folder was removed since): every file finds the folder as if made just
// before. With newInPlace, a file whose name nothing holds is made itself,
// without a temporary. False, with *problem, when the file cannot be
// written. Without compare, no file is looked for: the output folder was
// not there as the run began. path and *folder must last as long as file is
// open.
bool OpenOutputFile(const char* path, bool utf8Name, PlatformFolder* folder, OutputFile* file, NotWrittenReason* problem,
                    bool newInPlace, bool compare = true);

// Makes the file at path, or its temporary, as OpenOutputFile does once it
// found no file of the name to compare with: for a temporary of the folder
// that is no file of its own (a page's spill), without newInPlace.
bool CreateOutputFile(const char* path, bool utf8Name, PlatformFolder* folder, OutputFile* file,
                      NotWrittenReason* problem, bool newInPlace);

// Writes bytes to file, or compares them while it is compared; false when
// they did not reach it.
bool WriteToOutputFile(OutputFile* file, const char* bytes, size_t size);

// Closes what file writes to; false when the system reports that writing
// it failed.
bool CloseOutputFile(OutputFile* file);

// Puts the closed temporary of file in place as path's file when whole, and
// removes it else; false, with *problem, when the file is not in place (not
// whole: *problem is the caller's, why the writing failed). A file compared
// to its end with every byte the same is in place as it is, with
// file->unchanged. A file that was there stays as it was unless the whole
// new one replaced it.
bool PutOutputFile(const char* path, const PlatformFolder* folder, OutputFile* file, bool whole,
                   NotWrittenReason* problem);

// Closes and removes the file at path, which will not be whole: its
// temporary, or the new file this run made.
void AbandonOutputFile(const char* path, const PlatformFolder* folder, OutputFile* file);

// Opens g_runOutputFolder, the folder of the page file at path, when it is
// there; false, and nothing made, when it is not.
bool OpenRunOutputFolder(const char* path);

// Opens g_runOutputFolder for the page file at path, making the folder when
// it is missing, unless it is open already: before the writer threads start,
// which take their copies of it.
void HoldRunOutputFolder(const char* path);

// Writes bytes whole to the page file at path through file on this thread,
// as the calls above do; false, with *problem, when it is not in place.
bool WriteOutputFile(const char* path, bool utf8Name, const std::string& bytes, PlatformFolder* folder, OutputFile* file,
                     NotWrittenReason* problem);

// Why a file was not written, from what the system said of the failure.
NotWrittenReason ReasonOfProblem(PlatformProblem problem);

// Closes the run's hold on its output folder.
void ReleaseRunOutputFolder();

#endif
