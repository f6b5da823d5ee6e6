#include "services/tools/ProgrammingTaskTest.h"

#include "services/foundation/ServiceRegistry.h"

std::shared_ptr<ProgrammingTaskTest> ProgrammingTaskTest::registered()
{
    return ServiceRegistry::get<ProgrammingTaskTest>();
}
