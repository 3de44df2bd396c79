/*
 * Receives events and keeps them for a test to inspect. The object counts its own references from
 * one and deletes itself at the last Release, so it is made with new and ended through Release.
 * Invoke turns the arguments into texts, stores the call under a mutex, then runs an optional
 * callback and answers with a preset result.
 */
#pragma once

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/idispatch.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// An event sink as a host writes one: answers the given dispinterface and
// records each call with its arguments in declaration order (texts as
// UTF-8, longs as decimal text).
class TestSink final : public IDispatch
{
public:
    struct Call
    {
        DISPID id;
        std::vector<std::string> arguments;
    };

    explicit TestSink(const IID &events) : events_(events) {}

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The decrement's own result decides, since reading the counter again could see another
        // thread's change.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT *count) override { *count = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *, UINT *) override
    {
        Call call{id, {}};
        // Automation passes arguments last first, so counting down from cArgs restores declaration
        // order; with cArgs 0 the body never runs.
        for (UINT i = params->cArgs; i-- > 0;) {
            const VARIANT &v = params->rgvarg[i];
            call.arguments.push_back(v.vt == VT_BSTR ? AnsiText::fromBstr(v.bstrVal)
                                     : v.vt == VT_I4 ? std::to_string(v.lVal) : std::string("?"));
        }
        {
            std::lock_guard<std::mutex> guard(mutex_);
            calls_.push_back(call);
        }
        // Runs after the lock is released and the call is stored, so the callback may use calls()
        // without a deadlock.
        if (onInvoke)
            onInvoke();
        return result;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return calls_;
    }
    ULONG references() const { return refs_; }

    std::function<void()> onInvoke;
    HRESULT result = S_OK;

private:
    ~TestSink() = default;

    IID events_;
    std::atomic<ULONG> refs_{1};
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};
