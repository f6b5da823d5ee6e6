#include "services/ai/AIClient.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "platform/UrlText.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierChat.h"
#include "services/ai/FrontierCooldown.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/ai/OllamaChatClient.h"
#include "services/ai/OllamaEndpoints.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/ai/PublicChatClient.h"
#include "services/ai/RemoteChatWire.h"
#include "services/ai/RouteLog.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>

namespace AIClient {

namespace {

using namespace std::chrono_literals;

// One Ollama attempt (its busy retries included) may take as long as the model session's
// whole-request limit.
constexpr std::chrono::milliseconds kOllamaTurnLimit = 600s;

// The text of an error that says nothing more than where it came from.
const QString& unspecifiedErrorText()
{
    static const QString text = QStringLiteral("The operation couldn’t be completed. (AIClient error 1.)");
    return text;
}

bool sameHost(const QString& a, const QString& b)
{
    const QString hostA = QUrl(Text::trimmed(a)).host();
    return !hostA.isEmpty() && hostA.compare(QUrl(Text::trimmed(b)).host(), Qt::CaseInsensitive) == 0;
}

// The key the legacy gateway may receive: the fallback key, which is entered for the
// vendor's servers; the profile's own key only when the profile points at that gateway.
QString legacyGatewayKey(const ModelProfile& profile)
{
    if (!profile.fallbackApiKey.isEmpty())
        return profile.fallbackApiKey;
    return sameHost(profile.baseURL, legacyGatewayBase()) ? profile.apiKey : QString();
}

class Turn {
public:
    Turn(const ModelProfile& profile, AgentMode mode, const AIMessages& messages,
         const std::optional<QJsonArray>& tools, const AITextCallback& onDelta, const AITextCallback& onRoute,
         const CancelToken* cancel)
        : m_profile(profile)
        , m_mode(mode)
        , m_messages(messages)
        , m_tools(tools)
        , m_onDelta(onDelta)
        , m_onRoute(onRoute)
        , m_cancel(cancel)
    {
    }

    AIOutcome<AIChatResult> run()
    {
        if (auto answer = frontier())
            return *answer;
        if (stopped())
            return cancelled();

        const bool ollamaProfile = m_profile.provider == AIProviderKind::ollama;
        const ModelProfile local = ollamaProfile ? m_profile : ModelProfile::composerFast();
        m_preferred = local.modelID;
        m_primary = local.baseURL;

        for (auto step : {&Turn::chosenServer, &Turn::firstOllama, &Turn::ollamaChain, &Turn::gateway,
                          &Turn::legacyGateway, &Turn::ownServer}) {
            if (auto answer = (this->*step)())
                return *answer;
            if (stopped())
                return cancelled();
        }
        return aggregateError();
    }

private:
    using Answer = std::optional<AIOutcome<AIChatResult>>;

    void route(const QString& message) const
    {
        if (m_onRoute)
            m_onRoute(message);
    }

    bool stopped() const { return m_cancel && m_cancel->isCancelled(); }
    static AIClientError cancelled() { return transportError(HttpClient::TransportError::Cancelled); }

    // A route that was asked and failed: it becomes the last error, and the failure is
    // named in the turn's error when no route answers.
    void fail(const QString& routeName, const AIClientError& error)
    {
        m_lastError = error;
        m_failures.append(routeName + QStringLiteral(": ") + friendly(error));
    }

    // A route that was asked and did not answer: `line` tells the user, and the walk goes
    // on. A request cancelled under it is no failure of the server: the turn ends with
    // the cancel, and no line or failure names the server as having failed.
    Answer notAnswered(const QString& routeName, const QString& line, const AIClientError& error)
    {
        if (error.isCancelled())
            return AIOutcome<AIChatResult>(error);
        route(line);
        fail(routeName, error);
        return std::nullopt;
    }

