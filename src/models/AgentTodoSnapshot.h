#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One to-do row shown in the reasoning timeline. The texts are whatever the to-do
// source gives; this record does not interpret them.
struct AgentTodoSnapshot {
    QString id;
    QString title;
    QString status;
    QString priority;

    bool operator==(const AgentTodoSnapshot&) const = default;

    // {"id", "title", "status", "priority"}, all strings.
    QJsonObject toJson() const;
    // All four keys are required strings (`error` says which one is not).
    static std::optional<AgentTodoSnapshot> fromJson(const QJsonObject& json,
                                                     QString* error = nullptr);
};
