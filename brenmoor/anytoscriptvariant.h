#pragma once

#include "brenmoor/brenmoorexport.h"
#include "core/values/scriptvariant.h"

#include <omniORB4/CORBA.h>

namespace Korvex {

// Reads `any` as the basic type that the value type code names and returns
// it as a value whose type tag is the code: 0 boolean, 1 float, 2 double,
// 3 octet as int8, 4 octet as uint8, 5/6 short and unsigned short,
// 7/8 long and unsigned long, 9/10 long long and unsigned long long,
// 12 string. Codes 11 and 13 to 255 give an undefined value without
// looking into `any`.
//
// When `any` does not hold the named type (a sender that mixed up its
// codes), the value still gets the code's tag and holds that kind's zero:
// false, 0, or the empty text for code 12. The tag is what the consumer
// switches on, so it must match the code whatever arrived.
BRENMOOR_EXPORT ScriptVariant anyToScriptVariant(CORBA::Octet code, const CORBA::Any &any);

} // namespace Korvex
