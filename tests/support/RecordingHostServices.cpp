/*
 * Routes a tool call either to the function a test supplied or to the real remote offload, and
 * offers a ready-made function that declines each call.
 */
#include "support/RecordingHostServices.h"

#include "services/resources/RemoteOffloadService.h"

QCoro::Task<std::optional<ToolResult>> RecordingHostServices::keepLocal(QString, QVariantMap, std::optional<QString>,
                                                                     std::optional<QString>, CancelToken)
{
    // No result means the call was not taken. Its signature matches the offload field, so a test
    // can assign it there directly.
    co_return std::nullopt;
}

QCoro::Task<std::optional<ToolResult>> RecordingHostServices::offloadTool(QString name, QVariantMap args,
                                                                       std::optional<QString> projectRoot,
                                                                       std::optional<QString> prompt,
                                                                       CancelToken cancel)
{
    // An empty std::function would throw when called, hence the check.
    if (offload)
        return offload(std::move(name), std::move(args), std::move(projectRoot), std::move(prompt), std::move(cancel));
    return RemoteOffloadService::tryOffload(std::move(name), std::move(args), std::move(projectRoot),
                                            std::move(prompt), std::move(cancel));
}
