// Table descriptions read from any YAML document: the first byte picks the
// table kind, the rest is the document. Common lists and common fields come
// from the document's own "lists" and "common" parts, as a description file
// gives them; every lookup of the result must answer.

#include "config/description/tabledescription.h"
#include "config/description/treeitemconfigfield.h"
#include "config/document/datatree.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void lookUp(const TableDescription &d)
{
    (void)d.columnIds();
    (void)d.defaultValues();
    (void)d.primaryFlags();
    (void)d.groups(true);
    (void)d.keyColumns();
    (void)d.guessKeyColumn();
    (void)d.columnTypeCodes();
    (void)d.formattedColumnIds();
    (void)d.autoincrementColumnIndex();
    (void)d.typeColumnIndex();
    (void)d.accessColumnIndex();
    (void)d.hasSubDescriptionForKindZero();
    for (int i = 0; i < d.columnCount(); ++i) {
        (void)d.columnTitle(i);
        (void)d.isCheckbox(i);
        (void)d.fieldIndex(d.column(i).id);
    }
    for (const QString &group : d.groups(false))
        (void)d.columnsOfGroup(group, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    if (size < 1)
        return 0;
    const int kind = data[0] % 8;
    DataTree document;
    document.parse(QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, int(size - 1)),
                   QStringLiteral("yaml"));

    QMap<QString, TableDescription> lists;
    const DataTree listPart = document.value(QStringLiteral("lists"));
    for (const QString &name : listPart.keys()) {
        TableDescription list;
        list.read(listPart, name, {}, {}, kind, QString());
        lists.insert(name, list);
    }
    QMap<QString, TreeItemConfigField> common;
    const DataTree commonPart = document.value(QStringLiteral("common"));
    for (const QString &name : commonPart.keys()) {
        TreeItemConfigField field;
        field.read(commonPart.value(name), QString());
        common.insert(name, field);
    }
    TableDescription description;
    description.read(document, QStringLiteral("fields"), lists, common, kind, QStringLiteral("alt"));
    lookUp(description);
    description.addStandardColumns();
    lookUp(description);
    return 0;
}
