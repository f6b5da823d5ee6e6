#include "services/understanding/OrchestrationPlaybook.h"

#include "services/foundation/KeywordMatch.h"

namespace OrchestrationPlaybook {

using KeywordMatch::containsAll;
using KeywordMatch::containsAny;

bool looksLikeOrchestrationRequest(const QString& lower)
{
    if (containsAny(lower, {"orchestrat", "e2e script", "e2e harness"}))
        return true;
    if (containsAll(lower, {"smoke test", "intelligence"}))
        return true;
    if (lower.contains(QLatin1String("deploy")) && containsAny(lower, {"duzive", "website", "dmg"}))
        return true;
    return containsAny(lower, {"update website", "publish manifest", "tell duzive to build", "do not build it yourself"});
}

bool looksLikeSmokeOrchestration(const QString& lower)
{
    return lower.contains(QLatin1String("smoke")) && containsAny(lower, {"orchestrat", "intelligence", "e2e"});
}

bool looksLikeFullDeploy(const QString& lower)
{
    return containsAny(lower, {"deploy", "release", "ship"}) && containsAny(lower, {"duzive", "website", "dmg", "windows"});
}

bool looksLikeCreateE2EScript(const QString& lower)
{
    return containsAny(lower, {"create", "make", "write"}) && containsAny(lower, {"e2e", "harness"});
}

} // namespace OrchestrationPlaybook
