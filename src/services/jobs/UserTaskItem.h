#pragma once

#include "services/jobs/UserTaskPriority.h"
#include "services/jobs/UserTaskStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

// One to-do of the user's queue. Its title is the prompt sent when it runs.
struct UserTaskItem {
    QUuid id;
    QString title;
    UserTaskPriority priority = UserTaskPriority::normal;
    UserTaskStatus status = UserTaskStatus::pending;
    QDateTime createdAt;

    bool operator==(const UserTaskItem&) const = default;

    // The five keys "id" (upper-case UUID text), "title", "priority", "status" and
    // "createdAt" (seconds since 2001, with fraction).
    QJsonObject toJson() const;
    // Nothing unless all five keys are there with their types and known raw values.
    static std::optional<UserTaskItem> fromJson(const QJsonValue& json);
};

Q_DECLARE_METATYPE(UserTaskItem)
