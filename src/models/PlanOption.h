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

    // The texts the option shows (each a QString or a std::optional<QString>; `self` is an
    // option or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.title);
        visit(self.body);
    }

    bool operator==(const PlanOption&) const = default;

    // {"id", "index", "title", "body"}
    QJsonObject toJson() const;
    // All four keys are required; a malformed UUID fails (with `error` set).
    static std::optional<PlanOption> fromJson(const QJsonObject& json, QString* error = nullptr);
};
