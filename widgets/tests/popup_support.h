#pragma once

#include "widgets/popup/tablepopupeditordialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace popuptest {

// [titles, rows] as the editor takes it.
inline QVariant tableValue(const QVariantList& titles, std::initializer_list<QVariantList> rows)
{
    QVariantList rowList;
    for (const QVariantList& row : rows)
        rowList << QVariant(row);
    return QVariantList{QVariant(titles), QVariant(rowList)};
}

// Runs act on the pop-up dialog once a modal loop has shown it. Call before
// the code that runs the dialog.
inline void whenDialogOpens(std::function<void(TablePopupEditorDialog*)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TablePopupEditorDialog*>(top);
            if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
                poll->stop();
                poll->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    poll->start(0);
}

// Lets the dialog's table lay itself out, as it does once a modal loop
// runs: its headers take their section counts from the model only then.
inline bool tableLaidOut(TablePopupEditorDialog& dialog)
{
    QTableView* view = dialog.tableView();
    return QTest::qWaitFor(
        [&] {
            return view->horizontalHeader()->count() == view->model()->columnCount()
                   && view->verticalHeader()->count() == view->model()->rowCount();
        },
        30000);
}

} // namespace popuptest
