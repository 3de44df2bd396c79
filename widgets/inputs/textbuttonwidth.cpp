#include "widgets/inputs/textbuttonwidth.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

int textButtonWidth(const QPushButton* button)
{
    // The option carries no text: a style's floor applies to text buttons.
    QStyleOptionButton option;
    option.initFrom(button);
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
}
