/*
 * Shows a device table and offers its actions through a context menu, shortcuts and a tool bar.
 * setModel lets go of the old model, installs the new one and links its signals; from then on
 * selection, data and row changes lead to updateActions and selectionChanged(), which set the
 * action states. Both read the selection through selectedCells(), a cache built on demand that has
 * to be dropped when the selection or the model's layout changes. Columns hidden by the user are
 * remembered per table key, while those hidden by the table description are hidden again after
 * columns are shown in bulk.
 */
#include "widgets/table/devicetableview.h"

#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/model/devicetablerole.h"
#include "widgets/delegate/tabledelegate.h"
#include "widgets/table/selectedcells.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QToolBar>
#include <QVariantMap>

namespace {

constexpr int resizeSampleRows = 40;

} // namespace

DeviceTableView::DeviceTableView(QWidget* parent)
    : QTableView(parent)
{
    setAlternatingRowColors(true);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    // Columns fit the rows in view (the first ones while hidden), up to
    // this many: measuring every row of a large table outlasts showing it.
    horizontalHeader()->setResizeContentsPrecision(resizeSampleRows);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setDragEnabled(false);
    setSortingEnabled(true);
    // Our own doubleClicked(QString, ...) hides the base signal's name.
    connect(this, &QAbstractItemView::doubleClicked, this, &DeviceTableView::doubleClickedIndex);

    // The TAB lets the menu show "Space" as the key hint; Space itself is
    // handled by keyPressEvent.
    const QString spaceHint = QLatin1Char('\t') + tr("Space");
    m_selectAction = makeAction(tr("Select") + spaceHint, &DeviceTableView::selectCheckboxes);
    m_deselectAction = makeAction(tr("Deselect") + spaceHint, &DeviceTableView::unselectCheckboxes);
    m_addAction = makeAction(tr("Add"), &DeviceTableView::insertRow);
    m_addAction->setIcon(QIcon(QStringLiteral(":/SCADA/Resources/new.png")));
    m_addAction->setShortcut(QKeySequence(Qt::Key_Insert));
    // Insert counts while the view itself has the focus, so pressing it in an open cell editor
    // adds no row.
    m_addAction->setShortcutContext(Qt::WidgetShortcut);
    m_removeAction = makeAction(tr("Remove"), &DeviceTableView::removeRow);
    m_removeAction->setIcon(QIcon(QStringLiteral(":/SCADA/Resources/Delete-icon.png")));
    m_removeAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    m_clearAction = makeAction(tr("Clear"), &DeviceTableView::clearSelected);
    m_fillAction = makeAction(tr("Fill values"), &DeviceTableView::fillValues);
    m_repeatAction = makeAction(tr("Repeat values"), &DeviceTableView::repeatValues);
    m_undoAction = makeAction(tr("Undo"), &DeviceTableView::makeUndo);
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = makeAction(tr("Redo"), &DeviceTableView::makeRedo);
    m_redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // A window may show several tables side by side: a window-wide Ctrl+Z
    // would be ambiguous there and fire nothing, so these keys act on the
    // focused view.
    for (QAction* action : {m_removeAction, m_undoAction, m_redoAction})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_moveUpAction = makeAction(tr("Move up"), &DeviceTableView::moveUp);
    m_moveUpAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_moveUpAction->setShortcutContext(Qt::WidgetShortcut);
    m_moveDownAction = makeAction(tr("Move down"), &DeviceTableView::moveDown);
    m_moveDownAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_moveDownAction->setShortcutContext(Qt::WidgetShortcut);
    m_reorderAction = new QAction(tr("Reorder dependencies"), this);
    connect(m_reorderAction, &QAction::triggered, this, &DeviceTableView::reorderDeps);
    m_hideColumnsAction = makeAction(tr("Hide selected columns"), &DeviceTableView::hideSelectedCols);
    m_showColumnsAction = makeAction(tr("Show all columns"), &DeviceTableView::showAllCols);
    m_templateAction = makeAction(tr("Goto template"), &DeviceTableView::goToTemplate);
    m_templateAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_templateAction->setShortcutContext(Qt::WidgetShortcut);
    m_bindingAction = makeAction(tr("Goto binding"), &DeviceTableView::goToBinding);
    m_bindingAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    m_bindingAction->setShortcutContext(Qt::WidgetShortcut);

    // The context menu shows the actions in this order. A shortcut works once its action belongs
    // to a widget, so this call also brings the keys above to life.
    addActions({m_selectAction, m_deselectAction, m_addAction, m_removeAction, m_clearAction, m_fillAction,
                m_repeatAction, makeSeparator(), m_undoAction, m_redoAction, makeSeparator(), m_moveUpAction,
                m_moveDownAction, m_reorderAction, makeSeparator(), m_hideColumnsAction, m_showColumnsAction,
                m_templateAction, m_bindingAction});

    m_toolBar = new QToolBar(tr("Table"), this);
    m_toolBar->addAction(m_addAction);
    m_toolBar->addAction(m_removeAction);
}

