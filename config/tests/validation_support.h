/*
 * Gives tests short ways to build select options, a table model with rows, and comparable texts of
 * notifications. A test fills the fixture's description, calls bind() to create the model, adds
 * rows and then reads validation flags by row number and field id. bind() must come before
 * addRow() and flags(), since the model pointer is null until then.
 */
#pragma once

#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/tree/notification.h"
#include "treetestsupport.h"

#include <QMap>
#include <QStringList>

#include <memory>

// Helpers shared by the validation and parameter table tests.
namespace validationtest {

using treetest::field;

// The defaults of -1 and an empty type let a test name only the restrictions it cares about.
inline SelectOption option(const QString& title, const QVariant& value, int addressScope = -1,
                           const QString& type = QString(), int accessMode = -1)
{
    SelectOption o;
    o.title = title;
    o.value = value;
    o.addressScope = addressScope;
    o.type = type;
    o.accessMode = accessMode;
    return o;
}

using Cells = QMap<QString, QString>;

// A description and a model bound to it; rows are keyed by "name".
struct ModelFixture
{
    // Declared before the model, which is given its address, so that it is destroyed after the
    // model.
    TableDescription description;
    std::unique_ptr<DeviceTableModel> model;

    // Calling it again replaces the model, and the rows added before go with the old one.
    void bind(ConfigurationItem* owner = nullptr, const QString& tableId = QStringLiteral("/plc/dev%table-master"))
    {
        description.setKeyColumns({QStringLiteral("name")});
        model = std::make_unique<DeviceTableModel>(owner);
        model->setTableDescription(&description);
        model->table().setIdAndTitle(tableId, tableId);
    }

    DeviceTableRowPtr addRow(const Cells& cells)
    {
        DeviceTableRowPtr row = model->table().insertRow(-1);
        DataTree map;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            map[it.key()] = DataTree(it.value());
        row->setValues(map);
        return row;
    }

    int flags(int row, const QString& fieldId) const
    {
        // The field id is turned into an index through the description, so the field must be part
        // of it.
        return model->validationFlags(row, description.fieldIndex(fieldId));
    }
};

// "subobject|text|param" per notification, for compact expectations.
inline QStringList noteTexts(const QList<Notification>& notes)
{
    QStringList texts;
    for (const Notification& n : notes)
        texts << n.subobject() + QLatin1Char('|') + n.text() + QLatin1Char('|') + n.param();
    return texts;
}

} // namespace validationtest
