#pragma once

#include "orlanthe/com/server/dualinterface.h"
#include "orlanthe/com/server/orlanthelib.h"

// The description and the calls of each dispatchable interface. The calls
// follow the order of the description's methods.
#define KORVEX_DISPATCH_TABLE(I)                      \
    template <>                                       \
    struct DispatchTable<I>                           \
    {                                                 \
        static const InterfaceInfo &info();           \
        static const DispatchInvoker::Call *calls();  \
    };

KORVEX_DISPATCH_TABLE(IKorvexObject)
KORVEX_DISPATCH_TABLE(ITagConnector)
KORVEX_DISPATCH_TABLE(IMessageConnector)
KORVEX_DISPATCH_TABLE(IKorvexConfigure)
KORVEX_DISPATCH_TABLE(IConfTreeNode)

#undef KORVEX_DISPATCH_TABLE
