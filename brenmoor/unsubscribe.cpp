/*
 * Ends a signal connection through a copied handle, which refers to the same connection as the
 * caller's.
 */
#include "brenmoor/unsubscribe.h"

void unsubscribeConnection(boost::signals2::connection connection)
{
    connection.disconnect();
}
