// The writer threads and the queue between them and the scanner. The queue
// is all they share, under its one lock; each writer owns the page in hand
// and what it knows of the output folder, the scanner owns the threads. A
// writer asks for no memory: the scanner makes room for all it hands over.

#include "page_queue.h"

#include "file_names.h"
#include "page_record.h"
#include "platform.h"
#include "run_state.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

int g_pageWriters;

namespace {

struct PagePart {
    int number = 0;     // the page's place in the run
    int entry = -1;     // its number in the run's record
    bool first = true;  // opens the file
    bool last = true;   // closes it
    bool utf8 = false;  // its file name is UTF-8
    bool compare = true;  // the file of its name is compared with first
    std::string path;   // on the first part only
    std::string bytes;
};

struct Outcome {
    int number;
    int entry;
    bool written;
    bool unchanged;  // the file held the page already, and was left as it was
    NotWrittenReason problem;
    std::string path;  // kept only for a page not written
    bool utf8;         // its file name is UTF-8
};

// A writer's page in hand: its file, and whether every part reached it.
struct PartWriter {
    OutputFile output;        // the page's file, or its temporary
    bool opened = false;
    bool whole = true;
    NotWrittenReason problem = kNoReason;
    int number = 0;
    int entry = -1;
    bool utf8 = false;
    std::string path;
    bool between = false;     // a long page is in hand between its parts
    PlatformFolder folder;    // the output folder as this writer holds it open
};

struct PageQueue {
    std::mutex lock;
    std::condition_variable work[kMostPageWriters];  // parts for that writer, or the end
    std::condition_variable room;                     // the scanner may go on
    std::condition_variable turn;                     // a writer may write again alone
    std::deque<PagePart> parts[kMostPageWriters];     // each writer's parts, oldest first
    size_t waitingBytes = 0;   // held by the parts in the queue
    int writing = 0;           // writers at work on a part
    int holding = 0;           // writers with a long page open between its parts
    int retriesWaiting = 0;    // writers waiting to write a cut page again alone
    bool retrying = false;     // one of them is at it
    bool scannerWaiting = false;
    bool abandon = false;      // memory ran out: a long page open is cut
    bool ending = false;       // no more parts: writers end when theirs are done
    int outcomesDue = 0;       // of pages handed over, still to come
    std::vector<Outcome> outcomes;  // in no order; room for those due is made ahead
};

PageQueue g_queue;                   // shared by the scanner and the writers
std::vector<std::thread> g_writers;  // this run's writer threads
bool g_writingStarted;               // the run has begun a page: writers chosen
int g_writersWanted;                 // writer threads to start with the first page handed over
bool g_folderLookedAt;               // the run's output folder was looked for, on its first page:
bool g_folderWasThere;               // it was there, and its files are compared before they are written
int g_pagesHere;                     // pages compared and written on the scanner's thread, before any writer
bool g_inLine;                       // the run's pages are written on the scanner's thread
int g_writerCount = 1;               // parts are shared out among this many writers

// The memory a part holds while it waits: its two blocks as allocated, and
// about as much again as the blocks' headers and the part itself take.
size_t BytesOf(const PagePart& part)
{
    return part.bytes.capacity() + part.path.capacity() + sizeof(PagePart) + 32;
}

// The queue's waits, each named for what it waits for, and the wakes that
// end them. Three kinds of wait need three kinds of condition: a writer's
// for its own parts (one each, so that a part wakes its writer alone), the
// scanner's for room or for idle writers, and a writer's for its turn to
// write alone. Every wait and wake is called with the lock held.

// A writer waits for a part of its own (while no one waits to write again
// alone), for the end, or for the rest of its long page in hand to be cut.
void WaitForPart(std::unique_lock<std::mutex>* hold, int index, const PartWriter& writer)
{
    const std::deque<PagePart>& mine = g_queue.parts[index];
    g_queue.work[index].wait(*hold, [&] {
        return (!mine.empty() && g_queue.retriesWaiting == 0) ||
               (mine.empty() && (g_queue.ending || (g_queue.abandon && writer.between)));
    });
}

void WakeWriter(int index) { g_queue.work[index].notify_one(); }

void WakeAllWriters()
{
    for (auto& work : g_queue.work)
        work.notify_one();
}

// Everything handed over is written, or cut; called with the lock held.
bool WritersIdle()
{
    for (int i = 0; i < g_writerCount; ++i) {
        if (!g_queue.parts[i].empty())
            return false;
    }
    return g_queue.writing == 0 && g_queue.holding == 0 && g_queue.retriesWaiting == 0;
}

// The scanner waits until bytes more fit among the parts waiting; a part
// always fits into an empty queue.
void WaitForRoom(std::unique_lock<std::mutex>* hold, size_t bytes)
{
    while (g_queue.waitingBytes > 0 && g_queue.waitingBytes + bytes > kWaitingBytesLimit) {
        g_queue.scannerWaiting = true;
        g_queue.room.wait(*hold);
    }
    g_queue.scannerWaiting = false;
}

// The scanner waits until every part handed over is written or cut.
void WaitForWritersIdle(std::unique_lock<std::mutex>* hold)
{
    g_queue.scannerWaiting = true;
    g_queue.room.wait(*hold, [] { return WritersIdle(); });
    g_queue.scannerWaiting = false;
}

// A writer's part is done: the scanner may be waiting for room or for the
// writers to be idle.
void TellScanner()
{
    if (g_queue.scannerWaiting)
        g_queue.room.notify_one();
}

// A writer waits until no other writer is at work and none writes alone.
void WaitForTurnAlone(std::unique_lock<std::mutex>* hold)
{
    g_queue.turn.wait(*hold, [] { return g_queue.writing == 0 && !g_queue.retrying; });
}

// The writers waiting to write alone may find their turn come.
void TellWritersWaitingAlone() { g_queue.turn.notify_all(); }

void PushOutcome(PartWriter* writer, bool written)
{
    g_queue.outcomes.push_back({writer->number, writer->entry, written, written && writer->output.unchanged,
                                writer->problem, written ? std::string() : std::move(writer->path),
                                writer->utf8});  // room made ahead
    --g_queue.outcomesDue;
}

// Writes one part of a page: the first opens its file, the last closes it.
void WritePart(PartWriter* writer, PagePart* part)
{
    if (part->first) {
        writer->path = std::move(part->path);
        writer->number = part->number;
        writer->entry = part->entry;
        writer->utf8 = part->utf8;
        writer->opened = OpenOutputFile(writer->path.c_str(), writer->utf8, &writer->folder, &writer->output,
                                        &writer->problem, true, part->compare);
        writer->whole = true;
    }
    if (!writer->opened)
        return;
    if (writer->whole && !WriteToOutputFile(&writer->output, part->bytes.data(), part->bytes.size())) {
        writer->whole = false;
        writer->problem = ReasonOfProblem(PlatformLastProblem());
    }
    if (part->last && !CloseOutputFile(&writer->output) && writer->whole) {
        writer->whole = false;
        writer->problem = ReasonOfProblem(PlatformLastProblem());
    }
}

// A whole page cut short may only have found the disk filled by the pages
// other writers had under way. Its temporary is gone, so that its own room
// is free again; it is written once more when no other writer is at work.
// True when it is in place then. Called with the lock not held, as a writer
// at work.
bool WriteAgainAlone(std::unique_lock<std::mutex>* hold, PartWriter* writer, const std::string& bytes)
{
    const char* path = writer->path.c_str();
    hold->lock();
    --g_queue.writing;
    ++g_queue.retriesWaiting;
    WaitForTurnAlone(hold);
    g_queue.retrying = true;
    ++g_queue.writing;
    hold->unlock();

    bool written = WriteOutputFile(path, writer->utf8, bytes, &writer->folder, &writer->output, &writer->problem);

    hold->lock();
    g_queue.retrying = false;
    if (--g_queue.retriesWaiting > 0)
        TellWritersWaitingAlone();
    else
        WakeAllWriters();
    hold->unlock();
    return written;
}

void RunPageWriter(int index)
{
    PartWriter writer;  // its folder not yet made: its first page makes it
    std::deque<PagePart>& mine = g_queue.parts[index];
    std::unique_lock<std::mutex> hold(g_queue.lock);
    for (;;) {
        WaitForPart(&hold, index, writer);
        if (mine.empty() && g_queue.abandon && writer.between) {
            // The rest of the long page in hand will not come: it is cut.
            AbandonOutputFile(writer.path.c_str(), &writer.folder, &writer.output);
            writer.between = false;
            --g_queue.holding;
            PushOutcome(&writer, false);
            TellScanner();
            continue;
        }
        if (mine.empty()) {
            PlatformCloseOutputFolder(&writer.folder);
            return;
        }
        PagePart part = std::move(mine.front());
        mine.pop_front();
        g_queue.waitingBytes -= BytesOf(part);
        ++g_queue.writing;
        if (!part.first) {
            --g_queue.holding;
            writer.between = false;
        }
        TellScanner();
        hold.unlock();

        WritePart(&writer, &part);
        bool written = false;
        if (part.last && writer.opened) {
            bool whole = writer.whole;
            written = PutOutputFile(writer.path.c_str(), &writer.folder, &writer.output, whole, &writer.problem);
            if (!whole && part.first)
                written = WriteAgainAlone(&hold, &writer, part.bytes);
        }

        hold.lock();
        --g_queue.writing;
        if (part.last) {
            PushOutcome(&writer, written);
        } else {
            ++g_queue.holding;
            writer.between = true;
        }
        if (g_queue.writing == 0 && g_queue.retriesWaiting > 0)
            TellWritersWaitingAlone();
        TellScanner();
    }
}

// On the run's first page: as many writers as asked for, or as there are
// processors up to the limit; none, and pages written in line, with one.
// The threads start with the first page handed over.
void ChooseWriters()
{
    g_writingStarted = true;
    int wanted = g_pageWriters;
    if (wanted <= 0)
        wanted = std::min(static_cast<int>(std::thread::hardware_concurrency()), kPageWriterLimit);
    g_writersWanted = std::min(std::max(wanted, 1), kMostPageWriters);
    g_inLine = g_writersWanted <= 1;
}

// Starts the writers chosen; fewer when threads cannot be had. False when
// there are none.
bool StartWriterThreads()
{
    try {
        g_writers.reserve(static_cast<size_t>(g_writersWanted));
        while (static_cast<int>(g_writers.size()) < g_writersWanted)
            g_writers.emplace_back(RunPageWriter, static_cast<int>(g_writers.size()));
    } catch (const std::exception&) {
        // the threads there are will do
    }
    g_writerCount = std::max(static_cast<int>(g_writers.size()), 1);
    return !g_writers.empty();
}

// A page not written, to the run's ledger, by its path as the report spells
// it; out of memory the count alone.
void NoteNotWritten(const char* path, bool utf8, NotWrittenReason problem)
{
    std::string reported;
    try {
        reported = PathForReport(path, utf8);
    } catch (const std::bad_alloc&) {
        // the report misses the line, its sums do not
    }
    NotePageNotWritten(reported, problem);
}

// The outcomes so far, in page order, to the run; on the scanner's thread.
void HandOverOutcomes()
{
    std::vector<Outcome> outcomes;
    {
        std::lock_guard<std::mutex> hold(g_queue.lock);
        outcomes.swap(g_queue.outcomes);
    }
    std::sort(outcomes.begin(), outcomes.end(),
              [](const Outcome& a, const Outcome& b) { return a.number < b.number; });
    for (const Outcome& outcome : outcomes) {
        if (!outcome.written)
            NoteNotWritten(outcome.path.c_str(), outcome.utf8, outcome.problem);
        if (outcome.unchanged)
            NotePageUnchanged();
        RecordPageOutcome(outcome.entry, outcome.written);
    }
}

// Makes room for the outcome of one more page; called with the lock held.
void MakeOutcomeRoom()
{
    size_t needed = g_queue.outcomes.size() + static_cast<size_t>(g_queue.outcomesDue) + 1;
    if (g_queue.outcomes.capacity() < needed)
        g_queue.outcomes.reserve(std::max(needed, 2 * g_queue.outcomes.capacity()));
}

// The outcome of a page that reaches no writer, among the writers' while
// they run, so that every outcome reaches the run in page order; false
// without writers, the outcome to be given at once. Room is made for it
// as well as for the pages the writers have: a writer must never find its
// place taken. When memory runs out the writers finish what they have.
bool QueueOwnOutcome(int number, int entry, bool written, bool unchanged, NotWrittenReason problem, const char* path,
                     bool utf8)
{
    if (g_inLine)
        return false;
    try {
        std::lock_guard<std::mutex> hold(g_queue.lock);
        MakeOutcomeRoom();
        g_queue.outcomes.push_back({number, entry, written, unchanged, problem, path, utf8});
        return true;
    } catch (const std::bad_alloc&) {
        WritePagesHere(nullptr);
        return false;
    }
}

// What became of a page written on the scanner's thread: given at once
// without writers, since every earlier page's outcome has reached the run;
// among theirs while they run (a page that spilled is written here all the
// same).
void GiveOutcome(const Page& page, bool written)
{
    bool unchanged = written && page.output.unchanged;
    if (QueueOwnOutcome(page.number, page.entry, written, unchanged, page.problem, written ? "" : page.path, page.utf8))
        return;
    if (!written)
        NoteNotWritten(page.path, page.utf8, page.problem);
    if (unchanged)
        NotePageUnchanged();
    RecordPageOutcome(page.entry, written);  // a page not put in place left the file as it was
}

// Hands page's bytes to its writer; false when memory ran out, and the page
// is now written on this thread.
bool HandToWriter(Page* page, bool last)
{
    // In a folder that has pages already, the run's first few whole pages
    // are compared, and written when they differ, here: a folder whose pages
    // are as they were, or differ in a few, starts no thread, which costs as
    // much as a dozen pages compared under Wine. The writers compare the
    // pages of a larger folder side by side.
    if (g_writers.empty() && last && !page->partsSent && page->compareEarlier && g_pagesHere < kPagesBeforeWriters) {
        ++g_pagesHere;
        HandOverOutcomes();
        GiveOutcome(*page,
                    WriteOutputFile(page->path, page->utf8, page->bytes, &g_runOutputFolder, &page->output, &page->problem));
        page->bytes.clear();
        page->open = false;
        return true;
    }
    if (g_writers.empty()) {
        HoldRunOutputFolder(page->path);  // the writers take it as opened here
        if (!StartWriterThreads()) {
            WritePagesHere(page);
            return false;
        }
    }
    int index = PageWriterFor(strrchr(page->path, '\\') + 1, g_writerCount);
    bool first = !page->partsSent;
    PagePart part;
    part.number = page->number;
    part.entry = page->entry;
    part.first = first;
    part.last = last;
    part.utf8 = page->utf8;
    part.compare = page->compareEarlier;
    part.bytes = std::move(page->bytes);  // keeps its block: asks for no memory
    try {
        if (first)
            part.path = page->path;
        std::unique_lock<std::mutex> hold(g_queue.lock);
        size_t bytes = BytesOf(part);
        WaitForRoom(&hold, bytes);
        if (first)
            MakeOutcomeRoom();
        g_queue.parts[index].push_back(std::move(part));  // leaves part as it was when it throws
        g_queue.waitingBytes += bytes;
        if (first)
            ++g_queue.outcomesDue;
    } catch (const std::bad_alloc&) {
        page->bytes = std::move(part.bytes);
        WritePagesHere(page);
        return false;
    }
    page->bytes.clear();  // what a move leaves is unspecified
    page->partsSent = true;
    if (last)
        page->open = false;
    WakeWriter(index);
    return true;
}

}  // namespace

