#include "output_file.h"

#include "run_state.h"

#include <cstring>

PlatformFolder g_runOutputFolder;

namespace {

// The reason a put outcome gives for a file not written.
NotWrittenReason ReasonOf(PutOutcome outcome)
{
    switch (outcome) {
    case kPutNameIsLink: return kNameIsLink;
    case kPutNameIsFolder: return kNameIsFolder;
    case kPutNameIsSpecial: return kNameIsSpecial;
    case kPutNameShortened: return kNameShortened;
    default: return ReasonOfProblem(PlatformLastProblem());
    }
}

// The part of path that the user named: the run's named folder when path
// is in the run's folder; else none (the folder above the output folder).
size_t NamedLengthOf(const char* path)
{
    size_t prefix = strlen(g_folderPrefix);
    return g_namedPrefixLength > 0 && strncmp(path, g_folderPrefix, prefix) == 0 ? g_namedPrefixLength : 0;
}

// Opens the output folder that path names a file in, into *folder, unless
// it holds that folder open already. No memory is asked for: a writer
// thread calls it, and the run goes on when memory runs out.
FolderOpening OpenFolderOf(const char* path, PlatformFolder* folder, bool again, bool make = true)
{
    const char* last = strrchr(path, '\\');
    size_t length = last != nullptr ? static_cast<size_t>(last - path) : 0;
    if (length == 0 || length >= sizeof folder->path)
        return kFolderMissing;
    if (!again && folder->handle != -1 && strncmp(folder->path, path, length) == 0 && folder->path[length] == '\0')
        return kFolderOpened;
    // A writer thread takes the folder as the run's thread opened and
    // checked it: under Wine each look at a path costs a look at every
    // folder above it.
    const PlatformFolder& run = g_runOutputFolder;
    if (!again && folder != &run && run.handle != -1 && strncmp(run.path, path, length) == 0 &&
        run.path[length] == '\0' && PlatformCopyOutputFolder(&run, folder))
        return kFolderOpened;
    char name[sizeof folder->path];
    memcpy(name, path, length);
    name[length] = '\0';
    return PlatformOpenOutputFolder(name, NamedLengthOf(path), make, folder);
}

}  // namespace

// Makes the file at path, or its temporary, as OpenOutputFile tells.
bool CreateOutputFile(const char* path, bool utf8Name, PlatformFolder* folder, OutputFile* file,
                      NotWrittenReason* problem, bool newInPlace)
{
    // Opening the folder costs system calls; before every page of a run with
    // thousands of them that is a good part of the run. So it is opened on
    // the writer's first page and after a page failed to open, and opened
    // again with one more try when a temporary cannot be made in it.
    *problem = kNoReason;
    bool wasOpen = folder->handle != -1;
    file->file = kNoPlatformFile;
    file->utf8Name = utf8Name;
    file->temporary[0] = '\0';
    for (int attempt = 0; attempt < 2; ++attempt) {
        FolderOpening opening = OpenFolderOf(path, folder, attempt > 0);
        if (opening != kFolderOpened) {
            *problem = opening == kFolderIsLink      ? kOutputFolderIsLink
                       : opening == kFolderNotFolder ? kFileInTheWay
                                                     : ReasonOfProblem(PlatformLastProblem());
            break;
        }
        file->inPlace = newInPlace;
        if (newInPlace)
            file->file = PlatformCreateNewFile(folder, strrchr(path, '\\') + 1, utf8Name);
        if (file->file == kNoPlatformFile) {
            file->inPlace = false;
            file->file = PlatformCreateTemporary(folder, file->temporary);
        }
        *problem = file->file == kNoPlatformFile ? ReasonOfProblem(PlatformLastProblem()) : kNoReason;
        if (file->file != kNoPlatformFile || !wasOpen)
            break;
    }
    if (file->file == kNoPlatformFile && *problem != kOutputFolderIsLink)
        PlatformCloseOutputFolder(folder);  // the next file opens it afresh
    return file->file != kNoPlatformFile;
}

// The bytes differ from the earlier file's from here on: a temporary is made

namespace {

// after all, and starts with the bytes that matched. False when it cannot
// be made or given them.
bool WriteOverEarlier(OutputFile* file)
{
    NotWrittenReason problem = kNoReason;  // the folder was open: its outcome is the file's alone
    bool made = CreateOutputFile(file->path, file->utf8Name, file->folder, file, &problem, false) &&
                CopyMatchedBytes(file->earlier, file->file);
    CloseEarlierFile(&file->earlier);
    return made;
}

}  // namespace

