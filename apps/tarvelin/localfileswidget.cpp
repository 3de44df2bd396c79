/*
 * Builds the tab around a view, its model and a progress bar, and turns tool bar and context menu
 * actions into calls on the model. Rows enter and leave through loadTable and saveTable as a
 * document tree. The network client's byte counts drive the bar, which is hidden when the two
 * counts meet or when the model signals hideProgress.
 */
#include "apps/tarvelin/localfileswidget.h"

#include "apps/repository/networkclient.h"
#include "apps/tarvelin/localfilestable.h"
#include "widgets/delegate/tabledelegate.h"
#include "widgets/table/devicetableview.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <limits>

LocalFilesWidget::LocalFilesWidget(NetworkClient *client, TableDescription *description, QWidget *parent)
    : QWidget(parent)
    , m_view(new DeviceTableView(this))
    , m_model(new LocalFilesTable(client, description, this))
    , m_progress(new QProgressBar(this))
{
    // The tool bar belongs to the view and brings its own actions. They are hidden before
    // addToolAction runs, as the loop would otherwise hide this tab's actions too.
    m_toolBar = m_view->tableToolBar();
    for (QAction *action : m_toolBar->actions())
        action->setVisible(false);
    m_view->setDelegate(new TableDelegate(this));
    m_view->setModel(m_model);
    m_view->verticalHeader()->setDefaultSectionSize(18);
    // With this policy the view builds its context menu from its own action list, which is why
    // addToolAction adds each action to the view as well.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(addToolAction(tr("Add"), QStringLiteral(":/SCADA/Resources/new.png")), &QAction::triggered, this,
            &LocalFilesWidget::addItem);
    connect(addToolAction(tr("Delete"), QStringLiteral(":/SCADA/Resources/Delete-icon.png")), &QAction::triggered,
            this, &LocalFilesWidget::deleteItem);
    connect(addToolAction(tr("Upload files"), QStringLiteral(":/Pellmar/upload-icon.png")), &QAction::triggered,
            this, &LocalFilesWidget::doSync);
    connect(addToolAction(tr("Refresh local"), QStringLiteral(":/Pellmar/Refresh-icon.png")), &QAction::triggered,
            this, &LocalFilesWidget::doRefresh);

    m_progress->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_progress);
    layout->addWidget(m_view);

    // Setting a model gives the view a new selection model, so this connection has to come after
    // setModel.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &LocalFilesWidget::selectionChanged);
    connect(client, &NetworkClient::fileProgress, this, &LocalFilesWidget::fileProgress);
    connect(m_model, &LocalFilesTable::hideProgress, this, &LocalFilesWidget::hideProgress);
}

QAction *LocalFilesWidget::addToolAction(const QString &text, const QString &icon)
{
    auto *action = new QAction(QIcon(icon), text, this);
    m_view->addAction(action);
    m_toolBar->addAction(action);
    return action;
}

void LocalFilesWidget::saveTable(DataTree &document) const
{
    m_model->saveRows(document);
}

void LocalFilesWidget::loadTable(const DataTree &document)
{
    m_model->loadRows(document);
    // Sized after loading, when the texts to measure are there.
    m_view->resizeColumnsToContentsExt();
}

void LocalFilesWidget::addItem()
{
    const QModelIndex current = m_view->currentIndex();
    m_model->insertRowAfter(current.isValid() ? current.row() : -1);
}

void LocalFilesWidget::deleteItem()
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_model->removeRowAt(current.row());
}

void LocalFilesWidget::doRefresh()
{
    m_model->refreshVersions();
}

void LocalFilesWidget::doSync()
{
    m_model->uploadChanges();
}

void LocalFilesWidget::selectionChanged()
{
}

std::pair<int, int> LocalFilesWidget::progressSteps(qint64 bytesSent, qint64 bytesTotal)
{
    // Transfers beyond 2 GiB would wrap in the bar's int range.
    while (bytesTotal > std::numeric_limits<int>::max() || bytesSent > std::numeric_limits<int>::max()) {
        // Halving both keeps their ratio. With 3 GiB of 6 GiB sent, two rounds give 805306368 of
        // 1610612736, still one half.
        bytesSent /= 2;
        bytesTotal /= 2;
    }
    return {int(bytesSent), int(bytesTotal)};
}

void LocalFilesWidget::fileProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Tested before the zero check below, so that a report of 0 of 0 also hides the bar.
    if (bytesSent == bytesTotal) {
        m_progress->hide();
        return;
    }
    // A maximum of 0 would turn the bar into a busy indicator.
    if (bytesSent == 0 || bytesTotal == 0)
        return;
    const auto [value, maximum] = progressSteps(bytesSent, bytesTotal);
    // The maximum goes first because QProgressBar ignores a value outside its range.
    m_progress->setMaximum(maximum);
    m_progress->setValue(value);
    m_progress->show();
}

void LocalFilesWidget::hideProgress()
{
    m_progress->hide();
}
