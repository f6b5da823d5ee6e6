#pragma once

#include "models/PlanOption.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The plans offered for one request; the engine resumes the waiting run with the
// answer given for `requestID`.
struct PlanChoicePayload {
    QUuid requestID;
    QString prompt;
    QList<PlanOption> options;

    bool operator==(const PlanChoicePayload&) const = default;

    // {"requestID", "prompt", "options": [PlanOption...]}
    QJsonObject toJson() const;
    // All three keys are required, and every option must decode (`error` says why not).
    static std::optional<PlanChoicePayload> fromJson(const QJsonObject& json,
                                                     QString* error = nullptr);
};
