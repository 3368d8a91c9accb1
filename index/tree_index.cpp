// The tree lines of an earlier index, read back through the layout's
// readers of its lines.

#include "tree_index.h"

#include "file_names.h"
#include "index_layout.h"
#include "index_text.h"
#include "line_reader.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"
#include "shared_markup.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

const size_t kIndexReadSize = 16384;   // what reading an earlier index takes at a time
const size_t kMaxIndexLine = 16384;    // longer lines are none of the tree's

}  // namespace

bool VouchesFor(std::string_view folder, int levels)
{
    std::string above;
    std::string down;
    EarlierTree start;
    if (levels <= 0 || !FolderAbove(folder, levels, &above) || !PathFrom(above, folder, &down) ||
        !ReadEarlierTree(IndexPathOf(above).c_str(), false, &start))
        return false;
    if (start.torn || !start.startPage || start.levels != 0)
        return false;  // no start page of ours, whole, at the top of its tree
    for (const FolderBelow& below : start.below) {
        if (below.path == down)
            return true;
    }
    return false;
}

int ReadIndexPageCount(const char* path)
{
    FILE* file = PlatformOpenPlainFile(path);  // nothing through a link, nor a wait on a pipe
    if (file == nullptr)
        return kNoIndex;
    char head[kPageCountWithin];
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
    int pages = kNoIndex;
    return ReadPageCount(std::string_view(head, got), &pages) ? pages : kNoIndex;
}

bool ReadEarlierTree(const char* path, bool upOnly, EarlierTree* tree)
{
    *tree = EarlierTree();
    std::unordered_set<std::string> listed;  // so that each folder is kept once
    bool inSections = false;
    bool upRead = false;
    bool inFoldersBelow = false;
    char block[kIndexReadSize];
    char tail[kIndexTailSize];
    std::string_view last;
    bool read = ReadLines(path, {block, sizeof block, kMaxIndexLine, tail, sizeof tail}, &last, [&](std::string_view line) {
        if (inFoldersBelow) {
            FolderBelow folder;
            bool below = false;
            if (!ReadFolderLine(line, &folder, &below))
                return false;  // the section has ended, and it is the last one
            if (below && listed.insert(folder.path).second)
                tree->below.push_back(std::move(folder));
            return true;
        }
        // The link up comes right under the title, before any section, once.
        if (!inSections && !upRead && ReadStartPageLink(line, &tree->levels)) {
            upRead = true;
            return !upOnly;
        }
        if (IsSectionStart(line)) {
            inSections = true;
            if (upOnly)
                return false;
        }
        inFoldersBelow = IsFoldersBelowHeading(line);
        return true;
    });
    tree->torn = read && !EndsAsAnIndex(last);
    tree->startPage = read && EndsAfterItsScript(last);
    return read;
}
