#pragma once

#include "config/document/datatree.h"

#include <QString>

#include <map>
#include <memory>

class TableDescription;

// The descriptions of Tarvelin's tables, read from one document (normally
// the resource ":/Tarvelin/tables.yaml"): each made on first use, keyed by
// its "id" column and titled from the document's "titles".
class TableDescriptions
{
public:
    static const QString resourcePath;

    explicit TableDescriptions(const QString &path = resourcePath);
    ~TableDescriptions();

    bool isLoaded() const { return m_loaded; }
    // Never null; a name the document lacks gives a description without
    // columns. Lives as long as this object.
    TableDescription *description(const QString &name);

private:
    DataTree m_document;
    bool m_loaded = false;
    std::map<QString, std::unique_ptr<TableDescription>> m_descriptions;
};
