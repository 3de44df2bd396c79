#include "script/editor/field/expressioneditorwidget.h"
#include "script/editor/window/expressiondialog.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/tests/editor_field_support.h"

#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace fieldtest;

TEST(ExpressionField, CreatesAndDeletesOnlyWhatItOwns)
{
    auto* owning = new ExpressionEditorWidget(nullptr, nullptr);
    ASSERT_NE(owning->compiler(), nullptr);
    ASSERT_NE(owning->dialog(), nullptr);
    EXPECT_TRUE(owning->ownsCompiler());
    EXPECT_TRUE(owning->ownsDialog());
    EXPECT_EQ(owning->compiler()->mode(), 2);
    EXPECT_EQ(owning->dialog()->parentWidget(), nullptr) << "its own window is a top-level one";
    QPointer<ExpressionDialog> ownWindow = owning->dialog();
    delete owning; // the sanitizer's leak check sees a compiler left behind
    EXPECT_TRUE(ownWindow.isNull());

    ScriptCompiler compiler;
    auto window = std::make_unique<ExpressionDialog>(true, nullptr);
    auto* given = new ExpressionEditorWidget(&compiler, window.get());
    EXPECT_EQ(given->compiler(), &compiler);
    EXPECT_EQ(given->dialog(), window.get());
    EXPECT_FALSE(given->ownsCompiler());
    EXPECT_FALSE(given->ownsDialog());
    EXPECT_EQ(compiler.mode(), 2);
    delete given;
    compiler.setMode(0); // still alive: the sanitizer would see a freed one
    EXPECT_EQ(compiler.mode(), 0);

    // Only a compiler given: the field keeps the window it was given and
    // creates a compiler of its own; and the other way round.
    ExpressionEditorWidget onlyWindow(nullptr, window.get());
    EXPECT_TRUE(onlyWindow.ownsCompiler());
    EXPECT_FALSE(onlyWindow.ownsDialog());
    ExpressionEditorWidget onlyCompiler(&compiler, nullptr);
    EXPECT_FALSE(onlyCompiler.ownsCompiler());
    EXPECT_TRUE(onlyCompiler.ownsDialog());
}

TEST(ExpressionField, ButtonSitsAtTheRightEdgeAndTextStopsBeforeIt)
{
    QWidget holder;
    auto* field = new ExpressionEditorWidget(nullptr, nullptr, &holder);
    EXPECT_EQ(field->button(), nullptr);
    field->createButton();
    QPushButton* button = field->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), field);
    EXPECT_EQ(button->text(), ".....");
    EXPECT_EQ(button->toolTip(), "Open the expression editor");
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    const int width = button->width();
    EXPECT_EQ(button->minimumWidth(), width);
    EXPECT_EQ(button->maximumWidth(), width);
    EXPECT_EQ(field->textMargins(), QMargins(0, 0, width, 0));

    holder.resize(400, 40);
    field->setGeometry(0, 0, 300, 30);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    EXPECT_EQ(button->width(), width);

    // All five dots are drawn inside the room the style leaves for the text,
    // none under the frame or the margins.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QImage picture = button->grab().toImage();
    const QColor text = button->palette().color(QPalette::ButtonText);
    const auto inked = [&](int x) {
        for (int y = room.top(); y <= room.bottom(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - text.red()) + qAbs(c.green() - text.green()) + qAbs(c.blue() - text.blue()) < 300)
                return true;
        }
        return false;
    };
    int dots = 0;
    for (int x = room.left(); x <= room.right(); ++x)
        dots += inked(x) && !inked(x - 1) ? 1 : 0;
    EXPECT_EQ(dots, 5);
    EXPECT_FALSE(inked(room.left())) << "the first dot is cut by the margin";
    EXPECT_FALSE(inked(room.right())) << "the last dot is cut by the margin";
    EXPECT_EQ(button->geometry().right(), field->width() - 1) << "the button ends at the field's right edge";
}

TEST(ExpressionField, IsTheScriptTheWindowEdits)
{
    ExpressionEditorWidget field(nullptr, nullptr);
    field.QLineEdit::setText("a + 1");
    ScriptTextInterface& script = field;
    EXPECT_EQ(script.text(), "a + 1");
    EXPECT_EQ(script.savedText(), "a + 1");
    EXPECT_EQ(script.title(), "");
    EXPECT_TRUE(script.libraries().isEmpty());
    EXPECT_EQ(script.object(), &field);
    script.setText("b");
    EXPECT_EQ(field.QLineEdit::text(), "b");
    EXPECT_EQ(script.savedText(), "b") << "only the window's own edits count as changes";
    field.compiler()->setMode(0);
    script.prepareCompiler();
    EXPECT_EQ(field.compiler()->mode(), 2);

    // Found by name through the meta-object, as the window and the
    // delegate see it.
    EXPECT_EQ(field.qt_metacast("ScriptTextInterface"), static_cast<void*>(&script));
    EXPECT_EQ(field.qt_metacast("CustomEventsLineEdit"), static_cast<void*>(static_cast<CustomEventsLineEdit*>(&field)));
    EXPECT_GE(field.metaObject()->indexOfSignal("windowClosed()"), 0);
    EXPECT_GE(field.metaObject()->indexOfSlot("clickButton()"), 0);
    EXPECT_GE(field.metaObject()->indexOfSignal("dblClick()"), 0);
}

