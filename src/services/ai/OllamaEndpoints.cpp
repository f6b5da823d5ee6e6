/*
 * Finds an Ollama server that answers and ranks the model names to try on it.
 * resolveOllamaTarget() walks the endpoint chain, probing a server before it asks for the model
 * list; modelsToTry() then orders the list of one server. Wanted ids are compared with listed
 * names through ollamaModelMatches(), and on the local-network host models that mention "32b" are
 * held back where there is another choice.
 */
#include "services/ai/OllamaEndpoints.h"

#include "services/ai/AIEndpoints.h"
#include "platform/CancelToken.h"
#include "platform/UrlText.h"
#include "services/ai/AIHttp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace AIClient {

namespace {

using namespace std::chrono_literals;

// Lets "Llama3.2:latest" and "llama3.2" compare as equal.
QString normalForm(const QString& name)
{
    return name.toLower().remove(QStringLiteral(":latest"));
}

bool mentions32b(const QString& name)
{
    return name.contains(QLatin1String("32b"), Qt::CaseInsensitive);
}

} // namespace

// The order of the arguments matters: a listed "qwen3:14b" matches the wanted "qwen3", but a
// listed "qwen3" does not match the wanted "qwen3:14b".
bool ollamaModelMatches(const QString& name, const QString& wantedID)
{
    const QString listed = normalForm(name);
    const QString wanted = normalForm(wantedID);
    if (listed == wanted || listed.startsWith(wanted + QLatin1Char(':')))
        return true;
    // Every string contains the empty one, so without the first test an empty id would match any
    // model.
    return !wanted.isEmpty() && listed.contains(wanted);
}

QStringList ollamaEndpointChain(const QString& primary)
{
    QStringList chain;
    for (const QString& candidate : {lanOllamaBaseURL(), primary, localOllamaBaseURL()}) {
        const QString trimmed = UrlText::trimSlashes(candidate);
        // Compared after trimming, so a primary that differs from an earlier entry just by a slash
        // at its end is not added twice.
        if (!trimmed.isEmpty() && !chain.contains(trimmed))
            chain.append(trimmed);
    }
    return chain;
}

AIOutcome<QStringList> listOllamaModels(const QString& baseURL, const CancelToken* cancel)
{
    const auto url = endpointURL(baseURL, QStringLiteral("/api/tags"));
    if (!url)
        return aiError(QStringLiteral("Bad URL"));
    const HttpClient::Response response = get(*url, 15s, cancel);
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    if (response.status != 200)
        return aiError(QStringLiteral("Ollama HTTP %1").arg(response.status));
    const AIOutcome<QJsonValue> json = parseJsonBody(response.body);
    if (!json.ok())
        return json.error();
    QStringList names;
    const QJsonValue models = json.value().toObject().value(QStringLiteral("models"));
    // A reply without a model list is a success with no names, not an error; callers have to check
    // for both.
    if (!models.isArray())
        return names;
    for (const QJsonValue& model : models.toArray()) {
        if (!model.isObject())
            return QStringList(); // a list of anything but objects is no model list
        const QJsonValue name = model.toObject().value(QStringLiteral("name"));
        if (name.isString())
            names.append(name.toString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isOllamaReachable(const QString& baseURL, const CancelToken* cancel)
{
    const QString trimmed = UrlText::trimSlashes(baseURL);
    const auto url = endpointURL(trimmed, QStringLiteral("/api/tags"));
    if (!url)
        return false;
    // A server on this machine answers fast or not at all, so it gets the shorter limit of 1.5
    // seconds instead of 4.
    const bool loopback = trimmed.contains(QLatin1String("127.0.0.1"))
                          || trimmed.contains(QLatin1String("localhost"));
    const HttpClient::Response response = get(*url, loopback ? 1500ms : 4000ms, cancel);
    return response.error == HttpClient::TransportError::None && response.status == 200;
}

std::optional<QString> resolveOllamaTarget(const QString&, const QString& primary,
                                           const CancelToken* cancel)
{
    for (const QString& base : ollamaEndpointChain(primary)) {
        // Checked before each server, so that a cancel ends the walk instead of failing one probe
        // after another.
        if (cancel && cancel->isCancelled())
            return std::nullopt;
        if (!isOllamaReachable(base, cancel))
            continue;
        const AIOutcome<QStringList> listed = listOllamaModels(base, cancel);
        // A failed listing is treated like an empty one: the walk goes on to the next server.
        const QStringList names = listed.ok() ? listed.value() : QStringList();
        if (names.isEmpty())
            continue;
        if (!isLanHost(base))
            return base;
        const QString coder = lanCoderModelID();
        // The local-network host needs one name that is the coder model or does not mention "32b".
        // If the coder is "qwen2.5-coder:7b" and the host lists just "qwen2.5-coder:32b", it is
        // passed over.
        for (const QString& name : names) {
            if (ollamaModelMatches(name, coder) || !mentions32b(name))
                return base;
        }
    }
    return std::nullopt;
}

QStringList modelsToTry(const QString& preferred, const QString& baseURL, const CancelToken* cancel)
{
    const QString coder = lanCoderModelID();
    // Used when there is no list to choose from. A "32b" preference is swapped for the coder model
    // here whichever host is asked.
    const QString fallback = mentions32b(preferred) ? coder : preferred;
    const AIOutcome<QStringList> listed = listOllamaModels(baseURL, cancel);
    if (!listed.ok() || listed.value().isEmpty())
        return {fallback};

    QStringList pool = listed.value();
    if (isLanHost(baseURL)) {
        QStringList without32b;
        for (const QString& name : pool) {
            if (!mentions32b(name))
                without32b.append(name);
        }
        // When every listed model mentions "32b" the pool stays as it was, which keeps the result
        // from being empty.
        if (!without32b.isEmpty())
            pool = without32b;
    }

    QStringList result;
    const QStringList candidates{preferred,         coder,      QStringLiteral("deepseek-r1:14b"),
                                 QStringLiteral("qwen3:14b"), QStringLiteral("llama3.2"),
                                 QStringLiteral("mistral")};
    // A candidate adds at most one name, its first match in the sorted pool. With "mistral"
    // preferred, no coder installed and the pool "deepseek-r1:14b", "mistral:7b", "qwen3:14b", the
    // result is "mistral:7b", "deepseek-r1:14b", "qwen3:14b".
    for (const QString& candidate : candidates) {
        for (const QString& name : pool) {
            if (ollamaModelMatches(name, candidate)) {
                if (!result.contains(name))
                    result.append(name);
                // Outside the duplicate test on purpose: a match already taken also ends the
                // search, so the candidate does not go on to pull in a second, weaker match.
                break;
            }
        }
    }
    // The models no candidate asked for follow in sorted order as a last resort.
    for (const QString& name : pool) {
        if (!result.contains(name))
            result.append(name);
    }
    return result;
}

} // namespace AIClient
