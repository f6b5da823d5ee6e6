#include "services/routing/OllamaChainProbe.h"

#include "services/ai/OllamaEndpoints.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/foundation/PlatformWords.h"

namespace OllamaChainProbe {

namespace {

bool chainListHasModel(const QStringList& names, const QString& modelID)
{
    for (const QString& name : names) {
        if (AIClient::ollamaModelMatches(name, modelID))
            return true;
    }
    return false;
}

} // namespace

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
    const auto listed = baseURL ? AIClient::listOllamaModels(*baseURL, cancel) : listOnAnyEndpoint(chain, cancel);
    return listed.ok() && chainListHasModel(listed.value(), modelID);
}

ModelProfile resolve(const ModelProfile& profile, const QString& fallbackModelID, const QStringList& chain,
                     const CancelToken* cancel)
{
    if (profile.provider != AIProviderKind::ollama)
        return profile;
    ModelProfile copy = profile;
    if (copy.modelID.contains(QLatin1String("32b"), Qt::CaseInsensitive))
        copy.modelID = fallbackModelID;
    for (const QString& endpoint : chain) {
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
            if (copy.modelID != fallbackModelID) {
                copy.modelID = fallbackModelID;
                copy.name = profile.name + QStringLiteral(" → ") + fallbackModelID;
            }
            return copy;
        }
    }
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
    for (const QString& endpoint : chain) {
        const auto listed = AIClient::listOllamaModels(endpoint, cancel);
        if (!listed.ok() || listed.value().isEmpty())
            continue;
        return QStringLiteral("OK — LAN ") + endpoint + QStringLiteral(" (")
            + listed.value().mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(")");
    }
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
