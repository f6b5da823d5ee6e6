/*
 * Forwards the engine's host requests to application-wide services, keeping just one flag of its
 * own that decides whether a cloud push goes through.
 */
#include "app/AppHostServices.h"

#include "services/ai/GPUIdleCoordinator.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/resources/RemoteOffloadService.h"

#include <QApplication>

void AppHostServices::bindCloudPush()
{
    m_cloudPushBound = true;
}

void AppHostServices::schedulePush()
{
    // A push asked for before the binding is dropped, not remembered: binding later does not
    // replay it.
    if (m_cloudPushBound)
        ChatSessionServerSync::shared().schedulePush();
}

void AppHostServices::beep()
{
    QApplication::beep();
}

void AppHostServices::enterGpuQuiet()
{
    GPUIdleCoordinator::shared().enterQuietNow();
}

QCoro::Task<std::optional<ToolResult>> AppHostServices::offloadTool(QString name, QVariantMap args,
                                                                    std::optional<QString> projectRoot,
                                                                    std::optional<QString> prompt, CancelToken cancel)
{
    // The arguments are taken by value and moved on, so the returned task does not depend on the
    // caller's variables.
    return RemoteOffloadService::tryOffload(std::move(name), std::move(args), std::move(projectRoot),
                                            std::move(prompt), std::move(cancel));
}
