#pragma once

#include "platform/SecretStore.h"

#include <chrono>
#include <memory>
#include <mutex>

// Secrets in the system keyring (Secret Service, through qtkeychain). The keyring's
// jobs are asynchronous; they run on one private thread with its own event loop while
// the caller waits, so no caller's event loop is re-entered. When no keyring answers the
// first question within `probeTimeout`, every call goes to `fallback` from then on (the
// shared store lives as long as the process, so the keyring is asked once per run).
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(std::unique_ptr<SecretStore> fallback,
                                 std::chrono::milliseconds probeTimeout = std::chrono::seconds(3));
    ~KeychainSecretStore() override;

    std::optional<QString> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& secret) override;
    bool remove(const QString& service, const QString& account) override;

    // Whether the keyring answers (asks it on the first call only).
    bool keyringAvailable();

private:
    struct JobResult;
    enum class JobKind { Read, Write, Delete };
    enum class Availability { Unknown, Available, Unavailable };
    JobResult runJob(JobKind kind, const QString& service, const QString& account,
                     const QString& secret, std::chrono::milliseconds timeout);

    std::unique_ptr<SecretStore> m_fallback;
    std::chrono::milliseconds m_probeTimeout;
    std::mutex m_probeMutex;
    Availability m_availability = Availability::Unknown;
};
