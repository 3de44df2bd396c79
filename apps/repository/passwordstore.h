#pragma once

#include <QString>

// Where the repository password is remembered between runs, by account (the
// e-mail). Never a plain settings file. Calls are synchronous: the sign-in
// dialog needs the password at once to hand it to the client.
class PasswordStore
{
public:
    enum class Status {
        Ok,
        NotFound,  // the store works but holds nothing for the account
        NoKeyring, // there is no store on this system: remember for the session only
        Failed,    // the store exists but refused or did not answer in time
    };

    virtual ~PasswordStore() = default;

    virtual Status read(const QString &account, QString *password) = 0;
    virtual Status write(const QString &account, const QString &password) = 0;
};
