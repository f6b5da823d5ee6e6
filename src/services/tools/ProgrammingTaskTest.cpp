#include "services/tools/ProgrammingTaskTest.h"

#include "platform/ServiceRegistry.h"

// Asks the ServiceRegistry at each call and keeps no copy.
std::shared_ptr<ProgrammingTaskTest> ProgrammingTaskTest::registered()
{
    return ServiceRegistry::get<ProgrammingTaskTest>();
}
