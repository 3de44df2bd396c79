/*
 * Builds table descriptions from a small YAML document and hands them to a tree model by node kind
 * and type name, so that tests can define their own types. Loading turns an entry into one node
 * description with nested ones for its parameters and tables; describe then only looks up the
 * finished object and logs the query. The provider owns the descriptions and gives out raw
 * pointers, so it must outlive the models and nodes that use them.
 */
#pragma once

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/tree/descriptionprovider.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <map>
#include <memory>
#include <utility>

namespace treeedit {

// A host's description provider for tests: node descriptions read from a
// document of our own layout,
//   types:
//     - {kind: 4, type: modbus, id: dev%1, title: Device %1, checkable: true,
//        fields: [...], params: [...], tables: {0: [...], 3: [...]},
//        ipvalidation: [...]}
// where every list of fields is read as a table description's field list.
class FixtureProvider : public DescriptionProvider
{
public:
    // Queries in call order, including those that found nothing.
    QList<QPair<int, QString>> asked;

    // Adds to what is already loaded, so a test can bring in one more type after the fixture file.
    // The result is true once the map holds anything, even from an earlier document.
    bool load(const DataTree& document)
    {
        const DataTree types = document.value(QStringLiteral("types"));
        for (const DataTree& type : types.list())
            add(type);
        return !byType_.empty();
    }

    bool loadFile(const QString& path)
    {
        DataTree document;
        return document.load(path, QStringLiteral("yaml")) && load(document);
    }

    TableDescription* describe(int nodeKind, const QString& typeName) override
    {
        asked.append({nodeKind, typeName});
        const auto it = byType_.find({nodeKind, typeName});
        return it == byType_.end() ? nullptr : it->second;
    }

private:
    TableDescription* fieldsOf(const DataTree& list, int readKind, const DataTree& ipRules = DataTree())
    {
        DataTree document;
        document[QStringLiteral("fields")] = list;
        if (ipRules.size() > 0)
            document[QStringLiteral("ipvalidation-fields")] = ipRules;
        // Descriptions live on the heap, so pointers kept in byType_ and in parent descriptions
        // stay valid while the vector grows.
        owned_.push_back(std::make_unique<TableDescription>());
        TableDescription* d = owned_.back().get();
        d->read(document, QStringLiteral("fields"), {}, {}, readKind, QString());
        return d;
    }

    void add(const DataTree& type)
    {
        const int kind = type.value(QStringLiteral("kind")).scalar().toInt();
        TableDescription* d = fieldsOf(type.value(QStringLiteral("fields")), 0);
        d->nodeKind = kind;
        d->name = type.value(QStringLiteral("type")).scalar().toString();
        d->idTemplate = type.value(QStringLiteral("id")).scalar().toString();
        d->titleTemplate = type.value(QStringLiteral("title")).scalar().toString();
        d->checkable = type.value(QStringLiteral("checkable")).scalar().toBool();
        if (type.contains(QStringLiteral("params")))
            d->parameterDescription = fieldsOf(type.value(QStringLiteral("params")), 0,
                                               type.value(QStringLiteral("ipvalidation")));
        const DataTree tables = type.value(QStringLiteral("tables"));
        // Table kinds are written as map keys and so arrive as text: "3" becomes kind 3.
        for (const QString& key : tables.keys()) {
            const int tableKind = key.toInt();
            d->tableDescriptions.insert(tableKind, fieldsOf(tables.value(key), 0));
            d->tableKinds.insert(tableKind);
        }
        // A later entry with the same kind and name takes over the lookup, while the earlier
        // object stays owned and alive.
        byType_[{kind, d->name}] = d;
    }

    std::vector<std::unique_ptr<TableDescription>> owned_;
    std::map<std::pair<int, QString>, TableDescription*> byType_;
};

inline QString fixturePath(const char* name)
{
    return QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT")) + QStringLiteral("/config/tests/treeedit_fixture/")
        + QString::fromUtf8(name);
}

} // namespace treeedit
