#pragma once

#include "brenmoor/brenmoorexport.h"
#include "brenmoor/cmessagebase.h"
#include "brenmoor/idl/KorvexServer.hh"
#include "tagcommon/ttag.h"

namespace Korvex {

// Fills uid, time (its invalid flag from timeInvalid, the microseconds
// copied either way), quality, value and the declared type from a received
// tag value; the other fields of `tag` keep what they hold.
BRENMOOR_EXPORT void convertTagsValue(const KORVEX_ORB::TagsValue &element, TTag &tag);

// Fills id, kind and both times (marked valid) and replaces the parameters
// with the received ones that have a name, in received order.
BRENMOOR_EXPORT void convertMessageItem(const KORVEX_ORB::MessageItem &item, CMessageBase &message);

} // namespace Korvex
