#include "page_writer.h"

#include "file_names.h"
#include "output_names.h"
#include "page_names.h"
#include "page_record.h"
#include "paths.h"
#include "platform.h"

#include <cstdio>
#include <cstring>
#include <new>

char g_pagePath[kPagePathSize];
const char* g_titlePrefix;
PlatformFolder g_runOutputFolder;

namespace {

// The header: its head up to the title's first field, the source file's
// name (PageTitles), then the rest.
const char kHeaderStart[] = "<html>\n<head><title>";
const char kHeaderRest[] =
    " - %s</title></head>\n<body>\n<p  style=\"font-size: 12pt\">\n"
    "<font style=\"font-size: 14pt\"><b>%s</b></font><br>\n";
const char kAuthorTemplate[] = "<font style=\"font-size: 9pt\">%s</font><br>\n";
const char kDescriptionTemplate[] = "<br>%s<br>\n";
const char kParametersHeading[] = "<br><b>Parameters:</b><br>\n";
const char kReturnValueHeading[] = "<br><b>Return Value:</b><br>\n";
const char kItemTemplate[] = "<font style=\"margin-left: 30px\">%s</font><br>\n";
const char kRemarksHeading[] = "<br><b>Remarks:</b><br>\n";
const char kRemarkTemplate[] = "%s<br>\n";
const char kFooter[] = "<br></p>\n</body>\n</html>\n";

// Appends text to g_pagePath at *length; false when it would not fit.
bool AppendToPagePath(size_t* length, const char* text)
{
    size_t count = strlen(text);
    if (count >= sizeof g_pagePath - *length)
        return false;
    memcpy(g_pagePath + *length, text, count + 1);
    *length += count;
    return true;
}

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

bool CreateOutputFile(const char* path, bool utf8Name, PlatformFolder* folder, OutputFile* file,
                      NotWrittenReason* problem, bool newInPlace);

// Every text a page takes from its source goes through here, so that a page
// not yet named learns whether it is UTF-8.
void WritePiece(Page* page, const char* format, const char* text)
{
    if (!page->open)
        return;
    if (!page->named && text != nullptr)
        CheckUtf8(&page->check, text);
    WriteTemplate(&page->writer, format, &text);
}

}  // namespace

char* SanitizePageName(char* text)
{
    for (char* p = text; *p != '\0'; ++p) {
        // No Windows file system holds a control character in a name: a tab
        // left behind a name, or a CR of a CR CR LF line end, would lose the
        // page.
        if (static_cast<unsigned char>(*p) < 32) {
            *p = '_';
            continue;
        }
        switch (*p) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            *p = '_';
            break;
        default:
            break;
        }
    }
    return text;
}

void MakePageTitles(const char* prefix, PageTitles* titles)
{
    titles->ansi = prefix != nullptr ? prefix : "(null)";
    // Kept as the run's record is: once memory ran out in the run, its pages
    // are ANSI pages, as every page was before, which needs no memory.
    titles->utf8Head.clear();
    titles->ansiHead.clear();
    titles->roomedHead.clear();
    UnlessMemoryRanOut([&] {
        std::string utf8;
        if (!PlatformAnsiToUtf8(titles->ansi, &utf8))
            utf8 = titles->ansi;  // no better spelling: its own bytes
        std::string utf8Head = kUtf8Mark, ansiHead;
        TextWriter writer;
        StartTextInMemory(&writer, &utf8Head);
        WriteText(&writer, kHeaderStart);
        WriteText(&writer, utf8.c_str());
        bool whole = !writer.failed;
        StartTextInMemory(&writer, &ansiHead);
        WriteText(&writer, kHeaderStart);
        WriteText(&writer, titles->ansi);
        if (!whole || writer.failed)
            throw std::bad_alloc();
        // The room's bytes are the UTF-8 head's own, never kept.
        std::string roomedHead = utf8Head.substr(0, utf8Head.size() - ansiHead.size()) + ansiHead;
        titles->utf8Head.swap(utf8Head);
        titles->ansiHead.swap(ansiHead);
        titles->roomedHead.swap(roomedHead);
    });
}

