#include "services/foundation/StudioDocumentsAccess.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/Dialogs.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/PathText.h"
#include "services/foundation/RunningBundle.h"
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
    if (!QDir().mkpath(root)) {
        StudioLog::warn(QStringLiteral("[Install] Cannot create install folder ") + root);
        return false;
    }
    const QString app = PathText::join(root, QStringLiteral("DUZIVE.app"));
    const QString projects = PathText::join(root, QStringLiteral("Projects"));
    const QString data = PathText::join(root, QStringLiteral("Data"));
    if (!QFileInfo::exists(app)) {
        QString error;
        if (!RunningBundle::copyTo(app, &error)) {
            StudioLog::warn(QStringLiteral("[Install] Copying the application failed: ") + error);
            return false;
        }
    }
    if (!QDir().mkpath(projects) || !QDir().mkpath(data)) {
        StudioLog::warn(QStringLiteral("[Install] Cannot create Projects or Data in ") + root);
        return false;
    }
    DuziveInstallLayout::Layout layout;
    layout.installRoot = root;
    layout.appBundlePath = app;
    layout.projectsPath = projects;
    layout.dataPath = data;
    layout.installedVersion = RunningBundle::shortVersion();
    layout.installedAt = DateCodec::toUnixSeconds(Clock::shared().now());
    return DuziveInstallLayout::save(layout);
}

} // namespace StudioDocumentsAccess
