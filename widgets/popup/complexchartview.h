#pragma once

#include <QPoint>
#include <QtCharts/QChartView>

class PopupTableChart;

// Shows a PopupTableChart: a press picks a point (through the series'
// pressed signal), a drag with a button held moves it, the release ends the
// pick. Arrow keys scroll, Home resets the zoom, "+" and "-" zoom. GUI
// thread only.
class ComplexChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit ComplexChartView(PopupTableChart* chart, QWidget* parent = nullptr);
    ~ComplexChartView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PopupTableChart* chart_;
    QPoint pressPosition_;
};
