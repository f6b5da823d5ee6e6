#pragma once

#include "services/engine/common/EngineHostServices.h"

// The application's services the engine asks for: the desktop's alert sound, the GPU
// idle coordinator's quiet, the remote build host's offload and, once the start-up
// wiring has bound the engine to the cloud chat sync, the sync's debounced push. It
// exists before the engine. Main thread.
class AppHostServices final : public EngineHostServices {
public:
    // From now on the engine's pushes reach the cloud chat sync; before, they do nothing.
    void bindCloudPush();

    void schedulePush() override;
    void beep() override;
    void enterGpuQuiet() override;
    QCoro::Task<std::optional<ToolResult>> offloadTool(QString name, QVariantMap args,
                                                       std::optional<QString> projectRoot,
                                                       std::optional<QString> prompt, CancelToken cancel) override;

private:
    bool m_cloudPushBound = false;
};
