#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Frees GPU memory when the application has been idle for a while: every 30 seconds it
// checks how long ago GPU work was recorded and, past the idle threshold, unloads every
// model the Ollama servers hold ("quiet idle"). The next activity leaves that state; the
// next request loads its model again. Lives on the main thread.
class GPUIdleCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isQuietIdle READ isQuietIdle NOTIFY isQuietIdleChanged)
    Q_PROPERTY(QString lastQuietSummary READ lastQuietSummary NOTIFY lastQuietSummaryChanged)

public:
    static inline const QString activityNotification = QStringLiteral("duzive.gpuActivity");

    static GPUIdleCoordinator& shared();
    explicit GPUIdleCoordinator(QObject* parent = nullptr);

    // True while work runs that needs the loaded models (the agent's runs and tasks);
    // the idle check then leaves them loaded.
    using BusyCheck = std::function<bool()>;

    // Begins the 30-second check loop.
    void start(BusyCheck isBusy = {});
    // Ends the check loop (shutdown).
    void stopMonitoring();

    // Marks GPU work now and leaves the quiet state.
    void recordActivity(const QString& reason);
    // The same from any thread: the quiet flag in the settings is cleared at once, so a
    // request built right after already sees it; the rest follows on the main thread.
    static void recordActivityFromAnyThread(const QString& reason);
    // Unloads every model now, also when already quiet.
    void enterQuietNow();

    bool isQuietIdle() const { return m_isQuietIdle; }
    QString lastQuietSummary() const { return m_lastQuietSummary; }
    QString displayStatus() const;

Q_SIGNALS:
    void isQuietIdleChanged(bool quiet);
    void lastQuietSummaryChanged(const QString& summary);

private:
    void evaluate();
    void applyQuietUnload(bool force);
    void setQuiet(bool quiet, const QString& summary);
    bool quietWhenIdle() const;
    qint64 idleThresholdSeconds() const;

    bool m_isQuietIdle = false;
    QString m_lastQuietSummary;
    QDateTime m_lastActivity;
    std::shared_ptr<void> m_monitor;
    BusyCheck m_isBusy;
    bool m_observing = false;
    bool m_loopUnloadRunning = false;
};
