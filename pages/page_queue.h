#ifndef PAGES_PAGE_QUEUE_H
#define PAGES_PAGE_QUEUE_H

// Page files are written by a few writer threads while the scanner goes on
// putting the next pages together: making a file waits on the system, and a
// few of them under way at once take much less time than one after another.
// The scanner hands each page over in page order, once it is named; no two
// pages of a run have one file name (page_names.h), and pages of names that
// the file system takes for one would go to one writer all the same. The
// outcomes reach the run's state and its index on the scanner's thread, in
// page order, once the run waits for its pages. With one processor the pages
// are written on the scanner's thread, each from when it is named.

#include "page_writer.h"

#include <cstddef>
#include <string>

const int kPageWriterLimit = 6;             // writers by default at most: more gain nothing (docs/performance.md)
const int kMostPageWriters = 16;            // writers a test may ask for
const size_t kPagePartSize = 1 << 20;       // a longer page is handed over in parts of this
const size_t kWaitingBytesLimit = 8 << 20;  // the scanner waits while this much is waiting
const int kPagesBeforeWriters = 16;         // over earlier pages, written here before writers start (performance.md)

extern int g_pageWriters;  // writers of the next run: 0 for one per processor up to kPageWriterLimit; 1 for none

// Starts putting the page together in memory, number among the run's pages
// and entry in its record. On the run's first page the writers are chosen.
void ComposePage(Page* page, int number, int entry);

// The page is named, its path in g_pagePath, which it keeps as its own. With
// writers it goes on in memory; without, or here (a page that spilled), its
// file is opened now on this thread and what it holds so far written, and
// one that cannot be opened is reported in its turn.
void BeginPage(Page* page, bool here = false);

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
// written, reported in its place among the others, by path (for the report)
// and with why when that is known.
void QueueUnwrittenPage(int number, int entry, const std::string& path, NotWrittenReason problem = kNoReason);

// Waits for every page handed over, ends the writers, and gives each page's
// outcome to the run's state and its index, in page order.
void FinishPageWriting();

// The writer that writes a page file of that name, among writers.
int PageWriterFor(const char* fileName, int writers);

#endif
