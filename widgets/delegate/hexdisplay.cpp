/*
 * Holds the hexadecimal switch in one file-local flag, without any locking.
 */
#include "widgets/delegate/hexdisplay.h"

namespace {

bool hexDisplay = false;

} // namespace

namespace HexDisplay {

bool enabled()
{
    return hexDisplay;
}

void setEnabled(bool on)
{
    hexDisplay = on;
}

} // namespace HexDisplay
