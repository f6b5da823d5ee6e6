#pragma once

#include "platform/WorkPool.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ToolCallRunner.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/MasterTaskJobIntentReader.h"
#include "support/DeclaredTools.h"
#include "support/RecordingHostServices.h"
#include "support/RecordingWorkspaceActions.h"
#include "support/ScopedService.h"
#include "support/ScriptedToolText.h"
#include "support/TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

// Puts a scripted handler behind a tool name for one test and takes it away again.
class ScriptedTool {
public:
    // A scripted tool that answers in text, judged by scriptedTextResult().
    ScriptedTool(const QString& name, std::function<QString(const ToolExecutor::ToolCall&)> handler) : m_name(name)
    {
        ToolExecutor::ToolHandler judged = [handler = std::move(handler)](const ToolExecutor::ToolCall& call) {
            return scriptedTextResult(handler(call));
        };
        EXPECT_TRUE(ToolRegistry::shared().setHandler(name, std::move(judged))) << name.toStdString();
    }
    // A scripted tool that reports its own verdict and effects.
    ScriptedTool(const QString& name, ToolExecutor::ToolHandler handler) : m_name(name)
    {
        EXPECT_TRUE(ToolRegistry::shared().setHandler(name, std::move(handler))) << name.toStdString();
    }
    ~ScriptedTool() { ToolRegistry::shared().remove(m_name); }
    ScriptedTool(const ScriptedTool&) = delete;
    ScriptedTool& operator=(const ScriptedTool&) = delete;

private:
    QString m_name;
};

// An engine in a private home with every area's tools declared behind the dispatcher,
// recording workspace actions and every tool kept here.
class AgentToolFixture : public ::testing::Test {
protected:
    // The job parser reads the intent through request understanding, as in the application.
    ScopedService<JobIntentReader> jobIntents{std::make_shared<MasterTaskJobIntentReader>()};

    void SetUp() override
    {
        declareAllTools();
        // No model server elsewhere than the test's own answers.
        hostServices.offload = &RecordingHostServices::keepLocal;
        engine = std::make_unique<AgentEngine>(&workspaceActions, &hostServices);
        projects = ToolExecutor::defaultProjectsRoot();
        QDir().mkpath(projects);
    }

    // The pool's work a test set off (a folder repair after a lock, a silent fix after a
    // failed build) ends with the test, so that none of it writes into the next test's
    // projects folder.
    void TearDown() override
    {
        engine.reset();
        WorkPool::pool()->waitForDone();
    }

    QString runTool(const QString& name, const QJsonObject& args, AIMessages& conversation, bool logToChat = true,
                    std::optional<QString> projectRoot = std::nullopt, std::optional<QUuid> jobID = std::nullopt)
    {
        return QCoro::waitFor(engine->agentLoop().tools().runOneTool(name, args, projectRoot, conversation, logToChat, jobID, run))
            .text;
    }

    QList<ChatMessage> rowsOf(ChatMessageRole role) const
    {
        QList<ChatMessage> rows;
        for (const ChatMessage& message : engine->live().messages()) {
            if (message.role == role)
                rows.append(message);
        }
        return rows;
    }

    // The texts of the assistant's rows, oldest first.
    QStringList assistantTexts() const
    {
        QStringList texts;
        for (const ChatMessage& row : rowsOf(ChatMessageRole::assistant))
            texts.append(row.text);
        return texts;
    }

    QStringList thoughtsOf(AgentThoughtPhase phase) const
    {
        QStringList texts;
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.phase == phase)
                texts.append(entry.text);
        }
        return texts;
    }

    TestHome home;
    RecordingWorkspaceActions workspaceActions;
    RecordingHostServices hostServices;
    std::unique_ptr<AgentEngine> engine;
    AgentRunContext run;
    QString projects;
};
