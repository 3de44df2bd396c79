// CommonTreeModel: validation of the whole tree.

#include "config/tree/commontreemodel.h"

#include "config/params/paramsmodel.h"
#include "config/params/paramsvalidationcontext.h"
#include "config/table/devicetable.h"
#include "config/tree/configurationitem.h"
#include "config/tree/notification.h"

#include <QHash>
#include <QObject>
#include <QRegExp>

namespace {

using TableMap = QMap<QString, DeviceTable*>;

// An address field holding this text counts as unset, the same as an empty one.
const QString noAddress = QStringLiteral("0.0.0.0");

// A controller's addresses by channel: the main address as it is, the others
// only when they are set.
QStringList controllerAddresses(const ConfigurationItem* controller)
{
    // A controller may have no parameters; every address then reads as an empty string.
    const ParamsModel* params = controller->paramsModel();
    auto param = [params](const char* key) {
        return params ? params->value(QString::fromLatin1(key)).toString() : QString();
    };
    QStringList addresses{param("ip")};
    for (const char* key : {"ip_alternative", "reservedIP", "reservedIP_alternative"}) {
        const QString address = param(key);
        // An unset address keeps its slot as an empty string, so the list has four entries and an
        // entry's index stays its channel. With only reservedIP set, entry 2 holds it while
        // entries 1 and 3 are empty.
        addresses << (address.isEmpty() || address == noAddress ? QString() : address);
    }
    return addresses;
}

} // namespace

bool CommonTreeModel::validateTree(QList<Notification>& notes)
{
    bool ok = true;
    QList<ConfigurationItem*> all;
    ConfigurationItem::collectDescendants(m_baseItem->children(), all, 0);

    ParamsValidationContext context;
    QMap<QString, AddressRegistry> registries;
    context.notifications = &notes;
    context.registries = &registries;

    for (ConfigurationItem* top : m_baseItem->children()) {
        if (top->nodeKind() != ConfigurationItem::ControllerKind)
            continue;
        // Types are refreshed once and then again only after the flag is cleared. This comes
        // before the tables are gathered and the nodes checked below.
        if (!top->typesRefreshed()) {
            top->setTypesRefreshed(true);
            ConfigurationItem::refreshTypes(top->children());
        }
        // The key is the lower-cased id, so a lookup has to lower-case its id too.
        context.controllerAddresses.insert(top->id().toLower(), controllerAddresses(top));
    }

    // The master and soft tables of each controller's devices, by id path.
    QHash<ConfigurationItem*, TableMap> masters;
    QHash<ConfigurationItem*, TableMap> softs;
    for (int kind : {ConfigurationItem::DeviceKind, ConfigurationItem::SoftControllerKind,
                     ConfigurationItem::VariableDeviceKind}) {
        QList<ConfigurationItem*> nodes;
        ConfigurationItem::collectDescendants(m_baseItem->children(), nodes, kind);
        for (ConfigurationItem* n : qAsConst(nodes)) {
            // A node outside any controller has a null owner. Its tables go under the null key,
            // and the check below looks them up the same way.
            ConfigurationItem* owner = n->ancestorOfKind(ConfigurationItem::ControllerKind, true);
            if (DeviceTable* master = n->table(0, false))
                masters[owner].insert(n->idPath(0), master);
            if (DeviceTable* soft = n->table(3, false))
                softs[owner].insert(n->idPath(0), soft);
        }
    }

    // How many children of each parent bear each id.
    QHash<ConfigurationItem*, QHash<QString, int>> siblings;
    for (ConfigurationItem* n : qAsConst(all))
        ++siblings[n->parent()][n->id()];

    // A letter, then up to 254 letters, digits, underscores or hyphens: "pump-1" passes, "1pump"
    // does not.
    const QRegExp idPattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_-]{0,254}$"), Qt::CaseSensitive, QRegExp::RegExp);
    for (ConfigurationItem* n : qAsConst(all)) {
        const int kind = n->nodeKind();
        // Soft controllers get no checks and no errors of their own, but they were counted in
        // siblings, so a device sharing an id with one is still reported.
        if (kind == ConfigurationItem::SoftControllerKind)
            continue;
        QStringList messages;
        const QString id = n->id();
        const QString path = n->idPath(0);
        auto report = [&](const QString& text) {
            messages << text;
            notes << Notification(text).setNode(path);
            ok = false;
        };
        // Each node of a group with the same id gets this message, not just the later ones.
        if (siblings.value(n->parent()).value(id) > 1)
            report(QObject::tr("Id already used."));
        if (id.isEmpty() || !idPattern.exactMatch(id))
            report(QObject::tr("Id must contains a-zA-Z0-9_"));
        ConfigurationItem* owner = n->ancestorOfKind(ConfigurationItem::ControllerKind, true);
        if (kind == ConfigurationItem::DeviceKind || kind == ConfigurationItem::VariableDeviceKind) {
            if (!n->validate(notes, masters.value(owner), softs.value(owner), messages))
                ok = false;
        }
        if (ParamsModel* params = n->paramsModel()) {
            // The context is shared by all nodes, so the scope must be set again before each call.
            context.scope = owner ? owner->id() : QString();
            if (!params->validate(context))
                report(QObject::tr("Params data is invalid."));
        }
        // Set even when the list is empty, which clears the errors of an earlier pass.
        n->setErrors(messages);
    }
    return ok;
}
