#include "page_writer.h"

#include "file_names.h"
#include "output_names.h"
#include "page_names.h"
#include "page_record.h"
#include "platform.h"

#include <cstdio>
#include <cstring>
#include <new>

char g_pagePath[kPagePathSize];
const char* g_titlePrefix;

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
