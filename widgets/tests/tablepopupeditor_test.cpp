/*
 * Drives TablePopupEditor, a read-out line with a button beside it, by direct calls, by slot name
 * and by mouse. A value set on the editor is shown as text and handed back unchanged until the
 * dialog is accepted, which replaces it with the table read from the dialog's model. The tests
 * count on the opening call returning only after the dialog has ended, so each one hands
 * whenDialogOpens its callback first and makes its checks afterwards.
 */
#include "widgets/popup/customtablemodel.h"
#include "widgets/popup/tablepopupeditor.h"
#include "widgets/popup/tablepopupeditordialog.h"
#include "widgets/tests/popup_support.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using popuptest::tableValue;
using popuptest::whenDialogOpens;

namespace {

TEST(TablePopupEditor, ReadOutLineAndButton)
{
    TablePopupEditor editor;
    EXPECT_FALSE(editor.getValue().isValid());
    EXPECT_TRUE(editor.lineEdit()->text().isEmpty());
    EXPECT_EQ(editor.button()->text(), QStringLiteral("..."));
    // Equal minimum and maximum pin the button's width at 25, whatever its text or style would ask
    // for.
    EXPECT_EQ(editor.button()->minimumWidth(), 25);
    EXPECT_EQ(editor.button()->maximumWidth(), 25);
    auto* layout = qobject_cast<QHBoxLayout*>(editor.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    EXPECT_EQ(layout->indexOf(editor.lineEdit()), 0);
    // With stretch 1 against 0, all extra width goes to the line edit.
    EXPECT_EQ(layout->stretch(0), 1);
    EXPECT_EQ(layout->stretch(1), 0);
}

TEST(TablePopupEditor, SlotsAndTheDelegateType)
{
    TablePopupEditor editor;
    const QMetaObject* meta = editor.metaObject();
    const char* inOrder[] = {"openWindow()", "getValue()", "setValue(QVariant)",
                           "setDelegate(QAbstractItemDelegate*)", "asString()"};
    // indexOfSlot gives -1 for an unknown signature, which can never exceed the previous index.
    // One comparison therefore catches a missing slot as well as a changed order.
    int previous = -1;
    for (const char* slot : inOrder) {
        const int index = meta->indexOfSlot(slot);
        EXPECT_GT(index, previous) << slot << " in its place";
        previous = index;
    }
    // A lookup by name yields UnknownType until the pointer type is registered, and queued calls
    // that carry such an argument need the registration.
    EXPECT_NE(QMetaType::type("QAbstractItemDelegate*"), QMetaType::UnknownType);
    // Reachable by name, as a form or script would call it.
    editor.setValue(tableValue({1, 2}, {{1, 2}}));
    QString text;
    EXPECT_TRUE(QMetaObject::invokeMethod(&editor, "asString", Q_RETURN_ARG(QString, text)));
    EXPECT_EQ(text, QStringLiteral("(1; 2)"));
}

// Cells are joined by "; " inside brackets and rows by a blank, so {{1, 2}, {3, 4}} reads "(1; 2)
// (3; 4)". A row without cells still gives "()", while a value without rows or of another shape
// gives empty text. Even then getValue returns what was set.
TEST(TablePopupEditor, AsString)
{
    struct Case
    {
        const char* what;
        QVariant value;
        const char* text;
    };
    const Case cases[] = {
        {"two rows", tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1, 2}, {3, 4}}), "(1; 2) (3; 4)"},
        {"doubles and texts as they are",
         tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{0.5, QStringLiteral("abc")}}), "(0.5; abc)"},
        {"rows read out whole, whatever the titles", tableValue({QStringLiteral("x")}, {{1, 2, 3}, {4}}),
         "(1; 2; 3) (4)"},
        {"an empty row", tableValue({QStringLiteral("x")}, {{}}), "()"},
        {"no rows", tableValue({QStringLiteral("x")}, {}), ""},
        {"not a list", QVariant(12), ""},
        {"a list of one", QVariantList{QVariantList{1}}, ""},
        {"invalid", QVariant(), ""},
    };
    for (const Case& c : cases) {
        TablePopupEditor editor;
        editor.setValue(c.value);
        EXPECT_EQ(editor.asString(), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(editor.lineEdit()->text(), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(editor.getValue(), c.value) << c.what << ": kept as given";
    }
}

// The edit turns the 4 in the second row and second column into 8.5. Cells come back as doubles,
// so the text "1" returns as 1.0 and is read out as "1".
TEST(TablePopupEditor, OkTakesTheEditedTableOver)
{
    TablePopupEditor editor(nullptr, QStringLiteral("Points"));
    QStyledItemDelegate delegate;
    editor.setDelegate(&delegate);
    editor.setValue(tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{QStringLiteral("1"), 2}, {3, 4}}));
    // The callback copies what it sees into these locals, because the checks run after the dialog
    // has ended.
    QString title;
    QAbstractItemDelegate* given = nullptr;
    whenDialogOpens([&](TablePopupEditorDialog* dialog) {
        title = dialog->windowTitle();
        given = dialog->tableView()->itemDelegate();
        CustomTableModel* model = dialog->model();
        model->setData(model->index(1, 1), 8.5);
        dialog->accept();
    });
    // A real click, not a call of openWindow, also covers the connection from the button to the
    // slot.
    QTest::mouseClick(editor.button(), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Points"));
    EXPECT_EQ(given, &delegate);
    EXPECT_EQ(editor.getValue(), tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1.0, 2.0}, {3.0, 8.5}}));
    EXPECT_EQ(editor.lineEdit()->text(), QStringLiteral("(1; 2) (3; 8.5)"));
}

