#pragma once

#include "orlanthe/com/platform/iconnectionpointcontainer.h"
#include "orlanthe/com/server/connectionpoint.h"

// IConnectionPointContainer of an object with one connection point. The
// object answers IUnknown for it and hands over its point.
class SinglePointContainer : public IConnectionPointContainer
{
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints **points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **point) override;

protected:
    ~SinglePointContainer() = default;
    virtual ConnectionPoint &connectionPoint() = 0;
};
