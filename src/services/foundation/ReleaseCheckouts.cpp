/*
 * Resolves where release work happens, reading the environment and the settings afresh on each
 * call. Local folders go through folderOf(), which normalises what textOf() chose; hosts,
 * addresses and the remote folder come straight from textOf().
 */
#include "services/foundation/ReleaseCheckouts.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace ReleaseCheckouts {

namespace {

// Blank counts as unset at both levels: a variable holding just spaces falls through to the
// setting, and a setting cleared to spaces falls back to its default.
QString textOf(const char* variable, const Setting<QString>& setting)
{
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString stored = setting.value().trimmed();
    return stored.isEmpty() ? setting.defaultValue() : stored;
}

QString folderOf(const char* variable, const Setting<QString>& setting)
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(textOf(variable, setting));
}

} // namespace

QString sourceCheckout() { return folderOf("DUZIVE_RELEASE_CHECKOUT", sourceCheckoutSetting); }

// Does not use folderOf(), because this setting's default is empty and the fallback is another
// folder. That fallback follows sourceCheckout(), so moving the checkout by its variable moves the
// scripts folder too.
QString scriptsFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("DUZIVE_SCRIPTS_ROOT").trimmed();
    const QString chosen = fromEnvironment.isEmpty() ? scriptsRootSetting.value().trimmed() : fromEnvironment;
    if (!chosen.isEmpty())
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(chosen);
    return PathText::join(sourceCheckout(), QStringLiteral("scripts"));
}

QString windowsCheckout() { return folderOf("DUZIVE_WINDOWS_CHECKOUT", windowsCheckoutSetting); }
QString webCheckout() { return folderOf("DUZIVE_WEB_CHECKOUT", webCheckoutSetting); }
QString webHost() { return textOf("DUZIVE_WEB_HOST", webHostSetting); }
QString downloadsAddress() { return textOf("DUZIVE_DOWNLOADS_URL", downloadsAddressSetting); }
QString deployHost() { return textOf("VODOZEV_DEPLOY_HOST", deployHostSetting); }
QString deployUser() { return textOf("VODOZEV_DEPLOY_USER", deployUserSetting); }
QString remoteFolder() { return textOf("DUZIVE_DEPLOY_FOLDER", remoteFolderSetting); }

} // namespace ReleaseCheckouts
