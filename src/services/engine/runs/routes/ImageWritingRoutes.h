#pragma once

#include <QCoroTask>
#include <memory>

class ActivityRecorder;
class AgentLoop;
class ChatSessionController;
class ForegroundWalk;
class MissionCoordinator;
class ProgressReporter;
class QObject;
struct ForegroundRun;

// The foreground routes for work that is not software: one image through the local
// image plan, and one piece of writing through one model call. Neither starts workers.
class ImageWritingRoutes {
public:
    // What the image and writing routes work with: the thoughts, the bar, the
    // loop, the missions, the chat, and the engine their pool work runs under.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        AgentLoop& agentLoop;
        MissionCoordinator& missions;
        ChatSessionController& sessions;
    };

    ImageWritingRoutes(Parts parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // The image route taken before the quick answers; always ends the run.
    QCoro::Task<void> earlyImage(std::shared_ptr<ForegroundRun> run);
    // One writing reply; false when no reply came (the walk goes on).
    QCoro::Task<bool> writing(std::shared_ptr<ForegroundRun> run);
    // The image route taken after the request was read; false when no plan applied (the
    // walk goes on).
    QCoro::Task<bool> lateImage(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
    ForegroundWalk& m_walk;
};
