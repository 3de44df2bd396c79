/*
 * Opens an EditorDialog on a table description and one row of stored values, works its editors and
 * buttons from code, and then reads the row to see what was written. The dialog gets the row by
 * pointer, so it and the test share one object: the editors are filled from it on construction, Ok
 * or applySettings() writes back into it, and Cancel leaves it alone. No test shows a dialog, as
 * setting a text and calling click() work without that.
 */
#include "config/document/datatree.h"
#include "widgets/delegate/editordialog.h"
#include "widgets/editors/customeventslineedit.h"
#include "widgets/tests/delegate_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using namespace delegatetest;

class RowForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        readDescription(description);
        // These are stored values, not the texts on screen: active and channel both hold 1, which
        // the form shows as "Yes" and "Testing".
        row[QStringLiteral("use")] = DataTree(true);
        row[QStringLiteral("name")] = DataTree(QStringLiteral("pkg-a"));
        row[QStringLiteral("active")] = DataTree(QVariant(1));
        row[QStringLiteral("channel")] = DataTree(QVariant(1));
        row[QStringLiteral("priority")] = DataTree(QVariant(250000));
        row[QStringLiteral("ratio")] = DataTree(QVariant(5.5));
        row[QStringLiteral("secret")] = DataTree(QStringLiteral("s"));
        // "path" is missing on purpose.
    }

    QStringList labels(const EditorDialog& dialog) const
    {
        QStringList texts;
        auto* form = dialog.findChild<QFormLayout*>();
        // Goes down the form row by row, so the texts come in the order shown. A row whose label
        // is not a QLabel adds nothing.
        for (int i = 0; i < form->rowCount(); ++i) {
            if (auto* label = qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget()))
                texts.append(label->text());
        }
        return texts;
    }

    QWidget* editor(const EditorDialog& dialog, Column column) const
    {
        // Hidden "secret" is last, so form order is column order.
        return dialog.editors().at(column);
    }

    QPushButton* button(const EditorDialog& dialog, const QString& text) const
    {
        // Compares the text as displayed, so a translated dialog needs the translated text. The
        // result is null if no button has it.
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    TableDescription description;
    DataTree row;
};

TEST_F(RowForm, ShowsEveryVisibleFieldFilledFromTheStoredValues)
{
    EditorDialog dialog(&description, &row);
    EXPECT_EQ(labels(dialog), (QStringList{"Use", "Name", "Folder", "Active", "Channel", "Priority", "Ratio"}));
    // Seven visible fields give seven entries, with a null one for the check box. Stopping here on
    // a wrong size keeps at() in editor() within the list.
    ASSERT_EQ(dialog.editors().size(), 7);
    EXPECT_EQ(editor(dialog, Use), nullptr) << "a check box field has no editor";
    EXPECT_EQ(static_cast<QLineEdit*>(editor(dialog, Name))->text(), "pkg-a");
    auto* active = static_cast<QComboBox*>(editor(dialog, Active));
    auto* channel = static_cast<QComboBox*>(editor(dialog, Channel));
    EXPECT_EQ(active->currentText(), "Yes");
    EXPECT_EQ(channel->currentText(), "Testing") << "matched by the stored option value";
    // Filling the form must not leave a drop-down list open.
    EXPECT_FALSE(active->view()->isVisible());
    EXPECT_FALSE(channel->view()->isVisible());
    EXPECT_EQ(static_cast<QSpinBox*>(editor(dialog, Priority))->value(), 250000);
    EXPECT_EQ(static_cast<QLineEdit*>(editor(dialog, Ratio))->text(), "5.5");
}

TEST_F(RowForm, OkWritesAcceptedValuesAndKeepsUntouchedOnes)
{
    EditorDialog dialog(&description, &row);
    static_cast<QLineEdit*>(editor(dialog, Name))->setText("pkg-b");
    // 11 is refused for this field, so this edit is dropped and 5.5 stays, while the edit to Name
    // goes through. The dialog still closes as accepted.
    static_cast<QLineEdit*>(editor(dialog, Ratio))->setText("11");
    button(dialog, "Ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(row.value("name").scalar().toString(), "pkg-b");
    EXPECT_EQ(row.value("channel").scalar().toInt(), 1) << "Ok must not rewrite an unchanged select";
    EXPECT_EQ(row.value("active").scalar().toInt(), 1);
    EXPECT_EQ(row.value("priority").scalar().toInt(), 250000);
    EXPECT_EQ(row.value("ratio").scalar().toDouble(), 5.5) << "a refused value leaves its entry";
    // Values belong in the row's named entries; the row's own scalar stays unset.
    EXPECT_TRUE(row.scalar().isNull());
    EXPECT_TRUE(row.contains("path")) << "a missing field is added";
    // Neither of these two fields has an editor, secret because it is hidden and use because it is
    // a check box, so Ok leaves both as they were.
    EXPECT_EQ(row.value("secret").scalar().toString(), "s");
    EXPECT_TRUE(row.value("use").scalar().toBool());
}

TEST_F(RowForm, EmptyDoubleIsStoredAsZeroAndCancelKeepsTheRow)
{
    {
        // The inner block ends this dialog before the second one reads the same row. Both get the
        // same two edits, so only the way they finish differs: Cancel keeps 5.5 and 1,
        // applySettings() stores 0 and 2.
        EditorDialog dialog(&description, &row);
        static_cast<QLineEdit*>(editor(dialog, Ratio))->setText("");
        static_cast<QComboBox*>(editor(dialog, Channel))->setCurrentIndex(2);
        button(dialog, "Cancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(row.value("ratio").scalar().toDouble(), 5.5);
        EXPECT_EQ(row.value("channel").scalar().toInt(), 1);
    }
    EditorDialog dialog(&description, &row);
    // An empty text is accepted and becomes 0, unlike the 11 in the test above, which leaves the
    // old value.
    static_cast<QLineEdit*>(editor(dialog, Ratio))->setText("");
    static_cast<QComboBox*>(editor(dialog, Channel))->setCurrentIndex(2);
    dialog.applySettings();
    EXPECT_EQ(row.value("ratio").scalar().toDouble(), 0.0);
    EXPECT_EQ(row.value("channel").scalar().toInt(), 2);
}

TEST_F(RowForm, CatalogueTranslatesTheDialogAndTheDelegate)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(":/SCADA/Sorvane.qm"));
    QCoreApplication::installTranslator(&translator);
    EditorDialog dialog(&description, &row);
    // The button texts and the error text are set during construction, so they stay translated
    // once the translator is gone, and other tests get the English texts.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_NE(button(dialog, QString::fromUtf8("Ок")), nullptr);
    EXPECT_NE(button(dialog, QString::fromUtf8("Отмена")), nullptr);
    // Nothing has been typed yet: the editor carries its error text from the start.
    EXPECT_EQ(static_cast<CustomEventsLineEdit*>(editor(dialog, Name))->errorText,
              QString::fromUtf8("Введён недопустимый символ."));
}

} // namespace
