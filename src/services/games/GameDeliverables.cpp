/*
 * Picks who makes a game's documents and Windows port: a registered GameDeliverables if there is
 * one, else a built-in object that passes each call straight to the matching service.
 */
#include "services/games/GameDeliverables.h"

#include "platform/ServiceRegistry.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/docs/ProjectDocGenerator.h"

namespace {

class BuiltInGameDeliverables : public GameDeliverables {
public:
    void generateDocs(const QString& projectPath) override { ProjectDocGenerator::generateAll(projectPath); }
    QString generateWindowsPort(const QString& projectPath) override
    {
        return WindowsDeploymentService::shared().generatePort(projectPath);
    }
};

} // namespace

GameDeliverables& GameDeliverables::shared()
{
    // A registered service stays registered while it is used: only tests replace it.
    if (const std::shared_ptr<GameDeliverables> registered = ServiceRegistry::get<GameDeliverables>())
        return *registered;
    // Built on the first call that finds nothing registered, then shared by later ones.
    static BuiltInGameDeliverables deliverables;
    return deliverables;
}
