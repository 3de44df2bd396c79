#include "apps/tarvelin/refreshingtablemodel.h"

#include <QTimerEvent>

void RefreshingTableModel::scheduleRefresh()
{
    if (m_refreshTimer != -1)
        return;
    const int id = startTimer(1, Qt::CoarseTimer);
    m_refreshTimer = id > 0 ? id : -1;
}

void RefreshingTableModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_refreshTimer || m_refreshTimer == -1) {
        // The base's deferred reset would throw away the current cell on
        // every add and delete; stop its timer, which would otherwise fire
        // every millisecond for good. The base then starts no other.
        killTimer(event->timerId());
        return;
    }
    killTimer(m_refreshTimer);
    m_refreshTimer = -1;
    refreshView();
}