// The slot takes no argument, so triggered's checked flag is dropped. The view owns the action,
// but it reaches the menu through addActions.
QAction* DeviceTableView::makeAction(const QString& text, void (DeviceTableView::*slot)())
{
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction* DeviceTableView::makeSeparator()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    return separator;
}

// Model

void DeviceTableView::setModel(QAbstractItemModel* model)
{
    if (QItemSelectionModel* selection = selectionModel())
        disconnect(selection, SIGNAL(currentChanged(QModelIndex, QModelIndex)), nullptr, nullptr);
    // Goes by the model remembered at connecting time; if it stayed linked, its edits would go on
    // changing this view's action states.
    disconnectActionUpdates(m_connectedModel);
    forgetSelectedCells();
    QTableView::setModel(model);
    followSortOrder();
    hideSettingsColumns();
    if (QItemSelectionModel* selection = selectionModel()) {
        // The base makes a new selection model for a new model, so this link has to be made again.
        connect(selection, &QItemSelectionModel::currentChanged, this, &DeviceTableView::currentIndexChanged,
                Qt::UniqueConnection);
    }
    connectActionUpdates(model);
}

// Can be repeated: Qt::UniqueConnection refuses a second identical link, so no slot runs twice for
// one signal. A repeat also links a selection model installed since setModel.
void DeviceTableView::connectModelSignals()
{
    connectActionUpdates(model());
}

// Without these the action states would only change when the view's own
// slots run: Undo would stay off after the edit that makes it possible.
void DeviceTableView::connectActionUpdates(QAbstractItemModel* model)
{
    if (!model)
        return;
    m_connectedModel = model;
    // Before the action updates: rows and columns that come and go change
    // the selection's ranges without a selection signal.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
        // Slots run in the order they were connected, so the cache is already empty when
        // updateActions counts cells for the same signal. These four signals share one signature,
        // which lets a single loop take them.
        connect(model, signal, this, &DeviceTableView::forgetSelectedCells, Qt::UniqueConnection);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &DeviceTableView::forgetSelectedCells, Qt::UniqueConnection);
    // A sorting proxy reports a new row order this way; spans kept from before would name the
    // wrong rows.
    connect(model, &QAbstractItemModel::layoutChanged, this, &DeviceTableView::forgetSelectedCells,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsMoved, this, &DeviceTableView::forgetSelectedCells, Qt::UniqueConnection);
    if (QItemSelectionModel* selection = selectionModel()) {
        connect(selection, &QItemSelectionModel::currentChanged, this, &DeviceTableView::updateActions,
                Qt::UniqueConnection);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &DeviceTableView::updateActions,
                Qt::UniqueConnection);
        // qOverload<> picks the overload without parameters; the one with two is the base's
        // virtual, which the base connects itself.
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                qOverload<>(&DeviceTableView::selectionChanged), Qt::UniqueConnection);
    }
    connect(model, &QAbstractItemModel::dataChanged, this, &DeviceTableView::updateActions, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::dataChanged, this, qOverload<>(&DeviceTableView::selectionChanged),
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeviceTableView::updateActions, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DeviceTableView::updateActions, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::modelReset, this, &DeviceTableView::updateActions, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&DeviceTableView::selectionChanged),
            Qt::UniqueConnection);
}

