#ifndef FUZZ_STUBS_MEMORY_FILES_H
#define FUZZ_STUBS_MEMORY_FILES_H

// A disk in memory for the fuzz targets that run the program over files.
// memory_files.cpp replaces the platform seam's file and folder calls
// whole (folders, opening, removing, kinds, listings and page files), so
// that a run reads and writes these maps and nothing else; the seam's other
// calls are the program's own. Paths are kept as the core spells them.

#include <map>
#include <set>
#include <string>
#include <vector>

struct MemoryDisk {
    std::set<std::string> folders;
    std::map<std::string, std::string> files;  // path to bytes
    std::vector<std::string> opened;           // sources opened for reading, in order
    std::vector<std::string> changed;          // paths made, written or removed, in order
};

extern MemoryDisk g_memoryDisk;

// Forgets every file, folder and call, then makes folder (and the folders
// above it) empty.
void ResetMemoryDisk(const std::string& folder);

// Forgets everything and gives back its memory: a target ends each input
// with it, so that libFuzzer finds every allocation of the input freed and
// has no leak to look for.
void ReleaseMemoryDisk();

#endif
