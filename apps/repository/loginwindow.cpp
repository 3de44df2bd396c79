/*
 * Asks for the repository login and passes it to the NetworkClient. The e-mail is kept in the
 * settings, the password in a PasswordStore. The constructor loads both and sets the client's
 * login, so a saved login works without the dialog being shown; applySettings does the same with
 * the typed values and saves them.
 */
#include "apps/repository/loginwindow.h"

#include "apps/repository/keychainpasswordstore.h"
#include "apps/repository/networkclient.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString kEmailKey = QStringLiteral("email");
// Only read, to move a password older versions kept in the clear.
const QString kPasswordKey = QStringLiteral("password");
} // namespace

// A store passed in is used as it is and m_ownStore stays null; without one the dialog creates a
// KeychainPasswordStore. m_store is initialised from m_ownStore, so m_ownStore must be declared
// before it.
LoginWindow::LoginWindow(QSettings *settings, NetworkClient *client, QWidget *parent,
                         PasswordStore *store)
    : QDialog(parent)
    , m_settings(settings)
    , m_client(client)
    , m_ownStore(store ? nullptr : new KeychainPasswordStore)
    , m_store(store ? store : m_ownStore.get())
    , m_email(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_ok(new QPushButton(tr("Ok"), this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(tr("E-mail:"), m_email);
    form->addRow(tr("password:"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &LoginWindow::applySettings);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    const QString email = m_settings->value(kEmailKey).toString();
    m_email->setText(email);
    // With the system keyring this can wait until the store's time-out, which delays the
    // constructor.
    m_password->setText(loadPassword(email));
    m_client->setLogin(m_email->text(), m_password->text());
}

LoginWindow::~LoginWindow() = default;

QString LoginWindow::loadPassword(const QString &email)
{
    if (m_settings->contains(kPasswordKey)) {
        const QString old = m_settings->value(kPasswordKey).toString();
        // Whatever the store answers, the clear text leaves the file: a
        // keyring with no service behind it answers with any failure.
        m_settings->remove(kPasswordKey);
        // Writes the removal to the file now instead of at some later moment.
        m_settings->sync();
        // The result does not matter here: the old password is returned and used for this session
        // even when the store refuses it.
        remember(email, old);
        return old;
    }
    QString password;
    // A missing entry and a failing keyring look the same to the user: the password field starts
    // empty.
    if (m_store->read(email, &password) != PasswordStore::Status::Ok)
        password.clear();
    return password;
}

void LoginWindow::applySettings()
{
    const QString email = m_email->text();
    const QString password = m_password->text();
    // Comes before any saving, so the new login holds for this session whatever the store answers.
    m_client->setLogin(email, password);
    m_settings->setValue(kEmailKey, email);
    m_settings->remove(kPasswordKey);
    m_settings->sync();
    remember(email, password);
    accept();
}

// The write stands first in the condition so that it is tried on every call. With the flag first,
// one failure would end all later attempts to save; as it is, the flag silences only the repeated
// message.
void LoginWindow::remember(const QString &email, const QString &password)
{
    // A store that cannot keep it leaves the password with the client and
    // this dialog, for the session only.
    if (m_store->write(email, password) == PasswordStore::Status::Ok || m_toldSessionOnly)
        return;
    m_toldSessionOnly = true;
    const QString text = tr("The system keyring did not take the repository password: it is kept for this "
                            "session only and will be asked again at the next start.");
    qWarning().noquote() << text;
    // Queued because the constructor can get here through loadPassword, before its caller has had
    // a chance to connect to Message. The signal goes out once control is back in the event loop,
    // and not at all if the dialog is gone by then.
    QMetaObject::invokeMethod(this, [this, text] { emit Message(text, QString(), 5); }, Qt::QueuedConnection);
}
