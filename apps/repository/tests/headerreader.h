#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>

// Reads every section title of a header view as it is hidden, the way an
// assistive technology or a style does on a desktop. Installed on the
// application while a shown window is destroyed, it makes a view that
// outlives the description its model reads fail under AddressSanitizer.
class HeaderReader : public QObject
{
public:
    HeaderReader() { QCoreApplication::instance()->installEventFilter(this); }
    ~HeaderReader() override { QCoreApplication::instance()->removeEventFilter(this); }

    int reads = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            if (auto *header = qobject_cast<QHeaderView *>(watched); header && header->model())
                for (int section = 0; section < header->count(); ++section) {
                    header->model()->headerData(section, header->orientation(), Qt::DisplayRole);
                    ++reads;
                }
        return false;
    }
};
