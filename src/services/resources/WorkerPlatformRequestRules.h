#pragma once

#include "services/jobs/WorkerRequestRules.h"

// The worker-army planners' rules, from request understanding and the worker limits.
class WorkerPlatformRequestRules final : public WorkerRequestRules {
public:
    bool shouldSkipHyperArmy(const QString& prompt) const override;
    bool looksLikeSimpleMacAppBuild(const QString& lower) const override;
    int hyperWorkerCount(int requested, const QString& prompt) const override;
};
