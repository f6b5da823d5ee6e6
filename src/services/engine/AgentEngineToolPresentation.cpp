#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/TaskOrchestrator.h"

// How a tool call shows on the live surfaces: one recorded action on each of them.

void AgentEngine::recordWork(const QString& tool, const QString& rawLine, const QString& rawSummary,
                             const QJsonObject& args, bool logToChat)
{
    // A command line or a URL may carry a password.
    const QString line = SecretRedactor::redact(rawLine);
    const QString summary = SecretRedactor::redact(rawSummary);
    AgentWorkItem item;
    item.id = QUuid::createUuid();
    item.kind = TaskOrchestrator::toolKind(tool);
    item.label = line;
    item.path = ToolCallWording::pathArgument(args);
    item.detail = summary;
    item.date = Clock::shared().now();
    m_live->appendWorkItem(item);

    QString thought = line + QStringLiteral(": ") + summary;
    const QString argsSummary = ToolCallWording::toolArgsSummary(tool, args);
    if (!argsSummary.isEmpty())
        thought += QStringLiteral("\n  ") + argsSummary;
    m_activity->appendThought(thought, AgentThoughtPhase::tool);

    const bool untraced = tool == QLatin1String("hyper_army") || tool == QLatin1String("append_hyper_log")
        || tool == QLatin1String("touch_live_activity");
    if (!untraced)
        m_activity->emitTrace(AgentTraceEvent::fromTool(tool, line, summary, args, &WorkspaceBoundaryGuard::normalizeWorkspacePath));
    m_activity->appendLiveFeed(LiveActivityFeedKind::tool, line, summary);
    m_activity->pushThinking(line, AgentThinkingLineKind::action);
    m_live->setExploredSummaryLine(m_state.sessionStats.summaryLine());

    if (logToChat) {
        ChatMessage row;
        row.id = QUuid::createUuid();
        row.role = ChatMessageRole::workTrace;
        row.text = line;
        row.workItem = item;
        row.date = Clock::shared().now();
        m_live->appendMessage(row);
    }
}
