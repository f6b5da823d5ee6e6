#pragma once

#include "models/AgentJob.h"
#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/AgentTraceEvent.h"
#include "models/LiveActivityFeedEntry.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/jobs/MissionManifest.h"
#include "services/jobs/UserTaskItem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// What the chat sync reads of the agent engine for the phone's live view, copied out of
// the engine's published state at the moment of a push.
struct ChatSyncAgentState {
    bool isRunning = false;
    QString statusLine;
    QString compactLiveStatus;
    std::optional<QString> activeChatProjectPath;
    // The worker-army mission under way, if any: its slots as (title, specialty, status).
    struct ArmySlot {
        QString title;
        QString specialty;
        QString status;
    };
    std::optional<QList<ArmySlot>> armySlots;
    // The jobs of the mission being scheduled; absent when no mission is scheduled.
    std::optional<QList<MissionJob>> manifestJobs;
    QList<AgentJob> jobs;
    QList<AgentThoughtEntry> thoughtLog;
    QList<AgentTraceEvent> traceEvents;
    QList<AgentThinkingLine> thinkingLines;
    QList<LiveActivityFeedEntry> liveActivityFeed;
    qint64 thoughtHeaderSeconds = 0;
    QString plannedNextStep;
    QString researchPreview;
    JobProgressSnapshot jobProgress;
    QString exploredSummaryLine;
    // Where the build pipeline stands: its stage word ("idle" … "complete"), what it does
    // now and next, and how far along it is.
    struct Workflow {
        QString stage = QStringLiteral("idle");
        QString now;
        QString next;
        double fraction = 0;
    };
    Workflow workflow;
};

// How the chat sync reaches the engine, which sits above it: the engine object (held
// weakly: once it is gone the sync counts as unbound), its running flag, a reader of its
// state and one of its to-dos as the panels show them, the entry of a request from the
// phone, the resumption of the jobs a quit or a crash left queued or running (for the
// chat's project) after a pull, and the two workspace moves a phone request into a cloud
// project makes. An unset one does nothing.
struct ChatSyncAgentLink {
    QPointer<QObject> engine;
    std::function<bool()> isRunning;
    std::function<ChatSyncAgentState()> readState;
    std::function<QList<UserTaskItem>()> readTodos;
    std::function<void(const QString& prompt, const std::optional<QString>& projectRoot)> sendRemoteRequest;
    std::function<void()> resumeInterruptedJobs;
    // The workspace opens the cloud project folder a phone request works in (recorded
    // as a project, its chat resumed, no new chat asked for) ...
    std::function<void(const QString& folder)> openProject;
    // ... and follows the chat to it just before the request is sent.
    std::function<void(const QString& folder)> alignWorkspaceToChat;
};
