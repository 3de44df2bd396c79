/*
 * Loads the address and port column ids and the master flag of a rule from its map entry.
 */
#include "config/description/ipvalidationrule.h"

#include "config/document/datatree.h"

void IpValidationRule::read(const DataTree& item)
{
    item.get(QStringLiteral("master"), master);
    item.get(QStringLiteral("field_ip"), addressField);
    item.get(QStringLiteral("field_port"), portField);
}
