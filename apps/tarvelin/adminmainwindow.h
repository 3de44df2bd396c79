#pragma once

#include "apps/repository/programtablefile.h"
#include "apps/tarvelin/tabledescriptions.h"

#include <QMainWindow>
#include <QMap>
#include <QString>

class CustomLogWidget;
class CustomSplitter;
class FilesTableEditWidget;
class LocalFilesWidget;
class LoginWindow;
class NetworkClient;
class PasswordStore;
class QDockWidget;
class QSettings;
class QTabWidget;
class TableDescription;
class TableEditWidget;

// Tarvelin's main window: the repository's tables on the tabs "Users" and
// "Packages" (a master editor above its detail editors, which follow the
// master's current row), package creation on a third tab, and the
// repository client's messages in a dockable log. Geometry, dock and
// splitter positions go to "Tarvelin.ini", the package creation table to
// "Tarvelin-config.yaml", both in the working directory; the destructor
// writes them. A table file that cannot be read is reported (a message box
// and the log) and kept; see ProgramTableFile.
class AdminMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // store keeps the repository password (null: the system keyring); not
    // owned.
    explicit AdminMainWindow(QWidget *parent = nullptr, PasswordStore *store = nullptr);
    ~AdminMainWindow() override;

    static const QString settingsFile;
    static const QString localTableFile;

    void restoreSettings();
    void saveSettings();
    // The description of a table of the document, made on first use.
    TableDescription *tableDescription(const QString &name);

    NetworkClient *client() const { return m_client; }
    LoginWindow *loginWindow() const { return m_login; }
    QTabWidget *tabs() const { return m_tabs; }
    // The editor of a repository table by name, null when none.
    TableEditWidget *editor(const QString &table) const { return m_editors.value(table); }
    LocalFilesWidget *localFilesWidget() const { return m_localFiles; }
    CustomLogWidget *logWidget() const { return m_log; }
    QDockWidget *logDock() const { return m_dock; }
    CustomSplitter *splitter(const QString &objectName) const;
    const ProgramTableFile &localTable() const { return m_localTable; }

private:
    TableEditWidget *addEditor(TableEditWidget *editor, const QString &table);

    TableDescriptions m_tables;
    ProgramTableFile m_localTable;
    QSettings *m_settings;
    NetworkClient *m_client;
    LoginWindow *m_login;
    QTabWidget *m_tabs;
    QMap<QString, TableEditWidget *> m_editors;
    FilesTableEditWidget *m_files;
    CustomSplitter *m_usersSplitter;
    CustomSplitter *m_usersSplitter2;
    CustomSplitter *m_packagesSplitter;
    LocalFilesWidget *m_localFiles;
    CustomLogWidget *m_log;
    QDockWidget *m_dock;
};
