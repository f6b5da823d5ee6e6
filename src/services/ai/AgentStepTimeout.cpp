/*
 * Asks FrontierModelStore first and LocalOllamaStore only when that is inactive; the mode has no
 * influence.
 */
#include "services/ai/AgentStepTimeout.h"

#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"

double stepTimeoutSeconds(AgentMode)
{
    if (FrontierModelStore::isActive())
        return 45.0;
    return double(LocalOllamaStore::stepTimeoutSeconds());
}
