#ifndef SCAN_TAGS_H
#define SCAN_TAGS_H

// The documentation tags, in the order every line is tested: the first one
// found decides what the line does.

enum Tag { kFunction, kAuthorDate, kDescription, kParam, kReturn, kRemark, kNoTag };

extern const char* const kTags[kNoTag];  // "@function", "@author&date", ...

#endif
