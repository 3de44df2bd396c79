/*
 * Drives a TablePopupEditorDialog through its chart with synthetic mouse, key and gesture events,
 * then compares the table, the series and the axis ranges. ChartDialog owns the dialog, shows it
 * and converts between data values and viewport pixels. A press picks a point, a drag writes it to
 * the model and the series, and a release places it and ends the pick. Scroll and zoom tests
 * record the ranges and the value per pixel before the event, because both can change with it.
 * Dragged positions are compared within about a pixel, since mouse events carry whole pixels.
 */
#include "widgets/popup/complexchartview.h"
#include "widgets/popup/customtablemodel.h"
#include "widgets/popup/popuptablechart.h"
#include "widgets/popup/tablepopupeditordialog.h"
#include "widgets/tests/popup_support.h"

#include <QApplication>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QTest>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <gtest/gtest.h>

#include <cmath>

using popuptest::tableValue;
using namespace QtCharts;

namespace {

// Series "a" runs (1, 10) (2, 15) (3, 12), series "b" (1, 20) (2, 5) (3, 8).
struct ChartDialog
{
    TablePopupEditorDialog dialog;
    // These three point into the dialog, which owns them; they are valid as long as the fixture
    // lives.
    PopupTableChart* chart = nullptr;
    ComplexChartView* view = nullptr;
    CustomTableModel* model = nullptr;

