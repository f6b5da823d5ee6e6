#pragma once

#include "platform/SecretStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// A secret store in memory whose calls can be held, like a keyring waiting for an unlock
// prompt, whose reads can fail (a keyring that is locked or refuses) and whose writes
// can be refused. Held calls wait until open() (at most ten seconds, so a failing test
// ends instead of hanging).
class GatedSecretStore final : public SecretStore {
public:
    GatedSecretStore();
    ~GatedSecretStore() override;

    void close();
    void open();
    // Calls waiting at the gate right now.
    int waiting() const;
    // Calls that reached the store behind the gate.
    int calls() const;
    void refuseWrites(bool refuse);
    // Reads answer "failed" (not "not found") while set.
    void failReads(bool fail);

    SecretRead read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& secret) override;
    bool remove(const QString& service, const QString& account) override;

private:
    void pass();

    std::unique_ptr<SecretStore> m_memory;
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_closed = false;
    bool m_refuseWrites = false;
    bool m_failReads = false;
    int m_waiting = 0;
    int m_calls = 0;
};
