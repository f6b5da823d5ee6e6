/*
 * Finds an App Store Connect key for the caller, from the secret store if it can and from the user
 * otherwise. maybePromptForAppStoreConnectAPIKey() tries the store, then makes its offer once per
 * launch, and goes on to the key form only if the user agrees. The form's entry has to pass
 * acceptedKey() before it is cached. Store reads and dialogs run through runBlocking(), so the
 * calling coroutine is suspended meanwhile and other main thread work can run in between.
 */
#include "services/distribution/AppStoreConnectKeyPrompts.h"

#include "platform/Dialogs.h"
#include "platform/RunBlocking.h"
#include "platform/SecretCache.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppDistributionService {

namespace {

QString keyService()
{
    return QString::fromLatin1(kAppStoreConnectKeyService);
}

QString keyAccount()
{
    return QString::fromLatin1(kAppStoreConnectKeyAccount);
}

// The entry as typed, when it makes a usable key: a ten-character key ID, an issuer and
// the path of an existing key file (stored normalised, "~" expanded). Blocking (looks
// at the file).
std::optional<AppStoreConnectAPIKey> acceptedKey(const QStringList& typed)
{
    // Guards the at() calls below, which need three entries in the order of the form's fields.
    if (typed.size() != 3)
        return std::nullopt;
    const QString keyID = Text::trimmed(typed.at(0));
    const QString issuerID = Text::trimmed(typed.at(1));
    const QString path = Text::trimmed(typed.at(2));
    // Only the key ID has a fixed length; the issuer is not checked for the UUID shape that the
    // form suggests.
    if (Text::length(keyID) != 10 || issuerID.isEmpty() || path.isEmpty())
        return std::nullopt;
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // isFile() turns down a directory as well as a path that does not exist.
    if (normalized.isEmpty() || !QFileInfo(normalized).isFile())
        return std::nullopt;
    return AppStoreConnectAPIKey{keyID, issuerID, normalized};
}

} // namespace

QCoro::Task<std::optional<AppStoreConnectAPIKey>> loadAppStoreConnectAPIKey()
{
    auto read = [] { return SecretCache::shared().read(keyService(), keyAccount()); };
    const SecretRead stored = co_await runBlocking(QCoreApplication::instance(), std::move(read));
    if (!stored.isFound())
        co_return std::nullopt;
    // Stored text that does not parse as a key gives none, so callers treat it like an absent
    // entry.
    co_return AppStoreConnectAPIKey::fromJson(stored.secret.toUtf8());
}

QCoro::Task<std::optional<AppStoreConnectAPIKey>> promptForAppStoreConnectAPIKey(
    std::optional<AppStoreConnectAPIKey> existing)
{
    // A key passed in spares the store lookup; without one the form starts from the stored key, or
    // blank if there is none.
    if (!existing)
        existing = co_await loadAppStoreConnectAPIKey();
    const AppStoreConnectAPIKey shown = existing.value_or(AppStoreConnectAPIKey{});
    // A worker waits on the window-modal form and checks the entry's key file.
    auto ask = [shown]() -> std::optional<AppStoreConnectAPIKey> {
        const std::optional<QStringList> typed = Dialogs::form(
            QStringLiteral("App Store Connect API Credentials"),
            QStringLiteral("Enter Key ID, Issuer ID, and absolute path to your .p8 key file."),
            {{QStringLiteral("Key ID (10 chars)"), shown.keyID},
             {QStringLiteral("Issuer ID (UUID)"), shown.issuerID},
             {QStringLiteral("/absolute/path/AuthKey_XXXXXX.p8"), shown.privateKeyPath}},
            QStringLiteral("Save"));
        if (!typed)
            return std::nullopt;
        return acceptedKey(*typed);
    };
    const std::optional<AppStoreConnectAPIKey> key = co_await runBlocking(QCoreApplication::instance(), std::move(ask));
    // None stands for a cancelled form as well as a refused entry. Either way the stored key is
    // left as it was.
    if (!key)
        co_return std::nullopt;
    // The cache takes the key at once and writes it behind; a refused write costs this
    // run nothing, and the cache then forgets the key again.
    SecretCache::shared().set(keyService(), keyAccount(), QString::fromUtf8(key->toJson()));
    co_return key;
}

QCoro::Task<std::optional<AppStoreConnectAPIKey>> maybePromptForAppStoreConnectAPIKey()
{
    std::optional<AppStoreConnectAPIKey> stored = co_await loadAppStoreConnectAPIKey();
    if (stored)
        co_return stored;
    if (hasOfferedAPIKeyPromptThisLaunch)
        co_return std::nullopt;
    // Set before the dialog is awaited, because a second call may run while this one is suspended
    // and would otherwise show the offer again. Skipping therefore also counts for the rest of the
    // launch.
    hasOfferedAPIKeyPromptThisLaunch = true;
    auto offer = [] {
        return Dialogs::question(QStringLiteral("App Store Connect API Key (Optional)"),
                                 QStringLiteral("Add an App Store Connect API key for deeper validation checks "
                                                "(altool/notarytool).\nStored securely in Keychain."),
                                 QStringLiteral("Add Key"), QStringLiteral("Skip"));
    };
    const bool add = co_await runBlocking(QCoreApplication::instance(), std::move(offer));
    if (!add)
        co_return std::nullopt;
    co_return co_await promptForAppStoreConnectAPIKey(std::nullopt);
}

} // namespace AppDistributionService
