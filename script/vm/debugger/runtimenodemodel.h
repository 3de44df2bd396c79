#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>
#include <mutex>

class RuntimeNode;
class ScriptMachine;
class ScriptVariant;

// Shows a run-time value tree with the columns "Id", "Type" and "Value";
// scalar values are editable. Binds its leaf values as the storage of a
// machine's external variables, packs them into a debugger run's externals
// and takes variables and stack back from a reply.
//
// GUI thread. While a debugger run executes on the service's thread, the
// bound machine reads and writes the leaf values. With a run lock set (the
// debugger's programLock of the program bound), the model never touches a
// value while a run holds that lock: painting shows the text last shown,
// edits are refused, and the bind, update and collect operations wait for
// the run to end.
class RuntimeNodeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using RunLock = std::shared_ptr<std::recursive_mutex>;
    // Role of the node's full name ("a[2].x").
    static constexpr int FullNameRole = Qt::UserRole;

    explicit RuntimeNodeModel(QObject *parent = nullptr);
    ~RuntimeNodeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Column 2 takes the text into the value's own type; other columns
    // change nothing. False only when a run owns the values.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRunLock(RunLock lock) { m_runLock = std::move(lock); }

    // Copies the tree unless it has the current shape, so values survive a
    // recompile that keeps the variables.
    void setRoot(const RuntimeNode &node);
    void refreshAll();
    void bindToMachine(ScriptMachine &machine);
    void updateFromStruct(const ScriptVariant &map);
    void updateFromArray(const ScriptVariant &array);
    void collectStruct(ScriptVariant &map);
    // The top node for an invalid index.
    RuntimeNode *nodeOf(const QModelIndex &index) const;

private:
    std::unique_lock<std::recursive_mutex> waitForRun() const;
    static void refillLeaves(RuntimeNode &node);

    QStringList m_headers;
    std::unique_ptr<RuntimeNode> m_top;
    RunLock m_runLock;
};
