/*
 * Builds the window in the constructor: settings, client and login first, since the later parts
 * are given them, then the tabs, the log and the connections between them. A master editor's
 * currentIdChanged drives the filters of its detail editors, and messages from the client, the
 * login window and the models end in the log. The stored layout and the local table are read by
 * restoreSettings, which the constructor leaves to its caller, while the destructor calls
 * saveSettings itself. Teardown runs in a fixed order: client, saving, tabs, dock.
 */
#include "apps/tarvelin/adminmainwindow.h"

#include "apps/repository/loginwindow.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/unreadablefilenotice.h"
#include "apps/repository/repositorylocation.h"
#include "apps/tarvelin/filestableeditwidget.h"
#include "apps/tarvelin/localfilestable.h"
#include "apps/tarvelin/localfileswidget.h"
#include "apps/tarvelin/remotetable.h"
#include "apps/tarvelin/tableeditwidget.h"
#include "widgets/log/customlogwidget.h"
#include "widgets/splitter/customsplitter.h"

#include <QDebug>
#include <QDockWidget>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>

const QString AdminMainWindow::settingsFile = QStringLiteral("Tarvelin.ini");
const QString AdminMainWindow::localTableFile = QStringLiteral("Tarvelin-config.yaml");

namespace {
// These are the key names in the INI file; after a rename, the layout that users have saved under
// the old name is no longer found.
const QString kGeometryKey = QStringLiteral("windowGeometry");
const QString kStateKey = QStringLiteral("windowState");
const QString kUsersKey = QStringLiteral("_userTab");
const QString kUsers2Key = QStringLiteral("_userTab2");
const QString kPackagesKey = QStringLiteral("_packageTab");
} // namespace

AdminMainWindow::AdminMainWindow(QWidget *parent, PasswordStore *store)
    : QMainWindow(parent)
    , m_localTable(localTableFile, QStringLiteral("rows"))
{
    m_settings = new QSettings(settingsFile, QSettings::IniFormat, this);
    // The client gets no parent here, so Qt does not delete it with the window; the destructor
    // does.
    m_client = new NetworkClient(RepositoryLocation::choose(m_settings));
    m_login = new LoginWindow(m_settings, m_client, this, store);

    m_tabs = new QTabWidget(this);
    setCentralWidget(m_tabs);

    // Users: the users above, what each may see and fetch below them.
    auto *users = addEditor(new TableEditWidget(m_client, tableDescription(QStringLiteral("users")), this),
                            QStringLiteral("users"));
    auto *usersPackages = addEditor(
        new TableEditWidget(m_client, tableDescription(QStringLiteral("users_packages")), this),
        QStringLiteral("users_packages"));
    auto *usersFiles = addEditor(new TableEditWidget(m_client, tableDescription(QStringLiteral("users_files")), this),
                                 QStringLiteral("users_files"));
    // Both detail editors listen to the same signal: when the current user becomes the one with id
    // 7, each gets 7 as its filter id, to be matched against user_id.
    usersPackages->setFilterColumn(QStringLiteral("user_id"));
    usersFiles->setFilterColumn(QStringLiteral("user_id"));
    connect(users, &TableEditWidget::currentIdChanged, usersPackages, &TableEditWidget::setFilterId);
    connect(users, &TableEditWidget::currentIdChanged, usersFiles, &TableEditWidget::setFilterId);
    m_usersSplitter = new CustomSplitter(this);
    // splitter() finds the splitters by these object names.
    m_usersSplitter->setObjectName(QStringLiteral("usersSplitter"));
    m_usersSplitter->setOrientation(Qt::Vertical);
    m_usersSplitter2 = new CustomSplitter(this);
    m_usersSplitter2->setObjectName(QStringLiteral("usersSplitter2"));
    m_usersSplitter2->setOrientation(Qt::Horizontal);
    m_usersSplitter2->addWidget(usersPackages);
    m_usersSplitter2->addWidget(usersFiles);
    m_usersSplitter->addWidget(users);
    m_usersSplitter->addWidget(m_usersSplitter2);
    m_tabs->addTab(m_usersSplitter, tr("Users"));

    // Packages: a package above its files and dependencies.
    auto *packages = addEditor(new TableEditWidget(m_client, tableDescription(QStringLiteral("packages")), this),
                               QStringLiteral("packages"));
    // Kept under its own type as well, because addEditor returns the base type and the connection
    // to the log below names a signal of FilesTableEditWidget.
    m_files = new FilesTableEditWidget(m_client, tableDescription(QStringLiteral("files")), this);
    auto *files = addEditor(m_files, QStringLiteral("files"));
    files->setFilterColumn(QStringLiteral("package_id"));
    auto *dependencies = addEditor(
        new TableEditWidget(m_client, tableDescription(QStringLiteral("packages_dependencies")), this),
        QStringLiteral("packages_dependencies"));
    dependencies->setFilterColumn(QStringLiteral("source_id"));
    connect(packages, &TableEditWidget::currentIdChanged, files, &TableEditWidget::setFilterId);
    connect(packages, &TableEditWidget::currentIdChanged, dependencies, &TableEditWidget::setFilterId);
    m_packagesSplitter = new CustomSplitter(this);
    m_packagesSplitter->setObjectName(QStringLiteral("packagesSplitter"));
    m_packagesSplitter->setOrientation(Qt::Vertical);
    m_packagesSplitter->addWidget(packages);
    m_packagesSplitter->addWidget(files);
    m_packagesSplitter->addWidget(dependencies);
    // The master gets half the height: with three tables and the log on a
    // laptop screen an equal share shows two packages.
    m_packagesSplitter->setStretchFactor(0, 2);
    m_packagesSplitter->setStretchFactor(1, 1);
    m_packagesSplitter->setStretchFactor(2, 1);
    m_tabs->addTab(m_packagesSplitter, tr("Packages"));

    m_localFiles = new LocalFilesWidget(m_client, tableDescription(QStringLiteral("localFiles")), this);
    m_tabs->addTab(m_localFiles, tr("Package creation"));

    m_log = new CustomLogWidget(this);
    m_dock = new QDockWidget(tr("Message log"), this);
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    m_dock->setWidget(m_log);
    // saveState and restoreState identify a dock by its object name, so a changed name loses the
    // stored position.
    m_dock->setObjectName(QStringLiteral("dockLogs"));
    addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    // A few lines of log by default; the tables need the height more.
    resizeDocks({m_dock}, {fontMetrics().height() * 5}, Qt::Vertical);

    connect(m_client, &NetworkClient::Message, m_log, &CustomLogWidget::logMessage);
    connect(m_login, &LoginWindow::Message, m_log, &CustomLogWidget::logMessage);
    connect(m_files, &FilesTableEditWidget::Message, m_log, &CustomLogWidget::logMessage);
    connect(m_localFiles->model(), &LocalFilesTable::Message, m_log, &CustomLogWidget::logMessage);
    // Runs after the last addEditor call; an editor added below this loop would not have its
    // model's messages logged. The files editor is in the map too, so its model is connected here
    // and the widget's own messages above.
    for (TableEditWidget *editor : qAsConst(m_editors))
        connect(editor->model(), &RemoteTable::Message, m_log, &CustomLogWidget::logMessage);
    // Brings the log back when the user has closed it and an error arrives.
    connect(m_log, &CustomLogWidget::errorOccured, m_dock, &QWidget::show);

    QMenu *file = menuBar()->addMenu(tr("File"));
    connect(file->addAction(tr("Login settings")), &QAction::triggered, m_login, &QDialog::exec);
    connect(file->addAction(tr("Exit")), &QAction::triggered, this, &QWidget::close);
}

