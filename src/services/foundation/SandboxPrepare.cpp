// Copying the program's own source into a fresh sandbox for a self-build.

#include "services/foundation/SandboxManager.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/foundation/RunningBundle.h"

#include <QDir>
#include <QFileInfo>

namespace SandboxManager {

namespace {

QString masterMissing(const QString& master)
{
    return QStringLiteral("❌ DUZIVE master source not found at ") + master;
}

} // namespace

tl::expected<QString, QString> ensureMasterReferenceCopy()
{
    const QString master = masterPath();
    if (!QFileInfo::exists(master))
        return tl::unexpected(masterMissing(master));
    const QString copy = masterCopyPath();
    QDir().mkpath(PathText::parent(copy));
    if (QFileInfo::exists(copy))
        return copy;
    return RunningBundle::copyFolder(master, copy).map([&copy] { return copy; });
}

tl::expected<QString, QString> prepareDuziveSelfBuild()
{
    const QString master = masterPath();
    if (!QFileInfo::exists(master))
        return tl::unexpected(masterMissing(master));
    // The reference copy is a convenience of the self-build; the sandbox is made without it.
    (void)ensureMasterReferenceCopy();

    const QString stamp = Clock::shared().now().toUTC().toString(Qt::ISODate).replace(u':', u'-');
    const QString sandbox = PathText::join(sandboxBase(), stamp);
    const auto failed = [](const QString& why) {
        return tl::expected<QString, QString>(tl::unexpect, QStringLiteral("❌ Sandbox copy failed: ") + why);
    };
    if (!QDir().mkpath(sandboxBase()))
        return failed(QStringLiteral("the folder ") + sandboxBase() + QStringLiteral(" could not be created."));
    // A second preparation within the same second keeps the first sandbox as it is.
    if (QFileInfo::exists(sandbox) || QFileInfo(sandbox).isSymLink())
        return failed(QStringLiteral("\"") + stamp + QStringLiteral("\" already exists in ") + sandboxBase() + u'.');
    if (const tl::expected<void, QString> copied = RunningBundle::copyFolder(master, sandbox); !copied)
        return failed(copied.error());
    setActiveSandboxPath(sandbox);
    return sandbox;
}

} // namespace SandboxManager
