/*
 * Asks the registry to resolve a profile while it lives, and otherwise hands the given profile
 * back unchanged.
 */
#include "services/engine/common/RegistryProfileResolution.h"

#include "services/routing/ModelRegistry.h"

namespace RegistryProfileResolution {

// Both parameters are taken by value, so the coroutine holds its own copies across the await.
QCoro::Task<ModelProfile> resolved(QPointer<ModelRegistry> registry, ModelProfile profile)
{
    if (!registry)
        co_return profile;
    const ModelProfile answer = co_await registry->resolvedProfile(profile);
    co_return answer;
}

} // namespace RegistryProfileResolution
