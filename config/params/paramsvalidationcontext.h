#pragma once

#include "config/params/addressregistry.h"
#include "config/tree/notification.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a parameter validation reads and extends; the tree validation builds
// one per run and hands it to every node's parameter model.
struct ParamsValidationContext
{
    QList<Notification>* notifications = nullptr;
    QMap<QString, AddressRegistry>* registries = nullptr; // by scope name
    QString scope;                                        // this node's scope name
    // Controller id in lower case -> its addresses, indexed by channel number.
    QMap<QString, QStringList> controllerAddresses;
};
