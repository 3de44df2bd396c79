/*
 * Binds each creatable class's CLSID to the createInstance instantiation that builds it, in a
 * table constructed on the first call and shared afterwards.
 */
#include "orlanthe/com/server/classtable.h"

#include "orlanthe/com/config/conftreenode.h"
#include "orlanthe/com/config/korvexconfigure.h"
#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/korvexobject.h"
#include "orlanthe/com/server/messageconnector.h"
#include "orlanthe/com/server/orlanthelib.h"
#include "orlanthe/com/server/tagconnector.h"

const std::array<ClassEntry, 5> &ClassTable::entries()
{
    // The size 5 is repeated in the header and must match the rows: a sixth row would not compile,
    // and a larger size without a row would leave an entry of null pointers.
    static const std::array<ClassEntry, 5> table = {{
        {&CLSID_ConfTreeNode, &ComObjectRoot::createInstance<CConfTreeNode>, "ConfTreeNode class", 110},
        {&CLSID_KorvexConfigure, &ComObjectRoot::createInstance<CKorvexConfigure>, "KorvexConfigure class", 109},
        {&CLSID_TagConnector, &ComObjectRoot::createInstance<CTagConnector>, "TagConnector Class", 107},
        {&CLSID_KorvexObject, &ComObjectRoot::createInstance<CKorvexObject>, "KorvexObject Class", 106},
        {&CLSID_MessageConnector, &ComObjectRoot::createInstance<CMessageConnector>, "MessageConnector Class", 108},
    }};
    return table;
}
