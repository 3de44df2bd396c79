// ConfigurationItem: validation of a node's own tables.

#include "config/tree/configurationitem.h"

#include "config/model/devicetablemodel.h"
#include "config/table/devicetable.h"
#include "config/tree/notification.h"

#include <QObject>

namespace {
constexpr int scriptBindingKind = 7;
constexpr int softTableKind = 3;
} // namespace

bool ConfigurationItem::validate(QList<Notification>& notes, const QMap<QString, DeviceTable*>& masters,
                                 const QMap<QString, DeviceTable*>& softs, QStringList& messages)
{
    if (!isEnabled(false))
        return true;
    bool ok = true;

    // A device's children carry tables of the same kinds as the device;
    // they are checked with it, sharing the address-rule keys per kind.
    QList<ConfigurationItem*> nodes;
    if (nodeKind() == DeviceKind)
        nodes = m_children;
    nodes.append(this);

    // Names the script or the soft table refer to count as used.
    QSet<QString> names;
    if (m_templateItem)
        if (const DeviceTable* binding = m_templateItem->table(scriptBindingKind, false))
            names.unite(DeviceTableModel::usedIdentifiers(*binding, true));
    if (const DeviceTable* soft = table(softTableKind, false))
        names.unite(DeviceTableModel::usedIdentifiers(*soft, true));

    for (int kind = 0; kind <= lastRowTableKind; ++kind) {
        if (!m_tableModels.value(kind))
            continue;
        QList<QSet<QString>> ruleKeys;
        for (ConfigurationItem* n : qAsConst(nodes)) {
            // A child without a model of this kind has nothing to check.
            DeviceTableModel* model = n->m_tableModels.value(kind);
            if (!model)
                continue;
            if (!model->reValidate(ruleKeys, notes, n->tableName(kind), names, masters, softs)) {
                const QString text = QObject::tr("Table data is invalid.");
                messages.append(text);
                notes.append(Notification(text).setNode(n->idPath(0)));
                ok = false;
            }
        }
    }

    const QString device = value(QStringLiteral("device")).toString();
    if (!device.isEmpty() && device != QLatin1String("_") && table(0, false) && !m_templateItem) {
        const QString text = QObject::tr("Template %1 not found.")
                                 .arg(value(QStringLiteral("protocol")).toString() + QLatin1Char('/') + device);
        messages.append(text);
        notes.append(Notification(text).setNode(idPath(0)));
        ok = false;
    }
    return ok;
}
