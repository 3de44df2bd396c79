// The script editor window at the size it opens with: what a user can read
// and reach there without resizing anything. Measured, so that a layout
// change that hides a control fails here and not on a user's screen.
#include "script/editor/search/searchwidgetpascal.h"
#include "script/tests/editor_window/windowfixture.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using LayoutWindow = ScriptWindow;

QString longProgram()
{
    QString text = QStringLiteral("program p;\nvar i: int;\nbegin\n");
    for (int line = 0; line < 60; ++line)
        text += QStringLiteral("  i := i + %1;\n").arg(line);
    return text + QStringLiteral("end.\n");
}

TEST_F(LayoutWindow, EveryPaletteTabIsInSightWithoutScrolling)
{
    open(longProgram());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(window->size(), QSize(800, 500));
    QTabBar *bar = window->paletteTabs()->tabBar();
    ASSERT_EQ(bar->count(), 4);
    EXPECT_EQ(bar->tabText(3), QStringLiteral("samples"));
    for (int tab = 0; tab < bar->count(); ++tab) {
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(tab))) << bar->tabText(tab).toStdString();
        EXPECT_EQ(bar->tabToolTip(tab), bar->tabText(tab)) << "the whole name, also when the tab shortens it";
    }
    for (QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible()) << "a scroll arrow is shown";
}

TEST_F(LayoutWindow, TheEditorShowsAUsefulNumberOfLines)
{
    open(longProgram());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ScriptRedactor *code = editor();
    const int lines = code->viewport()->height() / code->fontMetrics().lineSpacing();
    EXPECT_GE(lines, 11);
    // The code is wider than the palette beside it.
    EXPECT_GT(code->viewport()->width(), window->paletteTabs()->width());
}

TEST_F(LayoutWindow, FindAndReplaceFieldsTakeTheRoomTheButtonsLeave)
{
    open(longProgram());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    SearchWidgetPascal *bar = editor()->searchBar();
    bar->show();
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->width() > 0; }));
    QCoreApplication::processEvents();
    const int twelveCharacters = bar->findEdit()->fontMetrics().averageCharWidth() * 12;
    for (QLineEdit *field : {bar->findEdit(), bar->replaceEdit()})
        EXPECT_GE(field->width(), twelveCharacters);
    // With the fonts of an X server the bar fits the window's default size;
    // the offscreen platform's fonts are larger.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        EXPECT_EQ(window->width(), 800) << "the bar pushed the window wider";

    // Room the window gains goes to the fields, not to the buttons.
    const int before = bar->findEdit()->width();
    window->resize(window->width() + 300, window->height());
    ASSERT_TRUE(waitUntil([&] { return bar->findEdit()->width() > before; }, 5000));
    EXPECT_GE(bar->findEdit()->width(), before + 250);
    EXPECT_EQ(bar->replaceEdit()->width(), bar->findEdit()->width());
}

} // namespace
