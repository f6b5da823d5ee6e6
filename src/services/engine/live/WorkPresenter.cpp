#include "services/engine/live/WorkPresenter.h"

#include "platform/Clock.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/tools/ToolRegistry.h"

WorkPresenter::WorkPresenter(AgentEngine& engine) : m_engine(engine) {}

void WorkPresenter::recordWork(const QString& tool, const QString& line, const QString& summary,
                               const QJsonObject& args, bool logToChat)
{
    record(nullptr, tool, line, summary, args, logToChat);
}

void WorkPresenter::recordRunWork(const std::optional<QUuid>& row, const QString& tool, const QString& line,
                                  const QString& summary, const QJsonObject& args, bool logToChat)
{
    record(&row, tool, line, summary, args, logToChat);
}

void WorkPresenter::record(const std::optional<QUuid>* runRow, const QString& tool, const QString& rawLine,
                           const QString& rawSummary, const QJsonObject& args, bool logToChat)
{
    // A command line or a URL may carry a password.
    const QString line = SecretRedactor::redact(rawLine);
    const QString summary = SecretRedactor::redact(rawSummary);
    AgentWorkItem item;
    item.id = QUuid::createUuid();
    // What the called tool declares itself to be decides the row and the trace event.
    const ToolKind toolKind = ToolRegistry::shared().kindOf(tool);
    item.kind = TaskOrchestrator::toolKind(toolKind, tool);
    item.label = line;
    item.path = ToolCallWording::pathArgument(args);
    item.detail = summary;
    item.date = Clock::shared().now();
    m_engine.activity().appendWorkItem(item);

    QString thought = line + QStringLiteral(": ") + summary;
    const QString argsSummary = ToolCallWording::toolArgsSummary(tool, args);
    if (!argsSummary.isEmpty())
        thought += QStringLiteral("\n  ") + argsSummary;
    m_engine.activity().appendThought(thought, AgentThoughtPhase::tool);

    const bool untraced = tool == QLatin1String("hyper_army") || tool == QLatin1String("append_hyper_log")
        || tool == QLatin1String("touch_live_activity");
    if (!untraced)
        m_engine.activity().emitTrace(AgentTraceEvent::fromTool(tool, toolKind, line, summary, args, &WorkspaceBoundaryGuard::normalizeWorkspacePath));
    m_engine.activity().appendLiveFeed(LiveActivityFeedKind::tool, line, summary);
    if (runRow)
        m_engine.activity().pushThinkingForRow(*runRow, line, AgentThinkingLineKind::action);
    else
        m_engine.activity().pushThinking(line, AgentThinkingLineKind::action);
    m_engine.trace().setExploredSummaryLine(m_engine.runs().build().stats().summaryLine());

    if (logToChat) {
        ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::workTrace, line);
        row.workItem = item;
        m_engine.chatRows().appendMessage(row);
    }
}
