#include "services/foundation/StudioDocumentsAccess.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "platform/PathText.h"
#include "services/foundation/InstallFolderBuilder.h"
#include "services/foundation/StudioLog.h"

#include <QDir>
#include <QFileInfo>

namespace StudioDocumentsAccess {

bool requestFolderAccess()
{
    const auto chosen =
        Dialogs::openFolder(QStringLiteral("Choose where DUZIVE and all projects will live."), PlatformPaths::home(),
                            QStringLiteral("Select Install Location"));
    if (!chosen || chosen->isEmpty())
        return false;
    return applyInstallRoot(PathText::join(QDir::cleanPath(*chosen), QStringLiteral("DUZIVE")));
}

bool applyInstallRoot(const QString& root)
{
    const InstallFolderBuilder::Result result = InstallFolderBuilder::build(
        root, InstallFolderBuilder::Source::running(), DateCodec::toUnixSeconds(Clock::shared().now()));
    if (!result.layout)
        StudioLog::warn(QStringLiteral("[Install] ") + result.error);
    return result.saved;
}

} // namespace StudioDocumentsAccess
