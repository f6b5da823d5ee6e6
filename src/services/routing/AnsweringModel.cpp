#include "services/routing/AnsweringModel.h"

#include "platform/SecretCache.h"
#include "platform/UrlText.h"
#include "services/ai/FrontierModelStore.h"
#include "services/routing/ModelRegistry.h"

#include <QObject>
#include <QUrl>

namespace AnsweringModel {

QString serverOf(const QString& baseURL)
{
    const QUrl url(baseURL);
    const QString host = url.host();
    if (host.isEmpty())
        return baseURL;
    return url.port() > 0 ? host + QLatin1Char(':') + QString::number(url.port()) : host;
}

namespace {

// The model client asks an OpenAI-compatible profile's own server first only with its key,
// and never a base on the legacy gateway's port.
bool asksOwnOpenAIServer(const ModelProfile& profile)
{
    return profile.provider == AIProviderKind::openAICompatible && !profile.apiKey.isEmpty()
        && !profile.baseURL.contains(QLatin1String("8443"));
}

bool asksOwnServer(const ModelProfile& profile)
{
    return profile.provider == AIProviderKind::ollama || asksOwnOpenAIServer(profile);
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

Plan plan(const ModelRegistry& registry, bool autoRoute, bool useAllModels)
{
    const ModelProfile active = registry.activeProfile();
    const ModelProfile routed = registry.profileForTask(QString(), autoRoute);
    Plan result{routed, QString()};
    if (useAllModels)
        result.reason = QStringLiteral("Use All Models");
    else if (routed.id != active.id)
        result.reason = registry.agentMode() == AgentMode::max ? QStringLiteral("MAX Mode") : QStringLiteral("Auto");
    return result;
}

QString describe(const Plan& plan, const std::optional<ModelAnswer>& last)
{
    const std::optional<Remote> frontier = remote();
    const bool frontierAnswers = frontier && frontier->answers;
    const QString why = plan.reason.isEmpty() ? QString() : plan.reason + QStringLiteral(" → ");
    if (!last) {
        if (frontierAnswers)
            return QStringLiteral("Frontier: ") + frontier->name;
        return why + (why.isEmpty() ? QString() : plan.profile.name + QStringLiteral(": ")) + route(plan.profile);
    }
    // A route that set no server (a remote provider's own client) is named by its model.
    const QString server = last->server.isEmpty() ? QString() : serverOf(last->server);
    const QString model = last->model.isEmpty() ? QStringLiteral("a model") : last->model;
    const QString answered = server.isEmpty() ? model + QStringLiteral(" answered")
                                              : model + QStringLiteral(" answered by ") + server;
    if (frontierAnswers) {
        const bool sameModel = last->model == frontier->model && server.isEmpty();
        return sameModel ? answered : answered + QStringLiteral(" · next asks Frontier: ") + frontier->name;
    }
    if (firstModel(plan.profile) == last->model && firstServer(plan.profile) == server)
        return answered;
    return answered + QStringLiteral(" · next asks ") + why + asked(plan.profile);
}

QString firstModel(const ModelProfile& profile)
{
    return asksOwnServer(profile) ? profile.modelID : ModelProfile::composerFast().modelID;
}

QString firstServer(const ModelProfile& profile)
{
    return serverOf(asksOwnServer(profile) ? profile.baseURL : ModelProfile::composerFast().baseURL);
}

QString asked(const ModelProfile& profile)
{
    return firstModel(profile) + QStringLiteral(" @ ") + firstServer(profile);
}

QString callLabel(const ModelProfile& profile)
{
    const QString model = firstModel(profile);
    if (profile.name.isEmpty() || profile.name.compare(model, Qt::CaseInsensitive) == 0)
        return asked(profile);
    return profile.name + QStringLiteral(" \u00B7 ") + asked(profile);
}

bool sameRoute(const ModelProfile& a, const ModelProfile& b)
{
    return a.provider == b.provider && firstModel(a) == firstModel(b)
        && UrlText::trimSlashes(a.baseURL) == UrlText::trimSlashes(b.baseURL);
}

QString route(const ModelProfile& profile)
{
    // The model client asks the profile's own server first (an Ollama profile's, or an
    // OpenAI-compatible one's with its key), then the default local model on the
    // local-network host; a profile of another kind only the latter.
    QString line = firstModel(profile) + QStringLiteral(" \u00B7 ") + firstServer(profile);
    if (asksOwnOpenAIServer(profile))
        line += QStringLiteral(" \u2192 ") + asked(ModelProfile::composerFast());
    else if (profile.provider == AIProviderKind::ollama && profile.smartRoute && !profile.fallbackURL.isEmpty())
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
