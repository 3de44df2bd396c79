#pragma once

#include "apps/repository/passwordstore.h"

// The system keyring through QtKeychain, never its plain-file fallback.
// Each call runs the keyring job in a local event loop and gives up after
// timeoutMs, so a keyring that hangs cannot hold the program.
class KeychainPasswordStore : public PasswordStore
{
public:
    explicit KeychainPasswordStore(const QString &service = QStringLiteral("Korvex repository"));

    Status read(const QString &account, QString *password) override;
    Status write(const QString &account, const QString &password) override;

    int timeoutMs = 5000;

private:
    QString m_service;
};
