/*
 * Prepares each test's surroundings: a temporary home to put files in and a local HTTP server that
 * takes the place of the vision service. SetUp() points the service at that server,
 * visionAnswers() sets the reply, and questionsAsked() reads back what the code under test sent.
 * The reply has to be set before the call that analyses an image.
 */
#pragma once

#include "services/chat/GeminiVisionService.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// A home with files to attach and a stand-in for the image analysis service.
class ChatAttachmentFixture : public TestHomeFixture {
protected:
    // Replies and recorded requests are both looked up by this path, so it must match the one the
    // service calls.
    static inline const QString kEndpoint = QStringLiteral("/v1beta/models/gemini-2.0-flash:generateContent");

    void SetUp() override
    {
        // The layout is static state that outlives a fixture, so it is reset both before and after
        // each test.
        DuziveInstallLayout::resetForTesting();
        GeminiVisionService::baseUrlSetting.set(server.baseUrl());
        GeminiVisionService::setApiKey(QStringLiteral("test-key"));
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString file(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = testHome.path(relative);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(writeTestFile(path, bytes)) << path.toStdString();
        return path;
    }
    QString folder(const QString& relative)
    {
        const QString path = testHome.path(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Every image analysis answers `text` from now on.
    void visionAnswers(const QString& text)
    {
        const QJsonObject part{{"text", text}};
        // The answer sits at candidates[0].content.parts[0].text, the nesting used by the Gemini
        // API.
        const QJsonObject body{
            {"candidates", QJsonArray{QJsonObject{{"content", QJsonObject{{"parts", QJsonArray{part}}}}}}}};
        server.setReply("POST", kEndpoint, FakeHttpServer::json(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }

    // The question of each image analysis so far.
    QStringList questionsAsked() const
    {
        // Oldest first. GoogleTest builds a new fixture for each test, so the list starts empty
        // and grows until the test ends.
        QStringList questions;
        for (const auto& request : server.requests("POST", kEndpoint))
            questions << QJsonDocument::fromJson(request.body)
                             .object()["contents"].toArray()[0].toObject()["parts"].toArray()[0].toObject()["text"]
                             .toString();
        return questions;
    }

    FakeHttpServer server;
};
