#include "services/codetools/TabAutocompleteService.h"

#include "models/ModelProfile.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/ai/AIClient.h"
#include "services/foundation/StudioPreferences.h"

namespace {

constexpr qsizetype kContextCharacters = 800;

QString completionUserMessage(const QString& linePrefix, const std::optional<QString>& filePath,
                              const QString& surrounding)
{
    const QString file = filePath && !filePath->isEmpty() ? PathText::lastComponent(*filePath) : QStringLiteral("untitled");
    return QStringLiteral("Complete ONLY the rest of the current line. No explanation. No markdown.")
        + QStringLiteral("\nFile: ") + file + QStringLiteral("\nContext (last lines):\n")
        + Text::suffix(surrounding, kContextCharacters) + QStringLiteral("\nCurrent line so far: ") + linePrefix
        + QStringLiteral("\nCompletion:");
}

QMap<QString, QString> message(const char* role, const QString& content)
{
    return {{QStringLiteral("role"), QLatin1String(role)}, {QStringLiteral("content"), content}};
}

} // namespace

TabAutocompleteService& TabAutocompleteService::shared()
{
    static TabAutocompleteService* service = new TabAutocompleteService(StudioPreferences::shared());
    return *service;
}

TabAutocompleteService::TabAutocompleteService(StudioPreferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(&preferences)
{
}

void TabAutocompleteService::setGhostSuggestion(const QString& suggestion)
{
    m_ghostSuggestion = suggestion;
    Q_EMIT ghostSuggestionChanged();
}

QString TabAutocompleteService::completionFrom(const QString& reply, const QString& linePrefix)
{
    const QString trimmed = Text::trimmed(reply);
    QString line = trimmed.left(trimmed.indexOf(QLatin1Char('\n')));
    if (line.startsWith(linePrefix))
        line.remove(0, linePrefix.size());
    return line;
}

QCoro::Task<> TabAutocompleteService::suggest(QString linePrefix, std::optional<QString> filePath, QString surrounding)
{
    if (!m_preferences->tabEnabled())
        co_return;
    if (Text::length(Text::trimmed(linePrefix, Text::CharacterSet::SpacesAndTabs)) < 2)
        co_return;
    const AIMessages messages{
        message("system",
                QStringLiteral("You are a code completion engine. Output only the text to append after the current "
                               "line prefix.")),
        message("user", completionUserMessage(linePrefix, filePath, surrounding)),
    };
    // No agent work: Stop leaves a completion alone, and it ends within the call's own
    // limit. The call is named first: g++ 12 destroys temporaries made inside a co_await
    // expression twice.
    QCoro::Task<AIOutcome<AIChatResult>> call = AIClient::chatTask(
        this, ModelProfile::composerFast(), AgentMode::fast, messages, std::nullopt, {}, {}, CancelToken());
    const AIOutcome<AIChatResult> answer = co_await call;
    setGhostSuggestion(answer.ok() ? completionFrom(answer.value().content, linePrefix) : QString());
}
