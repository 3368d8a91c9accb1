// The source scanner: tags on a line decide what goes into the open page.

#include "scanner.h"

#include "page_queue.h"
#include "page_record.h"
#include "page_writer.h"
#include "run_state.h"
#include "source_reader.h"
#include "tag_warnings.h"
#include "tags.h"

#include <cstring>
#include <new>
#include <string>

static_assert(kSourceLineSize <= kPageNameSize, "a page's name is at most a piece of a line");

const char* const kTags[kNoTag] = {"@function", "@author&date", "@description", "@param", "@return", "@remark"};

namespace {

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

// Finds the deciding tag of line, points *tagAt at it and *text at the tag
// text: what follows the tag once tabs, spaces and colons are skipped. Every
// tag begins with '@', so one pass over the line's '@'s meets each tag first
// where it first occurs, and the earliest tag of the table order found
// decides.
Tag FindTag(char* line, char** tagAt, char** text)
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
    *tagAt = foundAt;
    *text = p;
    return static_cast<Tag>(found);
}

// The page's kind is decided: a UTF-8 page when its source is marked so, or
// when its name and tag texts held bytes beyond ASCII and each was UTF-8;
// else a page of the ANSI code page, as every page was before. It is given
// its file name in the run, numbered when an earlier page was given that
// name, and goes on to be written; one without a path is told as not
// written, and the tags up to the next page find it closed.
void NamePage(Page* page)
{
    page->named = true;
    page->utf8 = !page->titles->utf8Head.empty() &&
                 (page->markedUtf8 || (page->check.beyondAscii && !page->check.invalid));
    // A page that spilled puts the rest of its bytes behind its header there
    // too, and is written on this thread; one whose bytes cannot all go
    // there would be out of order, and is not written.
    bool cut = page->spilling && !SpillPage(page);
    NotWrittenReason cutBy = cut ? ReasonOfProblem(PlatformLastProblem()) : kNoReason;
    SettlePageHeader(page);
    char fileName[kPageFileNameSize];
    int firstOfName = -1;
    PagePathOutcome made = BuildPagePath(page->name, page->utf8, page->entry, fileName, &firstOfName);
    RecordPageFileName(page->entry, fileName, page->utf8, firstOfName);  // the name is given, written or not
    if (made == kPagePathMade && !cut) {
        BeginPage(page, page->spilling);
        TakeBackSpill(page);
        return;
    }
    DropSpill(page);
    page->open = false;
    page->bytes.clear();
    std::string path;
    try {
        path = PathForReport(OutputFolderPath() + fileName, page->utf8);
    } catch (const std::bad_alloc&) {
        // out of memory the report names no path; the page is counted all the same
    }
    QueueUnwrittenPage(page->number, page->entry, path,
                       made == kPageNameTooLong   ? kNameTooLong
                       : made == kPagePathTooLong ? kPathTooLong
                                                  : cutBy);
}

// Writes a piece of the page with write. When memory runs out as a page in
// memory takes it, the piece is taken back, the page is named by what it
// holds so far when it was not, the rest of the run's pages are written on
// this thread, and the piece is written again there.
template <typename Write>
void ComposeSafely(Page* page, Write write)
{
    size_t before = page->bytes.size();
    write();
    if (!page->open || !page->inMemory || !page->writer.failed)
        return;
    page->bytes.resize(before);  // shorter: needs no memory
    page->writer.failed = false;
    if (!page->named)
        NamePage(page);
    WritePagesHere(page);
    write();
}

// The page is whole: named now if its texts had not decided it yet, it goes
// to be written, and its outcome reaches the run's record.
void CloseOpenPage(Page* page)
{
    if (!page->open)
        return;
    ComposeSafely(page, [page] { WritePageFooter(page); });
    if (page->open && !page->named)
        NamePage(page);
    QueuePagePart(page, true);
}

// A "@function" line: the page name is the tag text without its line end.
// The page is put together in memory until it is named: at once when its
// source is marked UTF-8 or its name is no UTF-8, else when a text is no
// UTF-8 or when it closes.
void StartPage(Page* page, char* text, bool markedUtf8, const PageTitles* titles)
{
    size_t length = strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[--length] = '\0';

    int number = ++g_pagesTried;
    int entry = RecordPage(text);
    memcpy(page->name, text, length + 1);
    page->named = false;
    page->utf8 = false;
    page->roomInFront = false;
    page->headerLength = 0;
    page->spilling = false;
    page->markedUtf8 = markedUtf8;
    page->check = Utf8Check();
    CheckUtf8(&page->check, page->name);
    page->titles = titles;
    ComposePage(page, number, entry);
    g_tagsFound = true;
    if (page->markedUtf8 || page->check.invalid)
        NamePage(page);
    ComposeSafely(page, [page] { WritePageHeader(page, page->name); });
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

void ProcessSourceFile(const PlatformFolder* folder, const char* name, const char* path)
{
    PageTitles titles;
    MakePageTitles(g_titlePrefix, &titles);
    SourceReader reader;
    switch (OpenSourceReader(&reader, folder, name)) {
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
    PendingHeadings pending;
    SetAllPending(&pending);
    TagWarnings warnings;
    StartTagWarnings(&warnings, path);

    char line[kSourceLineSize];
    while (ReadTaggedPiece(&reader, line) >= 0) {
        char* tagAt = nullptr;
        char* text = nullptr;
        Tag tag = FindTag(line, &tagAt, &text);
        bool pageWithoutPath = PageWithoutPath(page);
        if (tag == kFunction) {
            // A stop lets the open page end here, whole, and begins no other.
            if (StopRequested())
                break;
            CloseOpenPage(&page);
            NoteClosedPage(&warnings);
            SetAllPending(&pending);
            StartPage(&page, text, reader.utf8Mark, &titles);
        } else if (tag != kNoTag) {
            PendingHeadings before = pending;
            ComposeSafely(&page, [&] {
                pending = before;
                AddToPage(&page, &pending, tag, text);
            });
            if (page.open && !page.named && page.check.invalid)
                NamePage(&page);  // no UTF-8 page, whatever follows
            // A long page goes in parts, in bounded memory: once it is named,
            // to be written; before, to its spill, until its texts decide it
            // (named at once when the spill cannot be had).
            if (page.open && page.inMemory && page.bytes.size() >= kPagePartSize) {
                if (page.named)
                    QueuePagePart(&page, false);
                else if (!SpillPage(&page))
                    NamePage(&page);
            }
        }
        NoteTagWarnings(&warnings, {reader.pieceLine, line, tag, tagAt, text, page.entry, pageWithoutPath});
    }
    CloseOpenPage(&page);
    NoteClosedPage(&warnings);
    FinishTagWarnings(&warnings);
    CloseSourceReader(&reader);
}