AdminMainWindow::~AdminMainWindow()
{
    // Pending requests must not call back into editors being torn down.
    delete m_client;
    m_client = nullptr;
    // Has to come before the deletions below: it reads the sizes of the splitters and the rows of
    // m_localFiles, which go with m_tabs, and the dock's position, which goes with m_dock.
    saveSettings();
    // The editors read their descriptions until they are gone, and the
    // descriptions are members, which go before Qt deletes the children.
    delete m_tabs;
    delete m_dock;
}

// Registers the editor under its table's name for editor() and for the loop that connects the
// models to the log. A second editor under the same name would replace the first in the map.
TableEditWidget *AdminMainWindow::addEditor(TableEditWidget *editor, const QString &table)
{
    m_editors.insert(table, editor);
    return editor;
}

// Knows the three splitters that the constructor makes; another name gives null.
CustomSplitter *AdminMainWindow::splitter(const QString &objectName) const
{
    for (CustomSplitter *splitter : {m_usersSplitter, m_usersSplitter2, m_packagesSplitter})
        if (splitter->objectName() == objectName)
            return splitter;
    return nullptr;
}

TableDescription *AdminMainWindow::tableDescription(const QString &name)
{
    return m_tables.description(name);
}

void AdminMainWindow::restoreSettings()
{
    restoreGeometry(m_settings->value(kGeometryKey).toByteArray());
    // The 0 is the layout's version and must equal the one given to saveState, or Qt refuses the
    // stored state.
    restoreState(m_settings->value(kStateKey).toByteArray(), 0);
    m_usersSplitter->restoreSizes(m_settings->value(kUsersKey));
    m_usersSplitter2->restoreSizes(m_settings->value(kUsers2Key));
    m_packagesSplitter->restoreSizes(m_settings->value(kPackagesKey));
    // Three outcomes: a loaded document fills the widget, an unreadable one is reported, and in
    // the remaining case the widget keeps the rows it has.
    DataTree document;
    if (m_localTable.load(document) == ProgramTableFile::State::Loaded)
        m_localFiles->loadTable(document);
    else if (m_localTable.state() == ProgramTableFile::State::Unreadable)
        reportUnreadable(this, m_localTable, [this](const QString &text, const QString &problem) {
            m_log->logMessage(text, problem, 3);
        });
    // The starting document is exported from the widget after loading, not taken from the file. It
    // goes through the same saveTable call as the document in saveSettings, so the two have the
    // same form. This happens after a failed load as well.
    DataTree starting;
    m_localFiles->saveTable(starting);
    m_localTable.setStartingDocument(starting);
}

void AdminMainWindow::saveSettings()
{
    m_settings->setValue(kGeometryKey, saveGeometry());
    m_settings->setValue(kStateKey, saveState(0));
    m_settings->setValue(kUsersKey, m_usersSplitter->sizesState());
    m_settings->setValue(kUsers2Key, m_usersSplitter2->sizesState());
    m_settings->setValue(kPackagesKey, m_packagesSplitter->sizesState());
    // Writes the INI file now instead of leaving it to a later pass of the event loop or to the
    // destruction of m_settings.
    m_settings->sync();
    DataTree document;
    m_localFiles->saveTable(document);
    QString error;
    // This also runs from the destructor, when the window is on its way out, so a failed save goes
    // to the warning output and not to the log widget.
    if (!m_localTable.save(document, &error))
        qWarning().noquote() << localTableFile << "not saved:" << error;
}
