#pragma once

#include "script/vm/builtinfunction.h"

// Stand-ins for the host methods of TMessage and TPackage: they read what a
// real host would read, discard it and answer as a healthy connection
// would. One shared, stateless instance serves every machine.
class ApiShim
{
public:
    static ApiShim &instance();

    void TMessage_clear(const ScriptSlots &results, const ScriptSlots &arguments);
    void TMessage_activate(const ScriptSlots &results, const ScriptSlots &arguments);
    void TMessage_deactivate(const ScriptSlots &results, const ScriptSlots &arguments);
    void TMessage_setState(const ScriptSlots &results, const ScriptSlots &arguments);
    void TMessage_ack(const ScriptSlots &results, const ScriptSlots &arguments);
    void TMessage_setUser(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_send(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_sendIfChanged(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_isConnected(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_isBusy(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_isError(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_hasData(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_hasDataAck(const ScriptSlots &results, const ScriptSlots &arguments);
    void TPackage_ack(const ScriptSlots &results, const ScriptSlots &arguments);

private:
    ApiShim() = default;
};
