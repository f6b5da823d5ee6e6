#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class LiveWindowCapture;

// Publishes frames of the application's window and of a project window while a paired
// phone watches. Every 2.0 s once the polling has started, a pass tells every API base
// that this desktop is alive, asks whether a phone is authorised now, and only then
// captures the two windows, writes them to the companion bridge's frame cache and
// uploads them. A pass without a grant empties the cache, so the bridge serves frames
// only while a phone may see them. Main thread; the network and the JPEG encoding run on
// the work pool.
class LiveScreenPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassIntervalMs = 2000;
    static constexpr int kJpegQuality = 52;

    static LiveScreenPublisher& shared();
    explicit LiveScreenPublisher(QObject* parent = nullptr);

    // The identifier sent with every call; empty means no pass does anything.
    QString machineId;
    // Where the windows come from; without one no frame is captured.
    void setCapture(std::shared_ptr<LiveWindowCapture> capture);

    // (Re)starts the polling and moves the start time to now: a grant older than that,
    // less 1 s, no longer counts.
    void startPollingAuthorization();
    bool isPolling() const { return m_timer != nullptr; }
    // Ends the polling (the shutdown).
    void stopTimer();
    // Seconds since 1970 of the latest start (or of the publisher's creation).
    double publisherStartedAt() const { return m_startedAt; }

    // One pass, as the timer runs it. A pass that comes while the previous one still
    // waits is skipped, so an older pass never writes over a newer frame.
    QCoro::Task<void> pass();

    // The window rules, on (title, owner).
    static bool isStudioWindow(const QString& title, const QString& owner);
    static bool isProjectWindow(const QString& title, const QString& owner);
    static const QStringList& projectKeywords();
    // Whether one base's answer to the status request grants access.
    static bool grantsAccess(int status, const QByteArray& body, double publisherStartedAt);
    // The image as JPEG at quality 52; empty when it cannot be encoded. Any thread.
    static QByteArray encodeJpeg(const QImage& image);

Q_SIGNALS:
    // A pass has ended, whatever it did.
    void passFinished();

private:
    std::shared_ptr<LiveWindowCapture> m_capture;
    std::shared_ptr<void> m_timer;
    double m_startedAt = 0;
    bool m_passRunning = false;
};
