#pragma once

#include "widgets/table/cellvalue.h"
#include "widgets/table/selectedcells.h"
#include "widgets/table/selectiongrid.h"

#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <optional>

class DeviceTableModel;
class QAction;
class TableDelegate;
class QToolBar;

// The table view of every configuration, repository and package table.
// It shows a DeviceTableModel, directly or behind one proxy model, and adds
// editing actions (context menu and the "Table" tool bar), keyboard
// commands, clipboard exchange as tab-separated text, fills, row moves,
// undo and redo, and remembered hidden columns.
//
// The view keeps no table data: it reads through data() with Qt's roles and
// DeviceTableRole, and writes only through setData, insertRow and
// removeRow. Writes to many cells are bracketed by the model's batch roles
// so that the model announces one change. GUI thread only.
class DeviceTableView : public QTableView
{
    Q_OBJECT

public:
    explicit DeviceTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Installs the delegate as the item delegate (not owned) and follows its
    // requests: Return moves down a row, Right and Tab move right.
    void setDelegate(TableDelegate* delegate);
    // Action states also follow the selection and data changes. setModel
    // makes these connections already; calling it again does no harm.
    void connectModelSignals();

    // Hidden columns remembered for the model's key (empty key: none).
    // Kept for the view's lifetime only.
    void saveHiddenColumns();
    void restoreHiddenColumns();

    // Not in any layout: the window that owns the view places it.
    QToolBar* tableToolBar() const { return m_toolBar; }
    // The model behind the view, looking through one proxy; null when that
    // is not a DeviceTableModel.
    DeviceTableModel* sourceModel() const;

signals:
    void setTableParamInfo(QString srt);
    void highlight(QString node, QString subobject, QString param = QString());
    // Hides QAbstractItemView::doubleClicked(QModelIndex); connect to that
    // one through &QAbstractItemView::doubleClicked.
    void doubleClicked(QString node, QString subobject, QString param = QString());

public slots:
    void updateActions();
    void insertRow();
    void removeRow();
    void clearSelected();
    void selectCheckboxes();
    void unselectCheckboxes();
    void fillValues();
    void repeatValues();
    void makeUndo();
    void makeRedo();
    void hideSelectedCols();
    void showAllCols();
    void hideSettingsColumns();
    void moveUp();
    void moveDown();
    void goToNextRow();
    void goToRight();
    void goToTemplate();
    void goToBinding();
    void currentIndexChanged(QModelIndex index);
    void selectionChanged();
    void doubleClickedIndex(QModelIndex index);
    void resizeColumnsToContentsExt();
    void reorderDeps();
    void reset() override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    QAction* makeAction(const QString& text, void (DeviceTableView::*slot)());
    QAction* makeSeparator();
    void connectActionUpdates(QAbstractItemModel* model);
    void disconnectActionUpdates(QAbstractItemModel* model);

    // Read once per selection: the action states ask for it on every
    // change of data, and a whole-table selection stays one range.
    const SelectedCells& selectedCells() const;
    void forgetSelectedCells();
    void followSortOrder();
    QList<QPersistentModelIndex> selectedRows() const;
    SelectionGrid selectionGrid() const;
    void copySelection(bool withHeader);
    void pasteTable();
    // The cells a paste into the current cell writes: the rows from the
    // current one down (rows added at the end as needed and allowed), the
    // visible columns from the current one right. False when the block
    // runs past the last row.
    bool pasteTarget(int width, int height, QList<QPersistentModelIndex>& rows, QVector<int>& columns);
    void selectRows(const QList<QPersistentModelIndex>& rows, const QVector<int>& columns);
    void setCellValues(bool forward, bool force);
    // Writes one record per cell through setData inside one batch.
    void writeBatch(QList<CellValue>& values, bool forward, bool force);
    bool isWritable(const QModelIndex& index) const;
    void moveRows(int delta);
    void setCheckStates(Qt::CheckState state);
    // Empty without a model or when the model names none.
    QString hiddenColumnsKey() const;

    QAction* m_selectAction = nullptr;
    QAction* m_deselectAction = nullptr;
    QAction* m_fillAction = nullptr;
    QAction* m_repeatAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_hideColumnsAction = nullptr;
    QAction* m_showColumnsAction = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_moveUpAction = nullptr;
    QAction* m_moveDownAction = nullptr;
    QAction* m_templateAction = nullptr;
    QAction* m_bindingAction = nullptr;
    QAction* m_reorderAction = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMap<QString, QList<int>> m_hiddenColumns;
    QList<CellValue> m_pendingValues;
    QPointer<QAbstractItemModel> m_connectedModel;
    mutable std::optional<SelectedCells> m_selectedCells;
};
