/*
 * Turns the option list of a description into SelectOption entries and answers questions about a
 * stored cell value. Normally a cell holds a position in the list; with selectValue set it holds
 * the title text instead, so selectValue must be set before read or setOptionTitles fills the
 * list. The title lookup compares stored option values, while the lookups through optionAt take
 * the value as a position.
 */
#include "config/description/fieldoptions.h"

void FieldOptions::read(const DataTree& item)
{
    item.get(QStringLiteral("option_template"), optionTemplate);
    item.get(QStringLiteral("autocomplete"), autocomplete);
    item.get(QStringLiteral("multiselect_type"), multiselectType);
    bool prefixType = false;
    item.get(QStringLiteral("prefixType"), prefixType);
    if (item.contains(QStringLiteral("migrate")))
        migrate = item.value(QStringLiteral("migrate")).toStringMap();

    int counter = 0;
    const DataTree list = item.value(QStringLiteral("options"));
    for (const DataTree& child : list.list()) {
        SelectOption option;
        // The default value is the position in the list: the third entry gets 2, even when earlier
        // entries carry keys of their own.
        option.value = counter;
        if (child.kind() == DataTree::Map) {
            child.get(QStringLiteral("title"), option.title);
            if (selectValue)
                option.value = option.title;
            child.get(QStringLiteral("desc"), option.description);
            child.get(QStringLiteral("type"), option.type);
            child.get(QStringLiteral("rw_mode"), option.accessMode);
            // Read after the position or title default has been set, so a given key takes
            // precedence.
            child.get(QStringLiteral("key"), option.value);
            child.get(QStringLiteral("address_scope"), option.addressScope);
        } else {
            option.title = child.scalar().toString();
            if (selectValue)
                option.value = option.title;
        }
        // One option with a type is enough to mark the whole field as the type column;
        // accessColumn works the same way below.
        if (!option.type.isEmpty())
            typeColumn = true;
        if (!option.description.isEmpty())
            hasDescriptions = true;
        if (option.accessMode != -1)
            accessColumn = true;
        // Title "Motor" with type "int" becomes "(int) Motor". The value was taken earlier, so in
        // a select value field it keeps the bare title.
        if (prefixType)
            option.title = QLatin1Char('(') + option.type + QStringLiteral(") ") + option.title;
        options.append(option);
        ++counter;
    }
    // Read after the loop, so an explicit setting overrides what the options implied.
    item.get(QStringLiteral("isTypeCol"), typeColumn);
    item.get(QStringLiteral("isRwmodeCol"), accessColumn);
}

void FieldOptions::setOptionTitles(const QStringList& titles, bool typesToo)
{
    // A field started from a registered common field already carries these
    // options; appending again would list every choice twice.
    options.clear();
    titleIndex.clear();
    int counter = 0;
    for (const QString& title : titles) {
        SelectOption option;
        option.title = title;
        if (typesToo)
            option.type = title;
        option.value = selectValue ? QVariant(title) : QVariant(counter);
        options.append(option);
        // A repeated title ends up pointing at its later position.
        titleIndex.insert(title, counter);
        ++counter;
    }
}

const SelectOption* FieldOptions::optionAt(const QVariant& value) const
{
    // Text that is not a number converts to 0 and so selects the first option.
    const int position = value.toInt();
    if (position < 0 || position >= options.size())
        return nullptr;
    return &options.at(position);
}

QString FieldOptions::titleForValue(const QVariant& value) const
{
    if (titlesValues()) {
        for (const SelectOption& option : options) {
            if (option.value == value)
                return option.title;
        }
    }
    return value.toString();
}

QString FieldOptions::describe(const QVariant& value) const
{
    const SelectOption* option = optionAt(value);
    if (!option || option->description.isEmpty())
        return QString();
    return option->title + QStringLiteral(": ") + option->description;
}

QString FieldOptions::typeOf(const QVariant& value) const
{
    // The stored text itself serves as the type here, whether or not an option with that title
    // exists.
    if (selectValue)
        return value.toString();
    const SelectOption* option = optionAt(value);
    return option ? option->type : QString();
}

int FieldOptions::accessModeOf(const QVariant& value) const
{
    const SelectOption* option = optionAt(value);
    return option ? option->accessMode : -1;
}

void FieldOptions::applyAddressScope(QVariant& value) const
{
    if (options.isEmpty() || selectValue)
        return;
    const SelectOption* option = optionAt(value);
    // Replaces the position by the scope: position 1 whose option has scope 3 becomes 3. The
    // result is no longer a position, so a second pass could pick another option.
    if (option && option->addressScope != -1)
        value = option->addressScope;
}

void FieldOptions::clampIndex(QVariant& value) const
{
    if (options.isEmpty() || selectValue)
        return;
    // With three options, 2 stays as it is while 3 or -1 becomes 0.
    if (!optionAt(value))
        value = 0;
}

QMap<int, QString> FieldOptions::valueTitles() const
{
    QMap<int, QString> result;
    // Options whose values convert to the same integer share one entry, which keeps the last
    // title.
    for (const SelectOption& option : options)
        result.insert(option.value.toInt(), option.title);
    return result;
}
