/*
 * Maps the priorities to their raw words and to the labels shown to the user. The raw words are
 * also written into stored items and used by the intent parser to build phrases, so renaming one
 * affects both.
 */
#include "services/jobs/UserTaskPriority.h"

#include "models/RawNames.h"

namespace {

// Listed in the declaration order of the enum.
constexpr std::array<const char*, 3> kUserTaskPriorityNames = {"high", "normal", "low"};

} // namespace

QString toRaw(UserTaskPriority priority) { return RawNames::nameOf(kUserTaskPriorityNames, priority); }

QString label(UserTaskPriority priority)
{
    switch (priority) {
    case UserTaskPriority::high:
        return QStringLiteral("High");
    case UserTaskPriority::low:
        return QStringLiteral("Low");
    case UserTaskPriority::normal:
        break;
    }
    return QStringLiteral("Normal");
}

std::optional<UserTaskPriority> userTaskPriorityFromRaw(const QString& raw)
{
    return RawNames::find<UserTaskPriority>(kUserTaskPriorityNames, raw);
}

const std::array<UserTaskPriority, 3>& allUserTaskPriorities()
{
    static constexpr std::array<UserTaskPriority, 3> cases = RawNames::allCases<UserTaskPriority, 3>();
    return cases;
}
