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
// passes another); where the store cannot keep it, whatever it answers, it
// lasts for the session and the first such failure is told once through
// Message. A password an older version left in the settings file is moved to
// the store and leaves the file in any case.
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

signals:
    // For the program's log; sent through the event loop, so that a
    // connection made after construction still hears of the stored password.
    void Message(QString message, QString extra = QString(), int severity = 6);

public slots:
    void applySettings();

private:
    QString loadPassword(const QString &email);
    void remember(const QString &email, const QString &password);

    QSettings *m_settings;
    NetworkClient *m_client;
    std::unique_ptr<PasswordStore> m_ownStore;
    PasswordStore *m_store;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_toldSessionOnly = false;
};
