#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class CommonTreeModel;
class DataTree;
class DeviceTable;
class DeviceTableModel;
class Notification;
class ParamsModel;
class ParamsTableModel;
class QObject;
class ScriptHolder;
class TableDescription;

// One node of the configuration tree: controllers, protocols, interfaces,
// devices, scripts and global declarations. A node owns its children, its
// tables, its parameter model, its script holder and its named objects;
// template links between nodes never own.
//
class ConfigurationItem
{
public:
    // Node kinds the tree treats specially.
    enum Kind {
        ControllerKind = 1,
        ProtocolKind = 2,
        InterfaceKind = 3,
        DeviceKind = 4,
        SoftControllerKind = 5,
        VariableDeviceKind = 6,
        GlobalKind = 8,
        ProtocolVariantKind = 9,
    };
    // Table kinds 0 to 10 hold rows; 11 and 12 are parameter tables.
    static constexpr int lastRowTableKind = 10;
    static constexpr int lastTableKind = 12;

    explicit ConfigurationItem(ConfigurationItem* parent = nullptr);
    ~ConfigurationItem();
    ConfigurationItem(const ConfigurationItem&) = delete;
    ConfigurationItem& operator=(const ConfigurationItem&) = delete;

    // Structure.
    ConfigurationItem* createChild();
    QList<ConfigurationItem*> children() const { return m_children; }
    int childCount() const { return m_children.size(); }
    ConfigurationItem* child(int row) const { return m_children.value(row); }
    bool insertChild(ConfigurationItem* item, int position = -1, bool initialise = true);
    bool removeChildren(int position, int count, bool deleteThem = true);
    void moveChild(int from, int to);
    void deleteChildren();
    void detach();
    int row() const;
    ConfigurationItem* parent() const { return m_parent; }
    ConfigurationItem* ancestor(int levels) const;
    ConfigurationItem* ancestorOfKind(int kind, bool includeSelf) const;
    ConfigurationItem* baseNode() const { return m_baseNode; }
    CommonTreeModel* model() const { return m_model; }
    void setModel(CommonTreeModel* model) { m_model = model; }
    ConfigurationItem* childById(const QString& id) const;
    ConfigurationItem* findByPath(const QString& path, const QString& separator = QStringLiteral("/"));
    static void collectDescendants(const QList<ConfigurationItem*>& list, QList<ConfigurationItem*>& out,
                                   int kind = 0);
    static void collectAtDepth(const QList<ConfigurationItem*>& list, QList<ConfigurationItem*>& out,
                               int depth);
    void collectValues(QStringList& out, int kind, const QString& fieldName) const;

    // Values and naming. A node without description has kind 0.
    void setDescription(TableDescription* description);
    TableDescription* description() const { return m_description; }
    int nodeKind() const;
    int idColumn() const { return m_idColumn; }
    int titleColumn() const { return m_titleColumn; }
    const QVector<QVariant>& values() const { return m_values; }
    QVariant value(int column) const;
    QVariant value(const QString& fieldName) const;
    bool setValue(int column, const QVariant& value);
    bool setValue(const QString& fieldName, const QVariant& value);
    void importValues(const DataTree& map, bool createFields);
    QString id() const;
    QString title() const;
    QString idPath(int stopKind = 0) const;
    QString tableName(int tableKind) const;
    // Default values and a fresh id and title numbered after the siblings
    // of the same kind; then the parameters.
    void initialise();
    // True once the node was initialised or imported a document.
    bool isInitialised() const { return m_initialised; }
    void copyValuesFrom(const ConfigurationItem& other);
    bool isEditable(int column) const;
    bool canAddChild() const;

    // Flags, errors and refresh.
    void setEnabled(bool enabled);
    bool isEnabled(bool stopAtController = false) const;
    bool ownEnabled() const { return m_enabled; }
    void setModified(bool modified);
    bool isModified() const { return m_modified; }
    void clearModified();
    QStringList errors() const { return m_errors; }
    QString errorText() const;
    void setErrors(const QStringList& errors);
    bool typesRefreshed() const { return m_typesRefreshed; }
    void setTypesRefreshed(bool refreshed) { m_typesRefreshed = refreshed; }
    void resetTypesRefreshed(bool recursive);
    void refreshTables();
    void renameTables();
    QString dump(int depth = 0) const;