// Mirrors the model links of connectActionUpdates one by one: a link added there needs its line
// here, or a replaced model keeps calling this view. Links to the selection model are not undone
// here.
void DeviceTableView::disconnectActionUpdates(QAbstractItemModel* model)
{
    if (!model)
        return;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
        disconnect(model, signal, this, &DeviceTableView::forgetSelectedCells);
    }
    disconnect(model, &QAbstractItemModel::modelReset, this, &DeviceTableView::forgetSelectedCells);
    disconnect(model, &QAbstractItemModel::layoutChanged, this, &DeviceTableView::forgetSelectedCells);
    disconnect(model, &QAbstractItemModel::rowsMoved, this, &DeviceTableView::forgetSelectedCells);
    disconnect(model, &QAbstractItemModel::dataChanged, this, &DeviceTableView::updateActions);
    disconnect(model, &QAbstractItemModel::dataChanged, this, qOverload<>(&DeviceTableView::selectionChanged));
    disconnect(model, &QAbstractItemModel::rowsInserted, this, &DeviceTableView::updateActions);
    disconnect(model, &QAbstractItemModel::rowsRemoved, this, &DeviceTableView::updateActions);
    disconnect(model, &QAbstractItemModel::modelReset, this, &DeviceTableView::updateActions);
    disconnect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&DeviceTableView::selectionChanged));
    m_connectedModel = nullptr;
}

// Looks through one proxy at most. The result is null without a model, for another kind of model
// and behind two stacked proxies, so callers have to check it.
DeviceTableModel* DeviceTableView::sourceModel() const
{
    QAbstractItemModel* viewModel = model();
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(viewModel))
        viewModel = proxy->sourceModel();
    return qobject_cast<DeviceTableModel*>(viewModel);
}

// Built at the first request and kept until forgetSelectedCells. The reference dies with the
// cache, so do not hold it across a change of the selection or the model. Without a selection
// model the result stands for an empty selection.
const SelectedCells& DeviceTableView::selectedCells() const
{
    if (!m_selectedCells)
        m_selectedCells.emplace(selectionModel() ? selectionModel()->selection() : QItemSelection());
    return *m_selectedCells;
}

void DeviceTableView::forgetSelectedCells()
{
    m_selectedCells.reset();
}

// The base links this override to the selection model while installing it, ahead of the links made
// in connectActionUpdates. The cache is therefore empty before updateActions and
// selectionChanged() look at the new selection.
void DeviceTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    forgetSelectedCells();
    QTableView::selectionChanged(selected, deselected);
}

// Sorting

void DeviceTableView::followSortOrder()
{
    // Only a sorting proxy can order the rows: the tables themselves keep
    // their stored order. Without one the header selects columns, as a
    // plain table view's does, instead of flipping an arrow that moves
    // nothing. The arrow shows the proxy's order, none while unsorted.
    auto* sorter = qobject_cast<QSortFilterProxyModel*>(model());
    // With sorting on, setting the indicator would sort, and turning sorting on sorts at once by
    // the indicator present. So sorting goes off, the header takes over the proxy's column and
    // order, and sorting comes back with that same order.
    setSortingEnabled(false);
    if (!sorter)
        return;
    horizontalHeader()->setSortIndicator(sorter->sortColumn(), sorter->sortOrder());
    setSortingEnabled(true);
}

// Action states

