#pragma once

#include "ai/OllamaServers.h"
#include "models/ModelProfile.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioLog.h"
#include "services/media/MediaConfig.h"
#include "services/routing/ModelRegistry.h"
#include "support/DeclaredTools.h"
#include "support/FakeHttpServer.h"
#include "tools/EnvironmentScope.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

// A folder of links to every program on PATH but one, so that a test can put a PATH
// without that program in place (on this system /bin is /usr/bin, so no folder of the
// usual PATH would do).
class PathWithout {
public:
    explicit PathWithout(const QString& program)
    {
        for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Executable)) {
                const QString link = m_dir.path() + QLatin1Char('/') + entry.fileName();
                if (entry.fileName() != program && !QFileInfo::exists(link))
                    QFile::link(entry.absoluteFilePath(), link);
            }
        }
    }
    QByteArray path() const { return m_dir.path().toUtf8(); }

private:
    QTemporaryDir m_dir;
};

// The servers the self-test talks to, all on the loopback network: the two Ollama
// servers of the model client's tests, one server playing SD WebUI and ComfyUI, and the
// real tool layer; the error log starts empty.
class SelfTestEnvironment : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        declareAllTools();
        StudioLog::clear();
        setOllama(true);
        media.setReply("GET", "/sdapi/v1/sd-models",
                       FakeHttpServer::json(R"([{"title": "v1-5-pruned-emaonly.safetensors [6ce0161689]", "model_name": "v1-5-pruned-emaonly"}])"));
        media.setReply("GET", "/system_stats", FakeHttpServer::json(R"({"devices": []})"));
        // A trailing "/" as a user may type it; the checks trim it.
        MediaConfig::sdWebUIURLSetting.set(media.baseUrl() + QStringLiteral("/"));
        MediaConfig::comfyUIURLSetting.set(media.baseUrl());
        registry = std::make_unique<ModelRegistry>();
    }

    void TearDown() override
    {
        registry.reset();
        OllamaServersFixture::TearDown();
    }

    void setOllama(bool up)
    {
        const FakeHttpServer::Reply reply = up ? tags({ModelProfile::composerFast().modelID, ModelProfile::opus48().modelID})
                                               : FakeHttpServer::json("{}", 500);
        lan.setReply("GET", "/api/tags", reply);
        local.setReply("GET", "/api/tags", reply);
    }

    FakeHttpServer media{QStringLiteral("127.0.0.1")};
    std::unique_ptr<ModelRegistry> registry;
};
