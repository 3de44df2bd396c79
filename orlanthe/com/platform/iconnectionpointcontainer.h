/*
 * Declares the interface that gives access to an object's connection points, by enumeration or by
 * IID.
 */
#pragma once

#include "orlanthe/com/platform/iunknown.h"

class IConnectionPoint;
class IEnumConnectionPoints;

class IConnectionPointContainer : public IUnknown
{
public:
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints **points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
