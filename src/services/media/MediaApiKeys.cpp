/*
 * Reads and writes service keys through the shared SecretCache, one account per key name. read,
 * lookup and write each call movePlainKey first, so a key still in the plain settings reaches the
 * secret store before that store is consulted or changed.
 */
#include "services/media/MediaApiKeys.h"

#include "platform/Setting.h"

namespace MediaApiKeys {

namespace {

const QString kSecretService = QStringLiteral("DUZIVE");

void movePlainKey(const char* name)
{
    const Setting<QString> plain{name, {}};
    if (!plain.isSet())
        return;
    const std::optional<QString> stored = plain.stored();
    if (stored && !stored->isEmpty())
        SecretCache::shared().set(kSecretService, QLatin1String(name), *stored);
    // Removed even when the stored text was empty. From then on isSet() is false and later calls
    // return at once.
    plain.remove();
}

} // namespace

SecretKey secret(const char* name)
{
    return {kSecretService, QLatin1String(name)};
}

QString read(const char* name)
{
    movePlainKey(name);
    return SecretCache::shared().read(kSecretService, QLatin1String(name)).value().value_or(QString());
}

SecretCache::Lookup lookup(const char* name)
{
    movePlainKey(name);
    return SecretCache::shared().lookup(kSecretService, QLatin1String(name));
}

void write(const char* name, const QString& key, QObject* context, std::function<void(bool)> done)
{
    movePlainKey(name); // a plain key found later must not overwrite this one
    SecretCache& cache = SecretCache::shared();
    if (key.isEmpty())
        cache.remove(kSecretService, QLatin1String(name), context, std::move(done));
    else
        cache.set(kSecretService, QLatin1String(name), key, context, std::move(done));
}

} // namespace MediaApiKeys
