#pragma once

#include <QString>
#include <optional>

class ActivityRecorder;
class ChatRows;
class LiveState;
class MissionCoordinator;
class ProgressReporter;
struct MissionManifest;

// What the user sees of a saved mission loaded in the engine: the job graph once when it
// starts, its job counts on the progress bar and in the hyper log, its close when every
// job has ended, and its return when the project's chat is opened again. Holds no state
// of its own; main thread only. Nothing here starts work or fails where a caller sees it.
class MissionProgress {
public:
    MissionProgress(const LiveState& live, ChatRows& rows, ActivityRecorder& activity, ProgressReporter& progress,
                    MissionCoordinator& missions)
        : m_live(live), m_rows(rows), m_activity(activity), m_progress(progress), m_missions(missions)
    {
    }
    MissionProgress(const MissionProgress&) = delete;
    MissionProgress& operator=(const MissionProgress&) = delete;

    // The dependent jobs (at most six listed) in the live feed and the hyper log; nothing
    // for a mission in which no job waits for another.
    void emitManifestDAGPreviewIfNeeded(const MissionManifest& manifest);
    // The loaded mission's counts on the progress bar and one hyper log line per job.
    void syncManifestProgress();
    // Closes the loaded mission once every job is done or failed: the file is marked
    // complete, the bookkeeping let go, and the end reported in the chat, bar and feed.
    void checkManifestMissionComplete();
    // Loads the project's unfinished mission without running anything and says so in the
    // chat; nothing while another mission is loaded or when the file holds none to
    // continue.
    void restoreMissionState(const std::optional<QString>& projectRoot);

private:
    const LiveState& m_live;
    ChatRows& m_rows;
    ActivityRecorder& m_activity;
    ProgressReporter& m_progress;
    MissionCoordinator& m_missions;
};