void MakePageFileName(const char* name, bool utf8, char (&fileName)[kPageFileNameSize])
{
    size_t length = strnlen(name, kPageNameSize - 1);
    memcpy(fileName + 1, name, length);
    memcpy(fileName + 1 + length, kPageFileEnd, sizeof kPageFileEnd);
    SanitizePageName(fileName + 1);
    if (utf8)
        ReplaceNonUtf8(fileName + 1, '_');  // a page marked UTF-8 may hold bytes of none
    bool device = IsReservedDeviceName(fileName + 1, utf8);
    if (device)
        fileName[0] = '_';
    else
        memmove(fileName, fileName + 1, length + sizeof kPageFileEnd);
}

PagePathOutcome BuildPagePath(const char* name, bool utf8, int entry, char (&fileName)[kPageFileNameSize],
                              int* firstOfName)
{
    g_pagePath[0] = '\0';
    MakePageFileName(name, utf8, fileName);
    GivePageFileName(fileName, sizeof fileName, utf8, entry, firstOfName);
    if (g_folderPrefix[0] == '\0')
        return kPagePathTooLong;  // never write relative to wherever the process stands
    int folderLength = BuildOutputPath("", g_pagePath, sizeof g_pagePath);
    if (folderLength < 0)
        return kPagePathTooLong;
    const size_t folderCharacters = static_cast<size_t>(folderLength) - PathPrefixLength(g_pagePath);
    // A name's characters are never more than its bytes: most names are
    // within the limits by their bytes alone, and are not counted.
    const size_t bytes = strlen(fileName);
    size_t characters = bytes;
    if (bytes > static_cast<size_t>(kMaxPageFileNameLength) || folderCharacters + bytes > static_cast<size_t>(kMaxPagePathLength))
        characters = FileNameCharacters(fileName, utf8);
    if (characters > static_cast<size_t>(kMaxPageFileNameLength))
        return kPageNameTooLong;
    size_t length = static_cast<size_t>(folderLength);
    if (!AppendToPagePath(&length, fileName))
        return kPagePathTooLong;
    return folderCharacters + characters <= static_cast<size_t>(kMaxPagePathLength) ? kPagePathMade : kPagePathTooLong;
}

std::string PathForReport(const std::string& path, bool utf8Name)
{
    if (!utf8Name)
        return path;
    size_t name = path.rfind('\\') + 1;  // 0 without a folder
    std::string ansi;
    (void)PlatformUtf8ToAnsi(std::string_view(path).substr(name), &ansi);  // '?' for what the code page lacks
    return path.substr(0, name) + ansi;
}

bool OpenPageAtPath(Page* page)
{
    page->inMemory = false;
    page->partsSent = false;
    page->problem = kNoReason;
    page->open = OpenOutputFile(page->path, page->utf8, &g_runOutputFolder, &page->output, &page->problem, true,
                                page->compareEarlier);
    if (page->open)
        StartTextToFile(&page->writer, &page->output);
    return page->open;
}

void StartPageInMemory(Page* page)
{
    page->inMemory = true;
    page->partsSent = false;
    page->problem = kNoReason;
    page->bytes.clear();
    StartTextInMemory(&page->writer, &page->bytes);
    page->open = true;
}

void SettlePageHeader(Page* page)
{
    if (!page->roomInFront)
        return;
    page->roomInFront = false;
    const PageTitles& titles = *page->titles;
    if (page->utf8)
        memcpy(&page->bytes[0], titles.utf8Head.data(), titles.utf8Head.size());
    const size_t room = titles.utf8Head.size() - titles.ansiHead.size();
    if (page->utf8)
        return;
    page->bytes.erase(0, room);
    page->headerLength -= room;
}

bool SpillPage(Page* page)
{
    if (!page->spilling) {
        // Any name of the output folder finds it; the spill is a temporary.
        char path[kOutputFolderPathSize + 16];
        NotWrittenReason problem = kNoReason;
        if (BuildOutputPath(kIndexFileName, path, sizeof path) < 0 ||
            !CreateOutputFile(path, false, &g_runOutputFolder, &page->spill, &problem, false))
            return false;
        page->spilling = true;
        page->spilled = 0;
    }
    size_t behind = page->bytes.size() - page->headerLength;
    if (!PlatformWriteFile(page->spill.file, page->bytes.data() + page->headerLength, behind))
        return false;
    page->spilled += behind;
    page->bytes.resize(page->headerLength);  // shorter: keeps its block for what comes
    return true;
}

