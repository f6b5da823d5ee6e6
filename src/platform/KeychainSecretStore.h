#pragma once

#include "platform/SecretStore.h"

#include <chrono>
#include <memory>
#include <mutex>

// Secrets in the system keyring (Secret Service, through qtkeychain). The keyring's
// jobs are asynchronous; they run on one private thread with its own event loop while
// the caller waits, so no caller's event loop is re-entered. Every call blocks: use it
// from a worker (the main thread goes through SecretCache). When no keyring answers the
// first question within `probeTimeout`, every call goes to `fallback` from then on (the
// shared store lives as long as the process, so the keyring is asked once per run).
// Once the keyring has answered, a failed write is reported and never lands in the
// fallback file.
class KeychainSecretStore final : public SecretStore {
public:
    // One question to a keyring, answered within its time limit.
    class Keyring {
    public:
        enum class Outcome { ok, notFound, failed, timedOut };
        struct Reply {
            Outcome outcome = Outcome::timedOut;
            QString text; // the secret of a read that found one
        };

        virtual ~Keyring() = default;
        virtual Reply read(const QString& service, const QString& account, std::chrono::milliseconds timeout) = 0;
        virtual Reply write(const QString& service, const QString& account, const QString& secret,
                            std::chrono::milliseconds timeout) = 0;
        virtual Reply remove(const QString& service, const QString& account, std::chrono::milliseconds timeout) = 0;
    };

    // The Secret Service of the session.
    explicit KeychainSecretStore(std::unique_ptr<SecretStore> fallback,
                                 std::chrono::milliseconds probeTimeout = std::chrono::seconds(3));
    KeychainSecretStore(std::unique_ptr<Keyring> keyring, std::unique_ptr<SecretStore> fallback,
                        std::chrono::milliseconds probeTimeout = std::chrono::seconds(3));
    ~KeychainSecretStore() override;

    SecretRead read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& secret) override;
    bool remove(const QString& service, const QString& account) override;

    // Whether the keyring answers (asks it on the first call only).
    bool keyringAvailable();

private:
    enum class Availability { Unknown, Available, Unavailable };

    std::unique_ptr<Keyring> m_keyring;
    std::unique_ptr<SecretStore> m_fallback;
    std::chrono::milliseconds m_probeTimeout;
    std::mutex m_probeMutex;
    Availability m_availability = Availability::Unknown;
};