int PageWriterFor(const char* fileName, int writers)
{
    if (writers <= 1)
        return 0;
    // Names that the file system takes for one file meet at one writer.
    return static_cast<int>(HashFileName(fileName) % static_cast<uint32_t>(writers));
}

void ComposePage(Page* page, int number, int entry)
{
    page->number = number;
    page->entry = entry;
    if (!g_writingStarted)
        ChooseWriters();
    StartPageInMemory(page);
}

void BeginPage(Page* page, bool here)
{
    memcpy(page->path, g_pagePath, sizeof page->path);  // the page's own from here on
    if (!g_folderLookedAt) {
        // A folder the run makes holds no earlier page: looking for each
        // page's file there would cost a first run a look through the whole
        // folder per page under Wine, which finds names letter case aside.
        g_folderWasThere = OpenRunOutputFolder(page->path);
        g_folderLookedAt = true;
    }
    page->compareEarlier = g_folderWasThere;
    if ((g_inLine || here) && !MovePageToItsFile(page))
        GiveOutcome(*page, false);
}

void QueuePagePart(Page* page, bool last)
{
    if (!page->open)
        return;
    if (page->inMemory && HandToWriter(page, last))
        return;
    if (page->open && last)
        GiveOutcome(*page, ClosePageFile(page));
}

