/*
 * Records the owner of each address and port and answers whether a new pair clashes with one
 * already entered.
 */
#include "config/params/addressregistry.h"

namespace {
const QString anyAddress = QStringLiteral("*");
}

AddressRegistry::Hit AddressRegistry::check(const QString& address, int port, bool master) const
{
    const auto& ports = byPort[master ? 1 : 0];
    const auto portIt = ports.constFind(port);
    if (portIt == ports.constEnd())
        return {};
    const QMap<QString, QString>& addresses = portIt.value();
    auto it = addresses.constFind(anyAddress);
    // A query for "*" also clashes with a specific address on the port; the first in key order
    // supplies the owner.
    if (it == addresses.constEnd() && address == anyAddress && !addresses.isEmpty())
        it = addresses.constBegin();
    if (it == addresses.constEnd())
        it = addresses.constFind(address);
    if (it == addresses.constEnd())
        return {};
    return {true, it.value()};
}

void AddressRegistry::enter(const QString& address, int port, bool master, const QString& owner)
{
    byPort[master ? 1 : 0][port][address] = owner;
}
