#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class TreeItemConfigField;

// One named parameter of a node, as its parameter description defines it.
struct ParamEntry
{
    QString title;
    QVariant value;
    QVariant defaultValue;
    QString typeHint;
    QString key;
    const TreeItemConfigField* field = nullptr; // not owned
    bool used = false;    // the last validation found the value used elsewhere
    bool invalid = false; // the last validation found the value malformed
    int groupIndex = 0;
    int index = 0;
};

// The parameters of one field group of the parameter description. Each
// entry lives apart from the list, so its address stays put while the lists
// are copied, shared or detached.
struct ParamGroup
{
    QString title;
    QString name;
    QList<QSharedPointer<ParamEntry>> parameters;
};
