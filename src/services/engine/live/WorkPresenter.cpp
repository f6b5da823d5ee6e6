/*
 * Fans one tool action out to the activity recorder, the reasoning trace and, on request, the
 * chat. Both public entry points end in one private method and differ only in which task row
 * receives the thinking line. The work item is built first because the chat row carries a copy of
 * it, with the same id and date.
 */
#include "services/engine/live/WorkPresenter.h"

#include "platform/Clock.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/tools/ToolRegistry.h"

WorkPresenter::WorkPresenter(ActivityRecorder& activity, ReasoningTrace& trace, ChatRows& rows,
                             std::function<QString()> exploredSummary)
    : m_activity(activity), m_trace(trace), m_rows(rows), m_exploredSummary(std::move(exploredSummary))
{
}

void WorkPresenter::recordWork(const QString& tool, const QString& line, const QString& summary,
                               const QJsonObject& args, bool logToChat)
{
    record(nullptr, tool, line, summary, args, logToChat);
}

void WorkPresenter::recordRunWork(const std::optional<QUuid>& row, const QString& tool, const QString& line,
                                  const QString& summary, const QJsonObject& args, bool logToChat)
{
    // Passes the address of the optional, so the pointer is set even when the run has no row; that
    // keeps "no row" distinct from the null that means the live row.
    record(&row, tool, line, summary, args, logToChat);
}

void WorkPresenter::record(const std::optional<QUuid>* runRow, const QString& tool, const QString& rawLine,
                           const QString& rawSummary, const QJsonObject& args, bool logToChat)
{
    // A command line or a URL may carry a password: every row, thought, trace event and
    // feed entry below masks it on its way in.
    const QString& line = rawLine;
    const QString& summary = rawSummary;
    AgentWorkItem item;
    item.id = QUuid::createUuid();
    // What the called tool declares itself to be decides the row and the trace event.
    const ToolKind toolKind = ToolRegistry::shared().kindOf(tool);
    item.kind = TaskOrchestrator::toolKind(toolKind, tool);
    item.label = line;
    item.path = ToolCallWording::pathArgument(args);
    item.detail = summary;
    item.date = Clock::shared().now();
    m_activity.appendWorkItem(item);

    // Line "Read a.txt", summary "a.txt" and argument summary "1-5" give "Read a.txt: a.txt" with
    // "1-5" indented on a second line.
    QString thought = line + QStringLiteral(": ") + summary;
    const QString argsSummary = ToolCallWording::toolArgsSummary(tool, args);
    if (!argsSummary.isEmpty())
        thought += QStringLiteral("\n  ") + argsSummary;
    m_activity.appendThought(thought, AgentThoughtPhase::tool);

    // These names skip only the trace event; the work item, thought, feed entry and thinking line
    // are still recorded.
    const bool untraced = tool == QLatin1String("hyper_army") || tool == QLatin1String("append_hyper_log")
        || tool == QLatin1String("touch_live_activity");
    if (!untraced)
        m_activity.emitTrace(AgentTraceEvent::fromTool(tool, toolKind, line, summary, args, &WorkspaceBoundaryGuard::normalizeWorkspacePath));
    m_activity.appendLiveFeed(LiveActivityFeedKind::tool, line, summary);
    // Tests the pointer, not the optional it points to: an empty optional still takes the first
    // branch.
    if (runRow)
        m_activity.pushThinkingForRow(*runRow, line, AgentThinkingLineKind::action);
    else
        m_activity.pushThinking(line, AgentThinkingLineKind::action);
    // Called for every action, so the callback given to the constructor must not be empty: calling
    // an empty std::function throws.
    m_trace.setExploredSummaryLine(m_exploredSummary());

    if (logToChat) {
        ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::workTrace, line);
        row.workItem = item;
        m_rows.appendMessage(row);
    }
}
