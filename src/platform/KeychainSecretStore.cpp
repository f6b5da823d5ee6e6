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

} // namespace

struct KeychainSecretStore::JobResult {
    bool finished = false; // false: timed out
    QKeychain::Error error = QKeychain::OtherError;
    QString text;

    bool ok() const { return finished && error == QKeychain::NoError; }
    bool notFound() const { return finished && error == QKeychain::EntryNotFound; }
};

KeychainSecretStore::KeychainSecretStore(std::unique_ptr<SecretStore> fallback,
                                         std::chrono::milliseconds probeTimeout)
    : m_fallback(std::move(fallback))
    , m_probeTimeout(probeTimeout)
{
}

KeychainSecretStore::~KeychainSecretStore() = default;

KeychainSecretStore::JobResult KeychainSecretStore::runJob(JobKind kind, const QString& service,
                                                           const QString& account, const QString& secret,
                                                           std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<std::promise<JobResult>>();
    std::future<JobResult> future = promise->get_future();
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
            JobResult result;
            result.finished = true;
            result.error = done->error();
            if (auto* readJob = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                result.text = readJob->textData();
            promise->set_value(std::move(result));
            done->deleteLater();
        });
        job->start();
    }, Qt::QueuedConnection);
    if (future.wait_for(timeout) != std::future_status::ready)
        return JobResult{}; // the job ends on its own; its late answer is dropped
    return future.get();
}

bool KeychainSecretStore::keyringAvailable()
{
    std::lock_guard lock(m_probeMutex);
    if (m_availability == Availability::Unknown) {
        const JobResult probe = runJob(JobKind::Read, kProbeService, kProbeAccount, {}, m_probeTimeout);
        const bool answered = probe.ok() || probe.notFound();
        m_availability = answered ? Availability::Available : Availability::Unavailable;
        if (!answered)
            qWarning("SecretStore: no system keyring answered (%s); using the file store",
                     qPrintable(probe.finished ? QStringLiteral("error %1").arg(int(probe.error))
                                               : QStringLiteral("timed out")));
    }
    return m_availability == Availability::Available;
}

std::optional<QString> KeychainSecretStore::read(const QString& service, const QString& account)
{
    if (!keyringAvailable())
        return m_fallback->read(service, account);
    const JobResult result = runJob(JobKind::Read, service, account, {}, kOperationTimeout);
    if (result.ok())
        return result.text;
    // Written while no keyring answered (an earlier run): still there in the file.
    return m_fallback->read(service, account);
}

bool KeychainSecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    if (!keyringAvailable())
        return m_fallback->write(service, account, secret);
    if (!runJob(JobKind::Write, service, account, secret, kOperationTimeout).ok())
        return false;
    // The keyring holds it now: no copy stays behind in the file.
    m_fallback->remove(service, account);
    return true;
}

bool KeychainSecretStore::remove(const QString& service, const QString& account)
{
    const bool fromFallback = m_fallback->remove(service, account);
    if (!keyringAvailable())
        return fromFallback;
    const JobResult result = runJob(JobKind::Delete, service, account, {}, kOperationTimeout);
    return fromFallback && (result.ok() || result.notFound());
}
