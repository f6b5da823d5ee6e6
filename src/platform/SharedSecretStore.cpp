/*
 * Routes secret calls through one process-wide forwarder to whichever store is installed, and
 * builds the memory, file and keyring stores. Each forwarded call first fetches the current store
 * under a mutex, then runs without it. Nothing is built until a call needs a store and none is
 * installed.
 */
#include "platform/SecretStore.h"

#include "platform/FileSecretStore.h"
#include "platform/KeychainSecretStore.h"
#include "platform/MemorySecretStore.h"
#include "platform/PlatformPaths.h"

#include <mutex>

namespace {

// shared() hands out this one object for the life of the process and forwards each call
// to the store installed at that moment, so a reference kept by a caller stays valid
// when a test installs another store.
class SharedSecretStore final : public SecretStore {
public:
    SecretRead read(const QString& service, const QString& account) override
    {
        // The temporary shared_ptr keeps the store alive until the call returns, even if install()
        // replaces it meanwhile. The mutex is already free by then, so a slow keyring holds up
        // neither install() nor other callers.
        return current()->read(service, account);
    }
    bool write(const QString& service, const QString& account, const QString& secret) override
    {
        return current()->write(service, account, secret);
    }
    bool remove(const QString& service, const QString& account) override
    {
        return current()->remove(service, account);
    }

    void install(std::shared_ptr<SecretStore> store)
    {
        std::lock_guard lock(m_mutex);
        m_store = std::move(store);
    }

    std::shared_ptr<SecretStore> current()
    {
        std::lock_guard lock(m_mutex);
        // Runs on first use and again after install(nullptr). Building under the lock keeps two
        // threads from each making a default store.
        if (!m_store)
            m_store = SecretStore::makeSystemStore(SecretStore::makeFileStore(
                PlatformPaths::applicationSupport() + QStringLiteral("/secrets.json")));
        return m_store;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<SecretStore> m_store;
};

SharedSecretStore& sharedStore()
{
    static SharedSecretStore store;
    return store;
}

} // namespace

SecretStore& SecretStore::shared()
{
    return sharedStore();
}

void SecretStore::install(std::shared_ptr<SecretStore> store)
{
    sharedStore().install(std::move(store));
}

std::shared_ptr<SecretStore> SecretStore::backend()
{
    return sharedStore().current();
}

std::unique_ptr<SecretStore> SecretStore::makeMemoryStore()
{
    return std::make_unique<MemorySecretStore>();
}

std::unique_ptr<SecretStore> SecretStore::makeFileStore(const QString& filePath)
{
    return std::make_unique<FileSecretStore>(filePath);
}

std::unique_ptr<SecretStore> SecretStore::makeSystemStore(std::unique_ptr<SecretStore> fallback)
{
    return std::make_unique<KeychainSecretStore>(std::move(fallback));
}
