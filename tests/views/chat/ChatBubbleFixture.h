#pragma once

#include "support/DeclaredTools.h"
#include "support/RecordingChatGateway.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatBubbleFactory.h"
#include "views/chat/ChatPanelController.h"

#include <QAction>
#include <QHash>
#include <QWidget>
#include <memory>

// The bubbles' world: a real engine and workspace in a private home, and the panel's
// controller over a recording gateway that shares nothing with the engine (what it
// records is what editing and resending asked for). Rows are made into one shown
// parent of transcript width.
class ChatBubbleTest : public TestHomeFixture {
protected:
    ChatBubbleTest()
    {
        declareToolNames({"list_dir"}); // a reply that is a tool's call shows nothing
        auto recording = std::make_unique<RecordingChatGateway>();
        gateway = recording.get();
        controller = std::make_unique<ChatPanelController>(std::move(recording), workspace, registry, prefs);
        factory = std::make_unique<ChatBubbleFactory>(context());
        host.resize(640, 900);
        host.show();
    }

    ChatBubbleContext context()
    {
        return {engine.live(), engine.runs(), engine.chatPanel(), engine.taskManager(), workspace, *controller, [this](const QUuid& id, bool fallback) {
                    bindingRequests.append({id, fallback});
                    return DerozuLiveChatPanel::Binding{[this, id, fallback] { return expanded.value(id, fallback); },
                                                        [this, id](bool value) { expanded.insert(id, value); }};
                }};
    }

    // The row of `message`, laid out at transcript width.
    QWidget* makeRow(const ChatMessage& message)
    {
        QWidget* row = factory->make(message, &host);
        row->resize(600, row->sizeHint().height());
        row->show();
        return row;
    }

    static QStringList menuTitles(const QWidget* row)
    {
        QStringList titles;
        for (const QAction* action : row->actions())
            titles << action->text();
        return titles;
    }
    static QAction* menuAction(const QWidget* row, const QString& title)
    {
        for (QAction* action : row->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    UserDefaults defaults{testHome.path(QStringLiteral("bubble-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    ModelRegistry registry;
    AgentEngine engine;
    RecordingChatGateway* gateway = nullptr;
    std::unique_ptr<ChatPanelController> controller;
    QHash<QUuid, bool> expanded;
    QList<std::pair<QUuid, bool>> bindingRequests;
    std::unique_ptr<ChatBubbleFactory> factory;
    QWidget host;
};
