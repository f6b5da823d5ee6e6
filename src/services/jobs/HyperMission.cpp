/*
 * Gives node roles their text names from a table in HyperNodeRole's case order.
 */
#include "services/jobs/HyperMission.h"

#include "models/RawNames.h"

#include <array>

namespace {
constexpr std::array<const char*, 3> kHyperNodeRoleNames = {"root", "coordinator", "worker"};
}

QString toRaw(HyperNodeRole role)
{
    return RawNames::nameOf(kHyperNodeRoleNames, role);
}
