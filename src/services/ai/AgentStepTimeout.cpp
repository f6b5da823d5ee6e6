#include "services/ai/AgentStepTimeout.h"

#include "services/ai/FrontierModelStore.h"

double stepTimeoutSeconds(AgentMode)
{
    if (FrontierModelStore::isActive())
        return 45.0;
    const qint64 stored = localStepTimeoutSeconds.value();
    return stored < 1 ? double(localStepTimeoutSeconds.defaultValue()) : double(stored);
}