void WritePagesHere(Page* page)
{
    bool cut = page != nullptr && page->open && page->inMemory && page->partsSent;
    {
        std::unique_lock<std::mutex> hold(g_queue.lock);
        g_queue.abandon = cut;  // its writer holds the file, and cuts it
        WakeAllWriters();
        WaitForWritersIdle(&hold);
        g_queue.abandon = false;
    }
    HandOverOutcomes();
    g_inLine = true;
    if (page == nullptr || !page->open || !page->inMemory)
        return;
    if (cut)
        page->open = false;  // its outcome came from its writer
    else if (!MovePageToItsFile(page))
        GiveOutcome(*page, false);
}

void QueueUnwrittenPage(int number, int entry, const std::string& path, NotWrittenReason problem)
{
    if (!g_writingStarted)
        ChooseWriters();  // so that this outcome and the next ones keep their order
    if (QueueOwnOutcome(number, entry, false, false, problem, path.c_str(), false))
        return;
    NotePageNotWritten(path, problem);
    RecordPageOutcome(entry, false);
}

void FinishPageWriting()
{
    if (!g_writers.empty()) {
        {
            std::lock_guard<std::mutex> hold(g_queue.lock);
            g_queue.ending = true;
        }
        WakeAllWriters();
        for (std::thread& writer : g_writers)
            writer.join();
        g_writers.clear();
        g_queue.ending = false;  // no writer left to see it
    }
    HandOverOutcomes();
    g_writingStarted = false;
    g_folderLookedAt = false;
    g_pagesHere = 0;
    g_inLine = false;
    g_writerCount = 1;
}
