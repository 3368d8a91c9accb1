// The tree lines of an earlier index, read back through the layout's
// readers of its lines.

#include "tree_index.h"

#include "file_names.h"
#include "index_layout.h"
#include "index_text.h"
#include "page_index.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

const size_t kIndexReadSize = 16384;   // what reading an earlier index takes at a time
const size_t kMaxIndexLine = 16384;    // longer lines are none of the tree's

// Calls take(line) for each line of the file at path, without its line end,
// until take gives false. Lines too long to be the index's own are passed
// over. False when the file cannot be read; *torn when it does not end as
// an index of ours: it was cut short; *startPage when it ends as a start
// page of ours.
template <typename Take>
bool ForEachLine(const char* path, bool* torn, bool* startPage, Take take)
{
    FILE* file = PlatformOpenPlainFile(path);  // nothing through a link, nor a wait on a pipe
    if (file == nullptr)
        return false;
    char tail[kIndexTailSize];
    std::string_view last = ReadTail(file, tail, sizeof tail);
    *torn = !EndsAsAnIndex(last);
    *startPage = EndsAfterItsScript(last);
    try {
        char block[kIndexReadSize];
        std::string line;
        bool tooLong = false;
        bool going = true;
        for (size_t got; going && (got = fread(block, 1, sizeof block, file)) > 0;) {
            for (size_t start = 0; going && start < got;) {
                const void* end = memchr(block + start, '\n', got - start);
                size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - (block + start))
                                               : got - start;
                tooLong = tooLong || line.size() + length > kMaxIndexLine;
                if (!tooLong)
                    line.append(block + start, length);
                start += length + 1;
                if (end == nullptr)
                    break;  // the line goes on in the next block
                if (!tooLong) {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    going = take(std::string_view(line));
                }
                line.clear();
                tooLong = false;
            }
        }
        if (going && !tooLong && !line.empty())
            (void)take(std::string_view(line));  // the last line, without a line end; nothing follows it
    } catch (...) {
        fclose(file);  // memory ran out: the caller hears of it
        throw;
    }
    fclose(file);
    return true;
}

}  // namespace

std::string_view ReadTail(FILE* file, char* tail, size_t size)
{
    size_t got = 0;
    if (fseek(file, 0, SEEK_END) == 0) {
        long length = ftell(file);
        if (length > static_cast<long>(size))
            length = static_cast<long>(size);
        if (length > 0 && fseek(file, -length, SEEK_END) == 0)
            got = fread(tail, 1, static_cast<size_t>(length), file);
    }
    rewind(file);
    return std::string_view(tail, got);
}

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
    return ForEachLine(path, &tree->torn, &tree->startPage, [&](std::string_view line) {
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
}