void TakeBackSpill(Page* page)
{
    if (!page->spilling)
        return;
    page->spilling = false;
    bool closed = PlatformCloseFile(page->spill.file);
    page->spill.file = kNoPlatformFile;
    char path[kPlatformFolderPathSize + kTemporaryNameSize];
    int made = snprintf(path, sizeof path, "%s\\%s", g_runOutputFolder.path, page->spill.temporary);
    bool fits = made > 0 && static_cast<size_t>(made) < sizeof path;
    FILE* spill = closed && fits && page->open ? PlatformOpenPlainFile(path) : nullptr;
    unsigned long long left = page->spilled;
    char block[kWriteBlockSize];
    for (size_t got; spill != nullptr && left > 0 && (got = fread(block, 1, sizeof block, spill)) > 0;) {
        got = got < left ? got : static_cast<size_t>(left);
        WriteRaw(&page->writer, block, got);
        left -= got;
    }
    if (spill != nullptr)
        fclose(spill);
    if (left > 0)
        page->writer.failed = true;  // cut short: the page is not whole
    PlatformRemoveOwnFile(&g_runOutputFolder, page->spill.temporary);
}

void DropSpill(Page* page)
{
    if (!page->spilling)
        return;
    page->spilling = false;
    AbandonOutputFile(page->spill.temporary, &g_runOutputFolder, &page->spill);
}

bool MovePageToItsFile(Page* page)
{
    if (!OpenPageAtPath(page))
        return false;
    // The bytes are a file's already, their line ends translated.
    if (!WriteToOutputFile(&page->output, page->bytes.data(), page->bytes.size()))
        page->writer.failed = true;
    page->bytes.clear();
    return true;
}

namespace {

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

void WritePageHeader(Page* page, const char* name)
{
    if (!page->open)
        return;
    // Not yet named, the page gets the ANSI head with room in front for the
    // longer UTF-8 one (SettlePageHeader): no memory is asked for once it is
    // named. Once memory ran out there are no heads: the ANSI one as ever.
    const PageTitles& titles = *page->titles;
    bool room = !page->named && !titles.roomedHead.empty();
    const std::string& head = room ? titles.roomedHead : page->named && page->utf8 ? titles.utf8Head : titles.ansiHead;
    if (!head.empty()) {
        WriteRaw(&page->writer, head.data(), head.size());
    } else {
        WriteText(&page->writer, kHeaderStart);
        WriteText(&page->writer, titles.ansi);
    }
    const char* texts[] = {name, name};
    WriteTemplate(&page->writer, kHeaderRest, texts);
    page->roomInFront = room && !page->writer.failed;
    page->headerLength = !page->named && !page->writer.failed ? page->bytes.size() : 0;
}

void WriteAuthorLine(Page* page, const char* text) { WritePiece(page, kAuthorTemplate, text); }
void WriteDescriptionLine(Page* page, const char* text) { WritePiece(page, kDescriptionTemplate, text); }
void WriteParametersHeading(Page* page) { WritePiece(page, kParametersHeading, nullptr); }
void WriteReturnValueHeading(Page* page) { WritePiece(page, kReturnValueHeading, nullptr); }
void WriteItemLine(Page* page, const char* text) { WritePiece(page, kItemTemplate, text); }
void WriteRemarksHeading(Page* page) { WritePiece(page, kRemarksHeading, nullptr); }
void WriteRemarkLine(Page* page, const char* text) { WritePiece(page, kRemarkTemplate, text); }

void WritePageFooter(Page* page) { WritePiece(page, kFooter, nullptr); }

bool ClosePageFile(Page* page)
{
    page->open = false;
    bool whole = FinishTextWriter(&page->writer);  // closes the temporary
    if (!whole)
        page->problem = ReasonOfProblem(page->writer.problem);
    return PutOutputFile(page->path, &g_runOutputFolder, &page->output, whole, &page->problem);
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

