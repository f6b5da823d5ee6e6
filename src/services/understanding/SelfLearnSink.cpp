#include "services/understanding/SelfLearnSink.h"

#include "services/foundation/ServiceRegistry.h"

std::shared_ptr<SelfLearnSink> SelfLearnSink::registered()
{
    return ServiceRegistry::get<SelfLearnSink>();
}
