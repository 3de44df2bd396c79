#pragma once

#include <QString>
#include <QVariant>

// What every repository request hands its callback: whether it succeeded,
// why not, and the reply's "result" member as Qt variant types (maps,
// lists, doubles, texts, booleans; a JSON null is an invalid variant).
// Downloads carry no result.
struct NetworkResult
{
    bool ok = true;
    QString errorText;
    QVariant result;
};
