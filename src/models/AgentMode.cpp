#include "models/AgentMode.h"

#include "models/RawNames.h"
#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"

namespace {

constexpr std::array<const char*, 2> kAgentModeNames{"fast", "max"};

} // namespace

QString toRaw(AgentMode mode)
{
    return RawNames::nameOf(kAgentModeNames, mode);
}

std::optional<AgentMode> agentModeFromRaw(const QString& raw)
{
    return RawNames::find<AgentMode>(kAgentModeNames, raw);
}

double stepTimeoutSeconds(AgentMode)
{
    if (FrontierModelStore::enabled() && !FrontierModelStore::apiKey().isEmpty()
        && !FrontierModelStore::baseURL().isEmpty())
        return 45.0;
    const qint64 stored =
        UserDefaults::standard().integerOr(QStringLiteral("duzive.local.stepTimeoutSec"), 0);
    return stored < 1 ? 3600.0 : double(stored);
}
