#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/TaskOrchestrator.h"

// How a tool call shows on the live surfaces: one recorded action on each of them.

namespace {

constexpr qsizetype kWorkTraceLimit = 80;

} // namespace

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
    m_state.workTrace.append(item);
    if (m_state.workTrace.size() > kWorkTraceLimit)
        m_state.workTrace.remove(0, m_state.workTrace.size() - kWorkTraceLimit);
    Q_EMIT workTraceChanged();

    QString thought = line + QStringLiteral(": ") + summary;
    const QString argsSummary = ToolCallWording::toolArgsSummary(tool, args);
    if (!argsSummary.isEmpty())
        thought += QStringLiteral("\n  ") + argsSummary;
    appendThought(thought, AgentThoughtPhase::tool);

    const bool untraced = tool == QLatin1String("hyper_army") || tool == QLatin1String("append_hyper_log")
        || tool == QLatin1String("touch_live_activity");
    if (!untraced)
        emitTrace(AgentTraceEvent::fromTool(tool, line, summary, args, &WorkspaceBoundaryGuard::normalizeWorkspacePath));
    appendLiveFeed(LiveActivityFeedKind::tool, line, summary);
    pushThinking(line, AgentThinkingLineKind::action);
    setExploredSummaryLine(m_state.sessionStats.summaryLine());

    if (logToChat) {
        ChatMessage row;
        row.id = QUuid::createUuid();
        row.role = ChatMessageRole::workTrace;
        row.text = line;
        row.workItem = item;
        row.date = Clock::shared().now();
        m_state.messages.append(row);
        Q_EMIT messagesChanged();
    }
}
