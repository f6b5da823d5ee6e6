/*
 * One table of names serves both directions, so a status written with toRaw reads back as the same
 * case; names follow the enum's order.
 */
#include "services/jobs/UserTaskStatus.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 5> kUserTaskStatusNames = {"pending", "running", "completed", "cancelled", "failed"};

} // namespace

QString toRaw(UserTaskStatus status) { return RawNames::nameOf(kUserTaskStatusNames, status); }

std::optional<UserTaskStatus> userTaskStatusFromRaw(const QString& raw)
{
    return RawNames::find<UserTaskStatus>(kUserTaskStatusNames, raw);
}
