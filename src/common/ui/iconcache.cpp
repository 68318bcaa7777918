/*
 * Loads each index's icon from its file once and reuses it; a negative index gives none.
 */
#include "common/ui/iconcache.h"

#include "app/imagelist.h"

QIcon IconCache::Icon(int index)
{
    if (index < 0)
        return {};
    auto it = icons_.find(index);
    if (it == icons_.end())
        it = icons_.insert(index, QIcon(list_.IconFile(index)));
    return it.value();
}
