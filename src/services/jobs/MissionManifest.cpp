#include "services/jobs/MissionManifest.h"

#include "models/RawNames.h"

namespace {
constexpr std::array<const char*, 6> kMissionRoleNames = {"explore", "architect", "implement",
                                                           "test",    "review",    "deploy"};
}

QString toRaw(MissionRole role)
{
    return RawNames::nameOf(kMissionRoleNames, role);
}

std::optional<MissionRole> missionRoleFromRaw(const QString& raw)
{
    return RawNames::find<MissionRole>(kMissionRoleNames, raw);
}
