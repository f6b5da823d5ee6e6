/*
 * Looks the facts up in the registry on every call, caching nothing.
 */
#include "services/understanding/RequestFacts.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<RequestFacts> RequestFacts::registered()
{
    return ServiceRegistry::get<RequestFacts>();
}
