/*
 * Turns a CORBA Any into a script value by a switch on the sender's type code. Each known code
 * picks a reader, converts the result to the matching C++ type and stores it together with the
 * code's own tag. The boolean and number readers go through readOrZero, so a mismatch becomes a
 * zero rather than an error, and the tag does not depend on what the Any held.
 */
#include "brenmoor/anytoscriptvariant.h"

#include <cstdint>
#include <string>

namespace Korvex {

namespace {

// The extraction operators leave the target unspecified on a mismatch, so
// the zero is set again after a failed read.
template <typename Corba, typename Extractor>
Corba readOrZero(const CORBA::Any &any, Extractor extract)
{
    Corba v{};
    if (!extract(any, v))
        v = Corba{};
    return v;
}

// For types whose C++ type alone selects the right >>= overload; the lambda is needed because an
// overloaded operator cannot be passed by name.
template <typename Corba>
Corba readPlain(const CORBA::Any &any)
{
    return readOrZero<Corba>(any, [](const CORBA::Any &a, Corba &v) { return bool(a >>= v); });
}

// The CORBA mapping lets boolean and octet share one C++ type, so the to_boolean wrapper tells the
// Any which one is meant.
CORBA::Boolean readBoolean(const CORBA::Any &any)
{
    return readOrZero<CORBA::Boolean>(any, [](const CORBA::Any &a, CORBA::Boolean &v) {
        return bool(a >>= CORBA::Any::to_boolean(v));
    });
}

CORBA::Octet readOctet(const CORBA::Any &any)
{
    return readOrZero<CORBA::Octet>(any, [](const CORBA::Any &a, CORBA::Octet &v) {
        return bool(a >>= CORBA::Any::to_octet(v));
    });
}

} // namespace

ScriptVariant anyToScriptVariant(CORBA::Octet code, const CORBA::Any &any)
{
    ScriptVariant value;
    switch (code) {
    case SVT_BOOL:
        value.setValue(bool(readBoolean(any)), SVT_BOOL);
        break;
    case SVT_FLOAT32:
        value.setValue(float(readPlain<CORBA::Float>(any)), SVT_FLOAT32);
        break;
    case SVT_FLOAT64:
        value.setValue(double(readPlain<CORBA::Double>(any)), SVT_FLOAT64);
        break;
    case SVT_INT8:
        // Signed and unsigned bytes both travel as octet; only the code
        // tells them apart.
        value.setValue(static_cast<std::int8_t>(readOctet(any)), SVT_INT8);
        break;
    // An octet of 200 stays 200 here, while SVT_INT8 turns the same byte into -56.
    case SVT_UINT8:
        value.setValue(static_cast<std::uint8_t>(readOctet(any)), SVT_UINT8);
        break;
    case SVT_INT16:
        value.setValue(static_cast<std::int16_t>(readPlain<CORBA::Short>(any)), SVT_INT16);
        break;
    case SVT_UINT16:
        value.setValue(static_cast<std::uint16_t>(readPlain<CORBA::UShort>(any)), SVT_UINT16);
        break;
    case SVT_INT32:
        value.setValue(static_cast<std::int32_t>(readPlain<CORBA::Long>(any)), SVT_INT32);
        break;
    case SVT_UINT32:
        value.setValue(static_cast<std::uint32_t>(readPlain<CORBA::ULong>(any)), SVT_UINT32);
        break;
    case SVT_INT64:
        value.setValue(static_cast<long long>(readPlain<CORBA::LongLong>(any)), SVT_INT64);
        break;
    case SVT_UINT64:
        value.setValue(static_cast<unsigned long long>(readPlain<CORBA::ULongLong>(any)), SVT_UINT64);
        break;
    case SVT_STRING: {
        // The text stays owned by the any; copy it before the any goes.
        const char *text = nullptr;
        // text is looked at only after a successful extraction, and the null test keeps
        // std::string from being built from a null pointer.
        value.setValue(std::string((any >>= text) && text ? text : ""), SVT_STRING);
        break;
    }
    default:
        break;
    }
    return value;
}

} // namespace Korvex
