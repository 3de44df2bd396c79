#pragma once

#include <QWidget>

class DeviceTableView;
class NetworkClient;
class PasswordDelegate;
class QLabel;
class QToolBar;
class RemoteTable;
class RemoteTableFilter;
class TableDescription;

// The editor of one repository table: the description's title, a tool bar
// (add, delete, send, load) and the table. A detail editor shows only the
// rows whose link column equals the master's current id, fed through
// setFilterId; it adds rows only while the master has a current row.
class TableEditWidget : public QWidget
{
    Q_OBJECT
public:
    // client and description are not owned and must outlive the editor.
    TableEditWidget(NetworkClient *client, TableDescription *description, QWidget *parent = nullptr);

    // Makes this a detail editor filtered on the named column; an empty or
    // unknown name leaves it unfiltered.
    void setFilterColumn(const QString &name);
    int filterColumn() const { return m_filterColumn; }
    int filterId() const { return m_filterId; }

    RemoteTable *model() const { return m_model; }
    RemoteTableFilter *proxy() const { return m_proxy; }
    DeviceTableView *view() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QLabel *titleLabel() const { return m_title; }
    PasswordDelegate *delegate() const { return m_delegate; }

    // The source row of the view's current cell, -1 when none.
    int currentSourceRow() const;

signals:
    void currentIdChanged(int id);

public slots:
    void setFilterId(int id);
    void addItem();
    void deleteItem();
    void doUpdate();
    void doSync();
    void selectionChanged();

protected:
    QAction *addToolAction(const QString &text, const QString &icon);

private:
    // The view first: Qt deletes children in the order they were made, and
    // the view reads the models until it is gone.
    DeviceTableView *m_view;
    RemoteTable *m_model;
    RemoteTableFilter *m_proxy;
    PasswordDelegate *m_delegate;
    QToolBar *m_toolBar;
    QLabel *m_title;
    int m_filterColumn = -1;
    int m_filterId = 0;
};
