#pragma once

#include "widgets/delegate/tabledelegate.h"

#include <QSet>

// The table delegate with secret columns: their cells are painted as a
// fixed row of bullets and edited in a masked line edit. The model's value
// and what a save sends stay as they are.
class PasswordDelegate : public TableDelegate
{
    Q_OBJECT
public:
    using TableDelegate::TableDelegate;

    // View columns whose values are secret.
    void setMaskedColumns(const QSet<int> &columns) { m_masked = columns; }
    bool isMasked(int column) const { return m_masked.contains(column); }

    // What a secret cell shows: the same for every value, so not even the
    // length shows.
    static QString maskText();

    // The text a cell is painted with.
    QString shownText(const QModelIndex &index) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QSet<int> m_masked;
};
