#pragma once

#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// What the engine does by itself after a "build_project" call, before the model sees
// the result: one signing or ContentView repair with one rebuild, then tests and the
// on-complete actions after a success, or the placeholder-shell warning.
class PostBuildRepairs {
public:
    explicit PostBuildRepairs(AgentLoop& loop);

    // Returns the output the model gets: the first build's text, extended only by the
    // placeholder-shell warning. Whether a build succeeded is its result's verdict.
    QCoro::Task<QString> runPostBuildRepairs(QJsonObject args, std::optional<QString> projectRoot, bool logToChat,
                                             ToolResult build);
    // A follow-up tool run of the post-build repairs: straight to the dispatcher, not
    // announced, counted or added to a conversation.
    QCoro::Task<ToolResult> runFollowUpTool(QString name, QJsonObject args, std::optional<QString> projectRoot);

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
