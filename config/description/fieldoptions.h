#pragma once

#include "config/description/selectoption.h"
#include "config/document/datatree.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The choices of a select field and how an option value is shown, described
// and typed.
class FieldOptions
{
public:
    QList<SelectOption> options;
    QString optionTemplate;  // "option_template"
    QString autocomplete;    // "autocomplete"
    QString multiselectType; // "multiselect_type"
    QMap<QString, QString> migrate; // old text -> new text, applied on import
    QStringList extraTexts;
    DataTree extraDocument;
    QMap<QString, int> titleIndex; // filled by setOptionTitles
    bool typeColumn = false;
    bool accessColumn = false;
    bool selectValue = false; // options store their titles, not positions
    bool hasDescriptions = false;

    void read(const DataTree& item);
    // Replaces the options by one per title (value = position, or the title
    // for select value fields).
    void setOptionTitles(const QStringList& titles, bool typesToo);

    // True when titleForValue shows some values as option titles; false
    // when every value shows as its own text.
    bool titlesValues() const { return !options.isEmpty() && !selectValue && multiselectType.isEmpty(); }
    QString titleForValue(const QVariant& value) const;
    QString describe(const QVariant& value) const;
    QString typeOf(const QVariant& value) const;
    int accessModeOf(const QVariant& value) const;
    void applyAddressScope(QVariant& value) const;
    void clampIndex(QVariant& value) const;
    QMap<int, QString> valueTitles() const;

private:
    // The option at the value's integer position, or null outside the list.
    const SelectOption* optionAt(const QVariant& value) const;
};
