#include "services/foundation/ProjectVaultGuard.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace ProjectVaultGuard {

namespace {

const QLatin1String kVaultName(kFolderName);

// The normalised path, made absolute the way the file tools' own calls would see it.
QString absoluteNormalised(const QString& path)
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalised.isEmpty())
        return normalised;
    return QDir::cleanPath(QDir::current().absoluteFilePath(normalised));
}

bool hasVaultComponent(const QString& path)
{
    for (const QStringView component : QStringView(path).split(u'/')) {
        if (component == kVaultName)
            return true;
    }
    return false;
}

} // namespace

bool isInsideVault(const QString& path)
{
    const QString absolute = absoluteNormalised(path);
    if (absolute.isEmpty())
        return false;
    if (hasVaultComponent(absolute))
        return true;
    const QString real = WorkspaceBoundaryGuard::realPath(absolute);
    // Links that loop lead nowhere a write could land; the boundary refuses them anyway.
    return !real.isEmpty() && hasVaultComponent(real);
}

bool holdsVault(const QString& path)
{
    const QString absolute = absoluteNormalised(path);
    const QFileInfo info(absolute);
    if (absolute.isEmpty() || info.isSymLink() || !info.isDir())
        return false;
    QDirIterator entries(absolute, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        // The sandbox keeps an empty vault folder in every project it masks one in, so
        // that a vault made later is masked too: an empty one holds nothing to carry away.
        if (entry.fileName() == kVaultName && !QDir(entry.filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            return true;
    }
    return false;
}

QString insideReason()
{
    return QStringLiteral("Protected project vault (.vault): it holds the project's sealed credentials and only "
                          "DUZIVE itself changes it");
}

QString holdsReason(const QString& path)
{
    return QStringLiteral("Protected project vault: ") + WorkspaceBoundaryGuard::normalizeWorkspacePath(path)
        + QStringLiteral(" holds a project vault (.vault) that this would move away or replace");
}

QString blockWriteMessage(const QString& path)
{
    return QStringLiteral("❌ **Protected project vault** — agents cannot write, copy over, move or delete the "
                          "project vault:\n")
        + WorkspaceBoundaryGuard::normalizeWorkspacePath(path)
        + QStringLiteral("\n\nThe .vault folder holds the project's sealed credentials; only DUZIVE itself changes "
                         "it. To save or change a credential, ask the user to give it to DUZIVE in the chat or to "
                         "use the Vault panel.");
}

} // namespace ProjectVaultGuard
