// Turning a project that is still the generated bootstrap shell into its rich template.

#include "services/generation/ProjectScaffolder.h"

#include "platform/PathText.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& shellUpgradeMutex()
{
    static QMutex mutex;
    return mutex;
}

ProjectScaffolder::RichTemplateWriter& shellUpgradeWriter()
{
    static ProjectScaffolder::RichTemplateWriter writer;
    return writer;
}

} // namespace

namespace ProjectScaffolder {

void setRichTemplateWriter(RichTemplateWriter writer)
{
    QMutexLocker lock(&shellUpgradeMutex());
    shellUpgradeWriter() = std::move(writer);
}

std::optional<QString> upgradeShellIfNeeded(const QString& path, const QString& promptContext)
{
    RichTemplateWriter writer;
    {
        QMutexLocker lock(&shellUpgradeMutex());
        writer = shellUpgradeWriter();
    }
    // Without rich templates there is nothing to upgrade to, and the folder is left alone.
    if (!writer || path.isEmpty())
        return std::nullopt;
    const QString dir = AppleProjectFolder::resolveAppleProjectDirectory(path);
    if (!QFileInfo(dir).isDir() || !ProjectNameSanitizer::isShellAppContent(dir))
        return std::nullopt;
    return writer(dir, PathText::lastComponent(dir), promptContext);
}

} // namespace ProjectScaffolder
