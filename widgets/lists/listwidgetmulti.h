#pragma once

#include <QListWidget>

// The list inside SortableListBoxInput. Space toggles the check boxes of all
// selected entries together, and selection changes made by the mouse or by
// Ctrl+A are reported as one signal, since QListWidget has no signal for a
// selection changed by the user alone. GUI thread only.
class ListWidgetMulti : public QListWidget
{
    Q_OBJECT

public:
    explicit ListWidgetMulti(QWidget* parent = nullptr);

signals:
    void checkedChangedMulti();
    void selectionChangedMulti();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void toggleSelectedChecks();
};
