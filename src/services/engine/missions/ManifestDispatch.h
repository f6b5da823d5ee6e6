#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/jobs/MissionManifest.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

class ActivityRecorder;
class LiveState;
class MissionCoordinator;
class MissionHost;
class MissionLaunch;
class MissionProgress;
class ProgressReporter;
class QObject;

// Runs the loaded mission job by job: each ready batch becomes agent work (a job that
// needs no model is answered at once, an implement job may fan out into worker slices or
// a hyper army, any other becomes one background job), and each finished mission job is
// verified, recorded in the mission file, the chat and the project memory, then paused
// for the user or followed by the next batch. Holds no state of its own (the bookkeeping
// is the engine's MissionCoordinator); main thread only; nothing here throws.
class ManifestDispatch {
public:
    // `host` runs the jobs and writes the chat; the dispatch's waits end with `context`
    // (the engine). Each must outlive the dispatch.
    ManifestDispatch(const LiveState& live, ActivityRecorder& activity, ProgressReporter& progress,
                     MissionCoordinator& missions, MissionProgress& missionProgress, MissionLaunch& launch,
                     MissionHost& host, QObject& context)
        : m_live(live)
        , m_activity(activity)
        , m_progress(progress)
        , m_missions(missions)
        , m_missionProgress(missionProgress)
        , m_launch(launch)
        , m_host(host)
        , m_context(context)
    {
    }
    ManifestDispatch(const ManifestDispatch&) = delete;
    ManifestDispatch& operator=(const ManifestDispatch&) = delete;

    // Queues the next batch of ready jobs of the loaded mission and starts the queue;
    // reports a finished, paused or blocked mission when nothing is ready.
    QCoro::Task<void> dispatchManifestJobs(QString context, QString projectRoot, AgentMode mode,
                                           ModelProfile profile);
    // A background job of the loaded mission ended. Its mission job is settled once its
    // last agent job (slice or hyper worker) has ended, failed when any of them failed.
    QCoro::Task<void> handleManifestJobFinished(QUuid agentJobID, bool failed, QString result,
                                                QString projectRoot);
    // The hyper army that carried out mission job `missionJobID` has ended.
    QCoro::Task<void> handleManifestHyperJobComplete(QString missionJobID, QString projectRoot, bool failed);

    // The step cap of the one agent job of a mission job of `role`.
    static int stepCap(MissionRole role, AgentMode mode);
    // What the agent job of a mission job is asked: its role's context, the mission's
    // request and the job's own instructions.
    static QString jobPrompt(const MissionJob& job, const MissionManifest& manifest);

private:
    QCoro::Task<void> enqueueManifestJob(MissionJob job, MissionManifest manifest, QString context,
                                         QString projectRoot, AgentMode mode, ModelProfile profile);
    // The dispatch that follows a settled mission job: the saved context, the last run
    // mode and the active profile.
    QCoro::Task<void> dispatchAfterSettledJob(QString projectRoot);
    // Pauses a stepwise mission after a job with `text` in the chat.
    void pauseMission(const QString& text);
    // When nothing of the mission runs or can run because jobs wait on a failed one, says
    // so naming it; false when the mission is not stuck that way.
    bool reportBlockedMission(const std::optional<QString>& model);
    void say(const QString& text);
    // A row that says a job failed.
    void sayFailed(const QString& text);

    const LiveState& m_live;
    ActivityRecorder& m_activity;
    ProgressReporter& m_progress;
    MissionCoordinator& m_missions;
    MissionProgress& m_missionProgress;
    MissionLaunch& m_launch;
    MissionHost& m_host;
    QObject& m_context;
};
