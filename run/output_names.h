#ifndef RUN_OUTPUT_NAMES_H
#define RUN_OUTPUT_NAMES_H

// The names of what a run writes, each spelt here alone: the output folder
// beside the sources, and in it the index, the pages' file names' end, and
// in a tree's top the list of functions and its lock.

inline constexpr char kOutputFolderName[] = "Brindlewright";   // beside the sources
inline constexpr char kIndexFileName[] = "index.htm";          // never a page's kPageFileEnd
inline constexpr char kPageFileEnd[] = ".html";                // what every page's file name ends in
inline constexpr char kFunctionsFileName[] = "functions.htm";  // beside the start page
inline constexpr char kHoldFileName[] = "functions.lock";      // held beside the list while it is rewritten

#endif
