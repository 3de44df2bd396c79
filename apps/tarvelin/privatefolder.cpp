/*
 * Tries to create the folder first and inspects what is there only when the name is taken, so no
 * separate existence check can go stale before the creation.
 */
#include "apps/tarvelin/privatefolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

} // namespace

bool makePrivateFolder(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), S_IRWXU) == 0)
        return true;
    if (errno != EEXIST)
        return fail(error, path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    // lstat does not follow a link, so even a link to a folder fails the S_ISDIR test below.
    if (::lstat(name.constData(), &info) != 0)
        return fail(error, path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return fail(error, path, QStringLiteral("not a folder"));
    if (info.st_uid != ::geteuid())
        return fail(error, path, QStringLiteral("the folder belongs to another user"));
    // Mode 0755, for example, has group and other bits set and is narrowed to 0700.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0)
        return fail(error, path, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}
