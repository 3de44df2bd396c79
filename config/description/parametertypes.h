#pragma once

#include <QStringList>

// Names of the types a script parameter may have, in the order editors offer
// them; they double as the simple types of script declarations.
const QStringList& parameterTypeNames();
