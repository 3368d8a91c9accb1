#ifndef SCAN_SCANNER_H
#define SCAN_SCANNER_H

#include "platform.h"

// Scans the source file name of the opened source folder for documentation
// tags and writes its pages into the run's output folder; path is the
// file's path, as the report names it. A file that cannot be opened counts
// as not scanned.
void ProcessSourceFile(const PlatformFolder* folder, const char* name, const char* path);

#endif
