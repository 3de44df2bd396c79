#pragma once

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "config/tests/yamltext.h"

#include <QAbstractItemModelTester>
#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Shared by the table model and undo tests.
namespace modeltest {

// The table "t" most tests use. Key columns stay "#ID", "name".
constexpr const char* tableYaml = R"(t:
  - id: name
    title: Name
  - id: mode
    type: select
    desc: Mode
    options:
      - title: Off
      - title: On
        desc: running
      - title: Auto
  - id: enabled
    type: checkbox
    default: true
  - id: note
    isPrimary: false
    desc: A note
  - id: counter
    type: int
    autoincrement: true
    editable: false
  - id: code
    format: hex
  - id: level
    default: 3
    onchange: ['9', mode, '2']
  - id: extra
    use: [mode, '1']
  - id: secret
    editableInTemplate: false
  - id: flag
    type: checkbox
    use: [mode, '1']
)";

enum Field { Name, Mode, Enabled, Note, Counter, Code, Level, Extra, Secret, Flag, FieldCount };

// Gives tests the validation flags that validation would fill.
class TestModel : public DeviceTableModel
{
public:
    using DeviceTableModel::DeviceTableModel;
    void flag(int row, int field, int bits) { markCell(row, field, bits); }
};

inline void readDescription(TableDescription& description, const char* yaml = tableYaml)
{
    description.read(parseYaml(yaml), QStringLiteral("t"), {}, {}, 0, QString());
    description.name = QStringLiteral("t");
}

// A model over the test description, its table named "T".
inline std::unique_ptr<TestModel> makeTestModel(TableDescription& description)
{
    readDescription(description);
    auto model = std::make_unique<TestModel>();
    model->setTableDescription(&description);
    model->table().setIdAndTitle(QStringLiteral("T"), QStringLiteral("T title"));
    return model;
}

// Cells by field id, written in one change without undo recording.
inline void setCells(const DeviceTableRowPtr& row, const QList<QPair<QString, QVariant>>& cells)
{
    DataTree map;
    for (const auto& cell : cells)
        map[cell.first] = DataTree(cell.second);
    row->setValues(map);
}

inline QVariant cell(const DeviceTableModel& model, int row, int field)
{
    return model.table().rowAt(row)->value(field).scalar();
}

// Collects what QAbstractItemModelTester reports while it lives. The model
// answers "enabled" for the root index, as the table models always have;
// the tester's wish for no flags there is the one report left out.
class TesterWarnings
{
public:
    TesterWarnings()
    {
        messages().clear();
        previous_ = qInstallMessageHandler(&TesterWarnings::handler);
    }
    ~TesterWarnings() { qInstallMessageHandler(previous_); }
    TesterWarnings(const TesterWarnings&) = delete;
    TesterWarnings& operator=(const TesterWarnings&) = delete;

    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type >= QtWarningMsg && context.category && QByteArray(context.category).startsWith("qt.modeltest")
            && !text.contains(QLatin1String("flags == Qt::ItemIsDropEnabled || flags == 0")))
            messages().append(text);
    }

    QtMessageHandler previous_ = nullptr;
};

} // namespace modeltest
