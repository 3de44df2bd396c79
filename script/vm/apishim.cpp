/*
 * Answers script calls on messages and packages with fixed results and no host behind them.
 * Arguments are looked up and converted, then dropped; methods with an answer store it in the
 * result slots through setResult, and the others leave those slots alone.
 */
#include "script/vm/apishim.h"

#include "script/vm/externalslots.h"

#include <cstdio>

// The instance is built on the first call, and the language makes that initialisation thread-safe.
ApiShim &ApiShim::instance()
{
    static ApiShim shim;
    return shim;
}

void ApiShim::TMessage_clear(const ScriptSlots &, const ScriptSlots &) {}

void ApiShim::TMessage_activate(const ScriptSlots &, const ScriptSlots &a)
{
    (void)argumentAt(a, 0).toInt32();
    // The line break comes first and none follows, so buffered output may show this text only
    // after a later write or flush.
    std::fputs("\nStandardLibrary ApiShim::TMessage_activate", stdout);
}

void ApiShim::TMessage_deactivate(const ScriptSlots &, const ScriptSlots &a)
{
    (void)argumentAt(a, 0).toInt32();
}

void ApiShim::TMessage_setState(const ScriptSlots &, const ScriptSlots &a)
{
    (void)argumentAt(a, 0).toInt32();
    (void)argumentAt(a, 1).toBool();
}

void ApiShim::TMessage_ack(const ScriptSlots &, const ScriptSlots &a)
{
    (void)argumentAt(a, 0).toInt32();
}

void ApiShim::TMessage_setUser(const ScriptSlots &, const ScriptSlots &) {}

void ApiShim::TPackage_send(const ScriptSlots &r, const ScriptSlots &a)
{
    (void)argumentAt(a, 0).deref();
    (void)argumentAt(a, 1).toInt32();
    setResult(r, true);
}

void ApiShim::TPackage_sendIfChanged(const ScriptSlots &r, const ScriptSlots &) { setResult(r, true); }
void ApiShim::TPackage_isConnected(const ScriptSlots &r, const ScriptSlots &) { setResult(r, true); }

// "Busy" and "error" are the two queries answered with false.
void ApiShim::TPackage_isBusy(const ScriptSlots &r, const ScriptSlots &a)
{
    (void)argumentAt(a, 0).deref();
    setResult(r, false);
}

void ApiShim::TPackage_isError(const ScriptSlots &r, const ScriptSlots &) { setResult(r, false); }
void ApiShim::TPackage_hasData(const ScriptSlots &r, const ScriptSlots &) { setResult(r, true); }
void ApiShim::TPackage_hasDataAck(const ScriptSlots &r, const ScriptSlots &) { setResult(r, true); }
void ApiShim::TPackage_ack(const ScriptSlots &, const ScriptSlots &) {}
