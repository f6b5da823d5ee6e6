#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// One plan the engine offers in a plan choice; `index` counts from 1.
struct PlanOption {
    QUuid id;
    int index = 1;
    QString title;
    QString body;

    bool operator==(const PlanOption&) const = default;

    // {"id", "index", "title", "body"}
    QJsonObject toJson() const;
    // All four keys are required; a malformed UUID fails (with `error` set).
    static std::optional<PlanOption> fromJson(const QJsonObject& json, QString* error = nullptr);
};