bool OpenOutputFile(const char* path, bool utf8Name, PlatformFolder* folder, OutputFile* file, NotWrittenReason* problem,
                    bool newInPlace, bool compare)
{
    file->path = path;
    file->folder = folder;
    file->unchanged = false;
    file->utf8Name = utf8Name;
    // A file that holds the bytes already is to be left as it is, so the one
    // there is compared first; no file is made before a byte differs.
    if (compare && OpenFolderOf(path, folder, false) == kFolderOpened &&
        OpenEarlierFile(folder, strrchr(path, '\\') + 1, &file->earlier, utf8Name)) {
        *problem = kNoReason;
        file->file = kNoPlatformFile;
        return true;
    }
    return CreateOutputFile(path, utf8Name, folder, file, problem, newInPlace);
}

bool OpenRunOutputFolder(const char* path)
{
    return OpenFolderOf(path, &g_runOutputFolder, false, false) == kFolderOpened;
}

bool WriteToOutputFile(OutputFile* file, const char* bytes, size_t size)
{
    if (file->earlier.file != kNoPlatformFile && !MatchEarlier(&file->earlier, bytes, size) && !WriteOverEarlier(file))
        return false;
    if (file->earlier.file != kNoPlatformFile)
        return true;  // the same so far
    return file->file != kNoPlatformFile && PlatformWriteFile(file->file, bytes, size);
}

bool CloseOutputFile(OutputFile* file)
{
    return file->file == kNoPlatformFile || PlatformCloseFile(file->file);
}

bool PutOutputFile(const char* path, const PlatformFolder* folder, OutputFile* file, bool whole,
                   NotWrittenReason* problem)
{
    if (file->earlier.file != kNoPlatformFile) {
        // Compared to the end: the file there holds these bytes, or it is
        // the start of them and is written after all.
        if (whole && MatchedWhole(file->earlier)) {
            CloseEarlierFile(&file->earlier);
            file->unchanged = true;
            *problem = kNoReason;
            return true;
        }
        if (whole && !WriteOverEarlier(file)) {
            whole = false;
            *problem = ReasonOfProblem(PlatformLastProblem());
        }
        CloseEarlierFile(&file->earlier);
        if (!CloseOutputFile(file) && whole) {
            whole = false;
            *problem = ReasonOfProblem(PlatformLastProblem());
        }
    }
    file->file = kNoPlatformFile;
    const char* name = file->inPlace ? strrchr(path, '\\') + 1 : file->temporary;
    if (!whole) {
        if (name[0] != '\0')
            PlatformRemoveOwnFile(folder, name, file->inPlace && file->utf8Name);  // cut short is worse than none; *problem told why
        return false;
    }
    *problem = kNoReason;
    if (file->inPlace)
        return true;
    PutOutcome outcome = PlatformPutInPlace(folder, file->temporary, strrchr(path, '\\') + 1, file->utf8Name);
    *problem = ReasonOf(outcome);
    return outcome == kPutInPlace;
}

void AbandonOutputFile(const char* path, const PlatformFolder* folder, OutputFile* file)
{
    CloseEarlierFile(&file->earlier);
    if (file->file == kNoPlatformFile)
        return;
    (void)PlatformCloseFile(file->file);
    file->file = kNoPlatformFile;
    PlatformRemoveOwnFile(folder, file->inPlace ? strrchr(path, '\\') + 1 : file->temporary, file->inPlace && file->utf8Name);
}

bool WriteOutputFile(const char* path, bool utf8Name, const std::string& bytes, PlatformFolder* folder,
                     OutputFile* file, NotWrittenReason* problem)
{
    if (!OpenOutputFile(path, utf8Name, folder, file, problem, true))
        return false;
    bool whole = WriteToOutputFile(file, bytes.data(), bytes.size());
    if (!whole)
        *problem = ReasonOfProblem(PlatformLastProblem());
    if (!CloseOutputFile(file) && whole) {
        *problem = ReasonOfProblem(PlatformLastProblem());
        whole = false;
    }
    return PutOutputFile(path, folder, file, whole, problem);
}

void HoldRunOutputFolder(const char* path)
{
    (void)OpenFolderOf(path, &g_runOutputFolder, false);  // a failure is the first page's to tell
}

void ReleaseRunOutputFolder()
{
    PlatformCloseOutputFolder(&g_runOutputFolder);
}
NotWrittenReason ReasonOfProblem(PlatformProblem problem)
{
    switch (problem) {
    case kProblemDiskFull: return kDiskFull;
    case kProblemReadOnly: return kReadOnly;
    case kProblemTooLong: return kPathTooLong;
    case kProblemMemory: return kOutOfMemory;
    case kProblemInTheWay: return kFileInTheWay;
    case kProblemHeld: return kHeldByProgram;
    case kProblemElsewhere: return kOutputFolderIsLink;
    case kProblemUnknown: break;
    }
    return kNoReason;
}
