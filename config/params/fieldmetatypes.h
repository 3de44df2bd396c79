#pragma once

#include "config/description/fieldoptions.h"
#include "config/description/treeitemconfigfield.h"

#include <QMetaType>

// Field descriptions and option sets travel through item-data roles.
Q_DECLARE_METATYPE(TreeItemConfigField)
Q_DECLARE_METATYPE(FieldOptions)
