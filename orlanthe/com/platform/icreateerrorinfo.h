/*
 * Declares the writing side of an error object: its setters supply the fields that the getters of
 * IErrorInfo return.
 */
#pragma once

#include "orlanthe/com/platform/iunknown.h"

class ICreateErrorInfo : public IUnknown
{
public:
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPCOLESTR source) = 0;
    virtual HRESULT SetDescription(LPCOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};
