#pragma once

#include "models/AgentActivity.h"
#include "models/AgentJob.h"
#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/AgentTraceEvent.h"
#include "models/AgentWorkItem.h"
#include "models/DerozuActiveTask.h"
#include "models/LiveActivityFeedEntry.h"
#include "services/jobs/JobProgressSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The published values of the live activity: what the agent does now, its progress and
// jobs, and the bounded lists every event of a run lands in.
struct LiveActivityValues {
    // The running terminal and tool-output log, at most 250,000 characters.
    QString terminalLog;
    // The length of `terminalLog` in characters, kept as the log grows so that the cap
    // never counts the whole log again.
    qint64 terminalLogLength = 0;
    // The end of `terminalLog` that the next piece may still change (see StreamedTextMask):
    // its size in UTF-16 units and in characters.
    qsizetype terminalOpenShown = 0;
    qint64 terminalOpenLength = 0;
    // Activity rows, newest first, at most 40.
    QList<AgentActivity> activities;
    // True while any foreground, background or concurrent agent work is active.
    bool isRunning = false;
    // The progress bar.
    JobProgressSnapshot jobProgress;
    // Background, worker and mission jobs.
    QList<AgentJob> jobs;
    // The live thinking lines, at most 24.
    QList<AgentThinkingLine> thinkingLines;
    // The phase and step thought log, at most 600.
    QList<AgentThoughtEntry> thoughtLog;
    // The reasoning timeline, at most 200.
    QList<AgentTraceEvent> traceEvents;
    // The "Explored …" line of the current run.
    QString exploredSummaryLine;
    // Seconds shown in the thinking-time header of the timeline.
    qint64 thoughtHeaderSeconds = 0;
    // The announced next step.
    QString plannedNextStep;
    // The research findings preview.
    QString researchPreview;
    // Whether the live thinking block in the chat is expanded.
    bool thinkingExpanded = true;
    // The short live status of the current step.
    QString compactLiveStatus;
    // The title of the task now running.
    QString liveTaskTitle;
    // The name of the model now working.
    QString liveActiveModelName;
    // Rows of the working-tasks strip.
    QList<DerozuActiveTask> workingTasks;
    // Rows of the chat panel's workers tab.
    QList<DerozuActiveTask> workerTabTasks;
    // Start of the current thinking phase.
    std::optional<QDateTime> thinkingStartedAt;
    // One item per recorded tool action, at most 80.
    QList<AgentWorkItem> workTrace;
    // The "Live Agent Activity" feed, at most 600.
    QList<LiveActivityFeedEntry> liveActivityFeed;
    // Log lines of the Ruvev Odiz and Army of Workers, at most 200.
    QStringList hyperMissionLog;
};
