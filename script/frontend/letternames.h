#pragma once

#include <QString>
#include <QStringView>

// A name of one ASCII letter or underscore, the commonest kind of counter
// and coordinate, shared from data built into the program: such a name
// takes no heap block in the syntax tree or in the symbol that keeps it.
// Null for any other spelling.
QString letterName(QStringView spelled);
