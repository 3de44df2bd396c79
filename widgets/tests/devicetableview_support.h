/*
 * Builds a small table of seven columns and four rows with a DeviceTableView on it, and gives
 * tests short calls to select cells, press keys and read values back. The test parameter decides
 * in SetUp() whether the view gets the model itself or a proxy in front of it. at() takes rows as
 * the view numbers them, while raw() and names() read the stored rows; the two agree only until a
 * proxy sorts or filters.
 */
#pragma once

#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "config/tests/yamltext.h"
#include "widgets/table/devicetableview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QList>
#include <QPair>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace viewtest {

// Columns in order; "secret" is hidden by its description.
constexpr const char* tableYaml = R"(t:
  - id: name
    title: Name
    desc: Name of the row
  - id: value
    title: Value
    type: double
  - id: note
    title: Note
  - id: count
    title: Count
    type: int
  - id: on
    title: On
    type: checkbox
  - id: fixed
    title: Fixed
    editable: false
  - id: secret
    title: Secret
    is_hidden: true
)";

// The values are column numbers and follow the ids in tableYaml, from Name = 0 to Secret = 6. A
// column put into that text needs its name at the same place here.
enum Column { Name, Value, Note, Count, On, Fixed, Secret };

inline void readDescription(TableDescription& description)
{
    // "t" is the top-level key in tableYaml that holds the column list.
    description.read(parseYaml(tableYaml), QStringLiteral("t"), {}, {}, 0, QString());
    description.name = QStringLiteral("t");
}

inline QAction* actionNamed(const QWidget& widget, const QString& text)
{
    // Compares the whole text, tab and key name included, so "Select" does not find
    // "Select\tSpace". The first match wins; without one the result is null.
    for (QAction* action : widget.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Shows the model in the view, directly or (viaProxy) behind a new
// QSortFilterProxyModel kept in proxy.
inline void attachModel(DeviceTableView& view, QAbstractItemModel* model,
                        std::unique_ptr<QSortFilterProxyModel>& proxy, bool viaProxy)
{
    // A view does not own its model, so the caller has to keep the proxy alive as long as the view
    // uses it. With viaProxy false, proxy stays as it was.
    if (viaProxy) {
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSourceModel(model);
        view.setModel(proxy.get());
    } else {
        view.setModel(model);
    }
}

// A DeviceTableModel of rows N1, N2, ... shown by a DeviceTableView,
// directly or (parameter true) behind a QSortFilterProxyModel.
class ViewFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The description is filled before the model gets its address, and the rows exist before
        // the view is attached.
        readDescription(description);
        model = std::make_unique<DeviceTableModel>();
        model->setTableDescription(&description);
        model->table().setIdAndTitle(QStringLiteral("T"), QStringLiteral("T title"));
        for (int i = 0; i < 4; ++i)
            addRow();
        view = std::make_unique<DeviceTableView>();
        attachModel(*view, model.get(), proxy, GetParam());
        // The clipboard outlives a single test, so text left by an earlier one is dropped.
        QApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        // From the outside in: the view uses the proxy or the model, and the proxy uses the model.
        view.reset();
        proxy.reset();
        model.reset();
    }

    // Row i: N<i+1>, value i+1.5, note "a.b", count i+1, ticked when even.
    void addRow()
    {
        // Taken before the insertion, so it is the new row's number. For i = 1 the row holds N2,
        // 2.5, a.b, 2, unticked and f1; "fixed" counts from 0, unlike the name.
        const int i = model->rowCount();
        // A failure leaves addRow() only; the caller carries on.
        ASSERT_TRUE(model->insertRows(i, 1));
        DataTree cells;
        cells[QStringLiteral("name")] = DataTree(QStringLiteral("N%1").arg(i + 1));
        cells[QStringLiteral("value")] = DataTree(QVariant(i + 1.5));
        cells[QStringLiteral("note")] = DataTree(QStringLiteral("a.b"));
        cells[QStringLiteral("count")] = DataTree(QVariant(i + 1));
        cells[QStringLiteral("on")] = DataTree(QVariant(i % 2 == 0));
        cells[QStringLiteral("fixed")] = DataTree(QStringLiteral("f%1").arg(i));
        // Fills the row itself instead of calling the model's setData().
        model->table().rowAt(i)->setValues(cells);
    }

    // Shortcuts reach only a shown view in the active window with focus.
    void activate()
    {
        view->show();
        QApplication::setActiveWindow(view.get());
        // On failure this leaves the helper before setFocus(), and the calling test still goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
    }

    QAbstractItemModel* viewModel() const { return view->model(); }
    QModelIndex at(int row, int column) const { return viewModel()->index(row, column); }
    // The stored value, read past the view.
    QVariant raw(int row, int column) const
    {
        return model->table().rowAt(row)->value(model->fieldOfColumn(column)).scalar();
    }
    QStringList names() const
    {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list.append(raw(row, Name).toString());
        return list;
    }

    // Makes (row, column) current and selects the rectangle up to (lastRow,
    // lastColumn).
    void select(int row, int column, int lastRow, int lastColumn)
    {
        // setCurrentIndex() makes a selection of its own, so it comes first; the rectangle then
        // replaces that without moving the current cell. The other way round, the rectangle would
        // be lost.
        view->setCurrentIndex(at(row, column));
        view->selectionModel()->select(QItemSelection(at(row, column), at(lastRow, lastColumn)),
                                       QItemSelectionModel::ClearAndSelect);
    }
    void select(int row, int column) { select(row, column, row, column); }
    // Adds a cell to the selection without changing the current cell.
    void addToSelection(int row, int column)
    {
        view->selectionModel()->select(at(row, column), QItemSelectionModel::Select);
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), Qt::Key(k), modifiers);
    }

    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
    }

    QString clipboard() const { return QApplication::clipboard()->text(); }

    // Declared first and so destroyed last, because the model was given its address.
    TableDescription description;
    std::unique_ptr<DeviceTableModel> model;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    std::unique_ptr<DeviceTableView> view;
};

inline std::string viewKind(const ::testing::TestParamInfo<bool>& info)
{
    // Becomes part of the test's name, so it has to differ between the parameters and contain no
    // spaces.
    return info.param ? "Proxy" : "Direct";
}

} // namespace viewtest