    Answer frontier()
    {
        if (!FrontierModelStore::isActive())
            return std::nullopt;
        const QString provider = FrontierProviders::displayName(FrontierModelStore::provider());
        const QString model = FrontierModelStore::model();
        if (FrontierCooldown::active()) {
            route(QStringLiteral("Frontier ") + provider + QStringLiteral(" over quota — using local models this step"));
            RouteLog::append(QStringLiteral("SKIP frontier (cooldown)"));
            m_failures.append(provider + QStringLiteral(": resting after a rate limit"));
            return std::nullopt;
        }

        route(QStringLiteral("Frontier: ") + provider + QStringLiteral(" · ") + model);
        RouteLog::append(QStringLiteral("CALL frontier ") + model + QStringLiteral(" ~")
                         + QString::number(conversationChars(m_messages) / 4) + QStringLiteral(" tok, tools=")
                         + QString::number(m_tools ? m_tools->size() : 0));
        AIOutcome<AIChatResult> outcome = frontierChat(m_mode, m_messages, m_tools, m_onDelta, m_cancel);
        if (outcome.ok()) {
            route(QStringLiteral("Connected via ") + provider + QStringLiteral(" (") + model + QLatin1Char(')'));
            RouteLog::append(QStringLiteral("OK frontier ") + model + QStringLiteral(" — wrote real reply"));
            return outcome;
        }

        const AIClientError& error = outcome.error();
        if (isAuthFailure(error)) {
            route(QStringLiteral("Frontier key rejected — fix API key in Settings → Models"));
            return outcome;
        }
        if (error.isCancelled())
            return outcome;
        if (isRateLimitError(error)) {
            // As long as the provider asked, when it said.
            const int seconds = std::max(1, error.retryAfterSeconds.value_or(FrontierCooldown::kSeconds));
            FrontierCooldown::start(seconds);
            route(QStringLiteral("Frontier ") + provider + QStringLiteral(" hit its rate limit — local models for ")
                  + QString::number(seconds) + QStringLiteral(" s…"));
            RouteLog::append(QStringLiteral("RATE-LIMIT frontier: ") + Text::prefix(error.description, 160));
        } else {
            route(QStringLiteral("Frontier ") + provider + QStringLiteral(" failed (") + friendly(error)
                  + QStringLiteral(") — trying local models…"));
            RouteLog::append(QStringLiteral("FAIL frontier: ") + Text::prefix(error.description, 160));
        }
        fail(provider, error);
        return std::nullopt;
    }

    Answer ollamaAt(const QString& base, const QString& model)
    {
        m_askedOllama.insert(base + QLatin1Char('\n') + model);
        AIOutcome<AIChatResult> outcome
            = ollamaChat(base, model, m_mode, m_messages, m_tools, m_onDelta, m_cancel, kOllamaTurnLimit);
        if (outcome.ok()) {
            route(QStringLiteral("Connected via ") + base + QStringLiteral(" · ") + model);
            return AIOutcome<AIChatResult>(outcome.value().withConnectedVia(base));
        }
        return notAnswered(QStringLiteral("Ollama ") + model + QStringLiteral(" @ ") + base,
                           model + QStringLiteral(" @ ") + base + QStringLiteral(": ") + friendly(outcome.error()),
                           outcome.error());
    }

    // The vendor gateway, when its status check answers. `intro` names why it is asked,
    // `connected` how its answer is reported.
    Answer publicGateway(const QString& intro, const QString& connected)
    {
        if (!isPublicChatReachable(m_cancel))
            return std::nullopt;
        const QString host = publicChatHost();
        route(intro);
        AIOutcome<AIChatResult> outcome = publicChat(m_mode, m_messages, m_tools, m_onDelta, m_cancel);
        if (outcome.ok()) {
            route(connected);
            return outcome;
        }
        return notAnswered(host, host + QStringLiteral(": ") + friendly(outcome.error()), outcome.error());
    }

    // The server and model the profile names, asked before any other: they are what the
    // user chose. An Ollama profile's server is asked for its model when it lists it; an
    // OpenAI-compatible profile's own server when it has its key. Otherwise, or when it
    // fails, the walk below looks for another server, and the failure is named.
    Answer chosenServer()
    {
        if (m_profile.provider == AIProviderKind::openAICompatible) {
            m_ownServerAsked = true;
            return askOwnServer();
        }
        if (m_profile.provider != AIProviderKind::ollama)
            return std::nullopt;
        const QString base = UrlText::trimSlashes(m_profile.baseURL);
        const QString& wanted = m_profile.modelID;
        // The local-network host's "32b" models are too large for it: the walk picks another.
        if (base.isEmpty() || wanted.isEmpty()
            || (isLanHost(base) && wanted.contains(QLatin1String("32b"), Qt::CaseInsensitive)))
            return std::nullopt;
        const AIOutcome<QStringList> listed = listOllamaModels(base, m_cancel);
        const QString name = QStringLiteral("Ollama ") + wanted + QStringLiteral(" @ ") + base;
        if (!listed.ok()) {
            Answer end = notAnswered(
                name, wanted + QStringLiteral(" @ ") + base + QStringLiteral(": ") + friendly(listed.error()),
                listed.error());
            if (!end)
                m_downServers.insert(base);
            return end;
        }
        for (const QString& model : listed.value()) {
            if (!ollamaModelMatches(model, wanted))
                continue;
            route(QStringLiteral("Ollama ") + model + QStringLiteral(" @ ") + base);
            return askOllama(base, model);
        }
        const QString missing = base + QStringLiteral(" does not list ") + wanted;
        route(missing);
        m_failures.append(name + QStringLiteral(": not listed there"));
        return std::nullopt;
    }

