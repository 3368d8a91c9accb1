#ifndef PAGES_PAGE_NAMES_H
#define PAGES_PAGE_NAMES_H

// A page's file name, made here alone: its name with the characters no file
// name holds made underscores, "_" in front of a device's name, and ".html"
// (MakePageFileName); then numbered within its run (GivePageFileName).
//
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

const int kMaxPageFileNameLength = 255;  // a page's file name in characters: Windows takes no longer name
const size_t kPageNameSize = 2048;       // a page's name and its NUL: at most a piece of a source line
const size_t kPageFileNameSize = kPageNameSize + 32;  // its file name: "_", the name, " (k)", ".html" and a NUL

// Replaces the characters that file names cannot hold (the control
// characters, / \ : * ? " < > |) with underscores, in place, and gives back
// text. In UTF-8 these are single bytes too.
char* SanitizePageName(char* text);

// The file name of the page named name (UTF-8 when utf8) alone in its run:
// the name SanitizePageName makes, "_" in front when it names a device, and
// ".html". A UTF-8 page's name that holds bytes of no UTF-8 sequence (its
// source is marked UTF-8, and is not) has "_" for each of them.
void MakePageFileName(const char* name, bool utf8, char (&fileName)[kPageFileNameSize]);

// Gives the page of record entry entry its file name, in fileName (size
// bytes), which holds the name as it would be alone: its base and ".html",
// UTF-8 when utf8. It stays so, or becomes base, " (k)" and ".html" for the
// first k from 2 on whose name no earlier page of the run was given.
// *firstOfName gets the entry of the page that was given the name first,
// when this one had to be numbered, else -1.
void GivePageFileName(char* fileName, size_t size, bool utf8, int entry, int* firstOfName);

// Forgets the names given; so does the record when it is released
// (ReleasePageRecord), as a run starts and once it is indexed.
void ForgetPageNames();

#endif
