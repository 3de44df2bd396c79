/*
 * Looks up and stores passwords in a hash, unless a status other than Ok has been set, which is
 * then returned before the hash is touched.
 */
#include "apps/repository/sessionpasswordstore.h"

PasswordStore::Status SessionPasswordStore::read(const QString &account, QString *password)
{
    if (m_failure != Status::Ok)
        return m_failure;
    const auto it = m_passwords.constFind(account);
    if (it == m_passwords.constEnd())
        return Status::NotFound;
    *password = *it;
    return Status::Ok;
}

PasswordStore::Status SessionPasswordStore::write(const QString &account, const QString &password)
{
    if (m_failure != Status::Ok)
        return m_failure;
    // Counts only the writes that were stored.
    ++m_writes;
    m_passwords.insert(account, password);
    return Status::Ok;
}
