/*
 * Declares the model that holds a node's parameters and serves them both to Qt views and to code
 * that asks by key. Set the node and the description first, then call setParams, which creates the
 * entries the other methods read. After that, values can be edited, validated and written back
 * with toTree. The entries belong to the groups, and the other containers only point at them.
 */
#pragma once

#include "config/params/paramentry.h"
#include "config/params/paramsvalidationcontext.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStringList>

class ConfigurationItem;
class DataTree;
class FieldOptions;
class TableDescription;
class TreeItemConfigField;

// The named parameters of one configuration node, grouped as their
// description groups them, as a two-level tree with the columns "parameter"
// and "value".
class ParamsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ParamsModel(QObject* parent = nullptr);

    // The node is not owned. It may be null, in which case the checks against peer nodes are
    // skipped.
    void setNode(ConfigurationItem* node) { m_node = node; }
    ConfigurationItem* node() const { return m_node; }
    // This does not rebuild the entries, which keep pointing at fields of the previous
    // description. Call setParams before that description is destroyed.
    void setDescription(TableDescription* description) { m_description = description; }
    TableDescription* description() const { return m_description; }

    void setParams(const DataTree& source, bool keepOld, bool grouped);
    DataTree toTree(bool grouped) const;
    bool validate(const ParamsValidationContext& context);
    FieldOptions selectOptions(const TreeItemConfigField* field) const;

    bool isParamEnabled(const ParamEntry& entry) const;
    bool isEnabled(const QString& key) const;
    QVariant value(const QString& key, bool* enabled = nullptr) const;
    QString joinedValue(const QStringList& keys, bool* allEnabled = nullptr, bool* someEmpty = nullptr) const;
    void setValue(const QString& key, const QVariant& value);
    QPersistentModelIndex indexOf(const QString& key) const;
    // The pointer is null for an unknown key and must not be kept across setParams, which replaces
    // the entries.
    const ParamEntry* entry(const QString& key) const { return m_byKey.value(key); }

    int importantCount() const { return m_important.size(); }
    const TreeItemConfigField* importantField(int position) const;
    QVariant importantValue(int position) const;
    bool isImportantEnabled(int position) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // Sent after each dataChanged, with the model's node, because another parameter's options or
    // enabled state may depend on the value.
    void dependentDataChanged(ConfigurationItem* item = nullptr);

public slots:
    void someDataChanged();

private:
    ParamEntry* entryOf(const QModelIndex& index) const;
    const ParamGroup* groupOf(const QModelIndex& index) const;
    QModelIndex indexOfEntry(const ParamEntry& entry, int column) const;
    void rebuildKeys();
    void checkAddresses(const ParamsValidationContext& context, const QString& owner, bool& ok);
    void checkUniqueness(const ParamsValidationContext& context, const QString& owner, bool& ok);
    void checkFormatsAndChannels(const ParamsValidationContext& context, const QString& owner, bool& ok);
    void report(const ParamsValidationContext& context, const QString& owner, const QString& key,
                const QString& message);

    TableDescription* m_description = nullptr;
    ConfigurationItem* m_node = nullptr;
    // Owns the entries through shared pointers; the three containers below must be rebuilt
    // whenever it is.
    QList<ParamGroup> m_groups;
    QList<ParamEntry*> m_all; // every parameter in group and position order
    // Entries whose field is marked important, in the order of m_all; the position arguments above
    // count into this list.
    QList<ParamEntry*> m_important;
    QMap<QString, ParamEntry*> m_byKey;
    QStringList m_headers;
};