TEST(TablePopupEditor, OkWithoutEditsTurnsCellsIntoDoubles)
{
    TablePopupEditor editor;
    editor.setValue(tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{QStringLiteral("1.25"), 2}}));
    whenDialogOpens([](TablePopupEditorDialog* dialog) { dialog->accept(); });
    editor.openWindow();
    EXPECT_EQ(editor.getValue(), tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{1.25, 2.0}}));
}

TEST(TablePopupEditor, CancelAndCloseKeepTheOldValue)
{
    const QVariant value = tableValue({QStringLiteral("x"), QStringLiteral("y")}, {{QStringLiteral("1"), 2}});
    // The Cancel button is picked by its label, so the loop clicks nothing if that text changes or
    // is translated.
    const std::function<void(TablePopupEditorDialog*)> endings[] = {
        [](TablePopupEditorDialog* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Cancel"))
                    QTest::mouseClick(button, Qt::LeftButton);
        },
        [](TablePopupEditorDialog* dialog) { dialog->close(); },
    };
    for (const auto& end : endings) {
        TablePopupEditor editor;
        editor.setValue(value);
        whenDialogOpens([&](TablePopupEditorDialog* dialog) {
            // Without this edit the test could not tell a discarded table from one taken over with
            // the same numbers.
            dialog->model()->setData(dialog->model()->index(0, 1), 99);
            end(dialog);
        });
        editor.openWindow();
        EXPECT_EQ(editor.getValue(), value);
        EXPECT_EQ(editor.lineEdit()->text(), QStringLiteral("(1; 2)"));
    }
}

TEST(TablePopupEditor, WithoutATitleTheDialogKeepsItsOwn)
{
    TablePopupEditor editor;
    // The start value tells a callback that never ran from a dialog whose title is empty.
    QString title = QStringLiteral("unset");
    QAbstractItemDelegate* given = nullptr;
    whenDialogOpens([&](TablePopupEditorDialog* dialog) {
        title = dialog->windowTitle();
        given = dialog->tableView()->itemDelegate();
        dialog->accept();
    });
    editor.openWindow();
    // Comparing with a newly made dialog leaves the wording of the default title open.
    EXPECT_EQ(title, TablePopupEditorDialog().windowTitle());
    EXPECT_NE(given, nullptr);
    // An invalid value goes in and an empty table comes out.
    EXPECT_EQ(editor.getValue(), tableValue({}, {}));
    EXPECT_EQ(editor.lineEdit()->text(), QString());
}

} // namespace
