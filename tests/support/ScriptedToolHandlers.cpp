/*
 * Puts scripted answers into the shared ToolRegistry and takes them out on destruction. The public
 * registrations all end in registerResultHandler(), whose wrapper logs the call and then asks the
 * answer function, both under one mutex; calls(), names() and count() work on copies of that log.
 * The wrappers point at this object, so it must outlive their calls.
 */
#include "support/ScriptedToolHandlers.h"

#include "services/tools/ToolRegistry.h"
#include "support/ScriptedToolText.h"

#include <gtest/gtest.h>

ScriptedToolHandlers::~ScriptedToolHandlers()
{
    for (auto it = m_previous.cbegin(); it != m_previous.cend(); ++it) {
        // A null entry means the name had no handler before, so it is removed.
        if (it.value())
            ToolRegistry::shared().setHandler(it.key(), it.value());
        else
            ToolRegistry::shared().remove(it.key());
    }
}

void ScriptedToolHandlers::registerToolHandler(const QString& mainName, QStringList answers)
{
    auto next = std::make_shared<qsizetype>(0);
    registerToolHandler(mainName, [answers, next](const Call&) {
        if (answers.isEmpty())
            return QString();
        // With two answers the index runs 0, 1, 1. The counter is shared so that copies of the
        // lambda advance it together.
        const qsizetype index = std::min(*next, answers.size() - 1);
        ++*next;
        return answers.at(index);
    });
}

void ScriptedToolHandlers::registerToolHandler(const QString& mainName, std::function<QString(const Call&)> answer)
{
    registerResultHandler(mainName, [answer](const Call& call) { return scriptedTextResult(answer(call)); });
}

void ScriptedToolHandlers::registerToolResults(const QString& mainName, QList<ToolResult> answers)
{
    auto next = std::make_shared<qsizetype>(0);
    registerResultHandler(mainName, [answers, next](const Call&) {
        if (answers.isEmpty())
            return ToolResult::success(QString());
        const qsizetype index = std::min(*next, answers.size() - 1);
        ++*next;
        return answers.at(index);
    });
}

void ScriptedToolHandlers::registerResultHandler(const QString& mainName, std::function<ToolResult(const Call&)> answer)
{
    // Only the first registration saves the handler; a second one would save the scripted handler
    // and later put that back.
    if (!m_previous.contains(mainName))
        m_previous.insert(mainName, ToolRegistry::shared().handler(mainName));
    const bool declared
        = ToolRegistry::shared().setHandler(mainName, [this, answer](const ToolExecutor::ToolCall& toolCall) {
              const Call call{toolCall.name, toolCall.args, toolCall.projectRoot};
              // Held while the answer runs, which also guards the answer counters; the mutex is
              // not recursive, so an answer function must not call calls(), names() or count().
              std::lock_guard lock(m_mutex);
              m_calls.append(call);
              return answer(call);
          });
    EXPECT_TRUE(declared) << "not a declared main name: " << mainName.toStdString();
}

QList<ScriptedToolHandlers::Call> ScriptedToolHandlers::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList ScriptedToolHandlers::names() const
{
    QStringList names;
    for (const Call& call : calls())
        names.append(call.name);
    return names;
}

qsizetype ScriptedToolHandlers::count(const QString& name) const
{
    return names().count(name);
}
