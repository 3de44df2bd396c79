#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/comtypes.h"

#include <string>
#include <string_view>

// Narrow text of this platform is UTF-8; it stands where the thread's ANSI
// code page stands on the original. Broken sequences on either side become
// U+FFFD rather than being dropped silently.
class KORVEX_COM_API AnsiText
{
public:
    // Null counts as the empty text.
    static std::string fromBstr(BSTR text);
    static std::string fromUtf16(const OLECHAR *text, std::size_t length);
    static std::u16string toUtf16(std::string_view text);
    // A new BSTR (the caller frees it); null only when memory runs out.
    static BSTR toBstr(std::string_view text);
};