// The button and a double click in the text open the same window on the
// field; saving there puts the text into the field.
class OpeningTheWindow : public ::testing::TestWithParam<bool>
{
};

TEST_P(OpeningTheWindow, SavesTheEditedText)
{
    const bool byDoubleClick = GetParam();
    QWidget holder;
    auto* field = new ExpressionEditorWidget(nullptr, nullptr, &holder);
    field->createButton();
    field->setGeometry(0, 0, 300, 30);
    field->setText("x * 2");
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    QSignalSpy closed(field, &ExpressionEditorWidget::windowClosed);

    QString seen;
    QWidget* shown = nullptr;
    auto step = whenShown("ExpressionDialog", [&](QWidget* window) {
        shown = window;
        if (ScriptRedactor* editor = mainEditor(window))
            seen = editor->toPlainText();
        editText(window, "x * 3");
        invoke(window, "okClicked");
    });
    if (byDoubleClick)
        QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    else
        QTest::mouseClick(field->button(), Qt::LeftButton);
    ASSERT_TRUE(step->ran);
    EXPECT_EQ(shown, field->dialog());
    EXPECT_EQ(seen, "x * 2");
    EXPECT_EQ(field->text(), "x * 3");
    EXPECT_FALSE(field->dialog()->isVisible());
    EXPECT_EQ(closed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(ButtonOrDoubleClick, OpeningTheWindow, ::testing::Bool());

TEST(ExpressionField, EmptySaveEmptiesCancelKeeps)
{
    ExpressionEditorWidget field(nullptr, nullptr);
    field.createButton();
    QSignalSpy closed(&field, &ExpressionEditorWidget::windowClosed);

    field.setText("old");
    auto save = whenShown("ExpressionDialog", [](QWidget* window) {
        editText(window, "");
        invoke(window, "okClicked");
    });
    EXPECT_TRUE(field.clickButton());
    ASSERT_TRUE(save->ran);
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(closed.count(), 1);

    // Cancel with an edit: the save question is answered No.
    field.setText("kept");
    std::shared_ptr<Step> answer;
    auto cancel = whenShown("ExpressionDialog", [&](QWidget* window) {
        editText(window, "changed");
        answer = answerBox(QMessageBox::No);
        invoke(window, "cancelClicked");
    });
    field.clickButton();
    ASSERT_TRUE(cancel->ran);
    ASSERT_TRUE(answer && answer->ran) << "an edited expression asks before it is dropped";
    EXPECT_EQ(field.text(), "kept");
    EXPECT_EQ(closed.count(), 2) << "the owner commits the unchanged text";
}

// A cell editor's delete arrives while the window still runs on the field:
// the field stays until the window has returned, then goes.
TEST(ExpressionField, DeleteRequestedWhileTheWindowRunsWaitsForIt)
{
    QPointer<ExpressionEditorWidget> field = new ExpressionEditorWidget(nullptr, nullptr);
    field->createButton();
    field->setText("1");
    auto step = whenShown("ExpressionDialog", [&](QWidget* window) {
        field->deleteLater();
        // The window's own loop handles the delete request here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(field.isNull());
        editText(window, "2");
        invoke(window, "okClicked");
    });
    EXPECT_TRUE(field->clickButton());
    ASSERT_TRUE(step->ran);
    ASSERT_FALSE(field.isNull());
    EXPECT_EQ(field->text(), "2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(field.isNull()) << "the held-back delete happens after the window returned";
}

// The field destroyed outright (its parent went away) while the window
// shows it: the window closes, and the window and compiler the field owned
// live until the window's loop has ended.
TEST(ExpressionField, DestroyedWhileTheWindowRuns)
{
    auto* holder = new QWidget;
    auto* field = new ExpressionEditorWidget(nullptr, nullptr, holder);
    field->createButton();
    QPointer<ExpressionDialog> window = field->dialog();
    auto step = whenShown("ExpressionDialog", [&](QWidget*) { delete holder; });
    field->clickButton();
    ASSERT_TRUE(step->ran);
    EXPECT_TRUE(window.isNull());
}

} // namespace
