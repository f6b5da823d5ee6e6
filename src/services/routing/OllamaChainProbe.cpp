/*
 * Asks Ollama servers for their model lists, one blocking request after another, and turns the
 * answers into a yes or no, a list, a changed copy of a profile or a line of text. Nothing is kept
 * between calls, so each question sends its own requests again. connectionTest() tries the
 * profile's own server through ollamaServerTest() or ownServerTest() and goes on to chainTest()
 * unless the text it got begins with "OK". That prefix steers the control flow, so rewording a
 * success text changes which servers are asked. The loops hand the cancel token to each request
 * but do not look at it themselves.
 */
#include "services/routing/OllamaChainProbe.h"

#include "platform/UrlText.h"
#include "services/ai/AIClientError.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/OllamaEndpoints.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/foundation/PlatformWords.h"

namespace OllamaChainProbe {

namespace {

// The name comparison is left to ollamaModelMatches(), the same rule ollamaServerTest() uses.
// lanModelStatus() compares by lower-case prefix instead, so the two can disagree about a name.
bool chainListHasModel(const QStringList& names, const QString& modelID)
{
    for (const QString& name : names) {
        if (AIClient::ollamaModelMatches(name, modelID))
            return true;
    }
    return false;
}

} // namespace

// For a base URL "A/" and the chain {B, A} the result is {A, B}. Skipping the chain's own entry
// for A keeps a dead server from costing two time-outs. The comparison is exact text against the
// trimmed URL.
QStringList withOwnServerFirst(const ModelProfile& profile, const QStringList& chain)
{
    const QString own = UrlText::trimSlashes(profile.baseURL);
    if (own.isEmpty())
        return chain;
    QStringList servers{own};
    for (const QString& endpoint : chain) {
        if (endpoint != own)
            servers.append(endpoint);
    }
    return servers;
}

bool anyReachable(const QStringList& chain, const CancelToken* cancel)
{
    for (const QString& endpoint : chain) {
        if (AIClient::listOllamaModels(endpoint, cancel).ok())
            return true;
    }
    return false;
}

AIOutcome<QStringList> listOnAnyEndpoint(const QStringList& chain, const CancelToken* cancel)
{
    // Stays unset only when the chain is empty, the one case that ends in the general "No Ollama
    // reachable" error. Otherwise each failure replaces the one before it.
    std::optional<AIClientError> lastError;
    for (const QString& endpoint : chain) {
        auto listed = AIClient::listOllamaModels(endpoint, cancel);
        if (listed.ok())
            return listed;
        lastError = listed.error();
    }
    if (lastError)
        return *lastError;
    return AIClient::aiError(QStringLiteral("No Ollama reachable"));
}

bool isModelAvailable(const QString& modelID, const std::optional<QString>& baseURL, const QStringList& chain,
                      const CancelToken* cancel)
{
    // A given base URL is the only server asked; its failure does not lead on to the chain.
    // Without one, the first server that answers decides alone: if A answers without the model and
    // B has it, the result is false, whereas resolve() would go on to B.
    const auto listed = baseURL ? AIClient::listOllamaModels(*baseURL, cancel) : listOnAnyEndpoint(chain, cancel);
    return listed.ok() && chainListHasModel(listed.value(), modelID);
}

ModelProfile resolve(const ModelProfile& profile, const QString& fallbackModelID, const QStringList& chain,
                     const CancelToken* cancel)
{
    if (profile.provider != AIProviderKind::ollama)
        return profile;
    ModelProfile copy = profile;
    // This swap comes before the search, so the original "32b" model is not looked for on any
    // server. A profile changed here keeps its name, because its model already equals the fallback
    // when a server is found.
    if (copy.modelID.contains(QLatin1String("32b"), Qt::CaseInsensitive))
        copy.modelID = fallbackModelID;
    // Both models are tried on one server before the next is asked, so server order outweighs
    // model choice. If the profile's own server lists only the fallback and the next one lists the
    // wanted model, the own server wins with the fallback.
    for (const QString& endpoint : withOwnServerFirst(profile, chain)) {
        // One list per endpoint answers both questions; a failed list has neither model.
        const auto listed = AIClient::listOllamaModels(endpoint, cancel);
        if (!listed.ok())
            continue;
        if (chainListHasModel(listed.value(), copy.modelID)) {
            copy.baseURL = endpoint;
            return copy;
        }
        if (chainListHasModel(listed.value(), fallbackModelID)) {
            copy.baseURL = endpoint;
            // A profile "Coder" with fallback "m:7b" comes back as "Coder → m:7b". Resolving that
            // result again does not add the suffix twice, since its model is then the fallback
            // already.
            if (copy.modelID != fallbackModelID) {
                copy.modelID = fallbackModelID;
                copy.name = profile.name + QStringLiteral(" → ") + fallbackModelID;
            }
            return copy;
        }
    }
    // No server had either model: the base URL is still the profile's, but a "32b" model remains
    // replaced. The caller gets no sign of the failure in the return value.
    return copy;
}

QString localOnlyText()
{
    return QStringLiteral("OK — local tools only (Ollama offline · no API key). Builds still run ")
           + PlatformWords::onThisMachine() + QLatin1Char('.');
}

QString connectionTest(const ModelProfile& profile, const QString& gatewayHost, const QStringList& chain,
                       const CancelToken* cancel)
{
    // The server the profile names is what the user chose and what the model client asks
    // first. When it cannot answer, the line says so first and then what answers instead.
    QString own;
    // `own` stays empty when there is no server of the profile's to test, which includes an
    // OpenAI-compatible profile without a key. Empty therefore means "not tested", not "failed".
    if (profile.provider == AIProviderKind::ollama && !UrlText::trimSlashes(profile.baseURL).isEmpty())
        own = ollamaServerTest(profile, cancel);
    else if (profile.provider == AIProviderKind::openAICompatible && !profile.apiKey.isEmpty()
             && !UrlText::trimSlashes(profile.baseURL).isEmpty())
        own = ownServerTest(profile, cancel);
    if (own.startsWith(QLatin1String("OK")))
        return own;
    // The chain's text is appended after the own server's complaint, so the joined line still
    // begins with the warning sign even when the second half says "OK".
    const QString instead = chainTest(profile, gatewayHost, chain, cancel);
    return own.isEmpty() ? instead : own + QStringLiteral(" · meanwhile ") + instead;
}

QString chainTest(const ModelProfile& profile, const QString& gatewayHost, const QStringList& chain,
                  const CancelToken* cancel)
{
    for (const QString& endpoint : chain) {
        const auto listed = AIClient::listOllamaModels(endpoint, cancel);
        // Unlike listOnAnyEndpoint(), an answer with an empty list does not end the search here,
        // because the line needs model names to show.
        if (!listed.ok() || listed.value().isEmpty())
            continue;
        return QStringLiteral("OK — LAN ") + endpoint + QStringLiteral(" (")
            + listed.value().mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    // Key and URL are chosen separately, so a profile that sets only one of the two fallback
    // fields is tested with that one and its main value for the other.
    const QString key = profile.fallbackApiKey.isEmpty() ? profile.apiKey : profile.fallbackApiKey;
    const QString url = profile.fallbackURL.isEmpty() ? profile.baseURL : profile.fallbackURL;
    if (key.isEmpty() || url.isEmpty())
        return localOnlyText();
    const auto models = AIClient::listOpenAIModels(url, key, cancel);
    if (!models.ok() || models.value().isEmpty())
        return localOnlyText();
    return QStringLiteral("OK — remote ") + gatewayHost + QStringLiteral(" (")
        + QString::number(models.value().size()) + QStringLiteral(" models)");
}

QString ollamaServerTest(const ModelProfile& profile, const CancelToken* cancel)
{
    const QString base = UrlText::trimSlashes(profile.baseURL);
    const auto listed = AIClient::listOllamaModels(base, cancel);
    if (!listed.ok())
        return QStringLiteral("❌ ") + base + QStringLiteral(" did not answer: ") + AIClient::friendly(listed.error());
    const QStringList& names = listed.value();
    if (names.isEmpty())
        return QStringLiteral("⚠️ ") + base + QStringLiteral(" answers but lists no models");
    // The "LAN " label needs both a LAN host and the configured LAN address. Both sides are
    // trimmed, so a closing slash in either does not lose the label.
    const QString where = AIClient::isLanHost(base) && base == UrlText::trimSlashes(AIClient::lanOllamaBaseURL())
        ? QStringLiteral("LAN ") + base
        : base;
    // The profile's model goes first and the server's order fills the rest up to three. With {a,
    // b, c, d} listed and d wanted, the text shows "d, a, b".
    QStringList shown;
    for (const QString& name : names) {
        if (AIClient::ollamaModelMatches(name, profile.modelID)) {
            shown.append(name);
            break;
        }
    }
    // At this point an empty list can only mean that no name matched, since the fill-up loop has
    // not run yet.
    if (shown.isEmpty())
        return QStringLiteral("⚠️ ") + base + QStringLiteral(" answers but does not list ") + profile.modelID
            + QStringLiteral(" (it has ") + names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(")");
    for (const QString& name : names) {
        if (shown.size() >= 3)
            break;
        if (!shown.contains(name))
            shown.append(name);
    }
    return QStringLiteral("OK — ") + where + QStringLiteral(" (") + shown.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

// Counts the models without looking for the profile's modelID among them, so "OK" here says that
// the server accepted the request and lists something. The trimmed URL is for the text; the
// request gets the URL as the profile holds it.
QString ownServerTest(const ModelProfile& profile, const CancelToken* cancel)
{
    const QString base = UrlText::trimSlashes(profile.baseURL);
    const auto models = AIClient::listOpenAIModels(profile.baseURL, profile.apiKey, cancel);
    if (!models.ok())
        return QStringLiteral("❌ ") + base + QStringLiteral(" did not answer: ") + AIClient::friendly(models.error());
    if (models.value().isEmpty())
        return QStringLiteral("⚠️ ") + base + QStringLiteral(" answers but lists no models");
    return QStringLiteral("OK — ") + base + QStringLiteral(" (") + QString::number(models.value().size())
        + QStringLiteral(" models)");
}

LanModelStatus lanModelStatus(const QList<ModelProfile>& presets, const QString& lanHost, const QStringList& chain,
                              const CancelToken* cancel)
{
    const auto listed = listOnAnyEndpoint(chain, cancel);
    if (!listed.ok()) {
        return {{},
                QStringLiteral("Ollama unreachable — try: ollama serve (localhost) or check ") + lanHost
                    + QStringLiteral(":11434")};
    }
    QStringList missing;
    for (const ModelProfile& preset : presets) {
        if (preset.provider != AIProviderKind::ollama)
            continue;
        const QString wanted = preset.modelID.toLower();
        // A listed "M:7b-q4" satisfies a preset "m:7b", as both are lowered and only the start is
        // compared. The list comes from the first server that answered, so a preset found only on
        // a later one counts as missing.
        const bool present = std::any_of(listed.value().cbegin(), listed.value().cend(),
                                         [&wanted](const QString& name) { return name.toLower().startsWith(wanted); });
        if (!present)
            missing.append(preset.name);
    }
    if (missing.isEmpty())
        return {listed.value(), QStringLiteral("All Ollama presets loaded")};
    return {listed.value(), QStringLiteral("Only on server: ") + missing.join(QStringLiteral(", "))
                                + QStringLiteral(". Others need: ollama pull <name>")};
}

} // namespace OllamaChainProbe