    // Tables.
    DeviceTable* table(int tableKind, bool fromTemplate = true) const;
    // The tables of the node's own table models, by kind.
    QMap<int, DeviceTable*> tables() const;
    DeviceTable* findTable(const QString& reference, int* kind = nullptr);
    DeviceTable* findDeviceTable(const QString& reference);
    void clearTables(bool drop);
    void deleteTables();
    QStringList columnTexts(const QSet<int>& tableKinds, const QString& column, int filter) const;
    QMap<QString, QString> typesByColumnText(const QSet<int>& tableKinds, const QString& column,
                                             int filter) const;
    bool hasVariableTables() const;
    bool hasSlaveTables() const;
    // Table models (configurationitem_tables.cpp): the node holds its tables
    // as table models, one per kind, and owns them. makeTables makes one per
    // kind the description has; setTableModel puts one in place (the node
    // becomes its owner) and deletes the model it replaces.
    DeviceTableModel* tableModel(int tableKind, bool fromTemplate = true) const;
    QMap<int, DeviceTableModel*> tableModels() const { return m_tableModels; }
    void setTableModel(int tableKind, DeviceTableModel* model);
    void makeTables(const DataTree& document);
    static void refreshTypes(const QList<ConfigurationItem*>& list);

    // Node documents (configurationitem_document.cpp) and validation
    // (configurationitem_validation.cpp).
    void init(const QString& id, const QString& title, const QString& protocol);
    void importFromVariant(const DataTree& document);
    DataTree exportToTree(bool withInheritedColumns, bool withoutChildren, bool withKind) const;
    bool validate(QList<Notification>& notes, const QMap<QString, DeviceTable*>& masters,
                  const QMap<QString, DeviceTable*>& softs, QStringList& messages);

    // Parameters, script and named objects.
    void prepareParams(const DataTree& document);
    ParamsModel* paramsModel() const { return m_paramsModel; }
    void copyParamsFromTemplate(bool alsoParent);
    ScriptHolder* scriptHolder() const { return m_scriptHolder; }
    ScriptHolder* effectiveScriptHolder() const;
    // Called by the script holder after every compile.
    void scriptChanged(bool documentChanged);
    QObject* namedObject(const QString& name);
    QMap<QString, QObject*> namedObjects() const { return m_namedObjects; }

    // Template links.
    void setTemplateItem(ConfigurationItem* item);
    ConfigurationItem* templateItem() const { return m_templateItem; }
    QSet<ConfigurationItem*> dependents() const { return m_dependents; }

private:
    // Rows of the parameter tables that show children of this node: its own
    // tables and its parent's grouped one (configurationitem_tables.cpp).
    struct RowSpan
    {
        ParamsTableModel* table;
        int first;
        int count;
    };
    QVector<RowSpan> childRowSpans(int position, const QList<ConfigurationItem*>& nodes) const;
    static void beginChildRows(const QVector<RowSpan>& spans, bool inserting);
    static void endChildRows(const QVector<RowSpan>& spans, bool inserting);
    void resetChildRows() const;

    void scheduleRefresh() const;
    void adoptContext(ConfigurationItem* baseNode, CommonTreeModel* model);

    QList<ConfigurationItem*> m_children;
    QStringList m_errors;
    QVector<QVariant> m_values;
    ConfigurationItem* m_parent;
    ConfigurationItem* m_baseNode;
    CommonTreeModel* m_model;
    TableDescription* m_description = nullptr;
    int m_idColumn = 0;
    int m_titleColumn = 1;
    bool m_enabled = true;
    bool m_typesRefreshed = false;
    bool m_modified = false;
    bool m_initialised = false;
    QMap<QString, QObject*> m_namedObjects;
    ScriptHolder* m_scriptHolder = nullptr;
    ParamsModel* m_paramsModel = nullptr;
    ConfigurationItem* m_templateItem = nullptr;
    QSet<ConfigurationItem*> m_dependents;
    QMap<int, DeviceTableModel*> m_tableModels;
};

Q_DECLARE_METATYPE(ConfigurationItem*)
