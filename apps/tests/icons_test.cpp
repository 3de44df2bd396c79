// The action icons of the package programs and the script editor: each one
// loads under the name the windows ask for, and no two share a shape, so
// that they read apart for a user who does not tell the colours apart.
#include "script/editor/window/expressiondialog.h"

#include <QBitArray>
#include <QDockWidget>
#include <QIcon>
#include <QImage>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What the tool buttons and toolbar actions show.
const char *const kActionIcons[] = {
    ":/SCADA/Resources/new.png",
    ":/SCADA/Resources/Delete-icon.png",
    ":/Pellmar/upload-icon.png",
    ":/Pellmar/download-icon.png",
    ":/Pellmar/Refresh-icon.png",
    ":/ExpressionEditor/icons/Undo.png",
    ":/ExpressionEditor/icons/Redo.png",
    ":/ExpressionEditor/icons/build-icon.png",
    ":/ExpressionEditor/icons/varList.png",
    ":/ExpressionEditor/icons/start-icon.png",
    ":/ExpressionEditor/icons/rightIcon.png",
    ":/ExpressionEditor/icons/debug-step-over.png",
    ":/ExpressionEditor/icons/debug.png",
};

// Beside the compiler's messages; they share the round shape of a badge and
// differ in the mark inside it.
const char *const kMessageIcons[] = {
    ":/ExpressionEditor/icons/error.png",
    ":/ExpressionEditor/icons/warning-icon.png",
    ":/ExpressionEditor/icons/good.png",
};

constexpr int kSide = 32;

// Where the icon puts ink, whatever its colour: opaque and not white, so that
// a white mark inside a filled shape counts as part of the shape.
QBitArray shapeOf(const char *name)
{
    const QImage image = QIcon(QString::fromLatin1(name)).pixmap(kSide, kSide).toImage().convertToFormat(
        QImage::Format_ARGB32);
    QBitArray shape(kSide * kSide);
    if (image.size() != QSize(kSide, kSide))
        return shape;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            shape.setBit(y * kSide + x, qAlpha(pixel) > 128 && qGray(pixel) < 200);
        }
    return shape;
}

// Share of the inked pixels that two icons do not have in common.
double apart(const QBitArray &a, const QBitArray &b)
{
    const int either = (a | b).count(true);
    return either == 0 ? 0.0 : 1.0 - double((a & b).count(true)) / either;
}

template<size_t N>
void expectApart(const char *const (&names)[N], double least)
{
    std::vector<QBitArray> shapes;
    for (const char *name : names)
        shapes.push_back(shapeOf(name));
    for (size_t a = 0; a < N; ++a)
        for (size_t b = a + 1; b < N; ++b)
            EXPECT_GT(apart(shapes[a], shapes[b]), least) << names[a] << " and " << names[b] << " look alike";
}

TEST(ActionIcons, EveryIconIsDrawnUnderItsName)
{
    std::vector<const char *> all(std::begin(kActionIcons), std::end(kActionIcons));
    all.insert(all.end(), std::begin(kMessageIcons), std::end(kMessageIcons));
    all.push_back(":/Pellmar/Package-icon.png");
    for (const char *name : all) {
        const int drawn = shapeOf(name).count(true);
        EXPECT_GT(drawn, kSide * kSide / 20) << name << " is missing or blank";
        EXPECT_LT(drawn, kSide * kSide * 9 / 10) << name << " is a filled block";
    }
}

TEST(ActionIcons, NoTwoIconsShareAShape)
{
    expectApart(kActionIcons, 0.3);
    expectApart(kMessageIcons, 0.15);
}

TEST(ActionIcons, EveryToolButtonOfTheScriptEditorSaysWhatItDoes)
{
    for (const bool expressionMode : {false, true}) {
        ExpressionDialog window(expressionMode);
        const QList<QToolButton *> buttons = window.findChildren<QToolButton *>();
        int withIcon = 0;
        for (QToolButton *button : buttons) {
            // Buttons Qt adds of its own (tab scrolling, dock titles).
            if (qobject_cast<QTabBar *>(button->parentWidget()) || qobject_cast<QDockWidget *>(button->parentWidget()))
                continue;
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
            withIcon += button->icon().isNull() ? 0 : 1;
        }
        EXPECT_GE(withIcon, 8);
    }
}

} // namespace
