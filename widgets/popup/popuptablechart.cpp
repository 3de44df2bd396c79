#include "widgets/popup/popuptablechart.h"

#include <QGestureEvent>
#include <QLineF>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

PopupTableChart::PopupTableChart(QGraphicsItem* parent, Qt::WindowFlags flags)
    : QChart(parent, flags)
{
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
}

PopupTableChart::~PopupTableChart() = default;

void PopupTableChart::ClickPoint(const QPointF& point)
{
    // The origin is the first candidate, so a data point is picked only when
    // it is nearer to the press than the origin is; of equally near points
    // the first one wins.
    QPointF best(0, 0);
    pointSelected_ = false;
    const auto allSeries = series();
    for (QAbstractSeries* item : allSeries) {
        auto* xy = qobject_cast<QXYSeries*>(item);
        if (!xy)
            continue;
        const QVector<QPointF> points = xy->pointsVector();
        for (const QPointF& candidate : points) {
            if (QLineF(best, point).length() > QLineF(candidate, point).length()) {
                best = candidate;
                selectedSeries_ = xy;
                pointSelected_ = true;
            }
        }
    }
    selectedPoint_ = best;
}

void PopupTableChart::setPointClicked(bool selected)
{
    pointSelected_ = selected;
}

void PopupTableChart::handlePointMove(const QPoint& position)
{
    if (!pointSelected_ || !selectedSeries_)
        return;
    const QRectF area = plotArea();
    const int dx = static_cast<int>(position.x() - area.left());
    const int dy = static_cast<int>(position.y() - area.top());

    // Only plain value axes map pixels linearly; a category axis is a value
    // axis by class but not by kind.
    QAbstractAxis* horizontal = axes(Qt::Horizontal).value(0);
    QAbstractAxis* vertical = axes(Qt::Vertical).value(0);
    if (!horizontal || !vertical || horizontal->type() != QAbstractAxis::AxisTypeValue
        || vertical->type() != QAbstractAxis::AxisTypeValue)
        return;
    auto* xAxis = static_cast<QValueAxis*>(horizontal);
    auto* yAxis = static_cast<QValueAxis*>(vertical);
    const double xSpan = xAxis->max() - xAxis->min();
    const double ySpan = yAxis->max() - yAxis->min();
    // A flat axis or an empty plot area has no scale: the division would
    // write inf or NaN into the table.
    if (!(xSpan > 0) || !(ySpan > 0) || !(area.width() > 0) || !(area.height() > 0))
        return;
    const double xUnit = area.width() / xSpan;
    const double yUnit = area.height() / ySpan;
    const QPointF moved(dx / xUnit + xAxis->min(), yAxis->max() - dy / yUnit);
    if (!std::isfinite(moved.x()) || !std::isfinite(moved.y()))
        return;
    selectedSeries_->replace(selectedPoint_, moved);
    selectedPoint_ = moved;
}

bool PopupTableChart::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        gestureEvent(static_cast<QGestureEvent*>(event));
        return true;
    }
    return QChart::event(event);
}

void PopupTableChart::gestureEvent(QGestureEvent* event)
{
    if (auto* pan = static_cast<QPanGesture*>(event->gesture(Qt::PanGesture))) {
        const QPointF delta = pan->delta();
        scroll(-delta.x(), delta.y());
    }
    if (auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture))) {
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            zoom(pinch->scaleFactor());
    }
}
