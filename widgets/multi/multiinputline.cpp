/*
 * Creates the line and button as children of the owner and hands them back through the reference
 * parameters, so callers can connect them right after build().
 */
#include "widgets/multi/multiinputline.h"

#include "widgets/editors/customeventslineedit.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace MultiInputLine {

void build(QWidget* owner, CustomEventsLineEdit*& line, QPushButton*& button)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    line = new CustomEventsLineEdit(owner);
    line->setReadOnly(true);
    button = new QPushButton(QStringLiteral("..."), owner);
    button->setFixedWidth(25);
    layout->addWidget(line, 1);
    layout->addWidget(button);
}

} // namespace MultiInputLine
