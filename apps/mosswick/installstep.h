#pragma once

#include "apps/repository/archivelimits.h"
#include "config/table/devicetable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceTable;

// Installs the wanted packages of a package table: for each ticked row whose
// local version differs from the installed one it unpacks the row's cached
// archives into a fresh private temporary folder, adds the marker file
// "<package_name>-install.txt" holding the local version, copies everything
// into the row's "local_dir" (the working directory when that is empty) and
// records the version as installed.
//
// The temporary folder is made anew for each row, readable by the user
// alone, and removed afterwards, failures included: nobody else can plant
// files or links in it. Names are joined to the local folder with a
// separator, sub-folders are created, and a name that would lead out of
// the local folder is refused. Any failure (an archive that does not
// unpack, a file that does not copy) shows a warning and ends the whole
// step; rows done before it stay installed.
//
// Runs to its end on the calling (GUI) thread.
class InstallStep
{
public:
    // The rows whose cached files make up a package; each gives its
    // "cache_version" and "local_path".
    using ArchiveRows = std::function<QList<DeviceTableRowPtr>(const DeviceTableRowPtr &row)>;
    // Shows a failure to the user.
    using Warning = std::function<void(const QString &title, const QString &text)>;

    InstallStep(DeviceTable &table, ArchiveRows archiveRows, Warning warning);

    // Where the private temporary folders are made; the system's temporary
    // folder unless set.
    void setTemporaryRoot(const QString &folder) { m_temporaryRoot = folder; }
    // What an archive may unpack to; one that would unpack to more fails
    // the step with the reason.
    void setArchiveLimits(const ArchiveLimits &limits) { m_limits = limits; }

    // False when a failure ended the step.
    bool run();

private:
    bool installRow(const DeviceTableRowPtr &row);
    bool fail(const QString &text);

    DeviceTable &m_table;
    ArchiveRows m_archiveRows;
    Warning m_warning;
    QString m_temporaryRoot;
    ArchiveLimits m_limits;
};
