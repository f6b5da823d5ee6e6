/*
 * Holds the decisions behind the chat rows as functions over messages, texts and tasks, creating
 * no widgets. The factory relies on showsNothing() to choose between a placeholder and a real row,
 * and the row builders take their titles, symbols and contents from here. The functions keep no
 * changing state, so the same input and task list give the same answer.
 */
#include "views/chat/ChatBubbleRules.h"

#include "platform/Text.h"
#include "services/chat/MessageFormatting.h"
#include "services/workspace/SyntaxLanguage.h"

namespace ChatBubbleRules {

bool isToolCallOnly(const QString& text)
{
    // The parse runs only for a reply that strips to nothing: an empty reply without a
    // call is still a reply worth a bubble.
    return MessageFormatting::stripToolJSON(text).isEmpty() && MessageFormatting::holdsToolCall(text);
}

bool isHiddenAgentReply(const QString& text)
{
    // The model's words as they stream: outside text, read as it is.
    return isToolCallOnly(text) || text.startsWith(QLatin1String("Error:"));
}

bool showsNothing(const ChatMessage& message)
{
    // There is no default label, so a compiler that checks enum switches can point out a new role
    // that has not been decided here.
    switch (message.role) {
    case ChatMessageRole::assistant:
        return message.failure == ChatFailureKind::quiet || isToolCallOnly(message.text);
    case ChatMessageRole::streaming:
        return isHiddenAgentReply(message.text);
    case ChatMessageRole::canvas:
        // Canvas content that is present but empty counts as missing.
        return !message.canvasContent || message.canvasContent->isEmpty();
    case ChatMessageRole::media:
        return !message.mediaPath.has_value();
    case ChatMessageRole::planChoice:
        return !message.planChoice.has_value();
    case ChatMessageRole::user:
    case ChatMessageRole::toolLog:
    case ChatMessageRole::workTrace:
    case ChatMessageRole::jobComplete:
    case ChatMessageRole::jobProgress:
        // These roles always get a drawn row, even when their text is empty.
        break;
    }
    return false;
}

QString toolLogIcon(const QString& text)
{
    struct Prefix {
        const char* start;
        const char* symbol;
    };
    // No entry is the beginning of another, so the order does not affect the result; an added
    // entry that overlaps one must stand before the shorter one. The trailing spaces keep whole
    // words apart: "Reading" does not match "Read " and gets the default symbol.
    static const Prefix prefixes[] = {
        {"Read ", "doc.text"},      {"Grepped ", "magnifyingglass"}, {"Searched ", "magnifyingglass"},
        {"Ran terminal", "terminal"}, {"Ran SSH", "terminal"},        {"Edited ", "pencil"},
        {"Wrote ", "pencil"},       {"Explored ", "chart.bar"},
    };
    for (const Prefix& prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix.start)))
            return QString::fromLatin1(prefix.symbol);
    }
    return QStringLiteral("checkmark.circle");
}

QString toolLogTitle(const QString& text)
{
    // In "Ran SSH\r\nok" the line feed is at 8 and the carriage return at 7, so the end becomes 7
    // and the title "Ran SSH". The test for end > 0 prevents a read before the start when the text
    // begins with a line feed.
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end < 0)
        end = text.size();
    else if (end > 0 && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return Text::prefix(text.first(end), kToolLogTitleLength);
}

QString canvasLanguage(const std::optional<QString>& canvasPath)
{
    return canvasPath ? label(syntaxLanguageFrom(canvasPath)) : QStringLiteral("Code");
}

QString workTraceContent(const AgentWorkItem& item)
{
    if (!item.detail.isEmpty())
        return item.detail;
    return item.path.value_or(item.label);
}

std::optional<AgentTaskManager::ManagedTask> linkedTask(const AgentTaskManager& tasks, const ChatMessage& message)
{
    // The direct link by message id wins; the job is looked up only when that finds nothing.
    if (auto task = tasks.taskForMessageID(message.id))
        return task;
    if (message.jobID)
        return tasks.taskForJobID(*message.jobID);
    return std::nullopt;
}

DerozuLiveChatPanelInputs liveTaskInputs(const AgentTaskManager::ManagedTask& task)
{
    DerozuLiveChatPanelInputs inputs;
    inputs.lines = task.thinkingLines;
    // The list holds just this task, so the live block draws it apart from other tasks that may be
    // running.
    inputs.tasks = {DerozuActiveTask{task.id, task.title, task.modelName, task.subStatus, task.status,
                                     task.isForeground}};
    inputs.compactStatus = task.subStatus;
    inputs.isRunning = task.status == DerozuTaskRunStatus::running;
    inputs.startedAt = task.thinkingStartedAt;
    return inputs;
}

} // namespace ChatBubbleRules