void DeviceTableView::updateActions()
{
    QAbstractItemModel* viewModel = model();
    if (!viewModel)
        return;
    const QModelIndex current = currentIndex();
    // The model is asked directly because current is invalid in an empty table: current.data()
    // would then be empty without asking, while the model can still say that a row may be
    // inserted. An answer without a value reads as false and leaves the action off.
    const bool canInsert = viewModel->data(current, DeviceTableRole::canInsert).toBool();
    const bool canRemove = viewModel->data(current, DeviceTableRole::canRemove).toBool();
    m_addAction->setEnabled(canInsert);
    m_removeAction->setEnabled(canRemove);
    m_toolBar->setVisible(canInsert || canRemove);

    // With 3 rows and row 2 current, 2 < 2 is false and Move down is off, while 2 >= 1 leaves Move
    // up on.
    m_moveDownAction->setEnabled(current.row() < viewModel->rowCount() - 1);
    m_moveUpAction->setEnabled(current.row() >= 1);

    const bool several = selectedCells().count() >= 2;
    m_fillAction->setEnabled(several);
    m_repeatAction->setEnabled(several);

    m_undoAction->setEnabled(viewModel->data(current, DeviceTableRole::canUndo).toBool());
    m_redoAction->setEnabled(viewModel->data(current, DeviceTableRole::canRedo).toBool());

    m_templateAction->setVisible(viewModel->data(current, DeviceTableRole::hasTemplate).toBool());
    m_bindingAction->setVisible(viewModel->data(current, DeviceTableRole::hasBinding).toBool());
}

// Sets just the check box actions and leaves the cache alone; dropping it is the job of the
// overload with parameters and of the model links.
void DeviceTableView::selectionChanged()
{
    const bool anyCheckable = selectedCells().anyHasCheckState();
    m_selectAction->setEnabled(anyCheckable);
    m_deselectAction->setEnabled(anyCheckable);
}

// An invalid index gives an empty text and the signal still goes out, so receivers learn that no
// cell is current.
void DeviceTableView::currentIndexChanged(QModelIndex index)
{
    emit setTableParamInfo(index.data(DeviceTableRole::infoText).toString());
    selectionChanged();
}

// Columns

QString DeviceTableView::hiddenColumnsKey() const
{
    // The key belongs to the table as a whole, hence the invalid index. An empty key, or no model,
    // makes saving and restoring do nothing.
    return model() ? model()->data(QModelIndex(), DeviceTableRole::hiddenColumnsKey).toString() : QString();
}

void DeviceTableView::saveHiddenColumns()
{
    const QString key = hiddenColumnsKey();
    if (key.isEmpty())
        return;
    QList<int> hidden;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            hidden.append(column);
    }
    // An empty list is stored too, so it replaces an older one after the columns have been shown
    // again.
    m_hiddenColumns.insert(key, hidden);
}

void DeviceTableView::restoreHiddenColumns()
{
    const QString key = hiddenColumnsKey();
    if (key.isEmpty())
        return;
    // A key not saved before gives an empty list, which shows the columns. With {1, 3} of four
    // columns, 0 and 2 are shown, 1 and 3 hidden. The loop may show a column that the description
    // hides, so hideSettingsColumns has to come last.
    const QList<int> hidden = m_hiddenColumns.value(key);
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnHidden(column, hidden.contains(column));
    hideSettingsColumns();
}

void DeviceTableView::hideSelectedCols()
{
    for (const SelectedCells::Span& span : selectedCells().spans()) {
        for (int column : span.columns)
            hideColumn(column);
    }
}

void DeviceTableView::showAllCols()
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        showColumn(column);
    hideSettingsColumns();
}

void DeviceTableView::hideSettingsColumns()
{
    // Hides columns and shows none, so it can follow other changes of visibility. Without a
    // DeviceTableModel or a description the columns stay as they are.
    const DeviceTableModel* tableModel = sourceModel();
    const TableDescription* description = tableModel ? tableModel->tableDescription() : nullptr;
    if (!description)
        return;
    // The field's place in the description is taken as the column number.
    for (int i = 0; i < description->columnCount(); ++i) {
        if (description->column(i).hidden)
            hideColumn(i);
    }
}

void DeviceTableView::resizeColumnsToContentsExt()
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column) {
        resizeColumnToContents(column);
        // A hidden column measures 0; give it a width for when it is shown.
        if (columnWidth(column) <= 0)
            setColumnWidth(column, 50);
    }
}

// The base also calls this when the model reports a reset, so widths the user has dragged are then
// fitted anew.
void DeviceTableView::reset()
{
    // The base drops editors and indexes of the old contents first.
    forgetSelectedCells();
    QTableView::reset();
    resizeColumnsToContentsExt();
}

// Navigation

