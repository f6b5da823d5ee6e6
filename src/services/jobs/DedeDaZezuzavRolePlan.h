#pragma once

#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include <QList>
#include <QString>
#include <optional>

// The role plan of an army before its roles become slots: which specialists a given
// number of workers gets, in which order, and the prompt each one runs.
namespace DedeDaZezuzavRolePlan {

struct RoleSpec {
    DedeDaZezuzavCoordinator::Specialty specialty;
    QString title;
    QString prompt;
};

// Exactly `workerCount` roles: research (6 or more workers, an ambitious request and no
// research given), architecture (5 or more), documentation (4 or more), the
// implementation slices, file layout (6 or more, no server), testing (3 or more), then
// support workers to fill up.
QList<RoleSpec> buildRolePlan(const QString& prompt, int workerCount, const std::optional<QString>& researchContext);

// The research notes every role but research starts with; empty without notes.
QString researchBlock(const std::optional<QString>& context);

} // namespace DedeDaZezuzavRolePlan
