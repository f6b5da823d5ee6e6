#pragma once

#include "services/foundation/DuziveInstallLayout.h"

#include "support/RunPartsSeed.h"
#include "support/ScriptedSpeech.h"
#include "support/TestHome.h"

#include "app/AgentEngineChatGateway.h"
#include "platform/UserDefaults.h"
#include "services/chat/ChatSessionStore.h"
#include "services/dictation/SpeechRecognitionService.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatComposer.h"
#include "views/chat/ChatMultilineInput.h"
#include "views/chat/ChatPanelController.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <memory>

// The composer over a real engine (its chat saved by a session store in the test's home),
// workspace store and registry, the panel's controller in front of the engine, and
// dictation through a scripted recogniser.
class ChatComposerTest : public TestHomeFixture {
protected:
    ChatComposerTest()
    {
        engine.sessions().setSessionStore(&sessions);
        RunPartsSeed(engine.runs()).todos().useQueue(&tasks);
        controller = std::make_unique<ChatPanelController>(std::make_unique<AgentEngineChatGateway>(engine), workspace,
                                                           registry, prefs);
        composer =
            std::make_unique<ChatComposer>(engine.live(), engine.runs(), engine.sessions(), engine.chatPanel(), registry, prefs, *controller, speech.makeService());
        composer->show();
        fitComposer();
    }

    ~ChatComposerTest() override
    {
        composer.reset();
        controller.reset();
    }

    QString makeFile(const QString& relative, const QByteArray& bytes = "text\n")
    {
        const QString path = testHome.path(relative);
        writeTestFile(path, bytes);
        return path;
    }
    // A folder the workspace may open: inside the install's projects folder.
    QString makeWorkspaceFolder(const QString& name)
    {
        const QString path = DuziveInstallLayout::projectsRoot() + u'/' + name;
        QDir().mkpath(path);
        return path;
    }
    QString makeFolder(const QString& relative)
    {
        const QString path = testHome.path(relative);
        QDir().mkpath(path);
        return path;
    }

    // The composer at its own height, as the panel's layout would give it.
    void fitComposer(int width = 520)
    {
        // Each nested layout hands its new size up on a turn of its own.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        composer->resize(width, composer->sizeHint().height());
        QCoreApplication::processEvents();
    }

    ChatMultilineInput& input() const { return *composer->input(); }
    QStringList pendingPaths() const
    {
        QStringList paths;
        for (const ChatAttachment& attachment : engine.live().pendingAttachments())
            paths.append(attachment.url.toLocalFile());
        return paths;
    }
    // Lets queued deliveries (Return, drops, pastes) run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    UserDefaults& defaults = UserDefaults::standard();
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    ModelRegistry registry;
    ChatSessionStore sessions;
    UserTaskQueue tasks;
    AgentEngine engine;
    ScriptedSpeech speech;
    std::unique_ptr<ChatPanelController> controller;
    std::unique_ptr<ChatComposer> composer;
};
