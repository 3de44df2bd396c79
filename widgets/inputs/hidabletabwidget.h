#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QTabWidget>

// A tab widget whose tabs can be hidden and shown again. Visibility is
// recorded by the position at which a tab was added and takes effect at the
// next updateTabs(); hidden pages stay alive. GUI thread only.
class HidableTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit HidableTabWidget(QWidget* parent = nullptr);

    int addTab(QWidget* page, const QString& label);
    void setTabVisible(int position, bool visible);
    void updateTabs();

private:
    QList<QPair<QWidget*, QString>> tabs_;
    QMap<int, bool> visibility_;
};
