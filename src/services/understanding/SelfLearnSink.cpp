/*
 * Looks the sink up in the registry on every call, caching nothing.
 */
#include "services/understanding/SelfLearnSink.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<SelfLearnSink> SelfLearnSink::registered()
{
    return ServiceRegistry::get<SelfLearnSink>();
}
