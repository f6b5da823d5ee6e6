#pragma once

#include "support/FakeHttpServer.h"
#include "support/InstalledStudioFixture.h"
#include "support/TestClock.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <condition_variable>
#include <future>
#include <mutex>

// A PNG of random pixels, which no encoder can shrink: far above the 8,000 bytes under
// which a render counts as corrupt.
QByteArray noisyPng(int width, int height);
// A PNG of one colour: a few hundred bytes, which the corrupt rule catches.
QByteArray flatPng(int width, int height);
// The JSON answer of "/sdapi/v1/txt2img" carrying `image`.
QByteArray txt2imgAnswer(const QByteArray& image);
// A "/sdapi/v1/sd-models" answer listing `titles`.
QByteArray modelList(const QStringList& titles);

// Records every "duzive.*" notification the hub emits while it lives. Notices posted
// from a worker arrive through the main loop: drain() delivers them.
class NotificationRecorder {
public:
    NotificationRecorder();
    ~NotificationRecorder();
    void drain() const;
    // The job-progress notices, in the order they arrived.
    QList<QVariantMap> progress() const;
    int count(const QString& name) const;

private:
    QList<QPair<QString, QVariantMap>> m_posted;
    QMetaObject::Connection m_connection;
};

// A gate a fake server's handler waits at until the test opens it; the test can wait
// until a request is waiting there.
class RequestGate {
public:
    void wait();
    // False when no request came within a minute (the work under test never asked).
    bool waitUntilArrived();
    void open();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_open = false;
};

// The image work never runs on the main thread: `fn` runs on another one.
template <typename Fn> auto offMainThread(Fn fn)
{
    return std::async(std::launch::async, std::move(fn));
}

// An installed studio with a fake SD WebUI and a fake ComfyUI configured as the media
// servers, time on a test clock and the presets reading the SD server's model list.
class MediaServersFixture : public InstalledStudioFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An SD server that is alive, renders on `gpus` GPUs, lists `models` and answers
    // every render with `image` (none: renders are left to a handler).
    void scriptSD(const QByteArray& image, const QStringList& models = {"v1-5-pruned-emaonly.safetensors [6ce0161689]"},
                  int gpus = 1);
    // The body of the one render request the SD server got.
    QJsonObject renderRequest() const;
    QString normalDir() const;
    // The files in a folder whose names end in "_raw.png".
    static QStringList rawFiles(const QString& folder);

    FakeHttpServer sd;
    FakeHttpServer comfy;
    TestClock::Scope time;
    NotificationRecorder notices;
};
