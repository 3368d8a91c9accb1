// A list that grows as items are added.

#include "list.h"

// @function CList::Add
// @author&date Ada Quill, 2005-05-26
// @description Appends an item at the end of the list.
// @param item: the item to append
// @return the number of items in the list
int CList::Add(Item item)
{
    items_[count_] = item;
    return ++count_;
}

/*
 * @function CList::Remove
 * @description Removes the item at a position.
 * @param index: position of the item, from 0
 * @remark Items behind it move up by one.
 */
void CList::Remove(int index)
{
    for (int i = index; i + 1 < count_; ++i)
        items_[i] = items_[i + 1];
    --count_;
}
