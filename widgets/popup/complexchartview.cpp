#include "widgets/popup/complexchartview.h"

#include "widgets/popup/popuptablechart.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

ComplexChartView::ComplexChartView(PopupTableChart* chart, QWidget* parent)
    : QChartView(chart, parent)
    , chart_(chart)
{
}

ComplexChartView::~ComplexChartView() = default;

void ComplexChartView::mousePressEvent(QMouseEvent* event)
{
    pressPosition_ = event->pos();
    // The series under the press emit pressed from here, which picks a point.
    QChartView::mousePressEvent(event);
}

void ComplexChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The viewport tracks the mouse, so moves arrive with no button held
    // too; those must not move the picked point.
    if (event->buttons() != Qt::NoButton)
        chart_->handlePointMove(event->pos());
    QChartView::mouseMoveEvent(event);
}

void ComplexChartView::mouseReleaseEvent(QMouseEvent* event)
{
    chart_->setAnimationOptions(QtCharts::QChart::SeriesAnimations);
    if (event->pos() != pressPosition_)
        chart_->handlePointMove(event->pos());
    // A click (release where the press was) ends the pick as well: a point
    // left picked would follow the pointer afterwards.
    chart_->setPointClicked(false);
    QChartView::mouseReleaseEvent(event);
}

void ComplexChartView::keyPressEvent(QKeyEvent* event)
{
    qDebug().noquote() << QStringLiteral("ComplexChartView::keyPressEvent");
    switch (event->key()) {
    case Qt::Key_Left:
        chart_->scroll(-10, 0);
        break;
    case Qt::Key_Right:
        chart_->scroll(10, 0);
        break;
    case Qt::Key_Up:
        chart_->scroll(0, 10);
        break;
    case Qt::Key_Down:
        chart_->scroll(0, -10);
        break;
    case Qt::Key_Home:
        chart_->zoomReset();
        break;
    case Qt::Key_Plus:
        chart_->zoomIn();
        break;
    case Qt::Key_Minus:
        chart_->zoomOut();
        break;
    default:
        QChartView::keyPressEvent(event);
        break;
    }
}
