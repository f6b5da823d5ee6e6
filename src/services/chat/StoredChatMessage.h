#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

#include "models/PlanChoicePayload.h"

// One chat message as a session file keeps it. The role is kept by name; which
// optional fields a message carries follows from its role (see ChatSessionCodec).
struct StoredChatMessage {
    QUuid id;
    QString role;
    QString text; // already redacted
    QStringList attachmentPaths;
    QDateTime date;
    std::optional<QString> canvasPath;
    std::optional<QString> mediaPath;
    std::optional<PlanChoicePayload> planChoice;
    std::optional<bool> planChoiceResolved;
    std::optional<QString> planChoiceSelectionLabel;
    std::optional<QString> workItemKind;
    std::optional<QString> workItemLabel;
    std::optional<QString> workItemPath;
    std::optional<QString> workItemDetail;
    // Only written when true: files from before it, and every model reply, lack it.
    std::optional<bool> appWritten;
    // The failure kind's raw name (see ChatFailureKind), only for a failure: a file from
    // before it has none, and its rows are given theirs when they are read.
    std::optional<QString> failure;
    // The job a job row announced or reported ("jobProgress", "jobComplete"): whether a
    // job's announcement was followed by its end is read from it. Files from before it
    // have none.
    std::optional<QUuid> jobID;
    // The stored number of `date` when the date cannot give it back exactly (see
    // DateCodec::readReferenceSeconds); such a date reads as invalid when it lies
    // outside any real date, and is written back as it was read.
    std::optional<double> dateAsStored{};

    bool operator==(const StoredChatMessage&) const = default;

    // The required keys always; an optional key only when it has a value.
    QJsonObject toJson() const;
    // Nothing when a required key is missing or any key has the wrong type; a JSON
    // null reads as no value.
    static std::optional<StoredChatMessage> fromJson(const QJsonObject& object);
};
