// The writer threads and the queue between them and the scanner. The queue
// is all they share, under its one lock; each writer owns the page in hand
// and what it knows of the output folder, the scanner owns the threads.

#include "page_queue.h"

#include "page_index.h"
#include "platform.h"
#include "run_state.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

int g_pageWriters;

namespace {

struct PagePart {
    int number;         // the page's place in the run
    int entry;          // its number in the run's record
    bool first;         // opens the file
    bool last;          // closes it
    std::string path;
    std::string bytes;
};

struct Outcome {
    int number;
    int entry;
    bool opened;
    bool written;
    std::string path;  // kept only for a page not written
};

// A thread's page in hand: its file, and whether every part reached it.
struct PartWriter {
    PlatformFile file;
    bool opened;
    bool whole;
    bool* folderMade;  // whether this thread's last open worked
};

struct PageQueue {
    std::mutex lock;
    std::condition_variable work[kMostPageWriters];  // parts for that writer, or the end
    std::condition_variable room;                     // the scanner may hand over more
    std::condition_variable turn;                     // a writer may write again alone
    std::deque<PagePart> parts[kMostPageWriters];     // each writer's parts, oldest first
    size_t waitingBytes = 0;   // of the parts in the queue
    int writing = 0;           // writers at work on a part
    int retriesWaiting = 0;    // writers waiting to write a cut page again alone
    bool retrying = false;     // one of them is at it
    bool scannerWaiting = false;
    bool ending = false;       // no more parts: writers end when theirs are done
    std::vector<Outcome> outcomes;  // of the pages written so far, in no order
};

PageQueue g_queue;                   // shared by the scanner and the writers
std::vector<std::thread> g_writers;  // this run's writer threads; none while pages are written in line
bool g_writingStarted;               // the run has handed over a page: writers chosen
int g_writerCount;                   // parts are shared out among this many writers; 1 for in line
PartWriter g_ownWriter;              // the scanner's thread's page in hand when it writes them

// The memory a part holds while it waits: its two blocks as allocated, and
// about as much again as the blocks' headers and the part itself take.
size_t BytesOf(const PagePart& part)
{
    return part.bytes.capacity() + part.path.capacity() + sizeof(PagePart) + 32;
}

const char* FileNameOf(const std::string& path) { return strrchr(path.c_str(), '\\') + 1; }

// Writes one part of a page: the first opens its file, the last closes it.
void WritePart(PartWriter* writer, const PagePart& part)
{
    if (part.first) {
        writer->file = OpenPageFile(part.path.c_str(), writer->folderMade);
        writer->opened = writer->file != kNoPlatformFile;
        writer->whole = true;
    }
    if (!writer->opened)
        return;
    if (writer->whole && !PlatformWriteFile(writer->file, part.bytes.data(), part.bytes.size()))
        writer->whole = false;
    if (part.last) {
        if (!PlatformCloseFile(writer->file))
            writer->whole = false;
        writer->file = kNoPlatformFile;
    }
}

Outcome OutcomeOf(const PagePart& part, bool opened, bool written)
{
    return {part.number, part.entry, opened, written, written ? std::string() : part.path};
}

void WakeAllWriters()
{
    for (auto& work : g_queue.work)
        work.notify_one();
}

// A whole page cut short may only have found the disk filled by the pages
// other writers had under way. Emptied, so that its own room is free again
// (and still there, as the file it replaced), it is written once more when
// no other writer is at work; true when it is whole then. Called with the
// lock not held, as a writer at work.
bool WriteAgainAlone(std::unique_lock<std::mutex>* hold, const PagePart& part, bool* folderMade)
{
    PlatformFile emptied = PlatformCreateFile(part.path.c_str());
    if (emptied == kNoPlatformFile || !PlatformCloseFile(emptied)) {
        (void)PlatformRemoveFile(part.path.c_str());  // a page cut short is worse than none
        return false;
    }
    hold->lock();
    --g_queue.writing;
    ++g_queue.retriesWaiting;
    g_queue.turn.wait(*hold, [] { return g_queue.writing == 0 && !g_queue.retrying; });
    g_queue.retrying = true;
    ++g_queue.writing;
    hold->unlock();

    bool opened = false;
    bool written = WritePageFile(part.path.c_str(), part.bytes, folderMade, &opened);

    hold->lock();
    g_queue.retrying = false;
    if (--g_queue.retriesWaiting > 0)
        g_queue.turn.notify_all();
    else
        WakeAllWriters();
    hold->unlock();
    return written;
}

void RunPageWriter(int index)
{
    bool folderMade = false;  // so the first page makes the folder
    PartWriter writer = {kNoPlatformFile, false, true, &folderMade};
    std::deque<PagePart>& mine = g_queue.parts[index];
    std::unique_lock<std::mutex> hold(g_queue.lock);
    for (;;) {
        g_queue.work[index].wait(hold, [&] {
            return (!mine.empty() && g_queue.retriesWaiting == 0) || (mine.empty() && g_queue.ending);
        });
        if (mine.empty())
            return;
        PagePart part = std::move(mine.front());
        mine.pop_front();
        g_queue.waitingBytes -= BytesOf(part);
        ++g_queue.writing;
        if (g_queue.scannerWaiting)
            g_queue.room.notify_one();
        hold.unlock();

        WritePart(&writer, part);
        bool written = writer.opened && writer.whole;
        if (part.last && writer.opened && !written) {
            if (part.first)
                written = WriteAgainAlone(&hold, part, &folderMade);
            else
                (void)PlatformRemoveFile(part.path.c_str());  // a page cut short is worse than none
        }

        hold.lock();
        --g_queue.writing;
        if (part.last)
            g_queue.outcomes.push_back(OutcomeOf(part, writer.opened, written));
        if (g_queue.writing == 0 && g_queue.retriesWaiting > 0)
            g_queue.turn.notify_all();
    }
}

// On the run's first page: as many writers as asked for, or as there are
// processors up to the limit. Fewer when threads cannot be had; none, and
// pages written in line, with one.
void StartWriting()
{
    g_writingStarted = true;
    int wanted = g_pageWriters;
    if (wanted <= 0)
        wanted = std::min(static_cast<int>(std::thread::hardware_concurrency()), kPageWriterLimit);
    wanted = std::min(std::max(wanted, 1), kMostPageWriters);
    g_ownWriter = {kNoPlatformFile, false, true, &g_outputFolderMade};
    if (wanted > 1) {
        try {
            while (static_cast<int>(g_writers.size()) < wanted)
                g_writers.emplace_back(RunPageWriter, static_cast<int>(g_writers.size()));
        } catch (const std::system_error&) {
            // the threads there are will do
        }
    }
    g_writerCount = std::max(static_cast<int>(g_writers.size()), 1);
}

void WriteInLine(const PagePart& part)
{
    WritePart(&g_ownWriter, part);
    if (!part.last)
        return;
    bool written = g_ownWriter.opened && g_ownWriter.whole;
    if (g_ownWriter.opened && !written)
        (void)PlatformRemoveFile(part.path.c_str());  // a page cut short is worse than none
    std::lock_guard<std::mutex> hold(g_queue.lock);
    g_queue.outcomes.push_back(OutcomeOf(part, g_ownWriter.opened, written));
}

void HandToWriter(PagePart part)
{
    int index = PageWriterFor(FileNameOf(part.path), g_writerCount);
    size_t bytes = BytesOf(part);
    std::unique_lock<std::mutex> hold(g_queue.lock);
    while (g_queue.waitingBytes > 0 && g_queue.waitingBytes + bytes > kWaitingBytesLimit) {
        g_queue.scannerWaiting = true;
        g_queue.room.wait(hold);
    }
    g_queue.scannerWaiting = false;
    g_queue.waitingBytes += bytes;
    g_queue.parts[index].push_back(std::move(part));
    hold.unlock();
    g_queue.work[index].notify_one();
}

}  // namespace

