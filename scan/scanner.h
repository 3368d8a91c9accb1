#ifndef SCAN_SCANNER_H
#define SCAN_SCANNER_H

// Scans one source file for documentation tags and writes its pages into the
// run's output folder. A file that cannot be opened counts as not scanned.
void ProcessSourceFile(const char* path);

#endif
