// Turning a project that is still the generated bootstrap shell into its rich template.

#include "services/generation/ProjectScaffolder.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"

#include <QFileInfo>

namespace ProjectScaffolder {

std::optional<QString> upgradeShellIfNeeded(const QString& path, const QString& promptContext)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString dir
        = AppleProjectFolder::resolveAppleProjectDirectory(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
    // A folder outside the workspace is never rewritten, whoever names it.
    if (!QFileInfo(dir).isDir() || WorkspaceBoundaryGuard::isOutsideWorkspace(dir)
        || !ProjectNameSanitizer::isShellAppContent(dir))
        return std::nullopt;
    const QString name = PathText::lastComponent(dir);
    const QString context = promptContext.isEmpty() ? name : name + QLatin1Char(' ') + promptContext;
    // Display and folder name are the same here, so a name-selected template shows its
    // own default name.
    std::optional<ProjectFileSet> files = richTemplateFiles(name, name);
    if (!files)
        files = richTemplateFromKeywords(name, name, context);
    if (!files)
        return std::nullopt;
    return scaffoldRichTemplate(dir, name, name, *files, QStringLiteral("apple_app")).text;
}

} // namespace ProjectScaffolder
