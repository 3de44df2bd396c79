#pragma once

#include "brenmoor/brenmoorexport.h"

#include <boost/signals2/connection.hpp>

// The one body behind every Unsubscribe* member of the library: disconnects
// the connection it is given.
BRENMOOR_EXPORT void unsubscribeConnection(boost::signals2::connection connection);
