#pragma once

#include "config/model/devicetablerole.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QStringList>

#include <boost/function.hpp>

class ConfigurationItem;
class DataTree;
class DescriptionProvider;
class Notification;
class DeviceTableModel;
class ScriptEnvironment;
class UniqueNumberRegistry;

// The Qt item model over a configuration tree, and the tree-wide context of
// its nodes: the host's script environment and description provider, the
// factories of named objects, a deferred view refresh and three hooks.
class CommonTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using Factory = boost::function<QObject*(ConfigurationItem*)>;

    // Roles of the tree besides Qt's.
    enum Role {
        NodeRole = DeviceTableRole::node,                         // the index's node
        FieldDescriptionRole = DeviceTableRole::fieldDescription, // of the base node's column
        CellOptionsRole = DeviceTableRole::cellOptions,           // of the base node's column
        BaseNodeRole = DeviceTableRole::baseNode,                 // the base node, for any index
    };

    explicit CommonTreeModel(ScriptEnvironment* environment, QObject* parent = nullptr);
    ~CommonTreeModel() override;

    ConfigurationItem* baseItem() const { return m_baseItem; }
    ScriptEnvironment* scriptEnvironment() const { return m_environment; }
    void setColumnHeaders(const QStringList& headers);
    QStringList columnHeaders() const { return m_headers; }
    int modelType() const { return m_modelType; }
    void setModelType(int type) { m_modelType = type; }

    // The model owns the registry it is given; a previous one is deleted.
    UniqueNumberRegistry* registry() const { return m_registry; }
    void setRegistry(UniqueNumberRegistry* registry);

    void setDescriptionProvider(DescriptionProvider* provider);
    DescriptionProvider* descriptionProvider() const { return m_descriptionProvider; }
    void setFactory(const QString& name, const Factory& factory) { m_factories[name] = factory; }
    QObject* makeNamedObject(const QString& name, ConfigurationItem* node) const;

    bool isResetting() const { return m_resetting; }
    void setResetting(bool resetting) { m_resetting = resetting; }
    void scheduleRefresh();
    bool refreshPending() const { return m_refreshTimer != -1; }

    // Id paths with "%" and the table kind name (with kind) of the master and
    // soft tables of every device node under a node (null: the base node).
    QStringList tableReferences(ConfigurationItem* under = nullptr, bool withKind = true) const;

    // Checks every node into notes and each node's messages; true when
    // nothing was found (commontreemodel_validation.cpp).
    bool validateTree(QList<Notification>& notes);

    // Building and restructuring the tree (commontreemodel_editing.cpp).
    ConfigurationItem* addNode(const QString& typeName, int nodeKind, ConfigurationItem* parent);
    ConfigurationItem* loadNode(ConfigurationItem* parent, const DataTree& document);
    bool pasteNode(ConfigurationItem*& controller, ConfigurationItem* target, const DataTree& document);
    // Refused, with the node left as it was and the reason in error, when the
    // provider does not know the type.
    bool changeNodeType(ConfigurationItem* node, const QString& typeName, int nodeKind, QString* error = nullptr);
    void appendNode(ConfigurationItem* node, ConfigurationItem* parent, bool initialise = true);
    void removeNode(ConfigurationItem* node, bool deleteIt = true);
    void removeAllChildren(ConfigurationItem* node, bool deleteThem = true);
    void moveNode(ConfigurationItem* node, int offset);
    bool importBase(const DataTree& document);
    DataTree exportBase(bool withoutChildren, const QStringList& dropKeys) const;
    void refreshAllTypes();

    ConfigurationItem* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(ConfigurationItem* node, int column = 0) const;

    // Hooks for subclasses.
    virtual void tableModelCreated(ConfigurationItem* node, DeviceTableModel* tableModel);
    virtual void nodeScriptChanged(const QString& nodeId);
    virtual bool canPaste(ConfigurationItem* target, int nodeKind, bool asTemplate);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

signals:
    void dependentDataChange(ConfigurationItem* item = nullptr);
    void idChanged(int modelType, QString oldId, QString newId);
    void idPathChanged(int modelType, QString oldId, QString newId);

public slots:
    void dependentDataChanged(ConfigurationItem* item = nullptr);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ScriptEnvironment* m_environment;
    QStringList m_headers;
    QMap<QString, Factory> m_factories;
    int m_refreshTimer = -1;
    ConfigurationItem* m_baseItem;
    int m_modelType = 0;
    DescriptionProvider* m_descriptionProvider = nullptr;
    bool m_resetting = false;
    UniqueNumberRegistry* m_registry = nullptr;
};
