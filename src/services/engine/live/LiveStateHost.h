#pragma once

#include "services/jobs/ParsedUserJob.h"

#include <QString>
#include <QUuid>
#include <optional>

class ModelRegistry;

// What the writers of the live surfaces need from the engine that owns them: where a
// run's live updates go and what the run is about, and the few reactions of the
// application that a live change triggers.
class LiveStateHost {
public:
    virtual ~LiveStateHost() = default;

    // The task row that live updates go to, if any.
    virtual std::optional<QUuid> liveTaskRow() const = 0;
    // Whether a task's lines also belong on the live surfaces: it is the concurrent task
    // that holds the live slot, or the foreground task.
    virtual bool isLiveTask(const QUuid& taskID) const = 0;
    // The foreground run: whether it is active, and its task row.
    virtual bool liveForegroundBusy() const = 0;
    virtual std::optional<QUuid> liveForegroundTaskID() const = 0;
    // How many background jobs run now.
    virtual qint64 liveBackgroundJobCount() const = 0;
    // The bound model registry, null when none is.
    virtual const ModelRegistry* liveRegistry() const = 0;
    // The structured job of the foreground request, if one was read.
    virtual const std::optional<ParsedUserJob>& liveForegroundJob() const = 0;
    // The attempt number of the Xcode build running now (0 before the first).
    virtual int liveBuildAttempt() const = 0;
    // Sets the progress bar and the status line, as the engine's progress does.
    virtual void applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                                   const std::optional<QString>& model) = 0;
    // Hands the live state to the cloud (debounced there).
    virtual void pushLiveState() = 0;
    // Brings the terminal panel forward.
    virtual void showTerminal() = 0;
};
