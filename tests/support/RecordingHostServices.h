#pragma once

#include "services/engine/common/EngineHostServices.h"

#include <functional>

// Host services that count the engine's pushes, beeps and GPU-quiet requests. The tool
// offload is the test's `offload` when set, else the real remote offload.
class RecordingHostServices final : public EngineHostServices {
public:
    using Offload = std::function<QCoro::Task<std::optional<ToolResult>>(
        QString name, QVariantMap args, std::optional<QString> projectRoot, std::optional<QString> prompt,
        CancelToken cancel)>;

    // An offload that never takes a call: every tool runs here.
    static QCoro::Task<std::optional<ToolResult>> keepLocal(QString name, QVariantMap args,
                                                         std::optional<QString> projectRoot,
                                                         std::optional<QString> prompt, CancelToken cancel);

    int pushes = 0;
    int beeps = 0;
    int quietRequests = 0;
    Offload offload;

    void schedulePush() override { ++pushes; }
    void beep() override { ++beeps; }
    void enterGpuQuiet() override { ++quietRequests; }
    QCoro::Task<std::optional<ToolResult>> offloadTool(QString name, QVariantMap args, std::optional<QString> projectRoot,
                                                    std::optional<QString> prompt, CancelToken cancel) override;
};
