#pragma once

#include <QString>
#include <memory>
#include <optional>

// What one read of a secret found. A store that could not answer (a locked keyring, a
// refused request, a file it cannot read) says so instead of "not found", so that a
// caller that creates a missing secret never replaces one it merely could not read.
struct SecretRead {
    enum class Status { found, notFound, failed };
    Status status = Status::failed;
    QString secret; // when found; may be empty

    static SecretRead found(QString secret) { return {Status::found, std::move(secret)}; }
    static SecretRead notFound() { return {Status::notFound, {}}; }
    static SecretRead failed() { return {Status::failed, {}}; }

    bool isFound() const { return status == Status::found; }
    bool isNotFound() const { return status == Status::notFound; }
    bool isFailed() const { return status == Status::failed; }
    // The secret when found; nothing when not found and when the read failed.
    std::optional<QString> value() const { return isFound() ? std::optional<QString>(secret) : std::nullopt; }
    bool operator==(const SecretRead&) const = default;
};

// Generic passwords by (service, account). The system keyring (Secret Service) when one
// answers, else a file with mode 0600 in the application-support folder. Tests install
// the in-memory backend. Every call may block for as long as the keyring takes (an
// unlock prompt): the main thread reads and writes through SecretCache instead.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual SecretRead read(const QString& service, const QString& account) = 0;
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
