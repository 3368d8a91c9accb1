#ifndef PAGES_PAGE_NAMES_H
#define PAGES_PAGE_NAMES_H

// The file names a run's pages were given, in run order. A name given once
// is not given again in the run, as the file system compares names (letter
// case aside on Windows, a UTF-8 name and an ANSI one of the same letters
// alike): the later page gets " (2)" before ".html", or the first number
// from there that no earlier page of the run was given. So no page of a run
// takes another's file; a later run over the folder numbers within itself.
//
// The names are kept with the run's record (page_record.h), in which each
// page's file name must be recorded (RecordPageFileName) before the next page
// is given one: when memory runs out, neither is kept any more, the pages
// from then on keep their names as they are, and the run writes no index.

#include <cstddef>

// Gives the page of record entry entry its file name, in fileName (size
// bytes), which holds the name as it would be alone: its base and ".html",
// UTF-8 when utf8. It stays so, or becomes base, " (k)" and ".html" for the
// first k from 2 on whose name no earlier page of the run was given.
// *firstOfName gets the entry of the page that was given the name first,
// when this one had to be numbered, else -1.
void GivePageFileName(char* fileName, size_t size, bool utf8, int entry, int* firstOfName);

// Forgets the names given, as a run starts and once it is indexed.
void ForgetPageNames();

#endif
