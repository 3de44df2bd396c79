/*
 * Keeps its own list of added pages and labels, from which updateTabs rebuilds the tab bar,
 * leaving out positions marked hidden.
 */
#include "widgets/inputs/hidabletabwidget.h"

HidableTabWidget::HidableTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
}

int HidableTabWidget::addTab(QWidget* page, const QString& label)
{
    tabs_.append({page, label});
    return QTabWidget::addTab(page, label);
}

void HidableTabWidget::setTabVisible(int position, bool visible)
{
    visibility_[position] = visible;
}

void HidableTabWidget::updateTabs()
{
    clear(); // removes the tabs, not the pages
    for (int i = 0; i < tabs_.size(); ++i) {
        // A position that was never given a visibility counts as visible.
        if (visibility_.value(i, true))
            QTabWidget::addTab(tabs_.at(i).first, tabs_.at(i).second);
    }
}
