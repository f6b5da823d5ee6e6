/*
 * Hands each planner question unchanged to LocalIntentRouter or WorkerPlatformLimits and returns
 * the answer as it comes, so the object holds no state and a rule is changed there, not here.
 */
#include "services/resources/WorkerPlatformRequestRules.h"

#include "services/resources/WorkerPlatformLimits.h"
#include "services/understanding/LocalIntentRouter.h"

bool WorkerPlatformRequestRules::shouldSkipHyperArmy(const QString& prompt) const
{
    return LocalIntentRouter::shouldSkipHyperArmy(prompt);
}

bool WorkerPlatformRequestRules::looksLikeSimpleMacAppBuild(const QString& lower) const
{
    return LocalIntentRouter::looksLikeSimpleMacAppBuild(lower);
}

int WorkerPlatformRequestRules::hyperWorkerCount(int requested, const QString& prompt) const
{
    return WorkerPlatformLimits::hyperWorkerCount(requested, prompt);
}
