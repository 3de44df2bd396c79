#pragma once

#include "core/values/scriptvariant.h"
#include "orlanthe/proto/Korvex.pb.h"
#include "tagcommon/ttag.h"

#include <cstdint>
#include <string>

namespace Korvex {

// Translation between the protocol's TagValue (value as text, type code,
// quality, microsecond time) and the TTag the rest of the connector holds.
// No state, no locks: they run on the caller's thread. None of them throws
// on bad input; a text that does not parse gives the undefined value.

// Protocol type code of a ScriptVariant tag; TYPE_UNKNOWN for tags that
// have none (pointer, string character, array, map, undefined).
::korvex::scadaserver::proto::TagValueType tagValueTypeOf(int variantTag);
// ScriptVariant tag of a protocol type code; SVT_UNDEFINED for
// TYPE_UNKNOWN and any number outside the known codes.
ScriptVariantType variantTagOf(int tagValueType);

// The text of a value by its own tag. Numbers in the shortest form that
// reads back to the same value (a float32 as a float32), locale-free;
// texts as well-formed UTF-8. Tags without a text form give "".
std::string variantToTagText(const ScriptVariant &value);

// A new value of kind `variantTag` read from `text`; the undefined value
// when the text does not start with a number in range or the tag has no
// text form. Leading white space and a sign are accepted and anything after
// the number is ignored. The unsigned 8/16/32-bit kinds read a magnitude of
// at most 2^32-1 and wrap a leading minus; the narrow kinds keep the low
// bits of their 32-bit reading.
ScriptVariant tagTextToVariant(int variantTag, const std::string &text);

// Fills `out` from `tag`; address and name are left alone.
void tTagToTagValue(const TTag &tag, ::korvex::scadaserver::proto::TagValue &out);
// Fills `out`, expected in its default state, from `in`. The time counts
// as invalid when the stamp is zero or negative or flagged invalid;
// valueType is set from the type code even when the text did not parse.
void tagValueToTTag(const ::korvex::scadaserver::proto::TagValue &in, TTag &out);

} // namespace Korvex
