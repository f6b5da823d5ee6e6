#pragma once

#include "models/AgentThinkingLine.h"
#include "models/DerozuActiveTask.h"
#include "views/agent/DeepReasoningTimelineViewModel.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the live run block is given on each redraw: a copy of the run's published state.
// The folded state is not here: the embedder owns it.
struct DerozuLiveChatPanelInputs {
    QList<AgentTraceEvent> traceEvents; // oldest first
    QString exploredSummary;
    int thoughtHeaderSeconds = 0;
    QString plannedNextStep;
    QList<AgentTodoSnapshot> todos;
    QString researchPreview;
    QList<AgentThinkingLine> lines; // oldest first
    QList<DerozuActiveTask> tasks;
    QString compactStatus;
    bool isRunning = false;
    std::optional<QDateTime> startedAt; // nothing drawn depends on it

    bool operator==(const DerozuLiveChatPanelInputs&) const = default;
};

// The rules of the live run block, free of pixels.
namespace DerozuLiveChatPanelViewModel {

// However long the thinking feed gets, a finished run shows only its last lines.
inline constexpr int legacyLineCap = 8;

enum class FirstSection { none, timeline, legacy };

// Trace events, an explored summary or a next step; to-dos and research alone do not
// make a run worth a timeline.
bool hasTraceContent(const DerozuLiveChatPanelInputs& inputs);
// Running or foreground tasks; with none published yet and a run in progress, one
// synthetic "Working…" row with a fresh id on every call.
QList<DerozuActiveTask> visibleTasks(const DerozuLiveChatPanelInputs& inputs);
// The legacy header's text: only a finished run has one.
QString headerLabel();
// False: the block draws nothing at all (no card, no border, no space).
bool isDrawn(const DerozuLiveChatPanelInputs& inputs, const QList<DerozuActiveTask>& visible);
FirstSection firstSection(const DerozuLiveChatPanelInputs& inputs);
// The timeline's inputs: the announced next step, else the compact status.
DeepReasoningTimelineInputs timelineInputs(const DerozuLiveChatPanelInputs& inputs);
// The last `legacyLineCap` thinking lines, oldest first.
QList<AgentThinkingLine> legacyLines(const QList<AgentThinkingLine>& lines);
QColor dotColor(AgentThinkingLine::Kind kind);

} // namespace DerozuLiveChatPanelViewModel
