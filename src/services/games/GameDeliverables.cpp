#include "services/games/GameDeliverables.h"

#include "platform/ServiceRegistry.h"
#include "services/distribution/WindowsDeploymentService.h"

namespace {

class BuiltInGameDeliverables : public GameDeliverables {
public:
    // The documentation generator is registered by the application once it is part of it.
    void generateDocs(const QString&) override {}
    void generateWindowsPort(const QString& projectPath) override
    {
        WindowsDeploymentService::shared().generatePort(projectPath);
    }
};

} // namespace

GameDeliverables& GameDeliverables::shared()
{
    // A registered service stays registered while it is used: only tests replace it.
    if (const std::shared_ptr<GameDeliverables> registered = ServiceRegistry::get<GameDeliverables>())
        return *registered;
    static BuiltInGameDeliverables deliverables;
    return deliverables;
}
