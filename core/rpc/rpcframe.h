#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/link/socketframe.h"
#include "core/rpc/rpccall.h"

// The one message of the remote-call layer: a request names a context and
// a list of method calls with their arguments; the reply carries the same
// call id, context and method names, a status per call and the results.
//
// Wire form: a four-byte length L of everything after it, status, call id,
// context, the number of calls, then per call its status, method name,
// number of values and the values in their byte form.
class RpcFrame : public Korvex::SocketFrame
{
public:
    // Reply status of the frame.
    enum Status : uint8_t {
        ContextFound = 0,
        NoSuchContext = 1
    };

    RpcFrame() = default;

    // Decoded within exactly the announced length: a body that ends early,
    // runs past it or holds impossible counts is broken (2).
    int readFromByteStream(ByteStream &stream) override;
    // Writes no value nested deeper than the reader accepts: such a call is
    // written without values and the result is 1.
    int writeToByteStream(ByteStream &stream) override;
    int64_t announcedSize(ByteStream &stream) override;
    // Method name bytes plus the byte size of every value.
    uint32_t payloadSize() override;

    uint32_t length = 0;
    uint8_t status = ContextFound;
    std::string context;
    uint64_t callId = 0;
    std::vector<RpcCall> calls;
};

// Whether every value's byte form stays within the nesting its reader
// accepts (ScriptVariant::fitsByteForm), so that what is written reads back.
bool fitsByteForm(const std::vector<ScriptVariant> &values);
