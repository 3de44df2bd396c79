/*
 * Shows a repository table through a filter proxy, with actions to add, delete, send and fetch
 * rows. Edits pass from the view through the proxy into the RemoteTable, where they wait until
 * doSync sends them; doUpdate fetches the table anew. The widget can act as a master, announcing
 * the current row's id through currentIdChanged, or as a detail table, narrowed by setFilterColumn
 * and setFilterId. The view counts rows as the proxy does, so a row is mapped to the source before
 * the model is asked about it.
 */
#include "apps/tarvelin/tableeditwidget.h"

#include "apps/tarvelin/passworddelegate.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/remotetablefilter.h"
#include "config/description/tabledescription.h"
#include "widgets/table/devicetableview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Columns whose values are secrets, by field id.
const QString kPasswordField = QStringLiteral("password");
} // namespace

TableEditWidget::TableEditWidget(NetworkClient *client, TableDescription *description, QWidget *parent)
    : QWidget(parent)
    , m_view(new DeviceTableView(this))
    , m_model(new RemoteTable(client, description, this))
    , m_proxy(new RemoteTableFilter(this))
    , m_delegate(new PasswordDelegate(this))
{
    m_proxy->setSourceModel(m_model);
    m_proxy->setDynamicSortFilter(true);

    const int passwordField = static_cast<const TableDescription *>(description)->fieldIndex(kPasswordField);
    // The delegate compares view columns, so the field index is converted first.
    if (passwordField >= 0)
        m_delegate->setMaskedColumns({m_model->columnOfField(passwordField)});
    m_view->setDelegate(m_delegate);
    // The model emits this after the fetched rows are in place, so the columns are measured
    // against the new texts.
    connect(m_model, &RemoteTable::resettingModel, m_view, &DeviceTableView::resizeColumnsToContentsExt);

    m_toolBar = m_view->tableToolBar();
    for (QAction *action : m_toolBar->actions())
        action->setVisible(false);
    m_view->setModel(m_proxy);
    m_view->verticalHeader()->setDefaultSectionSize(18);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(addToolAction(tr("Add"), QStringLiteral(":/SCADA/Resources/new.png")), &QAction::triggered, this,
            &TableEditWidget::addItem);
    connect(addToolAction(tr("Delete"), QStringLiteral(":/SCADA/Resources/Delete-icon.png")), &QAction::triggered,
            this, &TableEditWidget::deleteItem);
    connect(addToolAction(tr("Sync changes"), QStringLiteral(":/Pellmar/upload-icon.png")), &QAction::triggered,
            this, &TableEditWidget::doSync);
    connect(addToolAction(tr("Update from remote"), QStringLiteral(":/Pellmar/download-icon.png")),
            &QAction::triggered, this, &TableEditWidget::doUpdate);

    m_title = new QLabel(description->title, this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addWidget(m_toolBar, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view);

    // An empty name gives column -1, so every row shows until a link column is set.
    setFilterColumn(QString());
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TableEditWidget::selectionChanged);
}

QAction *TableEditWidget::addToolAction(const QString &text, const QString &icon)
{
    auto *action = icon.isEmpty() ? new QAction(text, this) : new QAction(QIcon(icon), text, this);
    m_view->addAction(action);
    m_toolBar->addAction(action);
    return action;
}

void TableEditWidget::setFilterColumn(const QString &name)
{
    m_filterColumn = name.isEmpty() ? -1 : m_model->columnIndex(name);
    // Back to id 0, so with a link column set addItem adds nothing until setFilterId brings a
    // master's id.
    setFilterId(0);
}

void TableEditWidget::setFilterId(int id)
{
    m_filterId = id;
    m_proxy->setFilter(m_filterColumn, id);
    // The rows of another master: columns sized while none was shown would
    // cut their texts.
    if (m_filterColumn >= 0)
        m_view->resizeColumnsToContentsExt();
}

int TableEditWidget::currentSourceRow() const
{
    // If the filter lets through only source rows 2 and 5, view row 1 maps to 5. Without a current
    // cell the mapped index is invalid and the result is -1.
    const QModelIndex current = m_proxy->mapToSource(m_view->currentIndex());
    return current.isValid() ? current.row() : -1;
}

void TableEditWidget::addItem()
{
    // Saved rows have ids from 1 up, so an id of 0 or below names no master that the new row could
    // link to.
    if (m_filterColumn >= 0 && m_filterId <= 0)
        return;
    const DeviceTableRowPtr row = m_model->appendRow();
    // Written straight onto the row, which marks no id as changed. The row is still sent, because
    // syncChanges takes every row whose id is 0.
    if (m_filterColumn >= 0)
        row->setValue(m_filterColumn, DataTree(m_filterId));
    // The proxy judged the row when it was inserted, with its link cell still blank, and so left
    // it out. Filtering again lets it appear under its master.
    m_proxy->invalidate();
}

void TableEditWidget::deleteItem()
{
    const int row = currentSourceRow();
    // The row leaves the table at once, but the repository hears of it only at the next doSync. A
    // doUpdate before that forgets the deletion.
    if (row >= 0)
        m_model->deleteRow(row);
}

void TableEditWidget::doUpdate()
{
    m_model->requestList();
}

void TableEditWidget::doSync()
{
    m_model->syncChanges();
}

void TableEditWidget::selectionChanged()
{
    const int row = currentSourceRow();
    // 0 stands both for no current row and for a row that has no id yet.
    emit currentIdChanged(row < 0 ? 0 : m_model->value(row, 0).toInt());
}
