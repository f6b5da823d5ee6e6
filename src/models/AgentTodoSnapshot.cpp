/*
 * Writes a to-do row to JSON and reads it back; both directions must use the same four keys.
 */
#include "models/AgentTodoSnapshot.h"

#include "models/RecordJson.h"

QJsonObject AgentTodoSnapshot::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), status},
        {QStringLiteral("priority"), priority},
    };
}

std::optional<AgentTodoSnapshot> AgentTodoSnapshot::fromJson(const QJsonObject& json,
                                                             QString* error)
{
    // The reads run without a check after each; finish() alone decides at the end between the
    // filled record and none with an error.
    RecordJson::Reader reader(json);
    AgentTodoSnapshot todo;
    todo.id = reader.string(QStringLiteral("id"));
    todo.title = reader.string(QStringLiteral("title"));
    todo.status = reader.string(QStringLiteral("status"));
    todo.priority = reader.string(QStringLiteral("priority"));
    return reader.finish(todo, error);
}
