#pragma once

#include "apps/repository/passwordstore.h"

#include <QHash>

// Keeps passwords in memory only; what a program falls back to, and what
// tests use in place of the system keyring. setStatus() makes every later
// call answer with a failure instead.
class SessionPasswordStore : public PasswordStore
{
public:
    Status read(const QString &account, QString *password) override;
    Status write(const QString &account, const QString &password) override;

    void setStatus(Status failure) { m_failure = failure; }
    int writeCount() const { return m_writes; }

private:
    QHash<QString, QString> m_passwords;
    Status m_failure = Status::Ok;
    int m_writes = 0;
};
