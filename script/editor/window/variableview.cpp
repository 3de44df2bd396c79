/*
 * Sets up the tree's look and a context menu made from the widget's own actions.
 */
#include "script/editor/window/variableview.h"

#include <QAction>

VariableView::VariableView(QWidget *parent)
    : QTreeView(parent)
{
    setAlternatingRowColors(true);
    // Under this policy Qt shows the widget's actions as the menu, so each addAction below is what
    // adds an entry.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *collapse = new QAction(tr("Collapse all"), this);
    connect(collapse, &QAction::triggered, this, &QTreeView::collapseAll);
    addAction(collapse);
    auto *expand = new QAction(tr("Uncollapse all"), this);
    connect(expand, &QAction::triggered, this, &QTreeView::expandAll);
    addAction(expand);
}
