#include "services/remote/SSHHostRegistry.h"

#include "platform/BoundedFile.h"
#include "platform/JsonFields.h"
#include "platform/PlatformPaths.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace SSHHostRegistry {

namespace {

std::optional<SSHHostProfile> decodeProfile(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue user = object.value(QLatin1String("user"));
    const QJsonValue auth = object.value(QLatin1String("auth"));
    if (!user.isString() || !auth.isString())
        return std::nullopt;
    SSHHostProfile profile;
    profile.user = user.toString();
    profile.auth = auth.toString();
    if (!JsonFields::readOptionalText(object, "identity_file", profile.identityFile)
        || !JsonFields::readOptionalText(object, "password_file", profile.passwordFile)
        || !JsonFields::readOptionalText(object, "resolve_host", profile.resolveHost)
        || !JsonFields::readOptionalText(object, "gcp_instance", profile.gcpInstance)
        || !JsonFields::readOptionalText(object, "gcp_zone", profile.gcpZone))
        return std::nullopt;
    return profile;
}

QString defaultUser()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("root") : user;
}

} // namespace

QString profilePath()
{
    return PlatformPaths::applicationSupport() + QStringLiteral("/host_profiles.json");
}

QHash<QString, SSHHostProfile> loadProfiles()
{
    QFile file(profilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    QHash<QString, SSHHostProfile> profiles;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto profile = decodeProfile(it.value());
        if (!profile)
            return {};
        const QString alias = it.key().toLower();
        if (!profiles.contains(alias)) // of two aliases differing in case, the first in key order wins
            profiles.insert(alias, *profile);
    }
    return profiles;
}

QString readPassword(const SSHHostProfile& profile)
{
    if (profile.auth != QLatin1String("password") || !profile.passwordFile)
        return {};
    // The stored path may name anything by now; a password file is a few bytes.
    const auto bytes = BoundedFile::read(WorkspaceBoundaryGuard::normalizeWorkspacePath(*profile.passwordFile),
                                         64 * 1024);
    return bytes ? Text::trimmed(QString::fromUtf8(*bytes)) : QString();
}

SSHHostProfile defaultGuess(const QString& host)
{
    Q_UNUSED(host);
    SSHHostProfile profile;
    profile.user = defaultUser();
    profile.auth = QStringLiteral("key");
    profile.identityFile = QStringLiteral("~/.ssh/google_compute_engine");
    return profile;
}

ResolvedTarget resolve(const QString& hostOrAlias)
{
    const QHash<QString, SSHHostProfile> profiles = loadProfiles();
    const auto found = profiles.constFind(hostOrAlias.toLower());
    const SSHHostProfile profile = found != profiles.constEnd() ? *found : defaultGuess(hostOrAlias);
    ResolvedTarget target;
    target.host = profile.resolveHost ? *profile.resolveHost : hostOrAlias;
    target.user = profile.user;
    target.identityFile = WorkspaceBoundaryGuard::normalizeWorkspacePath(profile.identityFile.value_or(QString()));
    target.password = readPassword(profile);
    target.gcpInstance = profile.gcpInstance.value_or(QString());
    target.gcpZone = profile.gcpZone.value_or(QString());
    return target;
}

QString describe(const QString& hostOrAlias)
{
    const ResolvedTarget target = resolve(hostOrAlias);
    QStringList lines{QStringLiteral("SSH profile for ") + hostOrAlias, QStringLiteral("host: ") + target.host,
                      QStringLiteral("user: ") + target.user};
    if (!target.identityFile.isEmpty())
        lines.append(QStringLiteral("identity: ") + target.identityFile);
    if (!target.password.isEmpty())
        lines.append(QStringLiteral("auth: password (sshpass)"));
    if (!target.gcpInstance.isEmpty())
        lines.append(QStringLiteral("gcp: ") + target.gcpInstance + QStringLiteral(" @ ") + target.gcpZone);
    return lines.join(QLatin1Char('\n'));
}

} // namespace SSHHostRegistry
