#include "services/media/MediaConfig.h"

#include "platform/PathText.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace MediaConfig {

QString outputDir()
{
    const std::optional<QString> stored = outputDirSetting.stored();
    const QString dir = stored ? *stored : PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("media"));
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(dir);
}

QString sdWebUIURL()
{
    const std::optional<QString> stored = sdWebUIURLSetting.stored();
    if (stored)
        return *stored;
    return QStringLiteral("http://") + AIClient::lanHostAddress() + QStringLiteral(":7860");
}

} // namespace MediaConfig
