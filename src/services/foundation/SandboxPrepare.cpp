// Copying the program's own source into a fresh sandbox for a self-build.

#include "services/foundation/SandboxManager.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/foundation/RunningBundle.h"

#include <QDir>
#include <QFileInfo>

namespace SandboxManager {

std::optional<QString> ensureMasterReferenceCopy()
{
    const QString master = masterPath();
    if (!QFileInfo::exists(master))
        return std::nullopt;
    const QString copy = masterCopyPath();
    QDir().mkpath(PathText::parent(copy));
    if (!QFileInfo::exists(copy) && !RunningBundle::copyFolder(master, copy))
        return std::nullopt;
    return copy;
}

SelfBuildPreparation prepareDuziveSelfBuild()
{
    const QString master = masterPath();
    if (!QFileInfo::exists(master))
        return {std::nullopt, QStringLiteral("❌ DUZIVE master source not found at ") + master};
    (void)ensureMasterReferenceCopy();

    const QString stamp = Clock::shared().now().toUTC().toString(Qt::ISODate).replace(u':', u'-');
    const QString sandbox = PathText::join(sandboxBase(), stamp);
    const auto failed = [](const QString& why) {
        return SelfBuildPreparation{std::nullopt, QStringLiteral("❌ Sandbox copy failed: ") + why};
    };
    if (!QDir().mkpath(sandboxBase()))
        return failed(QStringLiteral("the folder ") + sandboxBase() + QStringLiteral(" could not be created."));
    // A second preparation within the same second keeps the first sandbox as it is.
    if (QFileInfo::exists(sandbox) || QFileInfo(sandbox).isSymLink())
        return failed(QStringLiteral("\"") + stamp + QStringLiteral("\" already exists in ") + sandboxBase() + u'.');
    QString error;
    if (!RunningBundle::copyFolder(master, sandbox, &error))
        return failed(error);
    setActiveSandboxPath(sandbox);
    return {sandbox, std::nullopt};
}

} // namespace SandboxManager
