#pragma once

#include <QTreeView>

// The tree of the Variables and Stack panes: alternating rows and a context
// menu to collapse or expand the whole tree.
class VariableView : public QTreeView
{
    Q_OBJECT
public:
    explicit VariableView(QWidget *parent = nullptr);
};
