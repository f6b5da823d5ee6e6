#pragma once

#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaFileActions.h"
#include "services/media/MediaGenerator.h"
#include "services/media/SDWebUIClient.h"
#include "services/media/MediaStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/AnsweringDialogs.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/InstalledStudioFixture.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"
#include "views/workspace/DuziveContextActions.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

// Readable failures: paths rather than their UTF-16 bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Answers a rename with the name the test sets and records every other question.
class MediaDialogs final : public AnsweringDialogs {
public:
    std::optional<QString> renameTo;
    QStringList asked;

    void alert(const QString& title, const QString& message) override { asked << title + ": " + message; }
    bool question(const QString& title, const QString& message, const QString&, const QString&) override
    {
        asked << title + ": " + message;
        return true;
    }
    std::optional<QString> textInput(const QString&, const QString&, const QString&) override { return renameTo; }
};

// An installed studio with the real media store over its media folders, a fake SD WebUI
// as the image server (answering every render with a photo of noise), the real file
// actions, the workspace store and dialogs the test answers.
class MediaViewsFixture : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        MediaConfig::sdWebUIURLSetting.set(sd.baseUrl());
        MediaConfig::comfyUIURLSetting.set(QStringLiteral("http://127.0.0.1:1"));
        MediaCheckpoint::setModelListSource(MediaGenerator::sdModelTitles);
        sd.setReply("GET", "/health",
                    FakeHttpServer::json(R"({"device":"cuda:0","cuda_count":1})"));
        sd.setReply("GET", "/sdapi/v1/sd-models",
                    FakeHttpServer::json(R"([{"title":"v1-5-pruned-emaonly.safetensors [6ce0161689]",)"
                                         R"("model_name":"v1-5-pruned-emaonly.safetensors"}])"));
        sd.setReply("POST", "/sdapi/v1/txt2img", renderReply());
        m_previousDialogs = Dialogs::installed();
        Dialogs::install(dialogs);
    }
    void TearDown() override
    {
        Dialogs::install(m_previousDialogs);
        MediaCheckpoint::setModelListSource({});
        InstalledStudioFixture::TearDown();
    }

    static QByteArray png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Noise, which no encoder shrinks below the size under which a render counts as corrupt.
    static QByteArray noisyPng(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(11);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        return png(image);
    }
    static FakeHttpServer::Reply renderReply(bool held = false)
    {
        const QJsonObject answer{{"images", QJsonArray{QString::fromLatin1(noisyPng(512, 512).toBase64())}},
                                 {"info", "{}"}};
        FakeHttpServer::Reply reply = FakeHttpServer::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        reply.held = held;
        return reply;
    }

    QString mediaDir() const { return data + "/media"; }
    // A file under the media folder; `minutesAgo` orders the library (newest first).
    QString put(const QString& relative, const QByteArray& bytes, int minutesAgo = 0)
    {
        const QString path = mediaDir() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Written out first: closing with bytes still buffered would stamp the file anew.
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
        return path;
    }
    static QByteArray smallPng(QColor color = Qt::red) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(color);
        return png(image);
    }
    void refresh() { QCoro::waitFor(media.refresh()); }
    std::optional<MediaAsset> assetAt(const QString& path) const
    {
        for (const MediaAsset& asset : media.assets()) {
            if (asset.path == path)
                return asset;
        }
        return std::nullopt;
    }
    bool waitIdle()
    {
        return processEventsUntil([this] { return !media.isGenerating(); });
    }

    FakeHttpServer sd;
    TestClock::Scope time;
    UserDefaults& defaults = UserDefaults::standard();
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    MediaStore media;
    ScopedService<MediaFileActions> fileActions{std::make_shared<MediaFileActions>(MediaFileActions{
        &DuziveContextActions::renameItem, &DuziveContextActions::duplicateItem, &DuziveContextActions::deleteItem})};
    std::shared_ptr<MediaDialogs> dialogs = std::make_shared<MediaDialogs>();

private:
    std::shared_ptr<DialogsImpl> m_previousDialogs;
};
