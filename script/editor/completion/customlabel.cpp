/*
 * Computes a label's width from its character count instead of its measured text.
 */
#include "script/editor/completion/customlabel.h"

#include <QApplication>

#include <algorithm>

QSize CustomLabel::sizeHint() const
{
    // With no margin, 20 characters averaging 8 pixels ask for 160.
    const int width = text().size() * (fontMetrics().averageCharWidth() + margin());
    return QSize(std::max(width, QApplication::globalStrut().width()), QLabel::sizeHint().height());
}

QSize CustomLabel::minimumSizeHint() const
{
    return sizeHint();
}
