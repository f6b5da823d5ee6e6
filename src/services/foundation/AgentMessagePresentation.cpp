#include "services/foundation/AgentMessagePresentation.h"

#include "services/foundation/KeywordMatch.h"

namespace AgentMessagePresentation {
namespace {

using KeywordMatch::containsAny;

// Words naming the multi-agent build machinery; its own failures are worked around.
constexpr KeywordMatch::List kWorkerWords = {"dededazezuzav", "army", "hyper", "implementation"};
constexpr KeywordMatch::List kMissing = {"doesn't exist", "does not exist"};

QString foldedLower(QString text)
{
    text.replace(QChar(0x2018), u'\'').replace(QChar(0x2019), u'\'');
    text.replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"');
    return text.toLower();
}

bool holds(const QString& t, const char* fragment) { return t.contains(QLatin1String(fragment)); }

// A missing file is only routine when it is not part of a project's sources.
bool namesSourceFile(const QString& t)
{
    return containsAny(t, {".xcodeproj", "project.yml", "sources/", "package.swift", ".swift", ".m", ".h"});
}

bool anyRuleHolds(const QString& t)
{
    if (holds(t, "dededazezuzav") || holds(t, "too long") || holds(t, "timed out") || holds(t, "took too long"))
        return true;
    if (holds(t, "slow") && containsAny(t, {"model", "ai", "ollama"}))
        return true;
    if (holds(t, "ollama") && containsAny(t, {"11434", "offline", "unreachable", "503"}))
        return true;
    if (holds(t, "step paused") || (holds(t, "retry") && holds(t, "model")))
        return true;
    if (holds(t, "continuing with local") || holds(t, "local tools"))
        return true;
    if (holds(t, "check settings") && holds(t, "models"))
        return true;
    if (holds(t, "does not contain a scheme named"))
        return true;
    if (holds(t, "scheme named") && containsAny(t, kWorkerWords))
        return true;
    if (containsAny(t, kWorkerWords) && containsAny(t, kMissing))
        return true;
    if (holds(t, "the file") && containsAny(t, kMissing) && !namesSourceFile(t))
        return true;
    if (holds(t, "army") && containsAny(t, {"doesn't exist", "scheme"}))
        return true;
    if (holds(t, "rovevovovarerurevirori") && containsAny(t, {"doesn't exist", "does not exist", "valid project"}))
        return true;
    // "not a valid project" also covers "is not a valid project"; "not found" covers
    // the project, folder and built-app variants.
    return containsAny(t, {"could not locate app", "not a valid project", "not found", "duzive/projects",
                           "executable is missing", "index.noindex"});
}

} // namespace

bool isRecoverableFailure(const QString& text)
{
    return anyRuleHolds(foldedLower(text)) || text.startsWith(QLatin1String("Error:"));
}

} // namespace AgentMessagePresentation
