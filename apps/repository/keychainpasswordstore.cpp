/*
 * Makes the keyring's asynchronous jobs look like plain calls. read and write build a job for the
 * service and account and pass it to run, which waits in a local event loop until the job reports
 * or the time is up. They then turn the Outcome into a Status, and a job that did not report in
 * time counts as Failed.
 */
#include "apps/repository/keychainpasswordstore.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

PasswordStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return PasswordStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return PasswordStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return PasswordStore::Status::NoKeyring;
    default:
        return PasswordStore::Status::Failed;
    }
}

// Until done is true, error and text hold only their starting values, not an answer from the
// keyring.
struct Outcome
{
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs the job to its end or to the time-out. The job deletes itself when
// it finishes, also after a time-out, so nothing here outlives the wait.
std::shared_ptr<Outcome> run(QKeychain::Job *job, int timeoutMs)
{
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    // The loop is also the context of the connection, so the connection ends with it: a job that
    // finishes after the time-out no longer reaches this lambda and its reference to the loop.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, outcome](QKeychain::Job *finished) {
        outcome->done = true;
        outcome->error = finished->error();
        // The cast gives null for a write job, whose text stays empty.
        if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            outcome->text = reader->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // quit() has no effect on a loop that is not running yet, so a job that finished within
    // start() would otherwise be waited for until the time-out. User input is held back meanwhile,
    // so no click can start another call from inside this one.
    if (!outcome->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

} // namespace

KeychainPasswordStore::KeychainPasswordStore(const QString &service)
    : m_service(service)
{
}

PasswordStore::Status KeychainPasswordStore::read(const QString &account, QString *password)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(account);
    const auto outcome = run(job, timeoutMs);
    if (!outcome->done)
        return Status::Failed;
    const Status status = statusOf(outcome->error);
    // The caller's string is written on Ok only and keeps its old value otherwise.
    if (status == Status::Ok)
        *password = outcome->text;
    return status;
}

PasswordStore::Status KeychainPasswordStore::write(const QString &account, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(account);
    job->setTextData(password);
    const auto outcome = run(job, timeoutMs);
    return outcome->done ? statusOf(outcome->error) : Status::Failed;
}
