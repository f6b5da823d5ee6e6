#pragma once

#include "services/tools/ToolSpec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <mutex>
#include <optional>

// Scripted tools behind the shared tool registry for one test: each registered name
// records its calls (in one log shared by all of them, so their order shows) and
// answers with its scripted texts in turn, the last one repeating. The handlers that
// were there before are put back when the object goes.
class ScriptedToolHandlers {
public:
    struct Call {
        QString name;
        QVariantMap args;
        std::optional<QString> projectRoot;
    };

    ScriptedToolHandlers() = default;
    ~ScriptedToolHandlers();
    ScriptedToolHandlers(const ScriptedToolHandlers&) = delete;
    ScriptedToolHandlers& operator=(const ScriptedToolHandlers&) = delete;

    // Registers `mainName` with its answers (an empty list answers ""), each judged by
    // scriptedTextResult().
    void registerToolHandler(const QString& mainName, QStringList answers);
    // Registers `mainName` with an answer computed per call.
    void registerToolHandler(const QString& mainName, std::function<QString(const Call&)> answer);
    // Registers `mainName` with whole results (verdict and effects) in turn, the last one repeating.
    void registerToolResults(const QString& mainName, QList<ToolResult> answers);

    QList<Call> calls() const;
    // The names of the calls in order.
    QStringList names() const;
    qsizetype count(const QString& name) const;

private:
    void registerResultHandler(const QString& mainName, std::function<ToolResult(const Call&)> answer);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    QHash<QString, ToolExecutor::ToolHandler> m_previous;
};
