// The source scanner: tags on a line decide what goes into the open page.

#include "scanner.h"

#include "page_queue.h"
#include "page_record.h"
#include "page_writer.h"
#include "run_state.h"
#include "source_reader.h"

#include <cstring>
#include <new>
#include <string>

namespace {

enum Tag { kFunction, kAuthorDate, kDescription, kParam, kReturn, kRemark, kNoTag };

// In the order every line is tested: the first one found decides.
const char* const kTags[] = {"@function", "@author&date", "@description", "@param", "@return", "@remark"};

// Headings still to be written to the open page, each once, ahead of the
// first item of its kind.
struct PendingHeadings {
    bool parameters;
    bool returnValue;
    bool remarks;
};

void SetAllPending(PendingHeadings* pending)
{
    pending->parameters = pending->returnValue = pending->remarks = true;
}

// Finds the deciding tag of line and points *text at the tag text: what
// follows the tag once tabs, spaces and colons are skipped. Every tag begins
// with '@', so one pass over the line's '@'s meets each tag first where it
// first occurs, and the earliest tag of the table order found decides.
Tag FindTag(char* line, char** text)
{
    int found = kNoTag;
    char* foundAt = nullptr;
    for (char* at = strchr(line, '@'); at != nullptr && found != kFunction; at = strchr(at + 1, '@')) {
        for (int tag = kFunction; tag < found; ++tag) {
            if (strncmp(at, kTags[tag], strlen(kTags[tag])) == 0) {
                found = tag;
                foundAt = at;
                break;
            }
        }
    }
    if (found == kNoTag)
        return kNoTag;
    char* p = foundAt + strlen(kTags[found]);
    while (*p == '\t' || *p == ' ' || *p == ':')
        ++p;
    *text = p;
    return static_cast<Tag>(found);
}

// Writes a piece of the page with write. When memory runs out as a page in
// memory takes it, the piece is taken back, the rest of the run's pages are
// written on this thread, and the piece is written again there.
template <typename Write>
void ComposeSafely(Page* page, Write write)
{
    size_t before = page->bytes.size();
    write();
    if (!page->open || !page->inMemory || !page->writer.failed)
        return;
    page->bytes.resize(before);  // shorter: needs no memory
    page->writer.failed = false;
    WritePagesHere(page);
    write();
}

// The page is whole: it goes to be written, and its outcome reaches the
// run's record.
void CloseOpenPage(Page* page)
{
    if (!page->open)
        return;
    ComposeSafely(page, [page] { WritePageFooter(page); });
    QueuePagePart(page, true);
}

// A "@function" line: the page name is the tag text without its line end.
void StartPage(Page* page, char* text)
{
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';

    int number = ++g_pagesTried;
    bool named = BuildPagePath(text);
    int entry = RecordPage(text, named ? strrchr(g_pagePath, '\\') + 1 : nullptr);
    page->open = false;
    if (named) {
        BeginPage(page, number, entry);
    } else {
        std::string path;
        try {
            path = DescribePagePath(text);
        } catch (const std::bad_alloc&) {
            // out of memory the report names no path; the page is counted all the same
        }
        QueueUnwrittenPage(number, entry, path, kPathTooLong);
    }
    g_tagsFound = true;
    ComposeSafely(page, [page, text] { WritePageHeader(page, text); });
}

// Writes an item under its heading, putting the heading first when the page
// has none of its kind yet.
void WriteUnderHeading(Page* page, bool* headingPending, void (*writeHeading)(Page*),
                       void (*writeItem)(Page*, const char*), const char* text)
{
    if (*headingPending)
        writeHeading(page);
    *headingPending = false;
    writeItem(page, text);
}

// A tag line other than "@function". With no page open (ahead of the first
// "@function", or after a page could not be opened) there is nowhere to put
// it, and the headings stay pending for the next page.
void AddToPage(Page* page, PendingHeadings* pending, Tag tag, const char* text)
{
    if (!page->open)
        return;
    switch (tag) {
    case kAuthorDate:
        WriteAuthorLine(page, text);
        break;
    case kDescription:
        WriteDescriptionLine(page, text);
        break;
    case kParam:
        WriteUnderHeading(page, &pending->parameters, WriteParametersHeading, WriteItemLine, text);
        break;
    case kReturn:
        WriteUnderHeading(page, &pending->returnValue, WriteReturnValueHeading, WriteItemLine, text);
        break;
    case kRemark:
        WriteUnderHeading(page, &pending->remarks, WriteRemarksHeading, WriteRemarkLine, text);
        break;
    default:
        break;
    }
}

}  // namespace

void ProcessSourceFile(const char* path)
{
    SourceReader reader;
    switch (OpenSourceReader(&reader, path)) {
    case kSourceOpened:
        break;
    case kSourceNotOpened:
        NoteFileNotRead(path);
        return;
    case kSourceInUtf16:
        NoteFileNotRead(path, "UTF-16; save it as ANSI or UTF-8");
        return;
    }

    Page page;
    page.open = false;
    page.inMemory = false;
    PendingHeadings pending;
    SetAllPending(&pending);

    char line[kSourceLineSize];
    while (ReadTaggedPiece(&reader, line) >= 0) {
        char* text = nullptr;
        Tag tag = FindTag(line, &text);
        if (tag == kFunction) {
            // A stop lets the open page end here, whole, and begins no other.
            if (StopRequested())
                break;
            CloseOpenPage(&page);
            SetAllPending(&pending);
            StartPage(&page, text);
        } else if (tag != kNoTag) {
            PendingHeadings before = pending;
            ComposeSafely(&page, [&] {
                pending = before;
                AddToPage(&page, &pending, tag, text);
            });
            if (page.inMemory && page.bytes.size() >= kPagePartSize)
                QueuePagePart(&page, false);  // a long page goes in parts, in bounded memory
        }
    }
    CloseOpenPage(&page);
    CloseSourceReader(&reader);
}
