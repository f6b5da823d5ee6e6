#pragma once

#include "services/jobs/JobProgressSnapshot.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class ActivityRecorder;
class LiveState;
class LiveStateHost;
class RunStatusLine;

// The progress bar and the status line it drives: every progress report of a run, and
// the progress notices other services post, go through here. Main thread only.
class ProgressReporter {
public:
    // `activeModelName` names the registry's active profile; none without a registry.
    ProgressReporter(LiveState& live, RunStatusLine& statusLine, LiveStateHost& host, ActivityRecorder& activity,
                     std::function<std::optional<QString>()> activeModelName);
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    // Sets the progress bar and the status line; a fraction outside 0…1 is clamped (NaN
    // counts as 0). `model` absent: the registry's active profile, else the name shown.
    void apply(double fraction, const QString& phase, const QString& detail,
               const std::optional<QString>& model = std::nullopt);
    // Whether the progress shows a worker army (its counters and coordinator bars); the
    // rest of the progress stays.
    void setHyperModeActive(bool active);

    // The values written here and nowhere else, as given.
    void setJobProgress(const JobProgressSnapshot& value);
    void setLiveActiveModelName(const QString& value);

private:
    // A posted progress notice, read leniently: a mistyped value counts as 0 or empty.
    void applyNotification(const QVariantMap& userInfo);

    LiveState& m_live;
    RunStatusLine& m_statusLine;
    LiveStateHost& m_host;
    ActivityRecorder& m_activity;
    std::function<std::optional<QString>()> m_activeModelName;
    // The receiver of the posted notices: a notice after this reporter is gone reaches
    // nothing.
    QObject m_context;
    QMetaObject::Connection m_observer;
};