    Answer firstOllama()
    {
        const std::optional<QString> base = resolveOllamaTarget(m_preferred, m_primary, m_cancel);
        if (!base)
            return std::nullopt;
        const AIOutcome<QStringList> listed = listOllamaModels(*base, m_cancel);
        const QString model = LocalOllamaStore::modelForTurn(m_messages, m_tools, m_preferred,
                                                             listed.ok() ? listed.value() : QStringList());
        // The chosen server has had its turn with this model.
        if (m_askedOllama.contains(*base + QLatin1Char('\n') + model))
            return std::nullopt;
        route(QStringLiteral("Ollama ") + model + QStringLiteral(" @ ") + *base);
        return askOllama(*base, model);
    }

    // One Ollama request and, when the server is busy, the vendor gateway.
    Answer askOllama(const QString& base, const QString& model)
    {
        if (auto answer = ollamaAt(base, model))
            return answer;
        if (!isOllamaBusyError(*m_lastError) || stopped() || m_busyGatewayAsked)
            return std::nullopt;
        m_busyGatewayAsked = true;
        const QString host = publicChatHost();
        return publicGateway(QStringLiteral("Ollama busy — trying ") + host + QStringLiteral("…"),
                             QStringLiteral("Connected via ") + host + QStringLiteral(" (Ollama busy fallback)"));
    }

    // Only the first server of the chain with a model to try gets an attempt: a failure
    // there goes on to the gateway, not down the chain. A server and model this turn has
    // asked already are not asked again: their answer (a busy server after its retries, a
    // missing model, a refused request) would be the same.
    Answer ollamaChain()
    {
        for (const QString& base : ollamaEndpointChain(m_primary)) {
            const QStringList names = modelsToTry(m_preferred, base, m_cancel);
            if (names.isEmpty())
                continue;
            const QString model = names.first();
            // A server that could not even list its models, or was asked for this model
            // already, would answer the same again.
            if (m_downServers.contains(base) || m_askedOllama.contains(base + QLatin1Char('\n') + model))
                return std::nullopt;
            route(QStringLiteral("Trying Ollama ") + model + QStringLiteral(" at ") + base + QStringLiteral("…"));
            return ollamaAt(base, model);
        }
        return std::nullopt;
    }

    Answer gateway()
    {
        const QString host = publicChatHost();
        return publicGateway(QStringLiteral("LAN models unavailable — trying ") + host + QStringLiteral("…"),
                             QStringLiteral("Connected via ") + host);
    }

    Answer legacyGateway()
    {
        const QString key = legacyGatewayKey(m_profile);
        if (key.isEmpty())
            return std::nullopt;
        const QString hostPort = legacyGatewayHostPort();
        route(QStringLiteral("Trying legacy ") + hostPort + QStringLiteral(" (Open WebUI key)…"));
        AIOutcome<AIChatResult> outcome
            = openAIChat(legacyGatewayBase(), m_profile.modelID, key, m_mode, m_messages, m_tools, m_onDelta, m_cancel);
        const QString name = QStringLiteral("legacy ") + hostPort;
        if (outcome.ok()) {
            route(QStringLiteral("Connected via ") + hostPort);
            return AIOutcome<AIChatResult>(outcome.value().withConnectedVia(hostPort));
        }
        const QString line = isAuthFailure(outcome.error())
            ? QStringLiteral("Legacy 8443 skipped — invalid API key (local tools still work)")
            : QStringLiteral("Legacy ") + hostPort + QStringLiteral(" failed: ") + friendly(outcome.error());
        return notAnswered(name, line, outcome.error());
    }

    // The profile's own OpenAI-compatible server, with the key entered for it. A base on
    // port 8443 is the legacy gateway, asked just before.
    Answer ownServer()
    {
        if (m_ownServerAsked)
            return std::nullopt;
        return askOwnServer();
    }

