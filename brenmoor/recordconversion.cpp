/*
 * Copies CORBA records field by field into the library's own structures, with anyToScriptVariant
 * turning each typed value into a script variant.
 */
#include "brenmoor/recordconversion.h"

#include "brenmoor/anytoscriptvariant.h"

namespace Korvex {

void convertTagsValue(const KORVEX_ORB::TagsValue &element, TTag &tag)
{
    tag.uid = element.uid;
    tag.time.microseconds = element.time;
    // The incoming flag means invalid, so it is negated.
    tag.time.setValid(!element.timeInvalid);
    tag.quality = element.quality;
    tag.value = anyToScriptVariant(element.valueType, element.value);
    tag.valueType = element.tagType;
}

void convertMessageItem(const KORVEX_ORB::MessageItem &item, CMessageBase &message)
{
    message.id = item.id;
    message.kind = static_cast<std::int32_t>(item.kind);
    message.time1.microseconds = item.time1;
    message.time1.setValid(true);
    message.time2.microseconds = item.time2;
    message.time2.setValid(true);
    // Emptied first so that a reused message keeps no old parameters.
    message.params.clear();
    message.params.reserve(item.params.length());
    for (CORBA::ULong i = 0; i < item.params.length(); ++i) {
        const KORVEX_ORB::MessageParam &param = item.params[i];
        const char *name = param.name;
        // Nameless parameters are dropped, so the result can be shorter than the reserved length.
        if (!name || !*name)
            continue;
        message.params.emplace_back(name, anyToScriptVariant(param.valueType, param.value));
    }
}

} // namespace Korvex