int PageWriterFor(const char* fileName, int writers)
{
    if (writers <= 1)
        return 0;
    // FNV-1a over the ASCII letters folded to lower case; bytes above 127,
    // whose case the code page decides, are left out, so that names any
    // file system takes for one always meet at one writer.
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(fileName); *p != '\0'; ++p) {
        if (*p >= 0x80)
            continue;
        unsigned char c = *p >= 'A' && *p <= 'Z' ? static_cast<unsigned char>(*p - 'A' + 'a') : *p;
        hash = (hash ^ c) * 16777619u;
    }
    return static_cast<int>(hash % static_cast<uint32_t>(writers));
}

void QueuePagePart(Page* page, bool last)
{
    if (!page->open)
        return;
    if (!g_writingStarted)
        StartWriting();
    PagePart part = {page->number, page->entry, !page->partsSent, last, page->path, std::move(page->bytes)};
    page->bytes.clear();  // what a move leaves is unspecified
    page->partsSent = true;
    if (last)
        page->open = false;
    if (g_writers.empty())
        WriteInLine(part);
    else
        HandToWriter(std::move(part));
}

void QueueUnwrittenPage(int number, int entry, const std::string& path)
{
    std::lock_guard<std::mutex> hold(g_queue.lock);
    g_queue.outcomes.push_back({number, entry, false, false, path});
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
    }
    std::vector<Outcome> outcomes;
    {
        std::lock_guard<std::mutex> hold(g_queue.lock);
        g_queue.ending = false;
        outcomes.swap(g_queue.outcomes);
    }
    std::sort(outcomes.begin(), outcomes.end(),
              [](const Outcome& a, const Outcome& b) { return a.number < b.number; });
    for (const Outcome& outcome : outcomes) {
        if (!outcome.written)
            NotePageNotWritten(outcome.path);
        RecordPageOutcome(outcome.entry, outcome.opened, outcome.written);
    }
    g_writingStarted = false;
}
