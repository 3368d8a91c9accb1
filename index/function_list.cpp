// The tree's list of functions, written and kept.

#include "function_list.h"

#include "file_names.h"
#include "index_file.h"
#include "index_layout.h"
#include "index_text.h"
#include "line_reader.h"
#include "output_file.h"
#include "output_names.h"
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

// Where a run rewrites the list, and what it learns of it.
struct ListRewrite {
    std::string root;           // the list's top
    std::string path;           // the list's own
    std::string* names;         // for the start page's box: the names written; null when not wanted
    NotWrittenReason* problem;  // why it was not written
    bool torn = false;          // the earlier list read was cut short
};

// Rewrites the list of the tree at list->root, held the while: the entries
// of the earlier list (when readEarlier) that replaced does not take, and
// added. The lock and the list are made in the output folder of the root,
// opened once and never through a link. Gives the entries written, and
// their names; -1, with its problem, when the list could not be written.
template <typename Replaced>
long RewriteList(ListRewrite* list, Replaced replaced, std::vector<FunctionEntry> added, bool readEarlier)
{
    // A tree without pages gets no list, as a folder without pages gets no
    // index: a run that finds none and has none to add writes nothing.
    if (added.empty() && PlatformPathKind(list->path.c_str()) == kPathMissing)
        return 0;
    PlatformFolder folder;
    std::string outputFolder = OutputFolderOf(list->root);
    // Made here unless this is the start page's first run.
    FolderOpening opening = PlatformOpenOutputFolder(outputFolder.c_str(), list->root.size(), true, &folder);
    if (opening != kFolderOpened) {
        *list->problem = ReasonOfOpening(opening);
        return -1;
    }
    HoldOutcome hold = kHoldFailed;
    PlatformFile held = PlatformHoldFile(&folder, kHoldFileName, &hold);
    if (held == kNoPlatformFile) {
        *list->problem = ReasonOfHold(hold);
        PlatformCloseOutputFolder(&folder);
        return -1;
    }
    long count = -1;
    try {
        std::vector<FunctionEntry> entries;
        if (readEarlier && ReadFunctionList(list->path.c_str(), &entries, &list->torn))
            entries.erase(std::remove_if(entries.begin(), entries.end(), replaced), entries.end());
        entries.insert(entries.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        SortEntries(&entries);
        if (WriteIndexFile(list->path.c_str(), ComposeList(list->root, entries), &folder, list->problem)) {
            count = static_cast<long>(entries.size());
            if (list->names != nullptr)
                KeepNames(entries, list->names);
        }
    } catch (const std::bad_alloc&) {
        *list->problem = kOutOfMemory;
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

// The list's top that the folder's entries belong to (the top of the tree
// the folder stands in, or of the tree of the runs it is in), into *root,
// and the folder's path from it into *path, empty for the top itself. False
// when the folder is in no tree.
bool FindListTop(const char* folder, const TreePlace& place, bool startPage, const TreeRunFunctions* run,
                 std::string* root, std::string* path)
{
    if (run != nullptr) {
        *root = run->root;
    } else if (place.levels > 0) {
        if (!FolderAbove(folder, place.levels, root))
            return false;
    } else if (startPage || !place.below.empty()) {
        *root = folder;
    } else {
        return false;  // in no tree
    }
    return SameFileName(*root, folder) || PathFrom(*root, folder, path);
}

// What the top's run of a /s takes out of the earlier list. Every folder at
// or below the tree's top ran in it, so the earlier list keeps only what
// lies outside the top, when the top is in a larger tree, and what a stop
// kept from running: the entries of the folders not reached, and those of
// a folder the stop came to whose sources it did not read.
struct TreeRunsRule {
    std::string topPath;  // the tree's top from the list's top; empty when it is the list's top
    std::unordered_map<std::string_view, std::unordered_set<std::string>> unfinished;  // the pages each wrote
};

void MakeTreeRunsRule(const TreeRunFunctions& run, TreeRunsRule* rule)
{
    rule->topPath = run.topPath;
    for (const auto& folderPages : run.functions->unfinished)
        rule->unfinished[folderPages.first].insert(folderPages.second.begin(), folderPages.second.end());
}

bool ReplacedByTreeRuns(const TreeRunsRule& rule, const FunctionEntry& entry)
{
    if (!rule.topPath.empty() && !IsAtOrBelow(entry.folder, rule.topPath))
        return false;
    auto stopped = rule.unfinished.find(entry.folder);
    return stopped == rule.unfinished.end() || stopped->second.count(KeyOfLink(entry.link)) > 0;
}

// What a run over one folder of a tree takes out of the earlier list: the
// entries of the source files it read and of the page files it wrote, and
// those of the folders at or below it that no longer have an index, as
// their links drop out of its index. The entries of its other files stay,
// and so do those of folders elsewhere in the tree, as the links of the
// indexes above them do until a run over those.
struct FolderRunRule {
    std::string path;                      // the folder's, from the list's top
    FileNameSet read;                      // the source files it read
    std::unordered_set<std::string> held;  // the page files it wrote, by their keys
    std::vector<std::string> belowPaths;   // the folders below it that still have an index
    FileNameSet indexed;                   // those and the folder itself
};

// Where the folder stands was just checked against the disk, so the folders
// below it cost no look at it.
void MakeFolderRunRule(const std::string& path, const TreePlace& place, const ListShare& share, FolderRunRule* rule)
{
    rule->path = path;
    rule->read.insert(share.sources.begin(), share.sources.end());
    for (const WrittenPage& page : share.pages)
        rule->held.insert(PlatformFileNameKey(page.fileName, page.fileUtf8));
    rule->belowPaths.reserve(place.below.size());
    for (const FolderBelow& below : place.below)
        rule->belowPaths.push_back(path.empty() ? below.path : path + '\\' + below.path);
    rule->indexed.insert(rule->belowPaths.begin(), rule->belowPaths.end());
    rule->indexed.insert(rule->path);
}

bool ReplacedByFolderRun(const FolderRunRule& rule, const FunctionEntry& entry)
{
    if (!rule.path.empty() && !IsAtOrBelow(entry.folder, rule.path))
        return false;
    if (rule.indexed.count(entry.folder) == 0)
        return true;  // removed since, or its index was
    return SameFileName(entry.folder, rule.path) &&
           (rule.read.count(entry.source) > 0 || rule.held.count(KeyOfLink(entry.link)) > 0);
}

// A folder of a /s sends its pages to the tree's top, whose run lists them
// all in one go. Gives what the list holds then, for the top's run; -1 for
// the others, and when it was not written.
long KeepInTreeRuns(const TreeRunFunctions& run, const std::string& path, const ListShare& share,
                    std::vector<FunctionEntry> added, ListRewrite* list)
{
    TreeFunctions* functions = run.functions;
    functions->incomplete = functions->incomplete || share.incomplete;
    if (!functions->incomplete) {
        functions->entries.insert(functions->entries.end(), std::make_move_iterator(added.begin()),
                                  std::make_move_iterator(added.end()));
        if (StopRequested()) {
            // The source in hand when the stop came was read in part.
            std::vector<std::string>& wrote = functions->unfinished[path];
            for (const WrittenPage& page : share.pages)
                wrote.push_back(PlatformFileNameKey(page.fileName, page.fileUtf8));
        }
    }
    if (!run.top)
        return -1;
    long count = -1;
    if (!functions->incomplete) {
        TreeRunsRule rule;
        MakeTreeRunsRule(run, &rule);
        bool readEarlier = !rule.topPath.empty() || !rule.unfinished.empty();
        count = RewriteList(
            list, [&](const FunctionEntry& entry) { return ReplacedByTreeRuns(rule, entry); },
            std::move(functions->entries), readEarlier);
    }
    functions->entries.clear();
    return count;
}

// Any other run over a folder of a tree rewrites the list at once.
long KeepForFolder(const std::string& path, const TreePlace& place, const ListShare& share,
                   std::vector<FunctionEntry> added, ListRewrite* list)
{
    if (share.incomplete)
        return -1;
    FolderRunRule rule;
    MakeFolderRunRule(path, place, share, &rule);
    return RewriteList(
        list, [&](const FunctionEntry& entry) { return ReplacedByFolderRun(rule, entry); }, std::move(added), true);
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

FunctionListOutcome KeepFunctionList(const FolderInTrees& at, const char* folder, const TreePlace& place,
                                     const ListShare& share)
{
    FunctionListOutcome outcome;
    outcome.problem = kOutOfMemory;  // unless the list itself tells another reason
    bool written = false;            // the list was to be written by this run
    TreeRunFunctions run;
    bool inRuns = false;
    ListRewrite list{std::string(), std::string(), nullptr, &outcome.problem};
    try {
        inRuns = FindTreeRunFunctions(at, &run);
        std::string path;  // of the folder, from the list's top
        if (!FindListTop(folder, place, IsTreeTop(at), inRuns ? &run : nullptr, &list.root, &path))
            return outcome;
        outcome.inTree = true;
        outcome.startPage = path.empty();
        outcome.path = OutputFolderOf(list.root) + "\\" + kFunctionsFileName;
        list.path = outcome.path;
        list.names = outcome.startPage ? &outcome.names : nullptr;
        written = !inRuns || run.top;
        std::vector<FunctionEntry> added = EntriesOf(path, share.pages);
        outcome.count = inRuns ? KeepInTreeRuns(run, path, share, std::move(added), &list)
                               : KeepForFolder(path, place, share, std::move(added), &list);
    } catch (const std::bad_alloc&) {
        if (inRuns)
            run.functions->incomplete = true;
        written = !inRuns || run.top;
        outcome.count = -1;
        outcome.problem = kOutOfMemory;
    }
    if (list.torn)
        NoteListTorn(outcome.path);  // what it still held whole is kept
    outcome.notWritten = outcome.inTree && written && outcome.count < 0;
    return outcome;
}
