#ifndef PAGES_PAGE_INDEX_H
#define PAGES_PAGE_INDEX_H

// The run's record of its pages, and the index page written from it: for
// each source file the pages it gave, under which file name, and whether
// they reached the disk. The index lets the user into a folder of pages.

extern const char kIndexFileName[];  // "index.htm": never a page's ".html"

// Forgets any earlier record; the first step of a run.
void StartPageIndex();

// The source file, by its name in the list, whose pages are recorded next.
void RecordSourceFile(const char* name);

// A page of the current source file. When opened, g_pagePath holds its path;
// the page then takes the place of any earlier page of the run that had the
// same file name, since it has just replaced that file.
void RecordPage(const char* name, bool opened);

// Whether the page recorded last reached the disk whole.
void RecordPageFinished(bool written);

// When the run wrote at least one page, writes the index into the output
// folder, titled with folder; then releases the record.
void FinishPageIndex(const char* folder);

#endif
