#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One activity row of the engine's run; set when made, never changed.
struct AgentActivity {
    QUuid id;
    QString icon; // the symbol shown with the row
    QString title;
    std::optional<QString> detail;
    QDateTime date;

    bool operator==(const AgentActivity&) const = default;
};
