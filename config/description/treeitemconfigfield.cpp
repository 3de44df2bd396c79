/*
 * Turns one item of a table description into the settings of a column. resolveCommonField replaces
 * the whole object with a registered field, so it has to run before read, which lays the item's
 * own keys over what is there. DataTree::get leaves a member alone when its key is absent, which
 * is how inherited and default values survive. Inside read the type name is rewritten both early
 * and late, and the type hint is derived between the two.
 */
#include "config/description/treeitemconfigfield.h"

#include "config/description/fieldfilters.h"
#include "config/document/datatree.h"

#include <QCoreApplication>

namespace {

QVariant readLimit(const DataTree& entry)
{
    QString text = entry.scalar().toString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return QVariant(text.toDouble());
}

} // namespace

bool TreeItemConfigField::resolveCommonField(const DataTree& item,
                                              const QMap<QString, TreeItemConfigField>& commonFields)
{
    item.get(QStringLiteral("common_field"), commonField);
    if (commonField.isEmpty())
        return true;
    // An unregistered name leaves only commonField changed. On a hit the copy overwrites every
    // member, commonField included.
    const auto it = commonFields.constFind(commonField);
    if (it == commonFields.constEnd())
        return false;
    *this = it.value();
    return true;
}

bool TreeItemConfigField::read(const DataTree& item, const QString& alternative)
{
    item.get(QStringLiteral("id"), id);
    item.get(QStringLiteral("type"), type);
    if (type.isEmpty())
        type = QStringLiteral("string");

    // These spellings are settled before options.read, so the item's own option keys are applied
    // after the titles set here. selectValue also steers the type hint further down.
    if (type == QLatin1String("type_select")) {
        type = QStringLiteral("select");
        options.setOptionTitles({QStringLiteral("bool"), QStringLiteral("int"), QStringLiteral("double")}, false);
    } else if (type == QLatin1String("bool")) {
        options.setOptionTitles({QCoreApplication::translate("QObject", "No"),
                                 QCoreApplication::translate("QObject", "Yes")},
                                false);
    } else if (type == QLatin1String("select_value")) {
        type = QStringLiteral("select");
        options.selectValue = true;
    }

    if (item.contains(QStringLiteral("min")))
        minimum = readLimit(item.value(QStringLiteral("min")));
    if (item.contains(QStringLiteral("max")))
        maximum = readLimit(item.value(QStringLiteral("max")));

    item.get(QStringLiteral("title"), title);
    item.get(QStringLiteral("desc"), description);
    item.get(QStringLiteral("description"), description);
    item.get(QStringLiteral("autoincrement"), autoincrement);

    options.read(item);

    if (item.contains(QStringLiteral("default")))
        defaultValue = item.value(QStringLiteral("default")).scalar();

    item.get(QStringLiteral("group"), group);
    if (group.isEmpty())
        group = QStringLiteral("main");

    item.get(QStringLiteral("format"), format);
    item.get(QStringLiteral("editable"), editable);
    item.get(QStringLiteral("selectable"), selectable);
    item.get(QStringLiteral("number_source"), numberSource);
    item.get(QStringLiteral("filter"), filter);
    // Several flags start as true, so absent keys must not reset them; get writes through the
    // member pointer only when the key exists. A further flag needs one row here.
    const struct {
        const char* key;
        bool TreeItemConfigField::*member;
    } flags[] = {
        {"important", &TreeItemConfigField::important},
        {"checkMesFormat", &TreeItemConfigField::checkMessageFormat},
        {"optional", &TreeItemConfigField::optional},
        {"number_source_empty", &TreeItemConfigField::numberSourceMayBeEmpty},
        {"show_template_params", &TreeItemConfigField::showTemplateParams},
        {"show_template_conf_params", &TreeItemConfigField::showTemplateConfParams},
        {"show_device_params", &TreeItemConfigField::showDeviceParams},
        {"editableInTemplate", &TreeItemConfigField::editableInTemplate},
        {"show_in_template", &TreeItemConfigField::showInTemplate},
        {"show_in_messages", &TreeItemConfigField::showInMessages},
        {"show_in_message_slave", &TreeItemConfigField::showInMessageSlave},
        {"show_master", &TreeItemConfigField::showMaster},
        {"is_hidden", &TreeItemConfigField::hidden},
        {"isPrimary", &TreeItemConfigField::primary},
    };
    for (const auto& flag : flags)
        item.get(QString::fromLatin1(flag.key), this->*flag.member);

    if (item.contains(QStringLiteral("scanning")))
        scanning = item.value(QStringLiteral("scanning")).toStringMap();

    // Comes after the general keys so that an entry for the chosen alternative overrides them.
    // With alt_default {a: 5} and alternative "a" the default becomes the text "5"; with
    // alternative "b" it stays.
    if (!alternative.isEmpty()) {
        if (item.contains(QStringLiteral("alt_default"))) {
            const QMap<QString, QString> map = item.value(QStringLiteral("alt_default")).toStringMap();
            if (map.contains(alternative))
                defaultValue = map.value(alternative);
        }
        if (item.contains(QStringLiteral("alt_is_hidden"))) {
            const QMap<QString, QString> map = item.value(QStringLiteral("alt_is_hidden")).toStringMap();
            if (map.contains(alternative)) {
                const QString text = map.value(alternative);
                // The value is judged as text, so "1", "2" and "true" hide the field, while "0"
                // and "yes" show it.
                hidden = text.toInt() != 0 || text == QLatin1String("true");
            }
        }
    }

    // Runs even when the item has no filter key, so a filter copied from a common field passes
    // through it too.
    filter = FieldFilters::expand(filter, &nameFilter);

    const char* useKeys[] = {"use", "_use", "_use_device_param"};
    for (const char* key : useKeys) {
        const QString name = QString::fromLatin1(key);
        if (!item.contains(name))
            continue;
        useCondition.set(item.value(name).toStringList());
        if (name == QLatin1String("_use_device_param"))
            useCondition.fromDeviceParameters = true;
    }

    if (item.contains(QStringLiteral("autocomplete_mib"))) {
        const QStringList list = item.value(QStringLiteral("autocomplete_mib")).toStringList();
        if (list.size() == 2) {
            autocompleteColumn = list.at(0);
            autocompleteType = list.at(1);
        }
    }

    if (item.contains(QStringLiteral("onchange"))) {
        // ["1,2", "mode", "0"] gives the trigger values "1" and "2", the target column "mode" and
        // the target value "0"; a list of another length changes nothing.
        const QStringList list = item.value(QStringLiteral("onchange")).toStringList();
        if (list.size() == 3) {
            onChange.triggerValues = list.at(0).split(QLatin1Char(','));
            onChange.targetColumn = list.at(1);
            onChange.targetValue = list.at(2);
        }
    }

    // An explicit hint wins. Otherwise one is derived only when the item itself names a type, so a
    // hint copied from a common field survives an item without one. "type_select" has become
    // "select" by now and yields "int" unless there is a number source; "select_value" yields
    // "select".
    if (item.contains(QStringLiteral("typeHint"))) {
        item.get(QStringLiteral("typeHint"), typeHint);
    } else if (item.contains(QStringLiteral("type"))) {
        typeHint = type;
        if (typeHint == QLatin1String("select") && !options.selectValue && numberSource.isEmpty())
            typeHint = QStringLiteral("int");
        if (type == QLatin1String("checkbox"))
            typeHint = QStringLiteral("bool");
    }

    // Must follow the hint: an item of type "int16" ends as type "int", with only the derived hint
    // still saying "int16".
    if (type == QLatin1String("int16") || type == QLatin1String("int32") || type == QLatin1String("byte"))
        type = QStringLiteral("int");
    else if (type == QLatin1String("float"))
        type = QStringLiteral("double");

    if (title.isEmpty())
        title = id;
    return true;
}

bool TreeItemConfigField::isEditable(bool inTemplate) const
{
    if (!editable)
        return false;
    return !(inTemplate && !editableInTemplate);
}

QVariant TreeItemConfigField::displayValue(const QString& /*format*/, const QVariant& value) const
{
    return value;
}