    ChartDialog()
    {
        // Column 0 holds the X values shared by both series, so model row 1 is X 2 with a at 15
        // and b at 5.
        dialog.setValue(tableValue({QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")},
                                   {{1, 10, 20}, {2, 15, 5}, {3, 12, 8}}));
        chart = dialog.chart();
        view = dialog.chartView();
        model = dialog.model();
        // Presses hit the line as drawn, which lags the data while an
        // animation runs.
        chart->setAnimationOptions(QChart::NoAnimation);
        dialog.show();
        // Pixel positions depend on the final layout, so the window must be on screen first.
        // EXPECT is used because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_GT(chart->plotArea().width(), 100);
    }

    QXYSeries* series(int index) const { return qobject_cast<QXYSeries*>(chart->series().value(index)); }
    // Null if the first axis in that direction is not a QValueAxis, for example after a
    // logarithmic axis has replaced it.
    QValueAxis* axis(Qt::Orientation orientation) const
    {
        return qobject_cast<QValueAxis*>(chart->axes(orientation).value(0));
    }

    // Viewport pixel of a value and back.
    QPoint pixelOf(const QPointF& value) const
    {
        // Goes from value to chart position, to scene, to viewport. The last step rounds to whole
        // pixels, so valueAt(pixelOf(v)) is close to v but seldom equal. The result holds only
        // until the axis ranges or the layout change.
        return view->mapFromScene(chart->mapToScene(chart->mapToPosition(value, series(0))));
    }
    QPointF valueAt(const QPoint& pixel) const
    {
        return chart->mapToValue(chart->mapFromScene(view->mapToScene(pixel)), series(0));
    }

    // Delivers the event at once, without the event queue, so its effects are visible when this
    // returns. button is the one that caused the event, held the ones down after it: a move has no
    // causing button, and a release no longer counts the left one as held.
    void mouse(QEvent::Type type, const QPoint& pixel, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, pixel, view->viewport()->mapTo(&dialog, pixel),
                          view->viewport()->mapToGlobal(pixel), button, held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void press(const QPoint& pixel) { mouse(QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton); }
    void drag(const QPoint& pixel) { mouse(QEvent::MouseMove, pixel, Qt::NoButton, Qt::LeftButton); }
    void hover(const QPoint& pixel) { mouse(QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton); }
    void release(const QPoint& pixel) { mouse(QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton); }

    // Columns 0 and 1 of the row, which is the point of series "a"; column 2 has to be read
    // separately.
    QPointF row(int r) const { return QPointF(model->value(0, r).toDouble(), model->value(1, r).toDouble()); }

    // One pixel's worth of value on each axis, and a little more.
    QPointF tolerance() const
    {
        // A span of 2 over 400 pixels would allow 1.01 * 2 / 400 = 0.00505. Uses the current
        // ranges, so it follows any scroll or zoom.
        const QRectF area = chart->plotArea();
        return QPointF(1.01 * (axis(Qt::Horizontal)->max() - axis(Qt::Horizontal)->min()) / area.width(),
                       1.01 * (axis(Qt::Vertical)->max() - axis(Qt::Vertical)->min()) / area.height());
    }
    void expectNear(const QPointF& actual, const QPointF& wanted, const char* what) const
    {
        EXPECT_NEAR(actual.x(), wanted.x(), tolerance().x()) << what;
        EXPECT_NEAR(actual.y(), wanted.y(), tolerance().y()) << what;
    }
    QVariant table() const { return dialog.getValue(); }
};

TEST(PopupTableChart, PressPicksTheNearestDataPoint)
{
    struct Case
    {
        QPointF on;
        int series;
    };
    // Series 1 is "b", the owner of (3, 8) and (1, 20).
    const Case cases[] = {{{2, 15}, 0}, {{3, 8}, 1}, {{1, 20}, 1}};
    for (const Case& c : cases) {
        ChartDialog fixture;
        fixture.press(fixture.pixelOf(c.on));
        EXPECT_TRUE(fixture.chart->isPointSelected()) << c.on.x() << "," << c.on.y();
        // Exact although the press was rounded to a pixel: the chart reports the data point, not
        // the pressed position.
        EXPECT_EQ(fixture.chart->selectedPoint(), c.on);
        EXPECT_EQ(fixture.chart->selectedSeries(), fixture.series(c.series));
        fixture.release(fixture.pixelOf(c.on));
    }
}

TEST(PopupTableChart, PressBesideTheLinesPicksNothing)
{
    ChartDialog fixture;
    // At X 2.5 the lines pass through 13.5 and 6.5, so a press at 19 is well away from both.
    fixture.press(fixture.pixelOf(QPointF(2.5, 19)));
    EXPECT_FALSE(fixture.chart->isPointSelected());
    fixture.release(fixture.pixelOf(QPointF(2.5, 19)));
}

TEST(PopupTableChart, ClickPointRules)
{
    struct Case
    {
        const char* what;
        QPointF press;
        bool selected;
        QPointF point;
        int series;
    };
    // Distances are measured in axis values. (3.5, 10) is 0.5 and 2 away from both (3, 12) and (3,
    // 8), so the first series wins. (0.2, 0.5) is about 0.54 from the origin and about 4.8 from
    // (2, 5), the nearest point, so nothing is picked and the point reads (0, 0).
    const Case cases[] = {
        {"nearest point", {2.1, 14}, true, {2, 15}, 0},
        {"nearest point of the second series", {2.9, 7}, true, {3, 8}, 1},
        {"of equally near points the first wins", {3.5, 10}, true, {3, 12}, 0},
        {"nearer to the origin than to any point", {0.2, 0.5}, false, {0, 0}, -1},
    };
    for (const Case& c : cases) {
        ChartDialog fixture;
        // Takes axis values directly and so skips the hit test on the drawn line that a mouse
        // press goes through.
        fixture.chart->ClickPoint(c.press);
        EXPECT_EQ(fixture.chart->isPointSelected(), c.selected) << c.what;
        EXPECT_EQ(fixture.chart->selectedPoint(), c.point) << c.what;
        if (c.selected) {
            EXPECT_EQ(fixture.chart->selectedSeries(), fixture.series(c.series)) << c.what;
        }
    }
}

TEST(PopupTableChart, DragMovesThePointAndItsRow)
{
    ChartDialog fixture;
    const QVariant before = fixture.table();
    fixture.press(fixture.pixelOf(QPointF(2, 15)));
    ASSERT_TRUE(fixture.chart->isPointSelected());

    const QPoint first = fixture.pixelOf(QPointF(2.5, 11));
    fixture.drag(first);
    fixture.expectNear(fixture.row(1), fixture.valueAt(first), "after the first move");
    fixture.expectNear(fixture.series(0)->at(1), fixture.valueAt(first), "the series follows");

    const QPoint last = fixture.pixelOf(QPointF(1.6, 13.5));
    // Ends five pixels away from the release, so the next check passes only if the release itself
    // places the point.
    fixture.drag(last + QPoint(5, 5));
    fixture.release(last);
    fixture.expectNear(fixture.row(1), fixture.valueAt(last), "placed at the release");
    EXPECT_FALSE(fixture.chart->isPointSelected());
    // Column 0 is shared: the other series' point of that row moved along.
    EXPECT_EQ(fixture.series(1)->at(1).x(), fixture.row(1).x());
    EXPECT_EQ(fixture.model->value(2, 1), QVariant(5.0));
    // Other rows stay.
    EXPECT_EQ(fixture.row(0), QPointF(1, 10));
    EXPECT_EQ(fixture.row(2), QPointF(3, 12));

    const QVariant dragged = fixture.table();
    EXPECT_NE(dragged, before);
    // Sent with the left button held, so it is the ended pick, not a missing button, that must
    // stop it.
    fixture.drag(fixture.pixelOf(QPointF(2.8, 18)));
    fixture.hover(fixture.pixelOf(QPointF(1.2, 6)));
    EXPECT_EQ(fixture.table(), dragged) << "the pick ended with the release";
}

TEST(PopupTableChart, AClickEndsThePick)
{
    ChartDialog fixture;
    const QVariant before = fixture.table();
    const QPoint on = fixture.pixelOf(QPointF(2, 15));
    fixture.press(on);
    ASSERT_TRUE(fixture.chart->isPointSelected());
    fixture.release(on);
    EXPECT_FALSE(fixture.chart->isPointSelected());
    fixture.drag(fixture.pixelOf(QPointF(2.8, 18)));
    fixture.hover(fixture.pixelOf(QPointF(1.2, 6)));
    // An exact comparison: even the rounding of the click to a whole pixel must not shift the row.
    EXPECT_EQ(fixture.table(), before);
}

TEST(PopupTableChart, MovesWithoutAButtonHeldMoveNothing)
{
    ChartDialog fixture;
    const QVariant before = fixture.table();
    fixture.press(fixture.pixelOf(QPointF(2, 15)));
    ASSERT_TRUE(fixture.chart->isPointSelected());
    // The pick is still active here, so only the missing button keeps the point in place. The drag
    // below shows that the hover did not end the pick either.
    fixture.hover(fixture.pixelOf(QPointF(2.8, 18)));
    EXPECT_EQ(fixture.table(), before);
    const QPoint there = fixture.pixelOf(QPointF(2.2, 17));
    fixture.drag(there);
    fixture.expectNear(fixture.row(1), fixture.valueAt(there), "a drag still moves it");
    fixture.release(there);
}

TEST(PopupTableChart, MoveWithoutAPickDoesNothing)
{
    ChartDialog fixture;
    const QVariant before = fixture.table();
    // Calls the chart directly, past the view and its button check, so the chart's own test for a
    // pick is what counts.
    fixture.chart->handlePointMove(fixture.pixelOf(QPointF(2.8, 18)));
    EXPECT_EQ(fixture.table(), before);
}

TEST(PopupTableChart, FlatAxisMovesNothing)
{
    for (Qt::Orientation flat : {Qt::Horizontal, Qt::Vertical}) {
        ChartDialog fixture;
        const QVariant before = fixture.table();
        // Picks by value and before the axis is flattened, as a pixel cannot be turned into a
        // value on an axis without a span.
        fixture.chart->ClickPoint(QPointF(2, 15));
        ASSERT_TRUE(fixture.chart->isPointSelected());
        QValueAxis* axis = fixture.axis(flat);
        // Minimum and maximum both become 2, so the span used to convert pixels is zero. The row
        // must stay, and no infinite or NaN coordinate may reach the series.
        axis->setRange(2, 2);
        ASSERT_EQ(axis->min(), axis->max());
        fixture.chart->handlePointMove(QPoint(300, 200));
        EXPECT_EQ(fixture.table(), before) << flat;
        for (const QPointF& p : fixture.series(0)->points())
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << flat;
    }
}

TEST(PopupTableChart, OtherAxisKindsMoveNothing)
{
    // Kind 0 puts a category axis in place of the horizontal one, kind 1 a logarithmic axis in
    // place of the vertical one.
    for (int kind = 0; kind < 2; ++kind) {
        ChartDialog fixture;
        const QVariant before = fixture.table();
        QAbstractAxis* old = kind == 0 ? fixture.chart->axes(Qt::Horizontal).value(0)
                                       : fixture.chart->axes(Qt::Vertical).value(0);
        QAbstractAxis* replacement = nullptr;
        if (kind == 0) {
            // QCategoryAxis derives from QValueAxis, so a plain cast to QValueAxis would accept
            // it; the chart has to tell the two apart.
            auto* categories = new QCategoryAxis;
            categories->append(QStringLiteral("low"), 2);
            categories->append(QStringLiteral("high"), 4);
            categories->setRange(0, 4);
            replacement = categories;
        } else {
            auto* logarithmic = new QLogValueAxis;
            // A logarithmic range must be positive; 1 to 100 covers the Y values 5 to 20.
            logarithmic->setRange(1, 100);
            replacement = logarithmic;
        }
        // removeAxis hands ownership back, hence the delete. The new axis then belongs to the
        // chart, and each series must be attached to it to be drawn against it.
        fixture.chart->removeAxis(old);
        delete old;
        fixture.chart->addAxis(replacement, kind == 0 ? Qt::AlignBottom : Qt::AlignLeft);
        for (QAbstractSeries* s : fixture.chart->series())
            s->attachAxis(replacement);
        fixture.chart->ClickPoint(QPointF(2, 15));
        ASSERT_TRUE(fixture.chart->isPointSelected());
        fixture.chart->handlePointMove(QPoint(300, 200));
        EXPECT_EQ(fixture.table(), before) << kind;
    }
}

struct Ranges
{
    double xMin, xMax, yMin, yMax;
};

// Copies the current limits, so a later scroll or zoom does not alter an earlier result. Both axes
// must be value axes, since axis() is used without a null check.
Ranges ranges(const ChartDialog& fixture)
{
    return {fixture.axis(Qt::Horizontal)->min(), fixture.axis(Qt::Horizontal)->max(),
            fixture.axis(Qt::Vertical)->min(), fixture.axis(Qt::Vertical)->max()};
}

// Value per pixel on each axis.
QPointF scale(const ChartDialog& fixture)
{
    const Ranges r = ranges(fixture);
    const QRectF area = fixture.chart->plotArea();
    return QPointF((r.xMax - r.xMin) / area.width(), (r.yMax - r.yMin) / area.height());
}

void sendGesture(ChartDialog& fixture, QGesture* gesture)
{
    // Built by hand, so no touch device or gesture recognition is needed. The gesture stays with
    // the caller, and the event is handled before sendEvent returns.
    QGestureEvent event(QList<QGesture*>{gesture});
    fixture.chart->scene()->sendEvent(fixture.chart, &event);
}

TEST(PopupTableChart, PanScrollsAgainstTheFingers)
{
    ChartDialog fixture;
    const Ranges start = ranges(fixture);
    const QPointF perPixel = scale(fixture);
    QPanGesture pan;
    // The step is offset minus last offset, here 30 pixels right and 20 down.
    pan.setLastOffset(QPointF(0, 0));
    pan.setOffset(QPointF(30, 20));
    sendGesture(fixture, &pan);
    const Ranges moved = ranges(fixture);
    // Fingers moving right drag the content right: smaller X values come in.
    EXPECT_NEAR(moved.xMin, start.xMin - 30 * perPixel.x(), 1e-6);
    EXPECT_NEAR(moved.xMax, start.xMax - 30 * perPixel.x(), 1e-6);
    // Pixels grow downwards but values upwards, so dragging the content down brings in larger Y
    // values and the sign is opposite to that of X.
    EXPECT_NEAR(moved.yMin, start.yMin + 20 * perPixel.y(), 1e-6);
    EXPECT_NEAR(moved.yMax, start.yMax + 20 * perPixel.y(), 1e-6);
}

TEST(PopupTableChart, PinchZoomsWhenTheScaleChanged)
{
    ChartDialog fixture;
    const Ranges start = ranges(fixture);
    QPinchGesture still;
    still.setScaleFactor(2);
    // The factor of 2 is set, but the flags report only a rotation, so the chart must leave the
    // range alone.
    still.setChangeFlags(QPinchGesture::RotationAngleChanged);
    sendGesture(fixture, &still);
    const Ranges unchanged = ranges(fixture);
    EXPECT_EQ(unchanged.xMax - unchanged.xMin, start.xMax - start.xMin);

    QPinchGesture pinch;
    pinch.setScaleFactor(2);
    pinch.setChangeFlags(QPinchGesture::ScaleFactorChanged);
    sendGesture(fixture, &pinch);
    const Ranges zoomed = ranges(fixture);
    // A factor of 2 halves the span; where the zoomed range lies is not checked.
    EXPECT_NEAR(zoomed.xMax - zoomed.xMin, (start.xMax - start.xMin) / 2, 1e-9);
    EXPECT_NEAR(zoomed.yMax - zoomed.yMin, (start.yMax - start.yMin) / 2, 1e-9);
}

TEST(ComplexChartView, KeysScrollAndZoom)
{
    struct Case
    {
        int key;
        double dx, dy; // pixels scrolled; NAN: not a scroll
        double zoom;   // span factor
    };
    // Left lowers the X range by 10 pixels' worth and Up raises the Y range by as much. Plus
    // halves the span and Minus doubles it. The A key stands for a key without a function: no
    // scroll and a factor of 1.
    const Case cases[] = {
        {Qt::Key_Left, -10, 0, 1},  {Qt::Key_Right, 10, 0, 1}, {Qt::Key_Up, 0, 10, 1},
        {Qt::Key_Down, 0, -10, 1},  {Qt::Key_Plus, NAN, NAN, 0.5}, {Qt::Key_Minus, NAN, NAN, 2},
        {Qt::Key_A, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ChartDialog fixture;
        const Ranges start = ranges(fixture);
        const QPointF perPixel = scale(fixture);
        QTest::keyClick(fixture.view, static_cast<Qt::Key>(c.key));
        const Ranges after = ranges(fixture);
        EXPECT_NEAR(after.xMax - after.xMin, (start.xMax - start.xMin) * c.zoom, 1e-9) << c.key;
        EXPECT_NEAR(after.yMax - after.yMin, (start.yMax - start.yMin) * c.zoom, 1e-9) << c.key;
        // Zooming moves the minimum as well, so it is compared only for keys that do not zoom.
        if (!std::isnan(c.dx)) {
            EXPECT_NEAR(after.xMin, start.xMin + c.dx * perPixel.x(), 1e-9) << c.key;
            EXPECT_NEAR(after.yMin, start.yMin + c.dy * perPixel.y(), 1e-9) << c.key;
        }
    }
}

TEST(ComplexChartView, HomeUndoesTheZoom)
{
    ChartDialog fixture;
    const Ranges start = ranges(fixture);
    // The factors 0.5, 0.5 and 2 leave half the span, so Home has a zoom to undo; the ASSERT
    // confirms that the range really differs before the key is sent.
    QTest::keyClick(fixture.view, Qt::Key_Plus);
    QTest::keyClick(fixture.view, Qt::Key_Plus);
    QTest::keyClick(fixture.view, Qt::Key_Minus);
    ASSERT_NE(ranges(fixture).xMax, start.xMax);
    QTest::keyClick(fixture.view, Qt::Key_Home);
    const Ranges back = ranges(fixture);
    EXPECT_DOUBLE_EQ(back.xMin, start.xMin);
    EXPECT_DOUBLE_EQ(back.xMax, start.xMax);
    EXPECT_DOUBLE_EQ(back.yMin, start.yMin);
    EXPECT_DOUBLE_EQ(back.yMax, start.yMax);
}

} // namespace
