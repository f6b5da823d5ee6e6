#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// One entry of the chat index ("index.json"): a session and the project it belongs to.
struct ChatSessionRecord {
    QUuid id;
    // Empty for a chat without a project (Home), else a project key of the store.
    QString projectPath;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    // The stored numbers of the two dates when the dates cannot give them back exactly
    // (see DateCodec::readReferenceSeconds): written back as they were read.
    std::optional<double> createdAtAsStored{};
    std::optional<double> updatedAtAsStored{};

    bool operator==(const ChatSessionRecord&) const = default;

    // All five keys, dates in seconds since 2001, the identifier upper case.
    QJsonObject toJson() const;
    // Every key is required; a missing or mistyped one gives nothing.
    static std::optional<ChatSessionRecord> fromJson(const QJsonObject& object);

    // Sorted by `updatedAt`, newest first; records with the same time keep their order.
    static QList<ChatSessionRecord> newestFirst(QList<ChatSessionRecord> records);
};
