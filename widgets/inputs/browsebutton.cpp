/*
 * Lays the button out inside the line edit, where the stretch holds it at the end.
 */
#include "widgets/inputs/browsebutton.h"

#include <QHBoxLayout>
#include <QLineEdit>

BrowseButton::BrowseButton(QLineEdit* line)
    : QPushButton(QStringLiteral("..."), line)
{
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFixedWidth(25);
    setCursor(Qt::PointingHandCursor);
    layout->addStretch();
    layout->addWidget(this);
    QMargins margins = line->textMargins();
    // The fixed width must be set before this, as width() supplies the margin.
    margins.setRight(width());
    line->setTextMargins(margins);
}
