#pragma once

#include <QPointF>
#include <QPointer>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>

class QGestureEvent;

// A line chart whose data points the user picks and drags. A series'
// pressed signal (connected to ClickPoint) selects the data point nearest
// to the press; handlePointMove then moves it to a position in the view, and
// the series' model mapper carries the move into the table. Pan and pinch
// gestures scroll and zoom. GUI thread only.
class PopupTableChart : public QtCharts::QChart
{
    Q_OBJECT

public:
    explicit PopupTableChart(QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PopupTableChart() override;

    bool isPointSelected() const { return pointSelected_; }
    QPointF selectedPoint() const { return selectedPoint_; }
    QtCharts::QXYSeries* selectedSeries() const { return selectedSeries_; }

public slots:
    // point: the press in value coordinates.
    void ClickPoint(const QPointF& point);
    void setPointClicked(bool selected);
    // position: in the coordinates of the view's viewport, which the chart
    // fills from its top-left corner.
    void handlePointMove(const QPoint& position);

protected:
    bool sceneEvent(QEvent* event) override;

private:
    void gestureEvent(QGestureEvent* event);

    QPointF selectedPoint_;
    bool pointSelected_ = false;
    QPointer<QtCharts::QXYSeries> selectedSeries_;
};
