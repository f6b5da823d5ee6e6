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

    // The texts the choice shows (each a QString or a std::optional<QString>; `self` is a
    // choice or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.prompt);
        for (auto& option : self.options)
            PlanOption::forEachText(option, visit);
    }

    bool operator==(const PlanChoicePayload&) const = default;

    // {"requestID", "prompt", "options": [PlanOption...]}
    QJsonObject toJson() const;
    // All three keys are required, and every option must decode (`error` says why not).
    static std::optional<PlanChoicePayload> fromJson(const QJsonObject& json,
                                                     QString* error = nullptr);
};
