#include "services/routing/AnsweringModel.h"

#include "platform/SecretCache.h"
#include "services/ai/FrontierModelStore.h"

#include <QObject>
#include <QUrl>

namespace AnsweringModel {

namespace {

// The host a base URL names, or the text itself when it names none.
QString serverOf(const QString& baseURL)
{
    const QUrl url(baseURL);
    const QString host = url.host();
    if (host.isEmpty())
        return baseURL;
    return url.port() > 0 ? host + QLatin1Char(':') + QString::number(url.port()) : host;
}

} // namespace

std::optional<Remote> remote()
{
    const bool hasKey = !FrontierModelStore::apiKey().trimmed().isEmpty();
    if (!FrontierModelStore::enabled() && !hasKey)
        return std::nullopt;
    Remote remote;
    remote.model = FrontierModelStore::model();
    remote.name = FrontierProviders::displayName(FrontierModelStore::provider()) + QStringLiteral(" \u00B7 ")
        + remote.model;
    remote.hasKey = hasKey;
    remote.answers = FrontierModelStore::isActive();
    return remote;
}

QUuid remoteRowID()
{
    static const QUuid id = QUuid::fromString(QStringLiteral("F0000001-0000-4000-8000-000000000001"));
    return id;
}

QString describe(const ModelProfile& active, const std::optional<ModelAnswer>& last)
{
    const std::optional<Remote> frontier = remote();
    const bool frontierAnswers = frontier && frontier->answers;
    if (!last)
        return frontierAnswers ? QStringLiteral("Frontier: ") + frontier->name : route(active);
    QString next;
    if (frontierAnswers)
        next = QStringLiteral("Frontier: ") + frontier->name;
    else if (last->profileID == active.id && !last->model.isEmpty())
        next = last->model;
    else
        next = firstModel(active);
    // A route that set no server (a remote provider's own client) is named by its model.
    const QString answered = !last->server.isEmpty() ? serverOf(last->server) : last->model;
    if (answered.isEmpty())
        return next + QStringLiteral(" \u00B7 a model answered");
    return next + QStringLiteral(" \u00B7 answered by ") + answered;
}

QString firstModel(const ModelProfile& profile)
{
    return profile.provider == AIProviderKind::ollama ? profile.modelID : ModelProfile::composerFast().modelID;
}

QString route(const ModelProfile& profile)
{
    // The model client asks Ollama first: with the profile's own model when it is an
    // Ollama profile, else with the default local model.
    const bool ollama = profile.provider == AIProviderKind::ollama;
    const ModelProfile local = ollama ? profile : ModelProfile::composerFast();
    QString line = firstModel(profile) + QStringLiteral(" \u00B7 ") + serverOf(local.baseURL);
    if (!ollama)
        line += QStringLiteral(" \u2192 ") + profile.modelID + QStringLiteral(" \u00B7 ") + serverOf(profile.baseURL);
    else if (profile.smartRoute && !profile.fallbackURL.isEmpty())
        line += QStringLiteral(" \u2192 ") + serverOf(profile.fallbackURL);
    return line;
}

void watch(QObject* context, const std::function<void()>& onChange)
{
    namespace Settings = FrontierModelStore::Settings;
    Settings::enabled.watch(context, [onChange](bool) { onChange(); });
    Settings::provider.watch(context, [onChange](const QString&) { onChange(); });
    Settings::model.watch(context, [onChange](const QString&) { onChange(); });
    Settings::customBaseURL.watch(context, [onChange](const QString&) { onChange(); });
    // Queued: reading the key may itself store it (a key left in the defaults by an
    // earlier version moves to the secret store), and a re-read inside that store's
    // change signal would move it again, and again.
    const SecretKey key = FrontierModelStore::apiKeySecret();
    QObject::connect(
        &SecretCache::shared(), &SecretCache::changed, context,
        [key, onChange](const QString& service, const QString& account) {
            if (service == key.service && account == key.account)
                onChange();
        },
        Qt::QueuedConnection);
}

} // namespace AnsweringModel
