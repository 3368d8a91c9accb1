// A command line's folders, run: the deepest first, each in lists of the
// open dialog's form, with the trees they belong to.

#include "folder_runs.h"

#include "paths.h"
#include "selection.h"
#include "tree_place.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Fills list with folder and the names of group from *next on, as many as
// one list holds; *next moves past them. A name that could not fit even
// into an empty list is noted as not read and passed over. False when no
// name was put in.
bool FillList(const FolderGroup& group, size_t* next, std::vector<char>* list)
{
    std::fill(list->begin(), list->end(), '\0');
    size_t used = group.folder.size() + 1;
    memcpy(list->data(), group.folder.c_str(), used);
    int position = 0;
    for (; *next < group.names.size() && position <= kMaxListPosition; ++*next) {
        const std::string& name = group.names[*next];
        // The name, its NUL and the list's ending NUL must fit.
        if (used + name.size() + 2 > list->size()) {
            if (position > 0)
                break;
            NoteFileNotRead(group.folder + "\\" + name, "the path is too long");
            continue;
        }
        memcpy(list->data() + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
        ++position;
    }
    return position > 0;
}

// One folder group as one run: its names in as many lists as they take.
// Its lists are made within the folder's run, whose catch takes memory
// running out; the function is handed one pointer, which needs no memory.
struct GroupLists {
    const FolderGroup* group;
    std::vector<char> list;
    size_t next = 0;
};

RunTotals RunGroup(const FolderGroup& group, TreeRuns* trees)
{
    GroupLists lists{&group, {}, 0};
    GroupLists* state = &lists;
    return RunFolder(
        group.folder.c_str(), group.gone,
        [state]() -> const char* {
            if (state->list.empty())
                state->list.resize(kSelectionSize);
            while (state->next < state->group->names.size()) {
                if (FillList(*state->group, &state->next, &state->list))
                    return state->list.data();
            }
            return nullptr;
        },
        trees, group.identity);
}

// A top that holds no source, as a run that scans nothing. Without memory
// to name it, its start page is not written, and told.
RunTotals RunTopAlone(const std::string& top, RunTotals* totals, TreeRuns* trees)
{
    FolderGroup group;
    try {
        group.folder = top;
    } catch (const std::bad_alloc&) {
        ++totals->indexesNotWritten;
        return RunTotals();
    }
    return RunGroup(group, trees);
}

// The groups' positions, the deepest folders first and in their order
// among equals: every folder then runs after the folders below it, and its
// index finds theirs made.
std::vector<size_t> DeepestFirst(const std::vector<FolderGroup>& groups)
{
    std::vector<size_t> order(groups.size());
    std::vector<int> depths(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        order[i] = i;
        depths[i] = CountParts(groups[i].folder);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depths[a] > depths[b]; });
    return order;
}

// Without memory for the trees the runs go on without them, and no start
// page can be written.
void NoteStartPagesNotWritten(const std::vector<FolderTree>& trees, RunTotals* totals)
{
    for (const FolderTree& tree : trees) {
        ++totals->indexesNotWritten;
        try {
            totals->unwrittenIndexes.push_back(NotWrittenLine(IndexPathOf(tree.top), kOutOfMemory));
        } catch (const std::bad_alloc&) {
            // the count stays
        }
    }
}

// The position of the folder's group among groups; groups.size() when it
// has none.
size_t GroupOf(const std::vector<FolderGroup>& groups, const std::string& folder)
{
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].folder == folder)  // both as the planner spells them
            return i;
    }
    return groups.size();
}

}  // namespace

RunTotals RunFolderGroups(const std::vector<FolderGroup>& groups, const std::vector<FolderTree>& folderTrees,
                          RunTotals totals)
{
    std::vector<size_t> order;
    std::vector<RunTotals> runs;
    std::vector<char> ran;  // per group: it had its run
    // The trees' context of every run below, for as long as they go on.
    TreeRuns trees;
    bool inTrees = false;
    try {
        order = DeepestFirst(groups);
        runs.resize(groups.size());
        ran.resize(groups.size());
        inTrees = StartTreeRuns(&trees, folderTrees);
    } catch (const std::bad_alloc&) {
        order.clear();
    }
    if (order.size() != groups.size()) {
        // No memory to hold the runs' totals: each is added as it ends.
        NoteStartPagesNotWritten(folderTrees, &totals);
        for (const auto& group : groups) {
            if (StopRequested())
                break;
            AddTotals(&totals, RunGroup(group, nullptr));
        }
        totals.stopped = StopRequested();
        return totals;
    }
    if (!inTrees)
        NoteStartPagesNotWritten(folderTrees, &totals);

    // After a stop no folder begins; the one under way has ended with its
    // index.
    for (size_t i : order) {
        if (StopRequested())
            break;
        runs[i] = RunGroup(groups[i], &trees);
        ran[i] = true;
    }
    // The folders a stop kept from running keep their entries in their
    // tree's list of functions.
    if (inTrees && StopRequested()) {
        try {
            for (size_t i = 0; i < groups.size(); ++i) {
                if (!ran[i])
                    NoteFolderNotReached(&trees, groups[i].folder);
            }
        } catch (const std::bad_alloc&) {
            for (TreeRun& run : trees.runs)
                run.functions.incomplete = true;  // a list that lost entries would mislead: none is written
        }
    }
    // A top that holds no source still gets its start page, once every
    // folder below it has run; so does a top that a stop kept from its
    // run, for the folders that ran: a run that scans nothing.
    for (const FolderTree& tree : folderTrees) {
        size_t group = GroupOf(groups, tree.top);
        if (inTrees && (group == groups.size() || !ran[group]))
            AddTotals(&totals, RunTopAlone(tree.top, &totals, &trees));
    }
    // The report tells of the folders in the groups' order, however they ran.
    for (RunTotals& run : runs)
        AddTotals(&totals, std::move(run));
    totals.stopped = StopRequested();
    return totals;
}
