#pragma once

#include "support/RecordingChatGateway.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatPanelController.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

// The chat panel's controller over a recording engine, a real workspace store and model
// registry in a private home. The registry is in max mode, so a context built with the
// registry's mode differs from the fast one that a new prompt carries; the chat is locked
// to a project folder that exists, so every context has a project block.
class ChatPanelControllerFixture : public TestHomeFixture {
protected:
    ChatPanelControllerFixture()
    {
        project = testHome.home() + QStringLiteral("/Projects/Weather");
        QDir().mkpath(project);
        writeTestFile(project + QStringLiteral("/main.swift"), "print(1)\n");
        profile.id = QUuid::createUuid();
        profile.name = QStringLiteral("Resend Profile");
        profile.modelID = QStringLiteral("resend-model");
        registry.setProfiles({profile});
        registry.setActiveProfileID(profile.id);
        registry.setAgentMode(AgentMode::max);
        auto gateway = std::make_unique<RecordingChatGateway>();
        engine = gateway.get();
        engine->lockedRoot = project;
        controller = std::make_unique<ChatPanelController>(std::move(gateway), workspace, registry, prefs);
    }

    QString fastContext(const QString& folder) const
    {
        return workspace.projectContextForAgent(AgentMode::fast, folder);
    }
    QString registryContext(const QString& folder) const
    {
        return workspace.projectContextForAgent(registry.agentMode(), folder);
    }

    static ChatAttachment attachmentOf(const QString& path, bool directory = false)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), directory};
    }

    // Five rows, user and assistant in turn, the first a user's.
    QList<ChatMessage> fiveMessages() const
    {
        QList<ChatMessage> rows;
        for (int i = 0; i < 5; ++i) {
            const ChatMessageRole role = i % 2 == 0 ? ChatMessageRole::user : ChatMessageRole::assistant;
            rows.append(testChatMessage(role, QStringLiteral("message %1").arg(i)));
        }
        return rows;
    }

    UserDefaults defaults{testHome.path(QStringLiteral("panel-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    ModelRegistry registry;
    ModelProfile profile;
    QString project;
    RecordingChatGateway* engine = nullptr;
    std::unique_ptr<ChatPanelController> controller;
};

using CallKind = RecordingChatGateway::Call::Kind;
