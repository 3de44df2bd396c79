/*
 * Draws grip lines on the handles between panes and turns the pane sizes into a list of number
 * strings and back. addWidget decorates the handle that comes with a new pane; saveSizes stores
 * what sizesState returns, and restoreSizes takes such a list again.
 */
#include "widgets/splitter/customsplitter.h"

#include <QBoxLayout>
#include <QFrame>
#include <QSettings>
#include <QStringList>

CustomSplitter::CustomSplitter(QWidget* parent, bool decorated)
    : QSplitter(parent)
    , decorated_(decorated)
{
}

// Handle i lies before pane i, and handle 0 stays hidden: the second pane makes count() 2, and its
// visible handle is number 1. QSplitter's addWidget is not virtual, so a call through a QSplitter
// pointer skips the decoration.
void CustomSplitter::addWidget(QWidget* widget)
{
    QSplitter::addWidget(widget);
    if (count() > 1)
        decorateHandle(orientation() == Qt::Horizontal, count() - 1);
}

void CustomSplitter::decorateHandle(bool horizontal, int index)
{
    QSplitterHandle* grip = handle(index);
    if (!grip)
        return;
    // A horizontal splitter has upright handles, so the short lines are stacked downwards. A
    // widget holds one layout, so decorate a handle once.
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, grip);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    const int thickness = decorated_ ? 4 : 10;
    if (decorated_) {
        grip->setStyleSheet(QStringLiteral("QSplitterHandle { background: #99b4d1; }"));
        // Without this the style sheet's background is drawn only when the
        // handle is drawn on its own, never inside its splitter.
        grip->setAttribute(Qt::WA_StyledBackground);
    }
    if (horizontal)
        grip->setFixedWidth(thickness);
    else
        grip->setFixedHeight(thickness);
    for (int i = 0; i < 3; ++i) {
        auto* line = new QFrame(grip);
        line->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
    }
    layout->addStretch();
}

QVariant CustomSplitter::sizesState() const
{
    const QList<int> paneSizes = sizes();
    if (paneSizes.isEmpty() || paneSizes.first() <= 0)
        return QVariant();
    QStringList state;
    for (int size : paneSizes)
        state << QString::number(size);
    return state;
}

void CustomSplitter::saveSizes(QSettings* settings, const QString& key) const
{
    // An invalid state leaves the sizes stored earlier in place.
    const QVariant state = sizesState();
    if (state.isValid())
        settings->setValue(key, state);
}

void CustomSplitter::restoreSizes(const QVariant& state)
{
    if (!state.isValid())
        return;
    QList<int> paneSizes;
    for (const QString& entry : state.toStringList())
        paneSizes << entry.toInt(nullptr, 10); // not a number: 0
    if (!paneSizes.isEmpty())
        setSizes(paneSizes);
}