void DeviceTableView::setDelegate(TableDelegate* delegate)
{
    setItemDelegate(delegate);
    if (!delegate)
        return;
    // Lets the delegate move the cursor. Without the unique connection, setting the same delegate
    // twice would move two cells per signal.
    connect(delegate, &TableDelegate::goNextRow, this, &DeviceTableView::goToNextRow, Qt::UniqueConnection);
    connect(delegate, &TableDelegate::rightPressed, this, &DeviceTableView::goToRight, Qt::UniqueConnection);
}

// moveCursor finds the target as the Down key would, passing over hidden rows. In the last row it
// returns the same cell, so the cursor stays; an empty table gives an invalid index.
void DeviceTableView::goToNextRow()
{
    const QModelIndex next = moveCursor(QAbstractItemView::MoveDown, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

// Hidden columns are passed over; at the last column the cursor stays and does not wrap to the
// next row.
void DeviceTableView::goToRight()
{
    const QModelIndex next = moveCursor(QAbstractItemView::MoveRight, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

void DeviceTableView::goToTemplate()
{
    const QVariantMap target = currentIndex().data(DeviceTableRole::templateTarget).toMap();
    if (target.contains(QStringLiteral("node"))) {
        emit highlight(target.value(QStringLiteral("node")).toString(),
                       target.value(QStringLiteral("object")).toString(),
                       target.value(QStringLiteral("param")).toString());
    }
}

void DeviceTableView::goToBinding()
{
    const QVariantMap target = currentIndex().data(DeviceTableRole::bindingTarget).toMap();
    const QString node = target.value(QStringLiteral("node")).toString();
    if (!node.isEmpty()) {
        emit highlight(node, target.value(QStringLiteral("object")).toString(),
                       target.value(QStringLiteral("param")).toString());
    }
}

// A cell without a target still emits, with three empty strings, so receivers have to expect them.
void DeviceTableView::doubleClickedIndex(QModelIndex index)
{
    const QVariantMap target = index.data(DeviceTableRole::itemTarget).toMap();
    emit doubleClicked(target.value(QStringLiteral("node")).toString(),
                       target.value(QStringLiteral("object")).toString(),
                       target.value(QStringLiteral("param")).toString());
}

void DeviceTableView::reorderDeps()
{
    if (DeviceTableModel* tableModel = sourceModel())
        tableModel->table().reorderDependents();
}

// Events

void DeviceTableView::mouseReleaseEvent(QMouseEvent* event)
{
    selectionChanged();
    QTableView::mouseReleaseEvent(event);
}

// The first matching branch wins, and a key handled there does not reach the table view's own
// handling. What falls through, such as arrows, plain Tab or typed characters, goes to the base,
// where AnyKeyPressed lets a character open an editor.
void DeviceTableView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();

    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (ctrl || shift)) {
        // The parent widget gets it; the cursor stays.
        QWidget::keyPressEvent(event);
        return;
    }
    // Ctrl+Shift+C passes true to copySelection, while Ctrl+C and Ctrl+Insert pass false.
    if (key == Qt::Key_C && ctrl) {
        copySelection(shift);
        return;
    }
    if ((key == Qt::Key_V && ctrl && !shift) || (key == Qt::Key_Insert && shift && !ctrl)) {
        pasteTable();
        return;
    }
    if (key == Qt::Key_Insert && ctrl && !shift) {
        copySelection(false);
        return;
    }
    // The cell from first() decides for the selection: if it is checked, unselectCheckboxes runs
    // even when others are unchecked. A partly checked cell counts as checked, since its state is
    // not 0. Without a valid first cell the key goes on to the base.
    if (key == Qt::Key_Space && !(ctrl && shift) && selectionModel() && selectionModel()->hasSelection()) {
        const QModelIndex first = selectedCells().first();
        if (first.isValid()) {
            if (first.data(Qt::CheckStateRole).toBool())
                unselectCheckboxes();
            else
                selectCheckboxes();
            return;
        }
    }
    // While an editor is open or a drag is under way, state() differs from NoState and Enter goes
    // to the base instead.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() == QAbstractItemView::NoState) {
        const QModelIndex current = currentIndex();
        if (current.isValid())
            edit(current);
        return;
    }
    QTableView::keyPressEvent(event);
}
