/*
 * Provides COM error objects and a slot for one of them per thread. A caller creates an object,
 * fills it through ICreateErrorInfo, asks it for IErrorInfo and passes that to SetErrorInfo.
 * GetErrorInfo later empties the slot on the same thread. The slot owns one reference, which it
 * gives up on replacement, on retrieval or at the thread's end.
 */
#include "orlanthe/com/platform/errorinfo.h"

#include "orlanthe/com/platform/bstr.h"

#include <atomic>
#include <new>
#include <string>

namespace {

// The error object: written through ICreateErrorInfo, read through
// IErrorInfo. It is made on one thread and may be handed to another, so its
// count is atomic.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        // The class has two IUnknown bases. IUnknown is always answered through IErrorInfo,
        // because COM compares these pointers to decide whether two interfaces belong to one
        // object.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo)
            *out = static_cast<IErrorInfo *>(this);
        else if (iid == IID_ICreateErrorInfo)
            *out = static_cast<ICreateErrorInfo *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because the object may be gone afterwards. The decrement is
        // atomic, so just one thread sees 0 and deletes.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetGUID(GUID *guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR *out) override { return copyOut(source_, out); }
    HRESULT GetDescription(BSTR *out) override { return copyOut(description_, out); }
    HRESULT GetHelpFile(BSTR *out) override { return copyOut(helpFile_, out); }
    HRESULT GetHelpContext(DWORD *context) override
    {
        if (!context)
            return E_INVALIDARG;
        *context = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPCOLESTR text) override { return copyIn(text, source_); }
    HRESULT SetDescription(LPCOLESTR text) override { return copyIn(text, description_); }
    HRESULT SetHelpFile(LPCOLESTR text) override { return copyIn(text, helpFile_); }
    HRESULT SetHelpContext(DWORD context) override
    {
        helpContext_ = context;
        return S_OK;
    }

private:
    // Private, so that the object can end only through Release().
    ~ErrorObject() = default;

    static HRESULT copyOut(const std::u16string &text, BSTR *out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
        // An empty text is handed out as a null BSTR with S_OK; null for any other text means the
        // allocation failed.
        return text.empty() || *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT copyIn(LPCOLESTR text, std::u16string &field)
    {
        // Null clears the field, and other text is copied up to its first 0 unit.
        field = text ? std::u16string(text) : std::u16string();
        return S_OK;
    }

    // Starts at 1 for the creator, so CreateErrorInfo hands the object out without another AddRef.
    std::atomic<ULONG> refs_{1};
    GUID guid_ = IID_NULL;
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

// Holds the thread's error object and releases it when the thread ends.
struct ThreadError
{
    IErrorInfo *info = nullptr;
    ~ThreadError()
    {
        if (info)
            info->Release();
    }
};

thread_local ThreadError threadError;

} // namespace

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo *info)
{
    if (reserved != 0)
        return E_INVALIDARG;
    // The new object is referenced before the old one is released, so setting the object already
    // in the slot does not destroy it. A null info just clears the slot.
    if (info)
        info->AddRef();
    IErrorInfo *old = threadError.info;
    threadError.info = info;
    // Released only after the slot holds the new value, since a final Release runs the old
    // object's own code.
    if (old)
        old->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (reserved != 0)
        return E_INVALIDARG;
    *info = threadError.info;
    // The slot's reference passes to the caller, hence no AddRef here. A second call finds the
    // slot empty and returns S_FALSE.
    threadError.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = new (std::nothrow) ErrorObject;
    // The non-throwing new turns lack of memory into a result code, so no exception crosses the
    // interface.
    return *info ? S_OK : E_OUTOFMEMORY;
}
