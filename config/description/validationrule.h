#pragma once

#include <QList>
#include <QStringList>

class DataTree;

// Groups of columns whose combined values must be unique, reported at a level.
struct ValidationRule
{
    int level = 0;
    QList<QStringList> fieldGroups;

    void read(const DataTree& item);
};
