#pragma once

#include "harrowind/record/recorddescriptor.h"

#include <QString>
#include <QVector>
#include <vector>

// One entry of a relay's directory: the discrete and the analog descriptor
// of one record.
struct IndexEntry
{
    static constexpr int Size = 2 * RecordDescriptor::Size;

    RecordDescriptor discrete;
    RecordDescriptor analog;
};

// The record index of a relay, read from its directory file: 50-byte
// entries; a shorter rest is ignored.
class IndexTable
{
public:
    void parse(const std::vector<char> &bytes);
    QString text() const;

    QVector<IndexEntry> entries;
};