    Answer askOwnServer()
    {
        const QString& base = m_profile.baseURL;
        if (m_profile.provider != AIProviderKind::openAICompatible || m_profile.apiKey.isEmpty()
            || base.contains(QLatin1String("8443")))
            return std::nullopt;
        route(QStringLiteral("Trying ") + base + QStringLiteral("…"));
        const AIKeyOwner owner{m_profile.name,
                               QStringLiteral("Settings → Models → ") + m_profile.name + QStringLiteral(" → Edit → API key")};
        AIOutcome<AIChatResult> outcome = openAIChat(base, m_profile.modelID, m_profile.apiKey, m_mode, m_messages,
                                                     m_tools, m_onDelta, m_cancel, owner);
        if (outcome.ok()) {
            route(QStringLiteral("Connected via ") + base);
            return AIOutcome<AIChatResult>(outcome.value().withConnectedVia(base));
        }
        return notAnswered(base, base + QStringLiteral(": ") + friendly(outcome.error()), outcome.error());
    }

    // Names every route that was asked and why it failed, the remote provider's own
    // reason among them: the last one alone would hide it behind a local server that
    // is merely off.
    AIClientError aggregateError() const
    {
        const QString last = m_failures.isEmpty() ? unspecifiedErrorText() : m_failures.join(QStringLiteral("; "));
        QString lanOllama = lanOllamaBaseURL();
        lanOllama.remove(0, lanOllama.indexOf(QLatin1String("://")) + 3);
        return aiError(QStringLiteral("All AI endpoints failed (") + last + QStringLiteral("). ")
                       + QStringLiteral("Local file/Xcode UI tools still run, but model inference stays on the server. ")
                       + QStringLiteral("Fix Ollama at ") + lanOllama + QStringLiteral(" or use ") + publicChatHost()
                       + QStringLiteral(" when online."));
    }

    const ModelProfile& m_profile;
    const AgentMode m_mode;
    const AIMessages& m_messages;
    const std::optional<QJsonArray>& m_tools;
    const AITextCallback& m_onDelta;
    const AITextCallback& m_onRoute;
    const CancelToken* m_cancel;
    QString m_preferred;
    QString m_primary;
    std::optional<AIClientError> m_lastError;
    QStringList m_failures;
    QSet<QString> m_askedOllama; // base URL + "\n" + model of every Ollama request made
    QSet<QString> m_downServers; // Ollama servers that could not list their models
    bool m_ownServerAsked = false;
    bool m_busyGatewayAsked = false;
};

// `fn` called on `relay`'s thread instead of the calling one, unless `context` is gone.
AITextCallback postedTo(const std::shared_ptr<QObject>& relay, const QPointer<QObject>& context, AITextCallback fn)
{
    if (!fn)
        return {};
    return [relay, context, fn = std::move(fn)](const QString& text) {
        QMetaObject::invokeMethod(
            relay.get(),
            [context, fn, text] {
                if (context)
                    fn(text);
            },
            Qt::QueuedConnection);
    };
}

} // namespace

AIOutcome<AIChatResult> chat(const ModelProfile& profile, AgentMode mode, const AIMessages& messages,
                             const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                             const AITextCallback& onRoute, const CancelToken* cancel)
{
    return Turn(profile, mode, messages, tools, onDelta, onRoute, cancel).run();
}

QCoro::Task<AIOutcome<AIChatResult>> chatTask(QObject* context, ModelProfile profile, AgentMode mode,
                                              AIMessages messages, std::optional<QJsonArray> tools,
                                              AITextCallback onDelta, AITextCallback onRoute, CancelToken cancel)
{
    // Lives on this thread; the worker's last callback may still hold it, so it is
    // deleted through the event loop, after the callbacks queued on it.
    const std::shared_ptr<QObject> relay(new QObject, [](QObject* object) { object->deleteLater(); });
    const QPointer<QObject> guard(context);
    AITextCallback delta = postedTo(relay, guard, std::move(onDelta));
    AITextCallback routes = postedTo(relay, guard, std::move(onRoute));
    auto turn = [profile = std::move(profile), mode, messages = std::move(messages), tools = std::move(tools),
                 delta = std::move(delta), routes = std::move(routes)](const CancelToken& token) {
        return chat(profile, mode, messages, tools, delta, routes, &token);
    };
    // Awaited into a local: g++ 12 frees the temporary of a `co_return co_await` twice.
    AIOutcome<AIChatResult> outcome = co_await runBlocking(context, std::move(turn), std::move(cancel));
    co_return outcome;
}

} // namespace AIClient
