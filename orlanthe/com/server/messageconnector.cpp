/*
 * Answers interface queries for a connector that offers only IDispatch and a connection point
 * container; other IIDs give null, and the event point is tied to the controlling unknown.
 */
#include "orlanthe/com/server/messageconnector.h"

CMessageConnector::CMessageConnector(IUnknown *outer)
    : ComObjectRoot(outer), events_(controllingUnknown(), DIID__IMessageConnectorEvents)
{
}

IUnknown *CMessageConnector::findInterface(REFIID iid)
{
    if (iid == IID_IMessageConnector || iid == IID_IDispatch)
        return static_cast<IMessageConnector *>(this);
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}
