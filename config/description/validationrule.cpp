/*
 * Collects column groups from a description item; a repeated read appends, and a non-list entry
 * gives an empty group.
 */
#include "config/description/validationrule.h"

#include "config/document/datatree.h"

void ValidationRule::read(const DataTree& item)
{
    item.get(QStringLiteral("level"), level);
    const DataTree groups = item.value(QStringLiteral("fields"));
    for (const DataTree& group : groups.list())
        fieldGroups.append(group.toStringList());
}
