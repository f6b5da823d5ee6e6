#include "services/distribution/WindowsDeploymentService.h"

#include "platform/ServiceRegistry.h"
#include "services/distribution/LocalWindowsDeployment.h"
#include "services/distribution/WindowsPortContext.h"
#include "services/distribution/WindowsPortRun.h"

#include <QCoreApplication>

WindowsDeploymentService& WindowsDeploymentService::shared()
{
    // A registered service stays registered while it is used: only tests replace it.
    if (const std::shared_ptr<WindowsDeploymentService> registered = ServiceRegistry::get<WindowsDeploymentService>())
        return *registered;
    // Lives for the whole process, on the main thread whatever thread asked first, so
    // that its operations resume there.
    static LocalWindowsDeployment* service = [] {
        auto* created = new LocalWindowsDeployment(WindowsPortRun::shared());
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *service;
}

bool WindowsDeploymentService::isWindowsProject(const QString& projectPath, const std::optional<QString>& declaredType)
{
    return WindowsPortContext::isWindowsProject(projectPath, declaredType);
}
