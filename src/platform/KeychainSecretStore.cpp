#include "platform/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QThread>
#include <future>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace {

// A keyring that answered once may still be slow later (an unlock prompt), so later
// calls wait longer than the first question.
constexpr std::chrono::seconds kOperationTimeout(60);

const QString kProbeService = QStringLiteral("DUZIVE");
const QString kProbeAccount = QStringLiteral("keyring-probe");

QThread*& keyringThread()
{
    static QThread* thread = nullptr;
    return thread;
}

void stopKeyringThread()
{
    if (QThread* thread = keyringThread()) {
        thread->quit();
        thread->wait(2000);
    }
}

// One thread for the whole process runs every keyring job: qtkeychain queues its jobs
// in an object that stays on the thread of the first job, and the keyring library keeps
// its connection there too, so a second thread would see its jobs never start. The
// thread is stopped with the application object and otherwise left to the process exit.
QObject* keyringWorker()
{
    static QObject* worker = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("SecretStore keyring"));
        auto* object = new QObject;
        object->moveToThread(thread);
        thread->start();
        keyringThread() = thread;
        if (QCoreApplication::instance())
            qAddPostRoutine(stopKeyringThread);
        return object;
    }();
    return worker;
}

// The session's Secret Service through qtkeychain.
class SessionKeyring final : public KeychainSecretStore::Keyring {
public:
    Reply read(const QString& service, const QString& account, std::chrono::milliseconds timeout) override
    {
        return runJob(JobKind::Read, service, account, {}, timeout);
    }
    Reply write(const QString& service, const QString& account, const QString& secret,
                std::chrono::milliseconds timeout) override
    {
        return runJob(JobKind::Write, service, account, secret, timeout);
    }
    Reply remove(const QString& service, const QString& account, std::chrono::milliseconds timeout) override
    {
        return runJob(JobKind::Delete, service, account, {}, timeout);
    }

private:
    enum class JobKind { Read, Write, Delete };

    static Reply runJob(JobKind kind, const QString& service, const QString& account, const QString& secret,
                        std::chrono::milliseconds timeout)
    {
        auto promise = std::make_shared<std::promise<Reply>>();
        std::future<Reply> future = promise->get_future();
        QMetaObject::invokeMethod(keyringWorker(), [kind, service, account, secret, promise] {
            QKeychain::Job* job = nullptr;
            if (kind == JobKind::Read) {
                job = new QKeychain::ReadPasswordJob(service);
            } else if (kind == JobKind::Write) {
                auto* writeJob = new QKeychain::WritePasswordJob(service);
                writeJob->setTextData(secret);
                job = writeJob;
            } else {
                job = new QKeychain::DeletePasswordJob(service);
            }
            job->setAutoDelete(false);
            job->setInsecureFallback(false);
            job->setKey(account);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* done) {
                Reply reply;
                if (done->error() == QKeychain::NoError)
                    reply.outcome = Outcome::ok;
                else if (done->error() == QKeychain::EntryNotFound)
                    reply.outcome = Outcome::notFound;
                else
                    reply.outcome = Outcome::failed;
                if (auto* readJob = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                    reply.text = readJob->textData();
                promise->set_value(std::move(reply));
                done->deleteLater();
            });
            job->start();
        }, Qt::QueuedConnection);
        if (future.wait_for(timeout) != std::future_status::ready)
            return Reply{}; // the job ends on its own; its late answer is dropped
        return future.get();
    }
};

const char* describeKeyringOutcome(KeychainSecretStore::Keyring::Outcome outcome)
{
    return outcome == KeychainSecretStore::Keyring::Outcome::timedOut ? "timed out" : "failed";
}

} // namespace

KeychainSecretStore::KeychainSecretStore(std::unique_ptr<SecretStore> fallback,
                                         std::chrono::milliseconds probeTimeout)
    : KeychainSecretStore(std::make_unique<SessionKeyring>(), std::move(fallback), probeTimeout)
{
}

KeychainSecretStore::KeychainSecretStore(std::unique_ptr<Keyring> keyring, std::unique_ptr<SecretStore> fallback,
                                         std::chrono::milliseconds probeTimeout)
    : m_keyring(std::move(keyring))
    , m_fallback(std::move(fallback))
    , m_probeTimeout(probeTimeout)
{
}

KeychainSecretStore::~KeychainSecretStore() = default;

bool KeychainSecretStore::keyringAvailable()
{
    std::lock_guard lock(m_probeMutex);
    if (m_availability == Availability::Unknown) {
        const Keyring::Outcome probe = m_keyring->read(kProbeService, kProbeAccount, m_probeTimeout).outcome;
        const bool answered = probe == Keyring::Outcome::ok || probe == Keyring::Outcome::notFound;
        m_availability = answered ? Availability::Available : Availability::Unavailable;
        if (!answered)
            qWarning("SecretStore: no system keyring answered (%s); using the file store", describeKeyringOutcome(probe));
    }
    return m_availability == Availability::Available;
}

SecretRead KeychainSecretStore::read(const QString& service, const QString& account)
{
    if (!keyringAvailable())
        return m_fallback->read(service, account);
    const Keyring::Reply reply = m_keyring->read(service, account, kOperationTimeout);
    if (reply.outcome == Keyring::Outcome::ok)
        return SecretRead::found(reply.text);
    // Written while no keyring answered (an earlier run): still there in the file.
    const SecretRead fallback = m_fallback->read(service, account);
    if (fallback.isFound() || reply.outcome == Keyring::Outcome::notFound)
        return fallback;
    // The keyring did not answer (locked, refused, too slow): the secret may be there.
    return SecretRead::failed();
}

bool KeychainSecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    if (!keyringAvailable())
        return m_fallback->write(service, account, secret);
    const Keyring::Outcome outcome = m_keyring->write(service, account, secret, kOperationTimeout).outcome;
    if (outcome != Keyring::Outcome::ok) {
        qWarning("SecretStore: the keyring refused a secret (%s); it was not stored", describeKeyringOutcome(outcome));
        return false;
    }
    // The keyring holds it now: no copy stays behind in the file.
    m_fallback->remove(service, account);
    return true;
}

bool KeychainSecretStore::remove(const QString& service, const QString& account)
{
    const bool fromFallback = m_fallback->remove(service, account);
    if (!keyringAvailable())
        return fromFallback;
    const Keyring::Outcome outcome = m_keyring->remove(service, account, kOperationTimeout).outcome;
    return fromFallback && (outcome == Keyring::Outcome::ok || outcome == Keyring::Outcome::notFound);
}
