#pragma once

#include "config/description/addresscondition.h"
#include "config/description/fieldoptions.h"
#include "config/description/fieldonchange.h"

#include <QMap>
#include <QString>
#include <QVariant>

class DataTree;

// One column of a configuration table as its description defines it: type,
// editor, title, default, limits, visibility and options.
class TreeItemConfigField
{
public:
    QString type = QStringLiteral("string");
    QString id;
    QString typeHint;
    QString title;
    QString description;
    FieldOptions options;
    AddressCondition useCondition;
    QString group = QStringLiteral("main");
    QVariant defaultValue;
    QString format;
    QString numberSource;
    QString autocompleteColumn;
    QString autocompleteType;
    QString filter;     // regular expression for entered text
    QString nameFilter; // set by the named filter "name_hard"
    QMap<QString, QString> scanning;
    FieldOnChange onChange;
    QString commonField;
    QVariant minimum; // double when set
    QVariant maximum;
    bool autoincrement = false;
    bool unnamedFlag = false;
    bool editable = true;
    bool selectable = true;
    bool editableInTemplate = true;
    bool important = false;
    bool secondUnnamedFlag = true;
    bool checkMessageFormat = false;
    bool optional = true;
    bool numberSourceMayBeEmpty = false;
    bool primary = true;
    bool showTemplateParams = false;
    bool showTemplateConfParams = true;
    bool showDeviceParams = true;
    bool showInTemplate = true;
    bool showInMessages = true;
    bool showInMessageSlave = false;
    bool showMaster = true;
    bool hidden = false;

    // Starts the field as a copy of the registered field the item names under
    // "common_field"; false when that name is not registered (drop the field).
    bool resolveCommonField(const DataTree& item, const QMap<QString, TreeItemConfigField>& commonFields);
    // Applies the item's keys on top of the current members.
    bool read(const DataTree& item, const QString& alternative);

    bool isEditable(bool inTemplate) const;
    bool isSelectable() const { return selectable; }
    QVariant displayValue(const QString& format, const QVariant& value) const;
};
