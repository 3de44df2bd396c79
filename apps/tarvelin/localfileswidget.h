#pragma once

#include <QWidget>

#include <utility>

class DataTree;
class DeviceTableView;
class LocalFilesTable;
class NetworkClient;
class QProgressBar;
class QToolBar;
class TableDescription;

// The "Package creation" tab: the local package table with its tool bar
// (add, delete, upload, refresh) and a progress bar for transfers.
class LocalFilesWidget : public QWidget
{
    Q_OBJECT
public:
    // client and description are not owned and must outlive the widget.
    LocalFilesWidget(NetworkClient *client, TableDescription *description, QWidget *parent = nullptr);

    void saveTable(DataTree &document) const;
    void loadTable(const DataTree &document);

    LocalFilesTable *model() const { return m_model; }
    DeviceTableView *view() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QProgressBar *progressBar() const { return m_progress; }

    // (value, maximum) for the bar from a byte count: both halved together
    // until the total fits the bar's int range.
    static std::pair<int, int> progressSteps(qint64 bytesSent, qint64 bytesTotal);

public slots:
    void addItem();
    void deleteItem();
    void doRefresh();
    void doSync();
    void selectionChanged();
    void fileProgress(qint64 bytesSent, qint64 bytesTotal);
    void hideProgress();

private:
    QAction *addToolAction(const QString &text, const QString &icon);

    // The view first: Qt deletes children in the order they were made, and
    // the view reads the model until it is gone.
    DeviceTableView *m_view;
    LocalFilesTable *m_model;
    QToolBar *m_toolBar;
    QProgressBar *m_progress;
};
