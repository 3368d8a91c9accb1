#ifndef PAGES_PAGE_QUEUE_H
#define PAGES_PAGE_QUEUE_H

// Page files are written by a few writer threads while the scanner goes on
// putting the next pages together: making a file waits on the system, and a
// few of them under way at once take much less time than one after another.
// The scanner hands each page over in page order; pages of one file name
// (letter case aside) go to one writer, which writes them in that order, so
// the last one wins as in a one-thread run. The outcomes reach the run's
// state and its index on the scanner's thread, in page order, once the run
// waits for its pages. With one processor the pages are written on the
// scanner's thread as they are handed over.

#include "page_writer.h"

#include <cstddef>
#include <string>

const int kPageWriterLimit = 6;             // writers by default at most: more gain nothing (docs/performance.md)
const int kMostPageWriters = 16;            // writers a test may ask for
const size_t kPagePartSize = 1 << 20;       // a longer page is handed over in parts of this
const size_t kWaitingBytesLimit = 8 << 20;  // the scanner waits while this much is waiting
const int kPagesBeforeWriters = 16;         // over earlier pages, written here before writers start (performance.md)

extern int g_pageWriters;  // writers of the next run: 0 for one per processor up to kPageWriterLimit; 1 for none

// Starts the page whose path g_pagePath holds, number among the run's pages
// and entry in its record; the page keeps that path as its own. On the run's first page the writers are chosen.
// With writers the page is put together in memory; without, its file is
// opened now, and one that cannot be opened is reported at once.
void BeginPage(Page* page, int number, int entry);

// Hands over what page holds, the rest of the page when last, else a part of
// a long page. Waits while kWaitingBytesLimit bytes of pages wait already.
// A page written to its file as it goes is closed when last.
void QueuePagePart(Page* page, bool last);

// Memory ran out while page (or null) was put together or handed over: the
// writers finish what they have, the outcomes so far reach the run, and this
// page and the rest of the run are written on the scanner's thread as they
// are put together, which needs no memory of its own.
void WritePagesHere(Page* page);

// A page that reaches no writer, as one without a path: not opened, not
// written, reported in its place among the others, for reason.
void QueueUnwrittenPage(int number, int entry, const std::string& path, NotWrittenReason reason);

// Waits for every page handed over, ends the writers, and gives each page's
// outcome to the run's state and its index, in page order.
void FinishPageWriting();

// The writer that writes a page file of that name, among writers: the same
// for names that differ in letter case only.
int PageWriterFor(const char* fileName, int writers);

#endif
