#include "services/ai/AgentStepTimeout.h"

#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"

double stepTimeoutSeconds(AgentMode)
{
    if (FrontierModelStore::isActive())
        return 45.0;
    const qint64 stored =
        UserDefaults::standard().integerOr(QStringLiteral("duzive.local.stepTimeoutSec"), 0);
    return stored < 1 ? 3600.0 : double(stored);
}
