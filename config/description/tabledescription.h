#pragma once

#include "config/description/addressrule.h"
#include "config/description/ipvalidationrule.h"
#include "config/description/treeitemconfigfield.h"
#include "config/description/validationrule.h"
#include "config/document/datatree.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class TableDescriptionOwner;

// The description of one configuration table: its columns with their
// options, address and validation rules, and the node settings the
// configuration tree keeps beside them. Descriptions are read from YAML and
// then only looked up.
class TableDescription
{
public:
    explicit TableDescription(TableDescriptionOwner* owner = nullptr);
    explicit TableDescription(int nodeKind, TableDescriptionOwner* owner = nullptr);

    void init();

    // Fills columns, titles and rules from the part of document that
    // describes the table name. The title, name and key columns stay as
    // they are: the caller sets them.
    void read(const DataTree& document, const QString& name,
              const QMap<QString, TableDescription>& commonLists,
              const QMap<QString, TreeItemConfigField>& commonFields,
              int kind, const QString& alternative);

    // Column lookups; positions count from 0 in column order.
    int columnCount() const { return columns_.size(); }
    const QList<TreeItemConfigField>& columns() const { return columns_; }
    int fieldIndex(const QString& id, bool create = false);
    int fieldIndex(const QString& id) const;
    QList<int> fieldIndexes(const QStringList& ids) const;
    const TreeItemConfigField& column(int position) const;
    QStringList columnIds() const;
    QString columnTitle(int position) const;
    QString titleOf(const QString& id) const;
    bool isCheckbox(int position) const;
    QList<QVariant> defaultValues() const;
    QVariant defaultValue(const QString& id) const;
    QList<bool> primaryFlags() const;
    QStringList groups(bool mainForEmpty) const;
    QList<TreeItemConfigField> columnsOfGroup(const QString& group, bool mainForEmpty) const;
    QStringList keyColumns() const;
    void setKeyColumns(const QStringList& columns) { keyColumns_ = columns; }
    QString guessKeyColumn() const;
    // -1 when the id is empty or not a column.
    int autoincrementColumnIndex() const { return specialColumnIndex(autoincrementColumn); }
    int typeColumnIndex() const { return specialColumnIndex(typeColumn); }
    int accessColumnIndex() const { return specialColumnIndex(accessColumn); }
    QList<int> columnTypeCodes() const;
    QStringList formattedColumnIds() const;
    void insertColumn(int position, const TreeItemConfigField& field);
    void appendColumn(const TreeItemConfigField& field);
    void addStandardColumns();
    bool hasSubDescriptionForKindZero() const;

    // Settings of the configuration tree and the table model; the reader
    // fills only titles, rules, kind and the three special column ids.
    QString idTemplate;
    QString titleTemplate;
    QString title;
    QString name;
    bool firstFlag = true;
    bool editable = true;
    bool canInsert = true;
    bool fourthFlag = true;
    bool checkable = false;
    bool hasScript = false;
    bool fixedTitle = false;
    int childLimit = -1;
    DataTree scriptSettings;
    QMap<int, bool> columnEditable;
    QMap<QString, QString> titles;
    QList<AddressRule> addressRules;
    int nodeKind = 0;
    int modelKind = 0;
    int modelNumber = 0;
    int kind = 0;
    QSet<int> tableKinds;
    TableDescription* parameterDescription = nullptr;      // not owned
    QMap<int, TableDescription*> tableDescriptions;        // by table kind, not owned
    QList<ValidationRule> validationRules;
    QList<IpValidationRule> ipValidationRules;
    bool flag = false;
    QString autoincrementColumn;
    QString typeColumn;
    QString accessColumn;

private:
    void reindexFrom(int position);
    int specialColumnIndex(const QString& id) const { return id.isEmpty() ? -1 : fieldIndex(id); }

    QList<TreeItemConfigField> columns_;
    QHash<QString, int> columnIndex_; // a repeated id finds the later column
    QStringList keyColumns_;
    TreeItemConfigField emptyField_;
};
