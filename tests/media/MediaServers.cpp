/*
 * Builds the canned answers and the waiting tools that the media tests share. Images are made in
 * memory, wrapped in the JSON of an SD WebUI server and served by a fake one, whose recorded
 * requests can be read back. The recorder collects hub notifications on the test's side, while the
 * gate lets a test stop a request halfway. The fixture points the media settings at the fake
 * servers before a test and clears the model list source after it.
 */
#include "MediaServers.h"

#include "platform/NotificationHub.h"
#include "services/jobs/JobProgress.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaConfig.h"
#include "services/media/SDWebUIClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray noisyPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in each run. A 512 x 512 image holds 786,432 random
    // colour bytes, so its PNG stays far above the corrupt limit.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // RGB32 keeps a pixel in 32 bits, so a row can be written as QRgb values. The top byte is
        // set to ff and the random number fills the 24 colour bits.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return pngBytes(image);
}

QByteArray flatPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return pngBytes(image);
}

QByteArray txt2imgAnswer(const QByteArray& image)
{
    // Base64 is plain ASCII, so fromLatin1 loses nothing. "info" is a string that itself holds
    // JSON, not a nested object.
    const QJsonObject answer{{"images", QJsonArray{QString::fromLatin1(image.toBase64())}}, {"info", "{}"}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray modelList(const QStringList& titles)
{
    QJsonArray list;
    // The model name is the title up to its first blank: "v1-5-pruned-emaonly.safetensors
    // [6ce0161689]" gives "v1-5-pruned-emaonly.safetensors".
    for (const QString& title : titles)
        list.append(QJsonObject{{"title", title}, {"model_name", QString(title).section(' ', 0, 0)}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

NotificationRecorder::NotificationRecorder()
{
    // What earlier work posted and the main loop has not delivered yet is not recorded.
    QCoreApplication::processEvents();
    // This form of connect has no receiver object, so Qt cannot end the connection when the
    // recorder goes. The lambda holds `this`, which is why the destructor must disconnect.
    m_connection = QObject::connect(&NotificationHub::shared(), &NotificationHub::posted,
                                    [this](const QString& name, const QVariantMap& info) {
                                        m_posted.append({name, info});
                                    });
}

NotificationRecorder::~NotificationRecorder()
{
    QObject::disconnect(m_connection);
}

void NotificationRecorder::drain() const
{
    QCoreApplication::processEvents();
}

QList<QVariantMap> NotificationRecorder::progress() const
{
    QList<QVariantMap> notices;
    for (const auto& [name, info] : m_posted) {
        if (name == JobProgress::updatedNotification())
            notices.append(info);
    }
    return notices;
}

int NotificationRecorder::count(const QString& name) const
{
    int found = 0;
    for (const auto& posted : m_posted)
        found += posted.first == name ? 1 : 0;
    return found;
}

void RequestGate::wait()
{
    // Both flags share one mutex and one condition variable, so a wake-up may be meant for the
    // other side; notify_all and the predicates sort that out. Neither flag is ever reset: once
    // open, the gate lets later requests straight through.
    std::unique_lock lock(m_mutex);
    m_arrived = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
}

bool RequestGate::waitUntilArrived()
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping, so a request that came earlier is not missed. The
    // minute is real time, not the test clock's.
    return m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_arrived; });
}

void RequestGate::open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

void MediaServersFixture::SetUp()
{
    InstalledStudioFixture::SetUp();
    MediaConfig::sdWebUIURLSetting.set(sd.baseUrl());
    // No ComfyUI unless a test starts one: nothing listens on port 1.
    MediaConfig::comfyUIURLSetting.set(QStringLiteral("http://127.0.0.1:1"));
    MediaCheckpoint::setModelListSource(MediaGenerator::sdModelTitles);
}

void MediaServersFixture::TearDown()
{
    // The source is set through a static call and would outlive this fixture, so it is emptied
    // here.
    MediaCheckpoint::setModelListSource({});
    InstalledStudioFixture::TearDown();
}

void MediaServersFixture::scriptSD(const QByteArray& image, const QStringList& models, int gpus)
{
    const QJsonObject health = gpus > 0 ? QJsonObject{{"device", "cuda:0"}, {"cuda_count", gpus}}
                                        : QJsonObject{{"device", "cpu"}, {"cuda_count", 0}};
    sd.setReply("GET", "/health", FakeHttpServer::json(QJsonDocument(health).toJson()));
    sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(modelList(models)));
    if (!image.isEmpty())
        sd.setReply("POST", "/sdapi/v1/txt2img", FakeHttpServer::json(txt2imgAnswer(image)));
}

QJsonObject MediaServersFixture::renderRequest() const
{
    const auto renders = sd.requests("POST", "/sdapi/v1/txt2img");
    // None or several renders give an empty object, as does a body that is not a JSON object, so
    // checks on its keys then fail instead of reading the wrong request.
    return renders.size() == 1 ? QJsonDocument::fromJson(renders.first().body).object() : QJsonObject();
}

QString MediaServersFixture::normalDir() const
{
    return data + "/media/Normal";
}

QStringList MediaServersFixture::rawFiles(const QString& folder)
{
    // Gives bare file names without the folder, and does not look into subfolders.
    return QDir(folder).entryList({"*_raw.png"}, QDir::Files);
}
