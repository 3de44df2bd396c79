/*
 * Hides secret values in two places: the text prepared for painting and the echo mode of the line
 * edit. Both look up the column of the index they are given.
 */
#include "apps/tarvelin/passworddelegate.h"

#include <QLineEdit>

QString PasswordDelegate::maskText()
{
    return QString(8, QChar(0x25CF));
}

QString PasswordDelegate::shownText(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
}

QWidget *PasswordDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QWidget *editor = TableDelegate::createEditor(parent, option, index);
    if (isMasked(index.column())) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setEchoMode(QLineEdit::Password);
    }
    return editor;
}

void PasswordDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    TableDelegate::initStyleOption(option, index);
    // An empty cell stays empty, so a missing secret can be told from one that is set.
    if (isMasked(index.column()) && !option->text.isEmpty())
        option->text = maskText();
}
