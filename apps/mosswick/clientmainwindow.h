#pragma once

#include "apps/repository/programtablefile.h"
#include "config/description/tabledescription.h"

#include <QMainWindow>
#include <QString>

class LoginWindow;
class NetworkClient;
class PackageListWidget;
class PasswordStore;
class QSettings;

// Mosswick's main window: the package list as its central widget, the
// sign-in dialog behind "File" / "Login settings", and the window state and
// package list kept between runs in the working directory ("Mosswick.ini",
// "Mosswick-list.yaml"). A list file that cannot be read is reported (a
// message box and the log) and kept; see ProgramTableFile.
//
// Settings read at construction: "DEBUG" (show every row and column),
// "repositoryUrl" (where the repository lives), "cacheFolder" (the folder
// that holds "packages/"; empty for the program's folder, which a read-only
// installation cannot use) and "maxUnpackedSize" (bytes a package archive
// may unpack to, 4 GiB by default).
//
// GUI thread only.
class ClientMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // store: where the password is remembered; null for the system keyring.
    // Not owned.
    explicit ClientMainWindow(QWidget *parent = nullptr, PasswordStore *store = nullptr);
    ~ClientMainWindow() override;

    static constexpr const char *settingsFileName = "Mosswick.ini";
    static constexpr const char *listFileName = "Mosswick-list.yaml";
    static constexpr const char *cacheFolderKey = "cacheFolder";

    // Restores geometry and state and loads the package list file.
    void readSettings();
    // Writes them back and releases the settings.
    void saveSettings();

    NetworkClient *client() const { return m_client; }
    LoginWindow *loginWindow() const { return m_login; }
    PackageListWidget *packageList() const { return m_packageList; }
    bool debugMode() const { return m_debug; }
    const ProgramTableFile &listFile() const { return m_listFile; }

private:
    QSettings *m_settings;
    NetworkClient *m_client;
    LoginWindow *m_login;
    TableDescription m_description;
    PackageListWidget *m_packageList;
    ProgramTableFile m_listFile;
    bool m_debug = false;
};
