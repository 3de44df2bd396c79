/*
 * Builds the main window and carries its state from one run to the next. The constructor opens the
 * settings first, since the network client, the login dialog, the debug switch and the package
 * list take values from them, and then reads the table description the list is built on.
 * readSettings restores the geometry and the saved rows. saveSettings, which the destructor calls
 * too, writes both back and releases the settings.
 */
#include "apps/mosswick/clientmainwindow.h"

#include "apps/mosswick/packagelistfilter.h"
#include "apps/mosswick/packagelistwidget.h"
#include "apps/repository/loginwindow.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/repositorylocation.h"
#include "apps/repository/unreadablefilenotice.h"
#include "config/document/datatree.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

namespace {

// Clears "is_hidden" of every field of a table in the description document.
void showEveryColumn(DataTree &document, const QString &table)
{
    if (!document.contains(table))
        return;
    for (DataTree &field : document[table].toList())
        if (field.kind() == DataTree::Map)
            field[QStringLiteral("is_hidden")] = DataTree(false);
}

} // namespace

ClientMainWindow::ClientMainWindow(QWidget *parent, PasswordStore *store)
    : QMainWindow(parent)
    , m_listFile(QString::fromLatin1(listFileName), QStringLiteral("table"))
{
    DataTree document;
    document.load(QStringLiteral(":/Mosswick/tables.yaml"), QStringLiteral("extensionGuess"));

    // The settings come before the client: they may name the repository.
    m_settings = new QSettings(QString::fromLatin1(settingsFileName), QSettings::IniFormat, this);
    m_client = new NetworkClient(RepositoryLocation::choose(m_settings), this);
    m_debug = m_settings->value(QStringLiteral("DEBUG"), false).toBool();

    m_login = new LoginWindow(m_settings, m_client, this, store);

    // Both steps come before the description is read and the list is built: the is_hidden flags
    // are changed in the document that m_description reads next, and the row switch is in place
    // before the filter looks at its first row.
    if (m_debug) {
        PackageListFilter::setShowAll(true);
        showEveryColumn(document, QStringLiteral("package"));
    }
    m_description.read(document, QStringLiteral("package"), {}, {}, 0, QString());

    m_packageList = new PackageListWidget(m_client, &m_description, this);
    m_packageList->setCacheRoot(m_settings->value(QString::fromLatin1(cacheFolderKey)).toString());
    m_packageList->setArchiveLimits(ArchiveLimits::fromSettings(*m_settings));
    setCentralWidget(m_packageList);

    resize(800, 500);

    QMenu *file = menuBar()->addMenu(tr("File"));
    QAction *login = file->addAction(tr("Login settings"));
    connect(login, &QAction::triggered, m_login, &QDialog::exec);
    QAction *exit = file->addAction(tr("Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    setWindowTitle(tr("Package manager"));
}

ClientMainWindow::~ClientMainWindow()
{
    // Must run while the list still exists, because saveSettings takes the rows from it and does
    // nothing once m_packageList is null.
    saveSettings();
    // The list's views read the description until they are gone, and the
    // description is a member, which goes before Qt deletes the children.
    delete m_packageList;
    m_packageList = nullptr;
}

void ClientMainWindow::readSettings()
{
    if (!m_settings)
        return;
    restoreGeometry(m_settings->value(QStringLiteral("windowGeometry")).toByteArray());
    restoreState(m_settings->value(QStringLiteral("windowState")).toByteArray(), 0);
    DataTree list;
    // A loaded file fills the list and an unreadable one is reported; in any other state the list
    // stays as it is, without a message.
    if (m_listFile.load(list) == ProgramTableFile::State::Loaded)
        m_packageList->loadTable(list);
    else if (m_listFile.state() == ProgramTableFile::State::Unreadable)
        reportUnreadable(this, m_listFile, nullptr);
    // Taken after loadTable, so that the starting document holds the rows as the list itself would
    // write them.
    DataTree starting;
    m_packageList->saveTable(starting);
    m_listFile.setStartingDocument(starting);
}

void ClientMainWindow::saveSettings()
{
    // m_settings is null after the first call, so the destructor does not save a second time when
    // the owner has already done so.
    if (!m_settings || !m_packageList)
        return;
    m_settings->setValue(QStringLiteral("windowGeometry"), saveGeometry());
    m_settings->setValue(QStringLiteral("windowState"), saveState(0));
    DataTree list;
    m_packageList->saveTable(list);
    QString error;
    // A failed save is only logged, and the settings are still released below.
    if (!m_listFile.save(list, &error))
        qWarning().noquote() << m_listFile.fileName() << "not saved:" << error;
    // QSettings writes pending values as it is destroyed, and it leaves its parent's child list,
    // so Qt does not delete it again. The null pointer marks the state as saved.
    delete m_settings;
    m_settings = nullptr;
}
