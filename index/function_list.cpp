// The tree's list of functions, written and kept.

#include "function_list.h"

#include "file_names.h"
#include "index_file.h"
#include "index_layout.h"
#include "index_text.h"
#include "line_reader.h"
#include "output_names.h"
#include "page_writer.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"
#include "shared_markup.h"
#include "tree_place.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

const size_t kListReadSize = 65536;            // what reading an earlier list takes at a time: few calls under Wine
const size_t kMaxEntryLine = 65536;             // longer lines are no entry of the program's

// Sets of names as the file system compares them, kept as views into
// strings that stay where they are meanwhile.
using FileNameSet = std::unordered_set<std::string_view, FileNameHash, FileNameEqual>;

// The order of the list: names as FileNameComesBefore orders them (folded
// as the file system folds them, ASCII letters without case, then as
// spelt), then the folder, then the order the runs met them in: the pages of
// one name in one folder come as the run numbered their files. The name's
// key is made once per entry: a list of 100,000 entries is sorted without
// making a key per comparison.
struct OrderedEntry {
    std::string nameKey;
    std::string spelt;  // the name as the code page spells it, when it can
    size_t at;
};

// A UTF-8 name goes among the others as the code page spells it, so that it
// comes beside the same name of a page of the code page, in run order; one
// that the code page cannot spell, by its own bytes.
OrderedEntry OrderOf(const FunctionEntry& entry, size_t at)
{
    OrderedEntry order{std::string(), entry.name, at};
    bool spellable = !entry.utf8 || PlatformUtf8ToAnsi(entry.name, &order.spelt);
    if (!spellable)
        order.spelt = entry.name;
    order.nameKey = spellable ? FoldedFileName(order.spelt) : entry.name;
    for (char& c : order.nameKey)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return order;
}

// One folder's one page once, by its folder and its file's link: two
// entries of it (an edited list) are one.
struct PageHash {
    size_t operator()(const std::pair<std::string_view, std::string_view>& page) const
    {
        return HashFileName(page.first) * 31u + std::hash<std::string_view>()(page.second);
    }
};

struct PageEqual {
    bool operator()(const std::pair<std::string_view, std::string_view>& a,
                    const std::pair<std::string_view, std::string_view>& b) const
    {
        return a.second == b.second && SameFileName(a.first, b.first);
    }
};

// The key of the file a link segment of the list names (the link's bytes
// are UTF-8 where the system holds names as characters, the name's own
// where it holds them as bytes).
std::string KeyOfLink(std::string_view link) { return PlatformFileNameKey(LinkBytesOf(link), true); }

// entries in the list's order, each page of a folder once.
void SortEntries(std::vector<FunctionEntry>* entries)
{
    std::vector<OrderedEntry> order;
    order.reserve(entries->size());
    for (size_t i = 0; i < entries->size(); ++i)
        order.push_back(OrderOf((*entries)[i], i));
    const std::vector<FunctionEntry>& e = *entries;
    std::sort(order.begin(), order.end(), [&](const OrderedEntry& a, const OrderedEntry& b) {
        if (a.nameKey != b.nameKey)
            return a.nameKey < b.nameKey;
        if (a.spelt != b.spelt)
            return a.spelt < b.spelt;
        const FunctionEntry& x = e[a.at];
        const FunctionEntry& y = e[b.at];
        if (x.folder != y.folder)
            return FileNameComesBefore(x.folder, y.folder);
        return a.at < b.at;
    });
    std::unordered_set<std::pair<std::string_view, std::string_view>, PageHash, PageEqual> pages;
    pages.reserve(entries->size());
    std::vector<size_t> kept;
    kept.reserve(entries->size());
    for (const OrderedEntry& entry : order) {
        const FunctionEntry& page = e[entry.at];
        if (pages.insert({page.folder, page.link}).second)
            kept.push_back(entry.at);
    }
    std::vector<FunctionEntry> sorted;
    sorted.reserve(kept.size());
    for (size_t at : kept)
        sorted.push_back(std::move((*entries)[at]));
    entries->swap(sorted);
}

bool IsAtOrBelow(std::string_view folder, std::string_view above)
{
    if (folder.size() < above.size() || !SameFileName(folder.substr(0, above.size()), above))
        return false;
    return folder.size() == above.size() || folder[above.size()] == '\\';
}

// The whole list, its entries in order.
std::string ComposeList(const std::string& root, const std::vector<FunctionEntry>& entries)
{
    std::string list;
    size_t about = 8192;
    for (const FunctionEntry& entry : entries)
        about += 80 + entry.name.size() + entry.link.size() + entry.source.size() + 3 * entry.folder.size();
    list.reserve(about);
    AppendFunctionsHead(&list, root, entries.size());
    FolderLinks links;
    for (const FunctionEntry& entry : entries)
        AppendFunctionEntry(&list, entry, FolderLinkOf(&links, entry.folder));
    AppendFunctionsFoot(&list);
    return list;
}

