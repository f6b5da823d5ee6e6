#pragma once

#include "platform/CancelToken.h"
#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

// What the engine asks of the application beyond the workspace. The application
// implements it; every call is made on the main thread.
class EngineHostServices {
public:
    virtual ~EngineHostServices() = default;

    // The debounced push of the live state to the cloud.
    virtual void schedulePush() = 0;
    // The system alert sound of the completion notice.
    virtual void beep() = 0;
    // Asks the GPU idle coordinator to unload the idle models now.
    virtual void enterGpuQuiet() = 0;
    // Moves a heavy tool call to the remote build host: a result is the remote one,
    // none runs the call here. The engine without host services asks
    // RemoteOffloadService::tryOffload itself.
    virtual QCoro::Task<std::optional<ToolResult>> offloadTool(QString name, QVariantMap args,
                                                               std::optional<QString> projectRoot,
                                                               std::optional<QString> prompt, CancelToken cancel) = 0;
};
