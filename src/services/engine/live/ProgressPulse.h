#pragma once

#include <QString>
#include <memory>
#include <optional>

class LiveStateHost;
class QObject;

// Moves the progress bar while a long step waits: from `from` by 0.02 every 0.9 s,
// stopping below `to`; one pulse at a time.
class ProgressPulse {
public:
    // `context` is the object the pulse's timer lives with.
    ProgressPulse(LiveStateHost& host, QObject& context);

    // Replaces a running pulse; nothing more when `from` is not below `to` (or either is
    // NaN). `model` absent: the progress's own choice of model name.
    void start(double from, double to, const QString& phase, const QString& detail,
               const std::optional<QString>& model = std::nullopt);
    void stop();
    bool isRunning() const { return bool(m_pulseTask); }

private:
    LiveStateHost& m_host;
    QObject& m_context;
    // The pulse's timer; dropping it stops the pulse.
    std::shared_ptr<void> m_pulseTask;
};
