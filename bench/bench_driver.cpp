// Runs what the program runs when the user has picked files: the selection
// list of one folder and its file names, then the same three steps as the
// start command. Prints the run's counts so that a run can be checked.
// --writers sets the page writer threads (1: pages written on the scanner's
// thread), so that the benchmark can measure what more of them gain.
//
//   bench_driver [--writers N] FOLDER NAME...

#include "page_queue.h"
#include "selection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Puts folder and names into the selection buffer in list form; false when
// they do not fit.
bool FillSelection(char* list, int count, char** strings)
{
    memset(list, 0, kSelectionSize);
    size_t offset = 0;
    for (int i = 0; i < count; ++i) {
        size_t length = strlen(strings[i]);
        if (offset + length + 2 > static_cast<size_t>(kSelectionSize))
            return false;
        memcpy(list + offset, strings[i], length + 1);
        offset += length + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--writers") == 0) {
        g_pageWriters = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: bench_driver [--writers N] FOLDER NAME...\n");
        return 2;
    }
    if (!FillSelection(g_selection, argc - 1, argv + 1)) {
        fprintf(stderr, "bench_driver: the names do not fit into one selection\n");
        return 2;
    }
    NormalizeSelection(g_selection);
    MakeFolderPrefix(g_selection, g_folderPrefix);
    ProcessSelection(g_selection);
    printf("pages %d failed %d not-scanned %d found %d\n", g_pagesTried, g_pagesFailed, g_filesNotScanned,
           g_tagsFound ? 1 : 0);
    return 0;
}