// Why the list's lock could not be held.
NotWrittenReason ReasonOfHold(HoldOutcome hold)
{
    switch (hold) {
    case kHoldByAnother: return kLockHeld;
    case kHoldNameIsLink: return kLockIsLink;
    case kHoldNameIsFolder: return kLockIsFolder;
    case kHoldNameIsSpecial: return kLockIsSpecial;
    default: return ReasonOfProblem(PlatformLastProblem());
    }
}

// Why the output folder of the list could not be opened.
NotWrittenReason ReasonOfOpening(FolderOpening opening)
{
    switch (opening) {
    case kFolderIsLink: return kOutputFolderIsLink;
    case kFolderNotFolder: return kFileInTheWay;
    default: return ReasonOfProblem(PlatformLastProblem());
    }
}

// The names of the entries written, for the start page's box to count what
// Enter will find in the list; none when memory runs out, and the box counts
// only its folders.
void KeepNames(const std::vector<FunctionEntry>& entries, std::string* names)
{
    try {
        for (const FunctionEntry& entry : entries)
            AppendStartPageName(names, entry.name, entry.utf8);
    } catch (const std::bad_alloc&) {
        names->clear();
        names->shrink_to_fit();
    }
}

// Rewrites the list of the tree at root, held the while: the entries of the
// earlier list (when readEarlier) that replaced does not take, and added.
// The lock and the list are made in the output folder of root, opened once
// and never through a link. Gives the entries written, and their names into
// names unless it is null; -1, with *problem, when the list could not be
// written. *torn when the earlier list read was cut short.
template <typename Replaced>
long RewriteList(const std::string& root, const std::string& path, Replaced replaced, std::vector<FunctionEntry> added,
                 bool readEarlier, std::string* names, NotWrittenReason* problem, bool* torn)
{
    // A tree without pages gets no list, as a folder without pages gets no
    // index: a run that finds none and has none to add writes nothing.
    if (added.empty() && PlatformPathKind(path.c_str()) == kPathMissing)
        return 0;
    PlatformFolder folder;
    std::string outputFolder = OutputFolderOf(root);
    // Made here unless this is the start page's first run.
    FolderOpening opening = PlatformOpenOutputFolder(outputFolder.c_str(), root.size(), true, &folder);
    if (opening != kFolderOpened) {
        *problem = ReasonOfOpening(opening);
        return -1;
    }
    HoldOutcome hold = kHoldFailed;
    PlatformFile held = PlatformHoldFile(&folder, kHoldFileName, &hold);
    if (held == kNoPlatformFile) {
        *problem = ReasonOfHold(hold);
        PlatformCloseOutputFolder(&folder);
        return -1;
    }
    long count = -1;
    try {
        std::vector<FunctionEntry> entries;
        if (readEarlier && ReadFunctionList(path.c_str(), &entries, torn))
            entries.erase(std::remove_if(entries.begin(), entries.end(), replaced), entries.end());
        entries.insert(entries.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        SortEntries(&entries);
        if (WriteIndexFile(path.c_str(), ComposeList(root, entries), &folder, problem)) {
            count = static_cast<long>(entries.size());
            if (names != nullptr)
                KeepNames(entries, names);
        }
    } catch (const std::bad_alloc&) {
        *problem = kOutOfMemory;
        count = -1;
    }
    PlatformReleaseFile(held, &folder, kHoldFileName);
    PlatformCloseOutputFolder(&folder);
    return count;
}

std::vector<FunctionEntry> EntriesOf(const std::string& folder, const std::vector<WrittenPage>& pages)
{
    std::vector<FunctionEntry> entries;
    entries.reserve(pages.size());
    for (const WrittenPage& page : pages) {
        FunctionEntry entry{page.name, page.source, folder, std::string(), page.utf8};
        AppendLinkTarget(&entry.link, page.fileName, page.fileUtf8);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

bool ReadFunctionList(const char* path, std::vector<FunctionEntry>* entries, bool* torn)
{
    entries->clear();
    std::vector<char> block(kListReadSize);
    char tail[kIndexTailSize];
    std::string_view last;
    FolderLinks links;
    bool read = ReadLines(path, {block.data(), block.size(), kMaxEntryLine, tail, sizeof tail}, &last,
                          [&](std::string_view line) {
                              FunctionEntry entry;
                              if (ReadFunctionEntry(line, &entry, &links))
                                  entries->push_back(std::move(entry));
                              return true;
                          });
    *torn = read && !EndsAfterItsScript(last);
    return read;
}

FunctionListOutcome KeepFunctionList(const FolderInTrees& at, const char* folder, const TreePlace& place, bool startPage,
                                     const std::vector<std::string>& sources, const std::vector<WrittenPage>& pages,
                                     bool incomplete)
{
    FunctionListOutcome outcome;
    bool written = false;  // the list was to be written by this run
    bool torn = false;     // the earlier list read was cut short
    outcome.problem = kOutOfMemory;  // unless the list itself tells another reason
    TreeRunFunctions run;
    bool inRuns = false;
    std::string root;
    std::string path;  // of the folder, from root
    try {
        inRuns = FindTreeRunFunctions(at, &run);
        if (inRuns) {
            root = run.root;
        } else if (place.levels > 0) {
            if (!FolderAbove(folder, place.levels, &root))
                return outcome;
        } else if (startPage || !place.below.empty()) {
            root = folder;
        } else {
            return outcome;  // in no tree
        }
        if (!SameFileName(root, folder) && !PathFrom(root, folder, &path))
            return outcome;
        outcome.inTree = true;
        outcome.startPage = path.empty();
        outcome.path = OutputFolderOf(root) + "\\" + kFunctionsFileName;

        std::vector<FunctionEntry> added = EntriesOf(path, pages);
        if (inRuns) {
            // The runs of a /s send their pages to the top's run, which lists
            // them in one go. Every folder at or below the top ran in it, so
            // the earlier list keeps only what lies outside the top, when the
            // top is in a larger tree, and what a stop kept from running: the
            // entries of the folders not reached, and those of a folder the
            // stop came to whose sources it did not read.
            TreeFunctions* functions = run.functions;
            functions->incomplete = functions->incomplete || incomplete;
            if (!functions->incomplete) {
                functions->entries.insert(functions->entries.end(), std::make_move_iterator(added.begin()),
                                          std::make_move_iterator(added.end()));
                if (StopRequested()) {
                    // The source in hand when the stop came was read in part.
                    std::vector<std::string>& wrote = functions->unfinished[path];
                    for (const WrittenPage& page : pages)
                        wrote.push_back(PlatformFileNameKey(page.fileName, page.fileUtf8));
                }
            }
            if (!run.top)
                return outcome;
            written = true;
            if (!functions->incomplete) {
                std::string topPath = run.topPath;
                std::unordered_map<std::string_view, std::unordered_set<std::string>> unfinished;  // the pages each wrote
                for (const auto& folderPages : functions->unfinished)
                    unfinished[folderPages.first].insert(folderPages.second.begin(), folderPages.second.end());
                outcome.count = RewriteList(
                    root, outcome.path,
                    [&](const FunctionEntry& entry) {
                        if (!topPath.empty() && !IsAtOrBelow(entry.folder, topPath))
                            return false;
                        auto stopped = unfinished.find(entry.folder);
                        return stopped == unfinished.end() || stopped->second.count(KeyOfLink(entry.link)) > 0;
                    },
                    std::move(functions->entries), !topPath.empty() || !unfinished.empty(),
                    outcome.startPage ? &outcome.names : nullptr, &outcome.problem, &torn);
            }
            functions->entries.clear();
        } else {
            written = true;
            if (!incomplete) {
                FileNameSet read(sources.begin(), sources.end());  // the source files, and the page files written
                std::unordered_set<std::string> held;
                for (const WrittenPage& page : pages)
                    held.insert(PlatformFileNameKey(page.fileName, page.fileUtf8));
                // The folders at or below this one that still have an index:
                // where the folder stands was just checked against the disk,
                // so this costs no look at it. The entries of the others drop
                // out, as their links do from this folder's index; those of
                // folders elsewhere in the tree stay as listed, as the links of
                // the indexes above them do until a run over those.
                std::vector<std::string> belowPaths;
                belowPaths.reserve(place.below.size());
                for (const FolderBelow& below : place.below)
                    belowPaths.push_back(path.empty() ? below.path : path + '\\' + below.path);
                FileNameSet indexed(belowPaths.begin(), belowPaths.end());
                indexed.insert(path);
                outcome.count = RewriteList(
                    root, outcome.path,
                    [&](const FunctionEntry& entry) {
                        if (!path.empty() && !IsAtOrBelow(entry.folder, path))
                            return false;
                        if (indexed.count(entry.folder) == 0)
                            return true;  // removed since, or its index was
                        return SameFileName(entry.folder, path) &&
                               (read.count(entry.source) > 0 || held.count(KeyOfLink(entry.link)) > 0);
                    },
                    std::move(added), true, outcome.startPage ? &outcome.names : nullptr, &outcome.problem, &torn);
            }
        }
    } catch (const std::bad_alloc&) {
        if (inRuns)
            run.functions->incomplete = true;
        written = written || !inRuns || run.top;
        outcome.count = -1;
        outcome.problem = kOutOfMemory;
    }
    if (torn)
        NoteListTorn(outcome.path);  // what it still held whole is kept
    outcome.notWritten = outcome.inTree && written && outcome.count < 0;
    return outcome;
}
