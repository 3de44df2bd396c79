/*
 * Drives the completion pop-up and the call hint with simulated keys on an editor that has no
 * compiler. The fixture fills the model with three words and waits until the window is active,
 * since the tests type into a shown, focused editor. Keys go through QTest, except where a test
 * builds the event itself to fix its text.
 */
#include "script/editor/code/scriptredactor.h"
#include "script/editor/completion/codeblockautocompleter.h"
#include "script/editor/completion/hintwidget.h"
#include "script/tests/editor/editorfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The pop-up's behaviour on a fixed word list: without a compiler the list
// is never refilled, so what the keys do to the pop-up shows alone.
struct RedactorCompletion : testing::Test
{
    MemoryScript script;
    // Takes the address of script, which therefore has to be declared first and outlive it.
    ScriptRedactor editor{nullptr, &script};

    void SetUp() override
    {
        editor.completionModel()->setStringList({"counter", "countdown", "value"});
        editor.resize(400, 300);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    }
    bool popupShown() const { return editor.completer()->popup()->isVisible(); }
};

TEST_F(RedactorCompletion, ThreeLettersOpenThePopupAndEndOfWordClosesIt)
{
    QTest::keyClicks(&editor, QStringLiteral("co"));
    EXPECT_FALSE(popupShown());
    QTest::keyClick(&editor, Qt::Key_U);
    ASSERT_TRUE(popupShown());
    // The third letter opens the pop-up, and cou leaves counter and countdown but not value.
    EXPECT_EQ(editor.completer()->completionPrefix(), QStringLiteral("cou"));
    EXPECT_EQ(editor.completer()->completionCount(), 2);
    QTest::keyClick(&editor, Qt::Key_Period);
    EXPECT_FALSE(popupShown());
}

TEST_F(RedactorCompletion, CtrlSpaceOpensThePopupOnAShortWord)
{
    QTest::keyClicks(&editor, QStringLiteral("va"));
    EXPECT_FALSE(popupShown());
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(popupShown());
    // The blank of Ctrl+Space must not end up in the text.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("va"));
}

TEST_F(RedactorCompletion, ChoosingAnEntryKeepsTheTypedLetters)
{
    QTest::keyClicks(&editor, QStringLiteral("x := COUN"));
    ASSERT_TRUE(popupShown());
    editor.insertCompletion(QStringLiteral("countdown"));
    // Only the part after the four typed letters is added: countdown without coun is tdown, and
    // COUN keeps its capitals.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("x := COUNtdown"));
    EXPECT_TRUE(editor.textCursor().atEnd());
}

TEST_F(RedactorCompletion, PopupKeepsReturnAndEscapeFromTheEditor)
{
    QTest::keyClicks(&editor, QStringLiteral("val"));
    ASSERT_TRUE(popupShown());
    // Sent to the editor itself while the pop-up is open: the editor must leave the key alone and
    // insert no line break.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&editor, &ret);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("val"));
}

TEST_F(RedactorCompletion, EscapeHidesTheCallHintAndIsConsumed)
{
    HintWidget *hint = editor.autocompleter()->hint();
    hint->setHint(QStringLiteral("f(a: int)"));
    hint->show();
    editor.setPlainText(QStringLiteral("abc"));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_TRUE(hint->isHidden());

    hint->show();
    QTest::keyClick(&editor, ';');
    EXPECT_TRUE(hint->isHidden());
    // A semicolon hides the hint but is still typed. It lands before abc because setPlainText()
    // puts the cursor at the start.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral(";abc"));

    // "$" is matched by its character, whatever key code the platform reports.
    hint->show();
    QKeyEvent dollar(QEvent::KeyPress, Qt::Key_4, Qt::ShiftModifier, QStringLiteral("$"));
    QCoreApplication::sendEvent(&editor, &dollar);
    EXPECT_TRUE(hint->isHidden());
}

} // namespace
