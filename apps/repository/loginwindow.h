#pragma once

#include <QDialog>

#include <memory>

class NetworkClient;
class PasswordStore;
class QLineEdit;
class QPushButton;
class QSettings;

// The sign-in dialog: the e-mail and password every repository request
// carries. Built once per program; building it hands the remembered
// credentials to the client at once, confirming hands over the edited ones.
//
// The settings file keeps only "email". The password is shown masked and
// remembered in the password store (the system keyring unless the caller
// passes another); where there is no keyring it lasts for the session. A
// password an older version left in the settings file is moved to the store
// and removed from the file once the store holds it.
class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    // settings and client are not owned; store may be null for the keyring,
    // else it is not owned either.
    LoginWindow(QSettings *settings, NetworkClient *client, QWidget *parent = nullptr,
                PasswordStore *store = nullptr);
    ~LoginWindow() override;

    QLineEdit *emailEdit() const { return m_email; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void applySettings();

private:
    QString loadPassword(const QString &email);

    QSettings *m_settings;
    NetworkClient *m_client;
    std::unique_ptr<PasswordStore> m_ownStore;
    PasswordStore *m_store;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
