/*
 * Decides from one set of inputs whether the live block is drawn, which section comes first and
 * which tasks get a row, and translates those inputs into the timeline's own. Both isDrawn() and
 * firstSection() rest on hasTraceContent(), so trace content that makes the block appear also
 * gives it a timeline.
 */
#include "views/agent/DerozuLiveChatPanelViewModel.h"

#include "theme/StudioTheme.h"

#include <QUuid>

namespace {

constexpr char16_t kLivePanelWorkingTitle[] = u"Working\u2026";
constexpr char16_t kLivePanelPlanningStatus[] = u"Planning next moves\u2026";

} // namespace

namespace DerozuLiveChatPanelViewModel {

bool hasTraceContent(const DerozuLiveChatPanelInputs& inputs)
{
    // To-dos and research notes do not count: a finished run with only those and some thinking
    // lines gets the legacy section.
    return !inputs.traceEvents.isEmpty() || !inputs.exploredSummary.isEmpty() || !inputs.plannedNextStep.isEmpty();
}

QList<DerozuActiveTask> visibleTasks(const DerozuLiveChatPanelInputs& inputs)
{
    QList<DerozuActiveTask> visible;
    // Once there are tasks, they alone decide. If all are finished background ones the list stays
    // empty, with no "Working…" row even during a run.
    if (!inputs.tasks.isEmpty()) {
        for (const DerozuActiveTask& task : inputs.tasks) {
            if (task.status == DerozuTaskRunStatus::running || task.isForeground)
                visible.append(task);
        }
        return visible;
    }
    if (!inputs.isRunning)
        return visible;
    DerozuActiveTask working;
    // An id of its own, since the panel matches rows to tasks by id.
    working.id = QUuid::createUuid();
    working.title = QString::fromUtf16(kLivePanelWorkingTitle);
    working.subStatus = inputs.compactStatus.isEmpty() ? QString::fromUtf16(kLivePanelPlanningStatus)
                                                       : inputs.compactStatus;
    working.status = DerozuTaskRunStatus::running;
    working.isForeground = true;
    visible.append(working);
    return visible;
}

QString headerLabel()
{
    return QStringLiteral("Done");
}

bool isDrawn(const DerozuLiveChatPanelInputs& inputs, const QList<DerozuActiveTask>& visible)
{
    return inputs.isRunning || !inputs.lines.isEmpty() || !visible.isEmpty() || hasTraceContent(inputs);
}

FirstSection firstSection(const DerozuLiveChatPanelInputs& inputs)
{
    // Tested before the thinking lines, so a running run gets the timeline even when it has lines.
    if (inputs.isRunning || hasTraceContent(inputs))
        return FirstSection::timeline;
    if (!inputs.lines.isEmpty())
        return FirstSection::legacy;
    return FirstSection::none;
}

DeepReasoningTimelineInputs timelineInputs(const DerozuLiveChatPanelInputs& inputs)
{
    DeepReasoningTimelineInputs timeline;
    timeline.events = inputs.traceEvents;
    timeline.thoughtHeaderSeconds = inputs.thoughtHeaderSeconds;
    // The compact status stands in for a missing step, so the next-step section shows when either
    // text is there.
    timeline.plannedNextStep = inputs.plannedNextStep.isEmpty() ? inputs.compactStatus : inputs.plannedNextStep;
    timeline.todos = inputs.todos;
    timeline.researchPreview = inputs.researchPreview;
    timeline.exploredSummary = inputs.exploredSummary;
    timeline.isRunning = inputs.isRunning;
    return timeline;
}

QList<AgentThinkingLine> legacyLines(const QList<AgentThinkingLine>& lines)
{
    if (lines.size() <= legacyLineCap)
        return lines;
    // Keeps the newest lines in their order; the early return above rules out a negative start.
    return lines.mid(lines.size() - legacyLineCap);
}

QColor dotColor(AgentThinkingLine::Kind kind)
{
    using namespace StudioTheme;
    switch (kind) {
    case AgentThinkingLine::Kind::thought:
        return systemPurple();
    case AgentThinkingLine::Kind::action:
        return systemOrange();
    case AgentThinkingLine::Kind::planning:
        return systemCyan();
    // Leaves the switch for the green below, which also serves any kind without a case.
    case AgentThinkingLine::Kind::done:
        break;
    }
    return systemGreen();
}

} // namespace DerozuLiveChatPanelViewModel
