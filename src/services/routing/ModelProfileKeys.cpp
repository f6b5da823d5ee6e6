#include "services/routing/ModelProfileKeys.h"

#include "models/RecordJson.h"

namespace ModelProfileKeys {

namespace {

SecretKey profileKeysSecretOf(const QUuid& profileID, const char* field)
{
    return {QLatin1String(secretService),
            QStringLiteral("vodozev.modelProfiles.") + RecordJson::uuidText(profileID) + QLatin1Char('.')
                + QLatin1String(field)};
}

bool profileKeysFillField(QString& field, const SecretKey& secret, SecretCache& cache)
{
    if (!field.isEmpty())
        return false;
    const SecretCache::Lookup known = cache.lookup(secret.service, secret.account);
    if (!known.hasSecret())
        return false;
    field = known.secret;
    return true;
}

void profileKeysStoreField(const QString& field, const SecretKey& secret, SecretCache& cache)
{
    const SecretCache::Lookup known = cache.lookup(secret.service, secret.account);
    if (!field.isEmpty()) {
        if (known.state != SecretCache::State::present || known.secret != field)
            cache.set(secret.service, secret.account, field);
    } else if (known.hasSecret()) {
        cache.remove(secret.service, secret.account);
    }
}

} // namespace

SecretKey apiKeySecret(const QUuid& profileID)
{
    return profileKeysSecretOf(profileID, "apiKey");
}

SecretKey fallbackApiKeySecret(const QUuid& profileID)
{
    return profileKeysSecretOf(profileID, "fallbackApiKey");
}

QJsonArray withoutKeys(const QList<ModelProfile>& profiles)
{
    QJsonArray stored;
    for (ModelProfile profile : profiles) {
        profile.apiKey.clear();
        profile.fallbackApiKey.clear();
        stored.append(profile.toJson());
    }
    return stored;
}

bool fillKnownKeys(QList<ModelProfile>& profiles, SecretCache& cache)
{
    bool changed = false;
    for (ModelProfile& profile : profiles) {
        changed = profileKeysFillField(profile.apiKey, apiKeySecret(profile.id), cache) || changed;
        changed = profileKeysFillField(profile.fallbackApiKey, fallbackApiKeySecret(profile.id), cache) || changed;
    }
    return changed;
}

void storeKeys(const QList<ModelProfile>& profiles, SecretCache& cache)
{
    for (const ModelProfile& profile : profiles) {
        profileKeysStoreField(profile.apiKey, apiKeySecret(profile.id), cache);
        profileKeysStoreField(profile.fallbackApiKey, fallbackApiKeySecret(profile.id), cache);
    }
}

} // namespace ModelProfileKeys
