#pragma once

#include <QMap>
#include <QString>

// Which owner uses an address and port, kept apart for master and non-master
// rules. The address "*" stands for every address.
struct AddressRegistry
{
    struct Hit
    {
        bool taken = false;
        QString owner;
    };

    Hit check(const QString& address, int port, bool master) const;
    // A later owner replaces an earlier one.
    void enter(const QString& address, int port, bool master, const QString& owner);

    QMap<int, QMap<QString, QString>> byPort[2]; // [master] port -> address -> owner
};
