#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

class ActivityRecorder;
class BackgroundJobs;
class ChatSessionController;
class LiveState;
class ModelRegistry;
class PlanChoice;
class ProgressPulse;
class ProgressReporter;
class QObject;
class WorkPresenter;

// In the plan chat mode an action request waits for the user: the architect model drafts
// three approaches, the chat offers them, and the user picks one, skips, or runs them
// all as background jobs.
class PlanOptionsRoute {
public:
    // What the plan options work with: the thoughts, the bar and its pulse, the
    // work view, the chat, the registry, the plan choice that waits for the user, and the
    // job list "Run all" fills.
    struct Parts {
        QObject& owner;
        LiveState& live;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        ProgressPulse& progressPulse;
        WorkPresenter& workPresenter;
        ChatSessionController& sessions;
        std::function<ModelRegistry*()> registry;
        PlanChoice& planChoice;
        BackgroundJobs& background;
    };

    explicit PlanOptionsRoute(Parts parts) : m_parts(parts) {}

    // Three plans and the user's choice; true when the run ended ("Run all"), false when
    // the walk goes on to the parallel workers (a plan picked, skipped, or no plans
    // offered).
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
};
