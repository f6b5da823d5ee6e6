// Requests about the program itself, the project vault, backups, files and folders.
#include "services/understanding/LocalIntentRouterRoutes.h"

#include "models/ChatAttachment.h"
#include "models/CodeToolNames.h"
#include "models/FileToolNames.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/VaultRequestIntent.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/BackupRequestIntent.h"
#include "services/understanding/FileRequestIntent.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/OrchestrationPlaybook.h"
#include "services/understanding/SelfImprovementLoop.h"

#include <QFileInfo>
#include <algorithm>

namespace LocalIntentRouter {

using KeywordMatch::containsAny;

namespace {

Plan systemMarker(const char* summary) { return Plan{{}, QString::fromUtf8(summary)}; }

Plan desktopFolderPlan(const QString& name)
{
    return Plan{{{QString(FileTools::createDirectory), {{QStringLiteral("path"), QStringLiteral("~/Desktop/") + name}}}},
                QStringLiteral("Create Desktop folder ") + name};
}

// One path component: a rename never moves the item into another folder.
bool isSingleComponentName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

std::optional<Plan> auditLogRoute(const QString& lower)
{
    if (containsAny(lower, {"audit log", "show audit", "task log"}))
        return systemMarker("Show audit log");
    return std::nullopt;
}

std::optional<Plan> selfBuildRoute(const QString& lower)
{
    if (!SandboxManager::looksLikeSelfBuildRequest(lower))
        return std::nullopt;
    if (SandboxManager::looksLikeApplyToMaster(lower))
        return systemMarker("Apply sandbox to master");
    if (SelfImprovementLoop::looksLikeSandboxBuild(lower))
        return systemMarker("Build DUZIVE in sandbox");
    return systemMarker("Open DUZIVE sandbox for self-improvement");
}

std::optional<Plan> vaultListRoute(const QString& lower)
{
    if (VaultRequestIntent::looksLikeVaultListIntent(lower))
        return systemMarker("List project vault");
    return std::nullopt;
}

std::optional<Plan> credentialRoute(const QString& lower)
{
    if (VaultRequestIntent::looksLikeCredentialIntent(lower))
        return systemMarker("Save credential to vault");
    return std::nullopt;
}

std::optional<Plan> orchestrationRoute(const QString& lower)
{
    if (!OrchestrationPlaybook::looksLikeOrchestrationRequest(lower))
        return std::nullopt;
    if (OrchestrationPlaybook::looksLikeSmokeOrchestration(lower))
        return systemMarker("Smoke test orchestration intelligence");
    if (OrchestrationPlaybook::looksLikeFullDeploy(lower))
        return systemMarker("Deploy DUZIVE Mac Windows website");
    if (OrchestrationPlaybook::looksLikeCreateE2EScript(lower))
        return systemMarker("Create E2E orchestration script");
    return systemMarker("Show orchestration playbook");
}

std::optional<Plan> restoreBackupRoute(const QString& lower, const QString& corrected, const QString& projectRoot)
{
    if (!BackupRequestIntent::looksLikeRestoreIntent(lower))
        return std::nullopt;
    const QString fallback = projectRoot.isEmpty() ? QString() : PathText::lastComponent(projectRoot);
    const QString name = ProjectNameSanitizer::sanitize(extractNameRaw(corrected, fallback), corrected);
    return Plan{{{QString(ProjectTools::restoreProjectBackup),
                  {{QStringLiteral("name"), name}, {QStringLiteral("path"), projectRoot}}}},
                QStringLiteral("Restore backup for ") + name};
}

std::optional<Plan> backupRoute(const QString& lower, const QString& projectRoot)
{
    if (!BackupRequestIntent::looksLikeBackupIntent(lower))
        return std::nullopt;
    QString path = projectRoot;
    if (path.isEmpty()) {
        DuziveInstallLayout::loadIfNeeded();
        const auto layout = DuziveInstallLayout::cached();
        path = layout ? layout->projectsPath
                      : PathText::join(DuziveInstallLayout::plainPath(QStringLiteral("~/DUZIVE")),
                                       QStringLiteral("Projects"));
    }
    return Plan{{{QString(ProjectTools::backupProject), {{QStringLiteral("path"), path}}}},
                QStringLiteral("Create project backup")};
}

std::optional<Plan> renameRoute(const QString& lower, const QString& corrected)
{
    if (!FileRequestIntent::looksLikeRenameIntent(lower))
        return std::nullopt;
    const auto groups = firstTwoGroups(
        QStringLiteral(R"((?i)rename\s+(?:file|folder)?\s*['"]?([^'"]+)['"]?\s+(?:to|as)\s+['"]?([^'"]+)['"]?)"),
        corrected);
    if (!groups || groups->first.isEmpty() || !isSingleComponentName(groups->second))
        return std::nullopt;
    return Plan{{{QString(CodeTools::renameFile),
                  {{QStringLiteral("path"), groups->first}, {QStringLiteral("new_name"), groups->second}}}},
                QStringLiteral("Rename to ") + groups->second};
}

bool isImageAttachment(const ChatAttachment& attachment)
{
    if (attachment.isDirectory)
        return false;
    const QString extension = QFileInfo(attachment.url.path()).suffix().toLower();
    for (const char* picture : {"png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "tiff", "tif"}) {
        if (extension == QLatin1String(picture))
            return true;
    }
    return false;
}

bool handsOffToModel(const QString& trimmed, const QString& lower, const QList<ChatAttachment>& attachments,
                     bool inferredRequiresCodeFix)
{
    if (inferredRequiresCodeFix)
        return true;
    const bool hasImage = std::any_of(attachments.cbegin(), attachments.cend(), isImageAttachment);
    if (hasImage && (Text::length(trimmed) < 20 || looksLikeVagueFix(lower)))
        return true;
    return trimmed.isEmpty();
}

std::optional<Plan> folderByPatternRoute(const QString& corrected)
{
    const auto captured = firstMatch(
        QStringLiteral(R"((?i)(?:create|make)\s+(?:a\s+)?(?:folder|directory)\s+(?:on\s+(?:my\s+)?(?:mac\s+)?desktop\s+)?(?:called|named)?\s*['"]?([\w\s-]+?)['"]?\s*$)"),
        corrected);
    if (!captured)
        return std::nullopt;
    QString name = Text::trimmed(*captured, Text::CharacterSet::SpacesAndTabs);
    if (name.isEmpty())
        name = QStringLiteral("NewFolder");
    return desktopFolderPlan(name);
}

std::optional<Plan> desktopFolderRoute(const QString& lower, const QString& corrected)
{
    if (!containsAny(lower, {"folder", "directory"}) || !lower.contains(QLatin1String("desktop"))
        || !containsAny(lower, {"create", "make"}))
        return std::nullopt;
    return desktopFolderPlan(
        ProjectNameSanitizer::sanitize(extractNameRaw(corrected, QStringLiteral("NewFolder")), corrected));
}

} // namespace LocalIntentRouter
