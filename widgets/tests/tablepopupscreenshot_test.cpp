// Saves a picture of the pop-up table editor's dialog into the build folder
// for a look by eye: tablepopupeditor-offscreen.png under ctest, and
// tablepopupeditor-xcb.png when run on a (virtual) X server:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb widgets_popup_tests --gtest_filter='TablePopupPicture.*'
#include "widgets/popup/complexchartview.h"
#include "widgets/popup/customtablemodel.h"
#include "widgets/popup/popuptablechart.h"
#include "widgets/popup/tablepopupeditordialog.h"
#include "widgets/tests/popup_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QtCharts/QXYSeries>

#include <gtest/gtest.h>

using popuptest::tableValue;
using namespace QtCharts;

namespace {

int pixelsOf(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                ++count;
    return count;
}

TEST(TablePopupPicture, DialogWithTableAndChart)
{
    TablePopupEditorDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Valve characteristic"));
    dialog.setValue(tableValue({QStringLiteral("Opening, %"), QStringLiteral("Flow, m3/h"),
                                QStringLiteral("Pressure, kPa")},
                               {{0, 0, 40}, {10, 6, 38}, {25, 17, 35}, {50, 42, 29}, {75, 61, 22}, {100, 70, 18}}));
    // The picture shows the chart as it settles, not half-way through.
    dialog.chart()->setAnimationOptions(QChart::NoAnimation);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(popuptest::tableLaidOut(dialog));
    QTableView* table = dialog.tableView();
    table->setCurrentIndex(table->model()->index(2, 1));

    const QImage picture = dialog.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QString path = QStringLiteral(KORVEX_PICTURE_DIR "/tablepopupeditor-%1.png")
                             .arg(QGuiApplication::platformName());
    ASSERT_TRUE(picture.save(path)) << path.toStdString();

    // Each series is drawn in the chart and paints its column's cells.
    const QRect chartArea(dialog.chartView()->mapTo(&dialog, QPoint(0, 0)) * picture.devicePixelRatio(),
                          dialog.chartView()->size() * picture.devicePixelRatio());
    const QRect tableArea(table->mapTo(&dialog, QPoint(0, 0)) * picture.devicePixelRatio(),
                          table->size() * picture.devicePixelRatio());
    for (QAbstractSeries* s : dialog.chart()->series()) {
        const QRgb colour = qobject_cast<QXYSeries*>(s)->pen().color().rgb();
        EXPECT_GT(pixelsOf(picture, chartArea, colour), 100) << s->name().toStdString();
        EXPECT_GT(pixelsOf(picture, tableArea, colour), 1000) << s->name().toStdString();
    }
}

} // namespace
