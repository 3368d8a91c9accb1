#ifndef PAGES_PAGE_RECORD_H
#define PAGES_PAGE_RECORD_H

// The run's record of its pages, kept for its index: the source files, the
// pages in the order the run met them, and what became of each page
// (whenever that is known). The scanner and the page queue note into it on
// the run's thread; the index (index/page_index.h) reads it when the run
// ends, and starts and releases it.

#include <new>
#include <string>
#include <vector>

struct PageEntry {
    std::string name;
    std::string fileName;  // empty until it is given (page_names.h)
    size_t source;         // its source file, in PageRecord::sources
    bool written;          // the page reached its file whole
    bool utf8 = false;     // a UTF-8 page: its name and its file name are UTF-8
    int firstOfName = -1;  // when its file name was numbered: the entry of the page given the name first
    unsigned long long line = 0;  // of its "@function" line in its source, from 1; 0 when not known
};

struct PageRecord {
    std::vector<std::string> sources;  // in the order the run scanned them
    std::vector<PageEntry> pages;      // in the order the run met them
    bool incomplete = false;           // memory ran out: the record misses pages
    bool anyPageWritten = false;       // some page of the run reached the disk
    bool listFolder = false;           // the output folder may tell what the record cannot
    unsigned long long released = 0;   // records released before it: the file names given go with the record (page_names.h)
};

// The current run's record.
PageRecord& RunPageRecord();

// Forgets the record, and with it the file names given (page_names.h), as a
// run starts and once its index is made; listFolder stays as it was.
void ReleasePageRecord();

// Runs step, a step of the record or of the index, unless memory ran out in
// an earlier one. When memory runs out in it, the record is incomplete, and
// its memory goes back to the rest of the run: no index can be written, since
// one that missed pages would mislead.
template <typename Step>
void UnlessMemoryRanOut(Step step)
{
    PageRecord& record = RunPageRecord();
    if (record.incomplete)
        return;
    try {
        step();
    } catch (const std::bad_alloc&) {
        std::vector<std::string>().swap(record.sources);
        std::vector<PageEntry>().swap(record.pages);
        record.incomplete = true;
    }
}

// The source file, by its name in the list, whose pages are recorded next.
void RecordSourceFile(const char* name);

// A page of the current source file, to go to the file fileName in the
// output folder (null until it is given, or when no path could be made for
// it). Gives the page's number in the record, -1 when the record could not
// keep it.
int RecordPage(const char* name, const char* fileName = nullptr);

// Page number page was given the file fileName, UTF-8 when utf8 (the page
// is then a UTF-8 page); firstOfName as GivePageFileName tells it.
void RecordPageFileName(int page, const char* fileName, bool utf8, int firstOfName);

// For page number page, whose file name had to be numbered (" (2)"): the
// number of the earlier page of the run that was given the name first,
// hence its source file. -1 when its name was not numbered, or is not known.
int EarlierPageOfName(int page);

// Page number page starts on line line of its source.
void RecordPageLine(int page, unsigned long long line);

// What became of page number page: whether it reached its file whole. No
// two pages of a run are given one file name, so none takes another's
// place. Outcomes are given in the order of the pages, at any time before
// the index is made; a page without one counts as not written.
void RecordPageOutcome(int page, bool written);

#endif
