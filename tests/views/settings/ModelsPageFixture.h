#pragma once

#include "platform/SecretCache.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/FrontierProvider.h"
#include "services/routing/ModelRegistry.h"
#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"
#include "views/settings/ModelsPageState.h"
#include "views/settings/SettingsConnectionTest.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

// The Models page's collaborators on a temporary home: the defaults file, the file
// secret store, every preset model route closed, and fakes of the Anthropic and Gemini
// APIs at the hosts the providers' host settings name.
class ModelsPageFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        SecretStore::install(SecretStore::makeFileStore(testHome.path("secrets/secrets.json")));
        closeModelRoutes();
        FrontierProviders::HostSettings::anthropic.set(anthropic.baseUrl());
        FrontierProviders::HostSettings::gemini.set(gemini.baseUrl());
        registry = std::make_unique<ModelRegistry>();
    }
    void TearDown() override { registry.reset(); }

    // The frontier key as the secret store holds it, once the cache's queued write
    // reached it (so no write is left to land after the home is gone).
    static bool frontierKeyStored(const QString& key)
    {
        const SecretKey secret = FrontierModelStore::apiKeySecret();
        return processEventsUntil([&] {
            const std::optional<QString> stored = SecretStore::shared().read(secret.service, secret.account).value();
            return key.isEmpty() ? !stored : stored == key;
        });
    }

    // What the user typing into a field does.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        Q_EMIT field->textEdited(text);
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray defaultsBytes() const
    {
        UserDefaults::standard().flush();
        return fileBytes(UserDefaults::standard().filePath());
    }

    FakeHttpServer anthropic;
    FakeHttpServer gemini;
    std::unique_ptr<ModelRegistry> registry;
    ModelsPageState state;
    SettingsConnectionTest connection;
};
