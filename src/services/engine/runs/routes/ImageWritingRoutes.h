#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

class ActivityRecorder;
class AgentLoop;
class ChatReplyWriter;
class ChatSessionController;
class MissionCoordinator;
class ProgressReporter;
class QObject;

// The foreground routes for work that is not software: one image through the local
// image plan, and one piece of writing through one model call. Neither starts workers.
class ImageWritingRoutes {
public:
    // What the image and writing routes work with: the thoughts, the bar, the
    // loop, the missions, the chat, the writer of the piece, and the engine their pool
    // work runs under.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        AgentLoop& agentLoop;
        MissionCoordinator& missions;
        ChatSessionController& sessions;
        ChatReplyWriter& replyWriter;
    };

    explicit ImageWritingRoutes(Parts parts) : m_parts(parts) {}

    // The image route taken before the quick answers; always ends the run.
    QCoro::Task<void> earlyImage(std::shared_ptr<ForegroundRun> run);
    // One writing reply; false when no reply came (the walk goes on).
    QCoro::Task<bool> writing(std::shared_ptr<ForegroundRun> run);
    // The image route taken after the request was read; false when no plan applied (the
    // walk goes on).
    QCoro::Task<bool> lateImage(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
};
