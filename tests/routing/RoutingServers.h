#pragma once

#include "ai/OllamaServers.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "support/FakeModelProviders.h"

// The Ollama servers of the model client's tests, plus the vendor gateway and an
// OpenAI-compatible server, with a registry that consults a cache of its own.
class RoutingServersFixture : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), gateway.baseUrl());
        registry = std::make_unique<ModelRegistry>();
        cache = std::make_unique<ModelAvailabilityCache>();
        registry->setAvailabilityCache(cache.get());
    }

    void TearDown() override
    {
        registry.reset();
        cache.reset();
        OllamaServersFixture::TearDown();
    }

    void setGateway(bool up)
    {
        gateway.setReply("GET", "/api/chat/status",
                         up ? FakeModelProviders::gatewayStatus(true) : FakeModelProviders::errorReply(503, "down"));
    }

    // Both Ollama servers list `names`, or answer with an error.
    void setOllama(std::optional<QStringList> names)
    {
        const FakeHttpServer::Reply reply = names ? tags(*names) : FakeHttpServer::json("{}", 500);
        lan.setReply("GET", "/api/tags", reply);
        local.setReply("GET", "/api/tags", reply);
    }

    static ModelProfile profileOf(const char* name, AIProviderKind provider, const QString& modelID)
    {
        ModelProfile profile;
        profile.id = QUuid::createUuid();
        profile.name = QString::fromUtf8(name);
        profile.provider = provider;
        profile.modelID = modelID;
        return profile;
    }

    FakeHttpServer gateway{QStringLiteral("127.0.0.3")};
    FakeHttpServer openAI{QStringLiteral("127.0.0.4")};
    std::unique_ptr<ModelRegistry> registry;
    std::unique_ptr<ModelAvailabilityCache> cache;
};
