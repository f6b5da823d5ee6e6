/*
 * Picks the model for one turn out of a list of installed names and reports the local-inference
 * settings. A tool turn goes through the coder choices first and, when they find nothing, falls
 * through to the same general chain as a plain turn. The status line is put together from the same
 * getters that other callers use.
 */
#include "services/ai/LocalOllamaStore.h"

#include "services/ai/AIEndpoints.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/ai/OllamaEndpoints.h"

namespace LocalOllamaStore {

namespace {

const QStringList& coderPreference()
{
    static const QStringList names{QStringLiteral("qwen2.5-coder:7b"), QStringLiteral("codellama:7b-instruct"),
                                   QStringLiteral("codellama:7b")};
    return names;
}

const QStringList& defaultModels()
{
    static const QStringList names{QStringLiteral("qwen3:14b"), QStringLiteral("deepseek-r1:14b"),
                                   QStringLiteral("qwen2.5-coder:7b")};
    return names;
}

// Returns the name as the candidate list spells it, not the wanted id: wanted "codellama:7b" can
// give back "codellama:7b-instruct".
std::optional<QString> firstMatching(const QStringList& candidates, const QString& wanted)
{
    for (const QString& candidate : candidates) {
        if (AIClient::ollamaModelMatches(candidate, wanted))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

bool aiDirectBuild()
{
    return Settings::aiDirectBuild.value();
}

bool advisorEnabled()
{
    return Settings::advisorEnabled.value();
}

qint64 stepTimeoutSeconds()
{
    const qint64 stored = localStepTimeoutSeconds.value();
    return stored < 1 ? localStepTimeoutSeconds.defaultValue() : stored;
}

QString modelForTurn(const AIMessages&, const std::optional<QJsonArray>& tools, const QString& preferred,
                     const QStringList& available)
{
    // Both sources hold at least one name, which the first() at the end relies on.
    const QStringList& candidates = available.isEmpty() ? defaultModels() : available;
    // An empty tool list counts as a plain turn, the same as no list.
    if (tools && !tools->isEmpty()) {
        // The preference order wins over the order the server listed its models in.
        for (const QString& wanted : coderPreference()) {
            if (const auto found = firstMatching(candidates, wanted))
                return *found;
        }
        // No preferred coder is there, so the first name that merely looks like one will do, for
        // example "starcoder2:3b".
        for (const QString& candidate : candidates) {
            const QString lower = candidate.toLower();
            if (lower.contains(QLatin1String("coder")) || lower.contains(QLatin1String("codellama")))
                return candidate;
        }
    }
    // This id outranks the caller's wish: with "llama3.2" preferred and both "llama3.2" and
    // "qwen3:14b" listed, the turn gets "qwen3:14b".
    if (const auto general = firstMatching(candidates, QStringLiteral("qwen3:14b")))
        return *general;
    if (const auto wanted = firstMatching(candidates, preferred))
        return *wanted;
    return candidates.first();
}

QString statusSummary()
{
    const QString advisor = advisorEnabled() ? QStringLiteral("Advisor ON (deepseek-r1:14b → qwen2.5-coder:7b)")
                                             : QStringLiteral("Advisor OFF");
    return QStringLiteral("Local Ollama @ ") + AIClient::lanOllamaBaseURL() + QStringLiteral(" · ") + advisor
           + QStringLiteral(" · step timeout ") + QString::number(stepTimeoutSeconds()) + QLatin1Char('s');
}

} // namespace LocalOllamaStore
