#pragma once

#include "config/model/devicetablemodel.h"

// A table model whose rows are written directly by replies that arrive
// later; the view is told once, a millisecond after the first of them.
// Rows keep their places and the views their current cell when rows come
// and go: the base's deferred reset is switched off.
class RefreshingTableModel : public DeviceTableModel
{
    Q_OBJECT
public:
    using DeviceTableModel::DeviceTableModel;

    // Arms the refresh unless one is pending; replies within the same
    // millisecond share it.
    void scheduleRefresh();

protected:
    // Tells the views what the replies wrote.
    virtual void refreshView() = 0;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_refreshTimer = -1;
};
