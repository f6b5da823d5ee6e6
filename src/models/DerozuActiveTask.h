#pragma once

#include "models/DerozuTaskRunStatus.h"

#include <QString>
#include <QUuid>

// One piece of agent work as the views show it: a row of the working-tasks strip, of the
// live activity panel and of the live run block. Views key their rows by `id`.
struct DerozuActiveTask {
    QUuid id;
    QString title;
    QString modelName; // empty: no model badge
    QString subStatus;
    DerozuTaskRunStatus status = DerozuTaskRunStatus::running;
    // The engine's foreground run among its concurrent tasks; the row does not show it.
    bool isForeground = false;

    // Field by field, in declaration order.
    // The texts the task row shows (each a QString or a std::optional<QString>; `self` is
    // a task or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested. The
    // model's name is a name, not a text.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.title);
        visit(self.subStatus);
    }

    bool operator==(const DerozuActiveTask&) const = default;
};
