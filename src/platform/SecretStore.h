#pragma once

#include <QString>
#include <memory>
#include <optional>

// Generic passwords by (service, account). The system keyring (Secret Service) when one
// answers, else a file with mode 0600 in the application-support folder. Tests install
// the in-memory backend. Every call may block for as long as the keyring takes (an
// unlock prompt): the main thread reads and writes through SecretCache instead.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual std::optional<QString> read(const QString& service, const QString& account) = 0;
    // False when the secret could not be stored.
    virtual bool write(const QString& service, const QString& account, const QString& secret) = 0;
    virtual bool remove(const QString& service, const QString& account) = 0;

    static SecretStore& shared();
    // Replaces the shared store (tests); nullptr restores the default. A store taken from
    // backend() may be installed again.
    static void install(std::shared_ptr<SecretStore> store);
    // The store shared() forwards to right now. Work queued for later holds on to it, so
    // that it lands where it was meant to even when another store is installed meanwhile.
    static std::shared_ptr<SecretStore> backend();

    static std::unique_ptr<SecretStore> makeMemoryStore();
    static std::unique_ptr<SecretStore> makeFileStore(const QString& filePath);
    // Secret Service through qtkeychain, falling back to `fallback` when no keyring answers.
    static std::unique_ptr<SecretStore> makeSystemStore(std::unique_ptr<SecretStore> fallback);
};
